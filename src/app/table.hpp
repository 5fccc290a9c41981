#pragma once
// Les tables : des colonnes parallèles, blocs fixes de 100 éléments, le nombre de lignes
// utilisées à côté ; et la forme que le stockage leur donne, des lignes de champs de 32 bits.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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
