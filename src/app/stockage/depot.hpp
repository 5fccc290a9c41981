#pragma once
// La porte du stockage : tout ce que la logique et les écrans savent des fichiers de donnee/.
// Chaque console charge puis sauve ses tables d'un seul appel, sous le verrou de donnee/ ; le
// mot de passe se lit et se remplace ici. Rien d'autre du stockage n'est visible au-dessus.

#include <cstddef>
#include <cstdint>

#include "app/stockage/lignes.hpp"
#include "app/table.hpp"

enum class EtatFichier : unsigned char;
struct Sauvegarde;      // la sauvegarde d'une table en deux temps, au stockage seul
struct PromotionsVues;  // les promotions relues au quitter, pour la fusion du catalogue

// Le fichier d'une table tel que son chargement l'a trouvé, que sa sauvegarde compare à ce
// qu'elle relit. La boucle de la console le déclare et le garde ; ses champs sont au
// stockage seul, par VueInstantane (une pièce qui n'en lit aucun les voit inutilisés).
class Instantane {
    friend struct VueInstantane;
    [[maybe_unused]] EtatFichier etat{};  // absent
    [[maybe_unused]] std::uint64_t empreinte = 0, taille = 0;
    Lignes lignes;
};

// Ce que le stockage voit d'une table d'une boucle : ses colonnes, son compte et l'instantané
// de son fichier, que la boucle déclare et garde.
struct Catalogue {
    ColInt& tRef;
    ColFloat& tPoids;
    ColFloat& tVol;
    ColFloat& tPrix;
    int& tLogArticle;
    Instantane& inst;
};
struct Clients {
    ColInt& tNumClient;
    ColFloat& tCagnotte;
    ColInt& tSus;
    int& tLogClient;
    Instantane& inst;
};
struct Promotions {
    ColInt& tRefReduc;
    ColInt& tReduc;
    int& tLogReduc;
    Instantane& inst;
};

struct TablesResp {
    Catalogue catalogue;
    Clients clients;
    Promotions promotions;
};
struct TablesClient {
    Catalogue catalogue;
    Clients clients;
};

// Comment finit un quitter. Fini : chaque table est remplacée, ou laissée exprès (illisible,
// en lecture seule, trop grande ...), et la session s'arrête. Sinon rien n'a été enregistré
// et la session continue : une écriture a échoué (disque plein, donnee/ en lecture seule ...),
// ou seul un journal en attente a retenu des tables.
enum class IssueQuitter : unsigned char { Fini, EcritureImpossible, JournalEnAttente };

// Ce que le quitter du responsable a remplacé, et comment il finit.
struct SauvegardesResp {
    bool articles = false, clients = false, reductions = false;
    IssueQuitter issue = IssueQuitter::Fini;
};
// Et celui du client, qui ne sauve que les clients.
struct SauvegardeClient {
    bool clients = false;
    IssueQuitter issue = IssueQuitter::Fini;
};

// Lancé hors de la boutique (pas de donnee/ dans le répertoire de travail), ou dans une
// boutique où ce compte ne peut pas écrire : le dire.
void avertirSiHorsBoutique();
// Les chargements de la console, dans leur ordre ; un fichier qui ne s'ouvre pas donne une
// table vide : jamais de compte négatif.
void chargerTablesResp(const TablesResp& t);
void chargerTablesClient(const TablesClient& t);
// Les trois tables écrites et sur le disque avant d'être mises en place ensemble.
SauvegardesResp sauverTablesResp(const TablesResp& t);
// Seule la table des clients (les cagnottes).
SauvegardeClient sauverTablesClient(const TablesClient& t);

// Chaque table seule : charger (au plus tPhysique lignes ; le nombre de lignes, ou -1 si le
// fichier ne s'ouvre pas) et préparer sa sauvegarde (vérifier, relire, fusionner ou copier,
// écrire le temporaire), que validerSauvegarde met en place.
int chargerCatalogue(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int tPhysique, Instantane& inst);
bool preparerCatalogue(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                       int tLogArticle, const Instantane& inst, Sauvegarde& s, const PromotionsVues* promotions);
int chargerClients(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int tPhysique, Instantane& inst);
bool preparerClients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogClient,
                     const Instantane& inst, Sauvegarde& s);
int chargerPromotions(ColInt& tRefReduc, ColInt& tReduc, int tPhysique, Instantane& inst);
// Avec la sauvegarde du catalogue : une réduction n'y reste pas sur un article retiré.
bool preparerPromotions(const ColInt& tRefReduc, const ColInt& tReduc, int tLogReduc, const Instantane& inst,
                        Sauvegarde& s, const Sauvegarde* catalogue);
// Met en place une sauvegarde préparée, seule ; vrai si sa table est remplacée.
bool validerSauvegarde(Sauvegarde& s);

// La longueur au plus d'un mot de passe, en octets : un mot enregistré plus long est inutilisable.
constexpr std::size_t TAILLE_MOT_DE_PASSE = 20;
// Le mot de passe enregistré : le mot décalé (au plus 'capacite' octets) et son décalage ;
// faux si le fichier ne s'ouvre pas ou ne tient pas un tel mot suivi d'un entier.
bool lireMotDePasseEnregistre(char* mot, std::size_t capacite, std::size_t& longueur, int& decalage);
// Remplace le fichier du mot de passe par ces octets, sous le verrou ; 0, ou le numéro de
// l'erreur (l'ancien fichier reste alors tel quel). Le nouveau garde les droits du propriétaire
// et du groupe de l'ancien, lire et écrire pour le propriétaire au moins, jamais rien pour les
// autres : une boutique partagée par un groupe le reste.
int remplacerMotDePasse(const char* octets, std::size_t n);

// Les outils du propriétaire, sans dialogue, dans la boutique du répertoire de travail ; chacun
// rend le statut de sortie (0 fait, ou rien à signaler ; 1 un problème, un refus, un échec).
// --verifier : ce que le prochain lancement fera de chaque fichier de donnee/ ; n'écrit rien.
int verifierBoutique();
// --sauvegarder REPERTOIRE : la boutique copiée, sous son verrou, dans un répertoire neuf
// REPERTOIRE/donnee-AAAA-MM-JJ-HHMMSS.
int sauvegarderBoutique(const char* repertoire);
// --restaurer SAUVEGARDE : la sauvegarde remise en place d'un seul tenant, l'état d'avant de la
// boutique sauvegardé à côté d'elle.
int restaurerBoutique(const char* sauvegarde);
