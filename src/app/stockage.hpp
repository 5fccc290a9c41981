#pragma once
// Accès aux fichiers de donnee/ : le verrou partagé entre lancements, la
// lecture en flot de nombres avec l'empreinte du fichier, la copie de secours,
// et la sauvegarde sûre en deux temps (temporaire écrit et sur le disque, puis
// renommé) qui fusionne les changements d'un autre lancement et laisse l'ancien
// fichier entier en cas d'échec.

#include <cstddef>
#include <cstdint>

#include "app/nombres.hpp"
#include "app/sortie.hpp"
#include "app/table.hpp"

// Verrou exclusif sur le répertoire donnee/, pris avec un compte de profondeur :
// une prise imbriquée ne bloque jamais. Tant qu'il est tenu, les messages
// d'erreur attendent et sortent, dans leur ordre, quand il est rendu.
void verrouillerDonnee();
void deverrouillerDonnee();
// fsync du répertoire donnee/, après des renommages.
void synchroniserDonnee();

// Source de nombres sur un fichier ouvert : chaque octet lu passe dans l'empreinte.
struct SourceFichier {
    int fd = -1;
    char tampon[1 << 12];
    std::size_t pos = 0, fin = 0;
    std::uint64_t empreinte = 0xcbf29ce484222325ULL;  // FNV-1a 64 bits
    std::uint64_t lus = 0;
    std::uint64_t limite = 0;  // la taille à l'ouverture : rien au-delà n'est lu
    int errnum = 0;            // erreur de lecture, 0 sinon
    int voir() {
        if (pos == fin && !remplir()) return -1;
        return static_cast<unsigned char>(tampon[pos]);
    }
    void prendre() { ++pos; }
    bool remplir();
};

// Ouvre un fichier de données (O_NONBLOCK|O_NOCTTY), qui doit être un fichier
// ordinaire, et saute une marque d'ordre UTF-8 en tête. Faux, errno posé,
// s'il ne peut pas l'être ("Is a directory", "Invalid argument" pour un autre type).
bool ouvrirDonnee(SourceFichier& s, const char* chemin, std::uint64_t& taille);
void fermerDonnee(SourceFichier& s);

// Une table vue par le stockage : jusqu'à quatre champs de 32 bits par ligne,
// entiers ou réels gardés bit pour bit, le premier étant la clé.
constexpr int CHAMPS_MAX = 4;
struct Lignes {
    std::array<std::array<std::uint32_t, CAPACITE>, CHAMPS_MAX> champ{};
    int n = 0;
};
std::uint32_t bitsDe(int v);
std::uint32_t bitsDe(float v);
int entierDe(std::uint32_t b);
float reelDe(std::uint32_t b);

// Ce qui distingue les trois fichiers de table.
struct FormatTable {
    const char* chemin;
    int champs;                   // 4, 3 ou 2
    unsigned reels;               // masque des champs réels (bit j pour le champ j)
    int cagnotte;                 // champ que la fusion additionne, ou -1
    const char* ligne;            // format d'écriture d'une ligne ("%d", "%.2f")
    bool pleinApresLecture;       // "Tableau plein" après lecture, sinon arrêt silencieux avant
    const char* echecChargement;  // rapport d'ouverture en lecture ; nullptr : "fopen: <texte>\n"
    const char* echecSauvegarde;  // rapport d'échec d'écriture ; nullptr : "fopen: <texte>\n"
};

enum class Etat {
    Absent,     // le fichier n'existait pas : la table démarre vide, il est créé au quitter
    Entier,     // lu en entier
    Partiel,    // lu en partie, copie de secours faite
    Illisible,  // existe mais n'a pas pu être lu : jamais remplacé
    NonCopie,   // lu en partie sans copie possible : jamais remplacé
};

// Le fichier tel que le chargement l'a trouvé : son empreinte et ses lignes.
struct Instantane {
    Etat etat = Etat::Absent;
    std::uint64_t empreinte = 0, taille = 0;
    Lignes lignes;
};

// Charge au plus tPhysique lignes dans inst.lignes ; renvoie leur nombre, ou -1.
int chargerTable(const FormatTable& f, int tPhysique, Instantane& inst);

// Fusion à trois : 'maintenant' (le fichier relu) reçoit les changements de
// 'miennes' par rapport à 'chargees'. Faux si une clé se répète dans l'une des
// trois ou si le résultat dépasse 100 lignes.
bool fusionner(const Lignes& chargees, const Lignes& miennes, const Lignes& maintenant, int champs, int cagnotte,
               Lignes& resultat);

// Une sauvegarde en deux temps. Ses messages sont dits par validerSauvegarde.
struct Sauvegarde {
    const char* chemin = nullptr;
    char temporaire[256] = {};
    char octets[1 << 13];
    Tampon contenu{octets, sizeof octets};  // écrit sur le temporaire
    char textes[1024];
    Tampon messages{textes, sizeof textes};
    bool prete = false;   // temporaire écrit et sur le disque
    bool fusion = false;  // le contenu est une fusion
    const FormatTable* format = nullptr;
};

// Vérifie, relit, fusionne ou copie, puis écrit le temporaire et le vide sur le disque.
bool preparerSauvegarde(Sauvegarde& s, const FormatTable& f, const Lignes& miennes, const Instantane& inst);
// Renomme le temporaire sur le fichier et dit les messages ; vrai si le fichier est remplacé.
bool validerSauvegarde(Sauvegarde& s);

// Remplace un petit fichier entier (le mot de passe) : droits 0600, sous le verrou.
// Faux, errno posé, en cas d'échec ; l'ancien fichier reste alors tel quel.
bool remplacerFichierSecret(const char* chemin, const char* octets, std::size_t n);
