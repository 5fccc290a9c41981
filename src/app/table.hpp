#pragma once
// Les tables : des colonnes parallèles, blocs fixes de 100 éléments, le nombre de lignes
// utilisées à côté, et le retrait d'une ligne.

#include <array>

constexpr int CAPACITE = 100;

using ColInt = std::array<int, CAPACITE>;
using ColFloat = std::array<float, CAPACITE>;

// Un nombre de lignes ramené entre 0 et la capacité : jamais d'indice hors table.
constexpr int borneLignes(int n) { return n < 0 ? 0 : n > CAPACITE ? CAPACITE : n; }

// Retire la ligne 'rang' de chacune des colonnes en remontant les suivantes d'une place ;
// le nombre de lignes 'n' baisse d'un.
template <class... Colonnes>
void retirerLigne(int rang, int& n, Colonnes&... colonnes) {
    for (int i = rang; i < n - 1; ++i) ((colonnes[i] = colonnes[i + 1]), ...);
    --n;
}
