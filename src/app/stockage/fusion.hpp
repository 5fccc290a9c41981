#pragma once
// Les tables vues par le stockage, et la fusion à trois de deux lancements :
// de la logique pure, sans fichier ni message, que les tests essaient seule.

#include <array>
#include <bit>
#include <cstdint>

#include "app/table.hpp"

// Une table : jusqu'à quatre champs de 32 bits par ligne, entiers ou réels gardés
// bit pour bit (une valeur chargée puis resauvée sans changement reste la même), le
// premier champ étant la clé.
constexpr int CHAMPS_MAX = 4;
struct Lignes {
    std::array<std::array<std::uint32_t, CAPACITE>, CHAMPS_MAX> champ{};
    int n = 0;
};

inline std::uint32_t bitsDe(int v) { return std::bit_cast<std::uint32_t>(v); }
inline std::uint32_t bitsDe(float v) { return std::bit_cast<std::uint32_t>(v); }
inline int entierDe(std::uint32_t b) { return std::bit_cast<int>(b); }
inline float reelDe(std::uint32_t b) { return std::bit_cast<float>(b); }

// Rang de la première ligne qui porte la clé, ou -1.
int rangDe(const Lignes& l, std::uint32_t cle);

// Fusion à trois : 'maintenant' (le fichier relu) reçoit les changements de
// 'miennes' par rapport à 'chargees' ; le champ 'cagnotte' (ou -1) reçoit la
// variation plutôt que la valeur. Faux si une clé se répète dans l'une des trois
// ou si le résultat dépasse 100 lignes.
bool fusionner(const Lignes& chargees, const Lignes& miennes, const Lignes& maintenant, int champs, int cagnotte,
               Lignes& resultat);

// Retire de 'promotions' chaque ligne dont la référence manque à 'catalogue', dans
// l'ordre ; 'retirees' reçoit leurs références. Rend leur nombre.
int retirerSansArticle(Lignes& promotions, int champs, const Lignes& catalogue,
                       std::array<std::uint32_t, CAPACITE>& retirees);
