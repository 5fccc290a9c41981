#pragma once
// L'examen d'une table sans rien écrire : ce que son chargement ferait de ses octets, ligne par
// ligne du fichier. La vérification de la boutique et la restauration d'une sauvegarde s'en
// servent, avec les règles mêmes du chargement.

#include <array>
#include <string>
#include <string_view>

#include "app/stockage/tables.hpp"

struct Examen {
    bool marque = false;   // une marque d'ordre UTF-8 en tête, sautée
    bool complet = false;  // lu en entier, dans la capacité
    bool plein = false;    // arrêté à la capacité : plus de 100 lignes
    Positions positions;   // où chaque ligne commence, et où la lecture s'arrête
    Lignes lignes;
    std::array<int, CAPACITE> ligneDe{};  // la ligne du fichier (depuis 1) du premier champ de chaque ligne lue
    int ligneArret = 0;                   // lu en partie : la ligne du fichier où la lecture s'arrête
    int lignesApres = 0;                  // et le nombre de lignes du fichier après elle
};

// Examine les octets d'une table (le fichier entier, tel qu'il est sur le disque).
void examinerOctets(const FormatTable& f, std::string_view octets, Examen& e);

// Pourquoi une lecture en partie s'arrête, dit pour le propriétaire ("« prix » n'est pas un
// nombre", "plus de 100 lignes" ...).
std::string raisonDeLArret(const FormatTable& f, const Examen& e);

// Le rang de la première ligne lue, à partir de 'depuis', dont la clé est déjà venue plus haut,
// ou -1 ; 'premier' reçoit le rang de sa première venue.
int cleRepetee(const Lignes& l, int depuis, int& premier);

// Le nom du champ j d'une table, tel que le propriétaire le connaît ("prix", "cagnotte" ...).
std::string_view nomDuChamp(const FormatTable& f, int j);
// La clé d'une ligne, dite : "la référence 7", "le numéro de client 7", "la promotion de l'article 7".
std::string cleDite(const FormatTable& f, std::uint32_t cle);
