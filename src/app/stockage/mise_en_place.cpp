#include "app/stockage/mise_en_place.hpp"

#include <array>
#include <cerrno>
#include <cstring>

namespace {

const char* const DONNEE = "donnee";
const char* const JOURNAL = "donnee/sauvegarde.journal";
constexpr std::size_t PREFIXE = sizeof "donnee/" - 1;
// Les seuls noms qu'un journal peut faire renommer : aucun chemin n'est fait de ses octets.
const char* const TABLES_DU_JOURNAL[] = {"articles.txt", "client.txt", "promotion.txt"};

int fdVerrou = -1;
int profondeurVerrou = 0;
bool averti = false;  // le verrou impossible n'est dit qu'une fois par lancement
// La reprise de cette prise du verrou a lu le journal et a dû le garder (un temporaire
// qu'elle n'a pas pu mettre en place) : la prochaine sauvegarde de tables le retire.
bool journalGarde = false;

// Le premier gardien, qui retient les messages ; nullptr sans gardien.
VerrouDonnee* gardien = nullptr;

// Ce qu'un fichier mis à ce nom reçoit : le propriétaire du fichier ordinaire qui s'y
// trouve (jamais celui de la cible d'un lien), sinon celui de donnee/.
Proprietaire proprietairePour(const char* chemin) {
    Proprietaire p;
    if (proprietaireDuFichier(chemin, p) != 0) proprietaireDe(DONNEE, p);
    return p;
}

// Le journal du quitter : le nom de chaque table prête, dans l'ordre des renommages.
// Faux, sans rien dire, s'il n'a pas pu être mis en place.
bool ecrireJournal(const Pret* prets, int n) {
    std::string octets;
    for (int i = 0; i < n; ++i) ajouter<"%s\n">(octets, std::string_view(prets[i].table + PREFIXE));
    return remplacerFichier(JOURNAL, octets.data(), octets.size(), 0666, Droits::MoinsLeUmask) == 0;
}

// Le nom de table que tient exactement la ligne, ou nullptr.
const char* tableNommee(const char* ligne, std::size_t longueur) {
    for (const char* nom : TABLES_DU_JOURNAL)
        if (std::strlen(nom) == longueur && std::memcmp(nom, ligne, longueur) == 0) return nom;
    return nullptr;
}

// Le temporaire listé qui ne peut pas être mis en place : sa table reste telle quelle.
void direNonRemplacee(std::string_view table, int errnum) {
    std::string_view cause =
        errnum == EINVAL ? std::string_view("n'est pas un fichier ordinaire") : texteErreur(errnum);
    retenir<"Attention : la sauvegarde interrompue d'un lancement précédent n'a pas pu remplacer %s : %s.\n">(
        PRISE, table, cause);
}

// Met le temporaire d'une table listée à sa place : 0 fait, ENOENT s'il n'y est plus (la
// table est déjà en place), EINVAL s'il n'est pas un fichier ordinaire sans autre lien (un
// lien dur posé là deviendrait la table), ou l'erreur du renommage.
int remettreEnPlace(const char* table) {
    char temporaire[TAILLE_CHEMIN];
    if (int e = nommer(temporaire, table, ".tmp")) return e;
    bool seul = false;
    if (int e = estFichierSeul(temporaire, seul)) return e;
    return seul ? renommer(temporaire, table) : EINVAL;
}

// Un quitter tué après la mise en place de son journal : ses temporaires encore là
// sont renommés sur leurs tables, dans l'ordre du journal, puis le journal est retiré.
// Un temporaire qui ne peut pas être mis en place est dit, et le journal gardé pour un
// lancement qui le pourra. Un journal qui n'est pas un fichier ordinaire, ou illisible,
// reste tel quel.
void terminerQuitterInterrompu() {
    constexpr std::size_t LU_MAX = 4096;
    char octets[LU_MAX];
    std::size_t n = 0;
    if (lireDebut(JOURNAL, octets, sizeof octets, n) != 0) return;
    int remplacees = 0;
    bool toutesEnPlace = true;
    for (std::size_t debut = 0; debut < n;) {
        const void* nl = std::memchr(octets + debut, '\n', n - debut);
        std::size_t fin = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - octets) : n;
        // Sans saut de ligne, la dernière ligne ne compte que si le fichier s'arrête avant la coupe.
        const char* nom = nl || n < LU_MAX ? tableNommee(octets + debut, fin - debut) : nullptr;
        char table[TAILLE_CHEMIN];
        if (nom && nommer(table, "donnee/", nom) == 0) {
            int e = remettreEnPlace(table);
            if (e == 0) {
                ++remplacees;
            } else if (e != ENOENT) {
                toutesEnPlace = false;
                direNonRemplacee(table, e);
            }
        }
        debut = fin + 1;
    }
    if (remplacees > 0) synchroniserDonnee();
    if (!toutesEnPlace) {
        journalGarde = true;
        return;
    }
    supprimer(JOURNAL);
    synchroniserDonnee();
    if (remplacees > 0)
        retenir<"Attention : la sauvegarde interrompue d'un lancement précédent a été terminée.\n">(PRISE);
}

}  // namespace

