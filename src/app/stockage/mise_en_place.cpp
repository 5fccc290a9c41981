#include "app/stockage/mise_en_place.hpp"

#include <array>
#include <cerrno>
#include <cstring>

// Le protocole d'un quitter, tel que donnee/ le voit ; chaque règle nomme la fonction qui la tient.
//
//  1. Toute lecture ou écriture de tables se fait sous le verrou de donnee/ (VerrouDonnee) ;
//     un lancement ne le tient jamais en attendant une saisie. Sa première prise termine
//     d'abord un quitter interrompu (terminerQuitterInterrompu) ; un lancement sans verrou
//     ne reprend jamais rien.
//  2. Une table n'est remplacée que par son temporaire X.tmp, créé à neuf (O_EXCL,
//     O_NOFOLLOW), écrit, fsyncé et fermé (preparerTemporaire) ; un temporaire qui échoue est
//     supprimé, l'ancien fichier reste entier.
//  3. Un quitter prépare toutes ses tables avant tout renommage ; dès qu'une écriture a
//     échoué, il n'en remplace aucune et supprime chaque temporaire qu'il a fait
//     (validerSauvegardes, dans tables.cpp).
//  4. Dès deux tables prêtes : donnee/ fsyncé, pour que les noms des temporaires soient sur
//     le disque avant le journal qui les nomme ; puis le journal sauvegarde.journal, par son
//     propre temporaire, fsyncé, renommé, et donnee/ fsyncé (poserJournal). Ses droits sont
//     ceux des tables qu'il nomme, réunis : qui peut lire ces tables peut le lire. Un journal
//     qui ne s'écrit pas est une écriture qui échoue (règle 3).
//  5. Puis les renommages, dans l'ordre du journal ; donnee/ fsyncé ; le journal retiré ;
//     donnee/ fsyncé (mettreEnPlace). Un renommage qui échoue laisse son temporaire et le
//     journal : la reprise le finira.
//  6. La reprise renomme chaque temporaire que le journal nomme, s'il est un fichier
//     ordinaire sans autre lien ; un temporaire absent est déjà en place. Elle ne retire le
//     journal que quand toutes ses tables sont en place (terminerQuitterInterrompu).
//  7. Un journal, fichier ordinaire, que la reprise ne peut pas finir (illisible, ou un
//     temporaire qu'elle ne peut pas mettre en place) est en attente : aucune sauvegarde ne
//     remplace une table qu'il nomme (toutes, s'il est illisible), ne crée, ne retire ni ne
//     tronque leur temporaire (retient), ni ne pose son propre journal à sa place
//     (poserJournal). Sans verrou, un journal présent retient toutes les tables. Seule une
//     reprise qui le finit, ou la main du propriétaire, le retire.
//  8. Un journal qui n'est pas un fichier ordinaire n'est jamais lu ; un quitter qui ne peut
//     pas renommer le sien par-dessus continue sans journal.
//  9. Un fichier mis en place prend le propriétaire du fichier ordinaire qu'il remplace, sinon
//     celui du répertoire donnee/ (proprietairePour).

