#pragma once
// Les colonnes des tables : des blocs fixes de 100 éléments.

#include <array>

constexpr int CAPACITE = 100;

using ColInt = std::array<int, CAPACITE>;
using ColFloat = std::array<float, CAPACITE>;

// Un nombre de lignes ramené entre 0 et la capacité : jamais d'indice hors table.
inline int borneLignes(int n) { return n < 0 ? 0 : n > CAPACITE ? CAPACITE : n; }
