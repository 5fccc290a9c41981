#pragma once
// La politique du stockage : ce qui se décide et ce qui se dit. Le verrou de
// donnee/ (un gardien, qui termine d'abord un quitter interrompu) ; le chargement
// d'une table avec l'empreinte de son fichier et sa copie de secours ; la
// sauvegarde en deux temps : vérifier, relire, fusionner ou copier, écrire le
// temporaire sur le disque, puis mettre les tables en place ensemble sous un
// journal ; le remplacement du mot de passe ; et tous leurs messages.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/sortie.hpp"
#include "app/stockage/fichiers_surs.hpp"
#include "app/stockage/fusion.hpp"

// Verrou exclusif de donnee/, le temps de la vie du gardien ; une prise imbriquée ne
// bloque jamais. Tant qu'il est tenu, les messages d'erreur attendent et sortent,
// dans leur ordre, quand il est rendu : rien ne le garde pendant qu'un terminal ou
// un tube plein fait attendre.
class VerrouDonnee {
public:
    VerrouDonnee();
    ~VerrouDonnee();
    VerrouDonnee(const VerrouDonnee&) = delete;
    VerrouDonnee& operator=(const VerrouDonnee&) = delete;
};

// La place d'une ligne de table, telle que le formateur la compte avant de l'écrire :
// quatre nombres de 48 octets au plus et leurs séparateurs (elle en prend 150 au plus).
constexpr std::size_t LIGNE_MAX = 4 * 48 + 16;

// Ce qui distingue les trois fichiers de table.
struct FormatTable {
    const char* chemin;                                      // "donnee/...", dont le nom est celui du journal
    int champs;                                              // 4, 3 ou 2
    unsigned reels;                                          // masque des champs réels (bit j pour le champ j)
    int cagnotte;                                            // champ que la fusion additionne, ou -1
    void (*ecrireLigne)(Tampon& t, const Lignes& l, int i);  // au plus LIGNE_MAX octets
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

// Une sauvegarde en deux temps ; ses messages sont dits quand elle est validée.
struct Sauvegarde {
    const FormatTable* format = nullptr;
    Temporaire temporaire;
    Lignes ecrites;  // ce que tient le temporaire
    std::string messages;
    bool prete = false;   // temporaire écrit et sur le disque
    bool fusion = false;  // le contenu est une fusion
};

// Les promotions au quitter du responsable, pour la fusion du catalogue : celles de la
// session (et leur champ du pourcentage), et le fichier relu sous le verrou avant que la
// fusion se décide. 'lues' n'est vrai que si le chargement et la relecture l'ont lu en entier.
struct PromotionsVues {
    Lignes miennes, relues;
    const Lignes* chargees = nullptr;
    int pourcentage = 0;  // leur champ
    int prix = 0;         // le champ du prix au catalogue
    bool lues = false;
};
void relirePromotions(const FormatTable& f, const Instantane& inst, PromotionsVues& p);

// Vérifie, relit, fusionne ou copie, puis écrit le temporaire et le vide sur le disque.
// Avec 'catalogue' (prêt) et une fusion de l'une des deux tables, les lignes dont la
// clé n'est plus au catalogue sont laissées de côté, chacune avec son message. Avec
// 'promotions' (lues), une fusion du catalogue applique une fois la promotion qu'un seul
// des deux lancements a créée sur un article dont l'autre a changé le prix.
bool preparerSauvegarde(Sauvegarde& s, const FormatTable& f, const Lignes& miennes, const Instantane& inst,
                        const Sauvegarde* catalogue = nullptr, const PromotionsVues* promotions = nullptr);
// Au début d'une sauvegarde de tables, sous son verrou et avant tout temporaire : le journal
// que la reprise a dû garder est retiré (le répertoire synchronisé) ; laissé, il ferait
// mettre en place le temporaire d'une sauvegarde tuée à côté des anciennes tables.
void retirerJournalGarde();
// Met en place ensemble les sauvegardes prêtes, dans leur ordre : journal (dès deux),
// renommages, puis le journal retiré ; dit les messages de chacune. faites[i] est vrai
// si la table i est remplacée.
void validerSauvegardes(Sauvegarde* const* s, int n, bool* faites);

// Au démarrage d'une console : si donnee/ n'existe pas dans le répertoire de travail (absent,
// ou un lien qui ne mène nulle part), le dire une fois ; le lancement continue.
void avertirSiDonneeAbsent();

// Remplace un petit fichier entier (le mot de passe), droits 0600, sous le verrou.
// 0, ou le numéro de l'erreur ; l'ancien fichier reste alors tel quel.
int remplacerFichierSecret(const char* chemin, const char* octets, std::size_t n);
