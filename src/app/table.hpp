#pragma once
// Les tables : des colonnes parallèles, blocs fixes de 100 éléments, le nombre de lignes
// utilisées à côté ; et la forme que le stockage leur donne, des lignes de champs de 32 bits.

#include <array>
#include <bit>
#include <cstdint>

constexpr int CAPACITE = 100;

using ColInt = std::array<int, CAPACITE>;
using ColFloat = std::array<float, CAPACITE>;

// Un nombre de lignes ramené entre 0 et la capacité : jamais d'indice hors table.
inline int borneLignes(int n) { return n < 0 ? 0 : n > CAPACITE ? CAPACITE : n; }

// Retire la ligne 'rang' de chacune des colonnes en remontant les suivantes d'une place ;
// le nombre de lignes 'n' baisse d'un.
template <class... Colonnes>
void retirerLigne(int rang, int& n, Colonnes&... colonnes) {
    for (int i = rang; i < n - 1; ++i) ((colonnes[i] = colonnes[i + 1]), ...);
    --n;
}

// Une table vue par le stockage : jusqu'à quatre champs de 32 bits par ligne, entiers ou
// réels gardés bit pour bit (une valeur chargée puis resauvée sans changement reste la même),
// le premier champ étant la clé.
constexpr int CHAMPS_MAX = 4;
struct Lignes {
    std::array<std::array<std::uint32_t, CAPACITE>, CHAMPS_MAX> champ{};
    int n = 0;
};

inline std::uint32_t bitsDe(int v) { return std::bit_cast<std::uint32_t>(v); }
inline std::uint32_t bitsDe(float v) { return std::bit_cast<std::uint32_t>(v); }
inline int entierDe(std::uint32_t b) { return std::bit_cast<int>(b); }
inline float reelDe(std::uint32_t b) { return std::bit_cast<float>(b); }