namespace {

const char* const DONNEE = "donnee";
const char* const JOURNAL = "donnee/sauvegarde.journal";
constexpr std::size_t PREFIXE = sizeof "donnee/" - 1;
// Les seuls noms qu'un journal peut faire renommer : aucun chemin n'est fait de ses octets.
// Leur rang est celui des parties des messages des tables.
const char* const TABLES_DU_JOURNAL[PARTIES_DE_TABLES] = {"articles.txt", "client.txt", "promotion.txt"};
constexpr std::size_t LU_MAX = 4096;  // le journal n'est lu que sur ses premiers octets

// Un journal tel que la reprise l'a lu : le même fichier (périphérique et inode) aux mêmes octets.
struct JournalLu {
    bool vu = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string octets;
    bool operator==(const JournalLu&) const = default;
};

// Le journal que la prise en cours n'a pas pu terminer.
struct Attente {
    bool enAttente = false;
    int illisible = 0;                            // l'erreur de sa lecture, 0 s'il a été lu
    std::array<bool, PARTIES_DE_TABLES> nomme{};  // les tables qu'il retient
};

// L'état de la pièce, le seul du lancement : le verrou (son descripteur, la profondeur des
// prises imbriquées), le premier gardien vivant, qui retient les messages, et le journal en
// attente qu'a vu sa prise ; le verrou impossible, dit une fois ; le dernier journal dont la
// reprise a dit les tables qu'elle n'a pas pu remplacer, pour ne pas le redire.
struct EtatDonnee {
    int fdVerrou = -1;
    int profondeur = 0;
    VerrouDonnee* gardien = nullptr;
    Attente attente;
    bool averti = false;
    JournalLu dit;
};
EtatDonnee etat;

int rangDeTable(const char* nom) {
    for (int i = 0; i < PARTIES_DE_TABLES; ++i)
        if (std::strcmp(nom, TABLES_DU_JOURNAL[i]) == 0) return i;
    return -1;
}

// Ce qu'un fichier mis à ce nom reçoit : le propriétaire du fichier ordinaire qui s'y
// trouve (jamais celui de la cible d'un lien), sinon celui du répertoire donnee/.
Proprietaire proprietairePour(const char* chemin) {
    Proprietaire p;
    if (proprietaireDuFichier(chemin, p) != 0) proprietaireDuRepertoire(DONNEE, p);
    return p;
}

// Le journal écrit et mis à sa place, lisible par qui lit les tables qu'il nomme. Rend 0 et
// 'pose' vrai s'il est en place ; 0 et 'pose' faux si son nom tient ce qui n'est pas un fichier
// ordinaire et ne se remplace pas ; l'erreur de son temporaire, ou EBUSY si un journal en
// attente occupe son nom.
int poserJournal(const VerrouDonnee& verrou, const Pret* prets, int n, bool& pose) {
    pose = false;
    if (verrou.journalEnAttente()) return EBUSY;
    std::string octets;
    mode_t mode = 0;
    bool tableExistante = false;
    for (int i = 0; i < n; ++i) {
        ajouter<"%s\n">(octets, std::string_view(prets[i].table + PREFIXE));
        Etiquette e;
        if (regarder(prets[i].table, e) == 0 && e.ordinaire) {
            mode |= e.droits & 0666;
            tableExistante = true;
        }
    }
    Temporaire t;
    if (int e = preparerTemporaire(t, JOURNAL, octets.data(), octets.size(), tableExistante ? mode : 0666,
                                   tableExistante ? Droits::Exacts : Droits::MoinsLeUmask))
        return e;
    if (installerTemporaire(t, JOURNAL) != 0) return 0;
    synchroniserDonnee();
    pose = true;
    return 0;
}

// Le nom de table que tient exactement la ligne, ou nullptr.
const char* tableNommee(const char* ligne, std::size_t longueur) {
    for (const char* nom : TABLES_DU_JOURNAL)
        if (std::strlen(nom) == longueur && std::memcmp(nom, ligne, longueur) == 0) return nom;
    return nullptr;
}

// Appelle f(nom) pour chaque ligne du journal lu qui nomme exactement une table, dans l'ordre.
template <class F>
void pourChaqueTableNommee(const char* octets, std::size_t n, F f) {
    for (std::size_t debut = 0; debut < n;) {
        const void* nl = std::memchr(octets + debut, '\n', n - debut);
        std::size_t fin = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - octets) : n;
        // Sans saut de ligne, la dernière ligne ne compte que si le fichier s'arrête avant la coupe.
        if (const char* nom = nl || n < LU_MAX ? tableNommee(octets + debut, fin - debut) : nullptr) f(nom);
        debut = fin + 1;
    }
}