VerrouDonnee::VerrouDonnee() {
    if (profondeurVerrou++ > 0) return;
    gardien = this;
    journalGarde = false;
    // Sans verrou, le lancement continue comme avant, et ne reprend jamais un quitter :
    // un autre lancement peut être en train de le faire.
    if (int e = prendreVerrou(DONNEE, fdVerrou)) {
        if (e != ENOENT && !averti)
            erreur<
                "Attention : donnee/ ne peut pas être verrouillé, un autre lancement pourrait perdre des "
                "changements.\n">();
        averti = true;
        return;
    }
    terminerQuitterInterrompu();
}

// Rendu, le verrou laisse sortir les messages retenus, dans leur ordre ; la sortie standard
// est vidée avant, même sans message : ce que le dialogue a écrit part avant ce qui suit.
VerrouDonnee::~VerrouDonnee() {
    if (--profondeurVerrou > 0) return;
    rendreVerrou(fdVerrou);
    gardien = nullptr;
    for (const std::string& t : tables_) prise_ += t;
    erreurTexte(prise_);
}

std::string* retenus(int partie) {
    if (!gardien) return nullptr;
    return partie < 0 ? &gardien->prise_ : &gardien->tables_[static_cast<std::size_t>(partie)];
}

void synchroniserDonnee() { synchroniserRepertoire(fdVerrou, DONNEE); }

int preparerTemporaire(Temporaire& t, const char* cible, const char* octets, std::size_t n, mode_t mode,
                       Droits droits) {
    int e = creerTemporaire(t, cible, mode, droits, proprietairePour(cible));
    if (e == 0) e = ecrireTemporaire(t, octets, n);
    if (e == 0) e = finirTemporaire(t);
    if (e != 0) abandonnerTemporaire(t);
    return e;
}

int remplacerFichier(const char* cible, const char* octets, std::size_t n, mode_t mode, Droits droits) {
    Temporaire t;
    int e = preparerTemporaire(t, cible, octets, n, mode, droits);
    if (e == 0) e = installerTemporaire(t, cible);
    if (e == 0) synchroniserDonnee();
    return e;
}

void retirerJournalGarde() {
    if (!journalGarde) return;
    journalGarde = false;
    supprimer(JOURNAL);
    synchroniserDonnee();
}

void mettreEnPlace(const Pret* prets, int n, int* erreurs) {
    // Les noms des temporaires sur le disque avant le journal qui les nomme : après une
    // coupure, un journal revenu trouve toujours ses temporaires, entiers.
    bool journal = false;
    if (n >= 2) {
        synchroniserDonnee();
        journal = ecrireJournal(prets, n);
    }
    for (int i = 0; i < n; ++i) erreurs[i] = installerTemporaire(*prets[i].temporaire, prets[i].table);
    synchroniserDonnee();
    if (journal) {
        // Retiré et le répertoire synchronisé : revenu après une coupure, il pourrait
        // nommer les temporaires inachevés d'un quitter suivant.
        supprimer(JOURNAL);
        synchroniserDonnee();
    }
}

void avertirSiDonneeAbsent() {
    if (existe(DONNEE) != ENOENT) return;
    erreur<
        "Attention : pas de répertoire donnee/ dans le répertoire de travail, rien ne pourra être enregistré ; "
        "lancez magasin depuis le répertoire de la boutique.\n">();
}
