#pragma once
// Le souvenir d'une liste affichée par un écran, qui la rejoue tant que sa table n'a pas changé.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/table.hpp"

// Le souvenir d'une liste affichée : ses octets (au plus PLACE), et une copie du compte et des
// colonnes dont elle a été formatée. Elle se rejoue telle quelle tant que la table est la même,
// bit pour bit, compte compris ; sinon elle se formate de nouveau. Aucun écran qui change la
// table n'a à le dire. Rien n'est alloué : le souvenir vit dans la boucle de la console.
template <std::size_t PLACE, class... Colonnes>
struct SouvenirDeListe {
    int n = -1;  // rien n'a encore été formaté : le reste n'est lu qu'une fois écrit
    std::size_t taille;
    std::array<std::array<std::uint32_t, CAPACITE>, sizeof...(Colonnes)> copies;
    char octets[PLACE];

    std::string_view texte() const { return {octets, taille}; }
    bool tableInchangee(int lignes, const Colonnes&... c) const {
        if (lignes != n) return false;
        std::size_t j = 0, place = static_cast<std::size_t>(borneLignes(lignes)) * sizeof(std::uint32_t);
        return ((std::memcmp(copies[j++].data(), c.data(), place) == 0) && ...);
    }
    void garder(std::string_view texteFormate, int lignes, const Colonnes&... c) {
        static_assert(((sizeof(typename Colonnes::value_type) == sizeof(std::uint32_t)) && ...));
        taille = texteFormate.size() < PLACE ? texteFormate.size() : PLACE;
        std::memcpy(octets, texteFormate.data(), taille);
        std::size_t j = 0, place = static_cast<std::size_t>(borneLignes(lignes)) * sizeof(std::uint32_t);
        ((std::memcpy(copies[j++].data(), c.data(), place)), ...);
        n = taille == texteFormate.size() ? lignes : -1;  // trop long, il ne se rejouera pas
    }
};