// Le temporaire listé qui ne peut pas être mis en place : sa table reste telle quelle.
void direNonRemplacee(std::string& lignes, std::string_view table, int errnum) {
    std::string_view cause =
        errnum == EINVAL ? std::string_view("n'est pas un fichier ordinaire") : texteErreur(errnum);
    ajouter<"Attention : la sauvegarde interrompue d'un lancement précédent n'a pas pu remplacer %s : %s.\n">(
        lignes, table, cause);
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

// Un journal, fichier ordinaire, est là au lancement sans verrou : il retient toutes les
// tables, un autre lancement est peut-être en train de le terminer.
void retenirSansVerrou() {
    Etiquette e;
    if (regarder(JOURNAL, e) != 0 || !e.ordinaire) return;
    etat.attente.enAttente = true;
    etat.attente.nomme.fill(true);
}

// Un quitter tué après la mise en place de son journal : ses temporaires encore là sont
// renommés sur leurs tables, dans l'ordre du journal, puis le journal est retiré. Un journal
// illisible, ou dont un temporaire ne peut pas être mis en place, reste en attente (ce
// dernier dit, une fois par journal) ; un journal qui n'est pas un fichier ordinaire, tel quel.
void terminerQuitterInterrompu() {
    Etiquette e;
    if (regarder(JOURNAL, e) != 0 || !e.ordinaire) return;
    char octets[LU_MAX];
    std::size_t n = 0;
    Attente& a = etat.attente;
    if (int erreurLecture = lireDebut(JOURNAL, octets, sizeof octets, n)) {
        if (erreurLecture == ENOENT) return;
        a = {true, erreurLecture, {true, true, true}};
        return;
    }
    int remplacees = 0;
    std::string nonRemplacees;
    pourChaqueTableNommee(octets, n, [&](const char* nom) {
        char table[TAILLE_CHEMIN];
        if (nommer(table, "donnee/", nom) != 0) return;
        a.nomme[static_cast<std::size_t>(rangDeTable(nom))] = true;
        int r = remettreEnPlace(table);
        if (r == 0) {
            ++remplacees;
        } else if (r != ENOENT) {
            a.enAttente = true;
            direNonRemplacee(nonRemplacees, table, r);
        }
    });
    if (remplacees > 0) synchroniserDonnee();
    if (a.enAttente) {
        // Dit une fois par lancement pour un même journal, revu tel quel à chaque prise.
        JournalLu lu{true, e.dev, e.ino, std::string(octets, n)};
        if (!(lu == etat.dit)) retenir<"%s">(PRISE, std::string_view(nonRemplacees));
        etat.dit = lu;
        return;
    }
    a = {};
    supprimer(JOURNAL);
    synchroniserDonnee();
    if (remplacees > 0)
        retenir<"Attention : la sauvegarde interrompue d'un lancement précédent a été terminée.\n">(PRISE);
}

}  // namespace

VerrouDonnee::VerrouDonnee(Prise prise) {
    if (etat.profondeur++ > 0) return;
    etat.gardien = this;
    etat.attente = {};
    // Sans verrou, le lancement continue, et ne reprend jamais un quitter : un autre
    // lancement peut être en train de le faire.
    if (int e = prendreVerrou(DONNEE, etat.fdVerrou)) {
        if (e != ENOENT && !etat.averti && prise == Prise::Console)
            erreur<
                "Attention : donnee/ ne peut pas être verrouillé, un autre lancement pourrait perdre des "
                "changements.\n">();
        etat.averti = true;
        retenirSansVerrou();
        return;
    }
    if (prise != Prise::Examen) terminerQuitterInterrompu();
}

// Rendu, le verrou laisse sortir les messages retenus, dans leur ordre ; la sortie standard
// est vidée avant, même sans message : ce que le dialogue a écrit part avant ce qui suit.
VerrouDonnee::~VerrouDonnee() {
    if (--etat.profondeur > 0) return;
    rendreVerrou(etat.fdVerrou);
    etat.gardien = nullptr;
    for (const std::string& t : tables_) prise_ += t;
    erreurTexte(prise_);
}

