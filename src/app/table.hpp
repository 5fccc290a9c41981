#pragma once
// Les colonnes des tables : des blocs fixes de 100 éléments.

#include <array>

constexpr int CAPACITE = 100;

using ColInt = std::array<int, CAPACITE>;
using ColFloat = std::array<float, CAPACITE>;
