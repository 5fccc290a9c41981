#pragma once
// La forme que le stockage donne aux tables : des lignes de champs de 32 bits, que la fusion
// compare bit pour bit. Au-dessus de la porte du stockage, elles ne se voient que dans
// l'instantané opaque d'un fichier.

#include <array>
#include <bit>
#include <cstdint>

#include "app/table.hpp"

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