Retenue VerrouDonnee::retient(const char* table) const {
    const Attente& a = etat.attente;
    int rang = rangDeTable(table + PREFIXE);
    if (!a.enAttente || rang < 0 || !a.nomme[static_cast<std::size_t>(rang)]) return {};
    return {true, a.illisible};
}

bool VerrouDonnee::journalEnAttente() const { return etat.attente.enAttente; }

bool VerrouDonnee::tenu() const { return etat.fdVerrou >= 0; }

JournalTrouve trouverJournal() {
    JournalTrouve j;
    Etiquette e;
    if (regarder(JOURNAL, e) != 0) return j;
    if (!e.ordinaire) {
        j.genre = JournalTrouve::Genre::PasOrdinaire;
        return j;
    }
    char octets[LU_MAX];
    std::size_t n = 0;
    if ((j.erreur = lireDebut(JOURNAL, octets, sizeof octets, n)) != 0) {
        j.genre = j.erreur == ENOENT ? JournalTrouve::Genre::Absent : JournalTrouve::Genre::Illisible;
        return j;
    }
    j.genre = JournalTrouve::Genre::Lu;
    pourChaqueTableNommee(octets, n,
                          [&](const char* nom) { j.nomme[static_cast<std::size_t>(rangDeTable(nom))] = true; });
    return j;
}

const char* cheminDeTable(int rang) {
    static const char* const CHEMINS[PARTIES_DE_TABLES] = {"donnee/articles.txt", "donnee/client.txt",
                                                           "donnee/promotion.txt"};
    return CHEMINS[rang];
}

std::string* retenus(int partie) {
    VerrouDonnee* g = etat.gardien;
    if (!g) return nullptr;
    return partie < 0 ? &g->prise_ : &g->tables_[static_cast<std::size_t>(partie)];
}

void synchroniserDonnee() { synchroniserRepertoire(etat.fdVerrou, DONNEE); }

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

int mettreEnPlace(const VerrouDonnee& verrou, const Pret* prets, int n, int* erreurs) {
    for (int i = 0; i < n; ++i) erreurs[i] = 0;
    bool journal = false;
    if (n >= 2) {
        // Les noms des temporaires sur le disque avant le journal qui les nomme : après une
        // coupure, un journal revenu trouve toujours ses temporaires, entiers.
        synchroniserDonnee();
        if (int e = poserJournal(verrou, prets, n, journal)) {
            for (int i = 0; i < n; ++i) abandonnerTemporaire(*prets[i].temporaire);
            return e;
        }
    }
    bool tousEnPlace = true;
    for (int i = 0; i < n; ++i) {
        Temporaire& t = *prets[i].temporaire;
        erreurs[i] = journal ? renommerTemporaire(t, prets[i].table) : installerTemporaire(t, prets[i].table);
        tousEnPlace = tousEnPlace && erreurs[i] == 0;
    }
    synchroniserDonnee();
    if (journal && tousEnPlace) {
        // Retiré et le répertoire synchronisé : revenu après une coupure, il pourrait
        // nommer les temporaires inachevés d'un quitter suivant.
        supprimer(JOURNAL);
        synchroniserDonnee();
    }
    return 0;
}

void avertirSiDonneeAbsent() {
    int e = estRepertoire(DONNEE);
    if (e == ENOENT) {
        erreur<
            "Attention : pas de répertoire donnee/ dans le répertoire de travail, rien ne pourra être enregistré ; "
            "lancez magasin depuis le répertoire de la boutique.\n">();
        return;
    }
    if (e != 0) return;
    if (int refus = peutModifier(DONNEE))
        erreur<
            "Attention : donnee/ n'est pas accessible en écriture (%s) : les changements de cette session ne "
            "pourront pas être enregistrés.\n">(texteErreur(refus));
}
