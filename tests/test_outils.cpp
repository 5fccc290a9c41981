// Les outils du propriétaire : magasin --verifier (ce que le prochain lancement fera de chaque
// fichier, sans rien écrire), --sauvegarder (la boutique copiée sous son verrou) et --restaurer
// (une sauvegarde remise en place d'un seul tenant, l'état d'avant gardé à côté).

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appels.hpp"
#include "boutique.hpp"
#include "comparer.hpp"
#include "textes.hpp"

namespace {

// Une ligne de constat, et la dernière, celle du bilan.
std::string constat(const std::string& chemin, const std::string& texte) { return chemin + " : " + texte + "\n"; }
// A problem and a remark weigh differently in the cases below: an expected status of 1 goes with a
// first count above zero, and remarks alone leave it at 0. So bilan(0, 4) pairs with 0 and
// bilan(1, 1) with 1. A finding that moves from one count to the other must have its case's status
// checked again.
std::string bilan(int problemes, int remarques) {
    return "donnee/ : " + std::to_string(problemes) + " problème(s), " + std::to_string(remarques) + " remarque(s).\n";
}
// Stands in for bilan(0, 0): a clean run is expected to print this sentence and not two zero
// counts.
const std::string RIEN = "donnee/ : rien à signaler.\n";
// Shared ending for a table that cannot be opened as a plain readable file (a link, a directory,
// no read permission). It brings its own leading separator, so it is glued straight onto the
// reason.
const std::string JAMAIS = " : la table démarre vide et le fichier n'est jamais remplacé";

// La boutique de test comme le README la pose : mdp.txt en 0600.
void mdpPrive(const std::string& rep) { chmod((rep + "/donnee/mdp.txt").c_str(), 0600); }
// Builds the preparation of a case that needs more than a private mdp.txt. The mode is set first,
// otherwise the remark about a readable password would join the expected output. The continuation
// then receives the path of donnee/ and not the working directory. It is captured by value because
// the returned function outlives this call.
std::function<void(const std::string&)> etPuis(std::function<void(const std::string&)> suite) {
    return [suite](const std::string& rep) {
        mdpPrive(rep);
        suite(rep + "/donnee");
    };
}

// The cases fill this aggregate by position, so the order of the fields is part of their meaning.
// A case that needs only sansDonnee still has to write false for sansPrivileges before it, as
// "sans donnee" does. A new field belongs at the end, with a default.
struct CasVerif {
    std::string nom;
    std::vector<Fichier> donnee;
    std::function<void(const std::string&)> avant;  // reçoit le répertoire de travail
    std::string sortie;
    int statut;
    bool sansPrivileges = false;
    bool sansDonnee = false;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages. Without it a struct with no stream operator is shown as a dump of its bytes.
void PrintTo(const CasVerif& c, std::ostream* os) { *os << c.nom; }

// Les droits de chaque nom de donnee/, sans suivre de lien.
std::map<std::string, unsigned> droitsDe(const std::string& donnee) {
    // A name whose lstat fails is left out of the map, so an entry that vanished shows up as a
    // difference between two maps and not as mode 0.
    std::map<std::string, unsigned> d;
    for (const auto& [nom, contenu] : lireRepertoire(donnee)) {
        struct stat st {};
        // lstat describes a link itself, where stat would report the rights of its target. The
        // mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
        // 0100600 becomes 0600.
        if (lstat((donnee + "/" + nom).c_str(), &st) == 0) d[nom] = st.st_mode & 07777;
    }
    return d;
}

class Verifier : public testing::TestWithParam<CasVerif> {};

// Chaque constat, et le statut ; donnee/ reste tel quel : octets, noms, inodes et droits.
TEST_P(Verifier, DitChaqueConstatSansRienEcrire) {
    const CasVerif& c = GetParam();
    // The lambdas below capture these pointers by value and fill the maps during the run. The
    // assertions at the end read the same maps, which a captured copy of a map would not allow.
    auto avant = std::make_shared<Contenu>();
    auto droits = std::make_shared<std::map<std::string, unsigned>>();
    Lancement l;
    l.donnee = c.donnee;
    l.sansDonnee = c.sansDonnee;
    // The reference state is taken after the case has prepared its directory, so the links, modes
    // and leftovers it plants count as the state to preserve.
    l.avant = [&c, avant, droits](const std::string& rep) {
        // Several cases pass {} here, and calling an empty std::function would throw
        // bad_function_call.
        if (c.avant) c.avant(rep);
        *avant = lireRepertoire(rep + "/donnee");
        *droits = droitsDe(rep + "/donnee");
    };
    auto droitsApres = std::make_shared<std::map<std::string, unsigned>>();
    l.apres = [droitsApres](const std::string& rep) {
        *droitsApres = droitsDe(rep + "/donnee");
        // Some cases leave donnee/ at 0333 or 0555. Its owner gets read and write back here so
        // that the entries can be listed and removed afterwards. The modes of the entries were
        // recorded just before, and this call touches the directory alone.
        chmod((rep + "/donnee").c_str(), 0755);
    };
    l.sansPrivileges = c.sansPrivileges;
    l.arguments = {"--verifier"};
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, c.statut);
    EXPECT_TEXTE(r.sortie, c.sortie);
    EXPECT_TEXTE(r.erreur, "");
    EXPECT_FICHIERS(r.fichiers, *avant);
    // Equal bytes do not prove that nothing was written: a file rewritten through a temporary and
    // a rename keeps its contents but gets a new inode.
    EXPECT_EQ(r.inodes, r.inodesAvant);
    EXPECT_EQ(*droitsApres, *droits);
}

const std::string PARTIEL = CLIENTS + "x 1 0\n9 1.00 0\n";
// Takes up the whole range of backup names for client.txt, on top of a table that can only be read
// in part. With no free name left for a copy, the expected outcome changes from "copied, then
// replaced" to "not replaced".
std::vector<Fichier> dixCopies() {
    std::vector<Fichier> v = boutiqueAvec("client.txt", PARTIEL);
    v.push_back({"client.txt.bak", "autre\n"});
    // The bare .bak pushed above plus .bak.1 to .bak.9 make ten names. With one turn fewer, a name
    // would stay free and the case would no longer describe a full set.
    for (int k = 1; k <= 9; ++k) v.push_back({"client.txt.bak." + std::to_string(k), "autre\n"});
    return v;
}
// Works on its own copy of the first list, so the caller's list is untouched. It appends without
// looking for duplicates: a name already present would be listed twice, not replaced.
std::vector<Fichier> plus(std::vector<Fichier> v, const std::vector<Fichier>& autres) {
    v.insert(v.end(), autres.begin(), autres.end());
    return v;
}
// Ending expected when the client table is cut short and a backup name is still free. The case
// with ten copies taken spells out a different ending, since no copy can be made there.
const std::string COPIE_CLIENTS =
    "le fichier entier sera d'abord copié dans donnee/client.txt.bak, puis le prochain "
    "quitter l'écrira sans elles";
const std::string A_TERMINER =
    "un quitter interrompu sera terminé au prochain lancement (donnee/client.txt, vérifiés ci-dessus depuis leurs "
    "temporaires)";

INSTANTIATE_TEST_SUITE_P(
    Cas, Verifier,
    testing::Values(
        CasVerif{"boutique saine", boutique(), mdpPrive, RIEN, 0},
        CasVerif{"mot de passe lisible par tous",
                 boutique(),
                 {},
                 constat("donnee/mdp.txt", "lisible par les autres comptes : chmod o-rwx donnee/mdp.txt") + bilan(0, 1),
                 0},
        CasVerif{"sans donnee",
                 {},
                 {},
                 constat("donnee/",
                         "introuvable dans le répertoire de travail (No such file or directory) : lancez "
                         "magasin --verifier depuis le répertoire de la boutique") +
                     bilan(1, 0),
                 1,
                 false,
                 true},
        CasVerif{"table absente", boutiqueSans("promotion.txt"), mdpPrive,
                 constat("donnee/promotion.txt", "absent : la table démarre vide, le prochain quitter le crée") +
                     bilan(0, 1),
                 0},
        CasVerif{"table qui est un lien", boutiqueSans("articles.txt"),
                 etPuis([](const std::string& d) { symlink("client.txt", (d + "/articles.txt").c_str()); }),
                 constat("donnee/articles.txt", "est un lien symbolique, qui n'est pas suivi" + JAMAIS) + bilan(1, 0),
                 1},
        CasVerif{"table qui est un repertoire", boutiqueSans("client.txt"),
                 etPuis([](const std::string& d) { mkdir((d + "/client.txt").c_str(), 0755); }),
                 constat("donnee/client.txt", "n'est pas un fichier ordinaire" + JAMAIS) + bilan(1, 0), 1},
        CasVerif{"table illisible", boutique(), etPuis([](const std::string& d) {
                     donnerANobody(d);
                     // Mode 0000 does not stop a process that has root's privileges, which is why
                     // this case ends with true for sansPrivileges. Without that flag, a suite run
                     // as root would see the table load normally.
                     chmod((d + "/client.txt").c_str(), 0000);
                 }),
                 constat("donnee/client.txt", "ne peut pas être lu (Permission denied)" + JAMAIS) + bilan(1, 0), 1,
                 true},
        CasVerif{"table en lecture seule", boutique(), etPuis([](const std::string& d) {
                     donnerANobody(d);
                     // The table stays readable, so it is loaded and checked without complaint.
                     // The kernel would allow a rename over a 0444 file, since that depends on the
                     // directory's rights; the refusal expected here is therefore a rule of the
                     // program itself.
                     chmod((d + "/client.txt").c_str(), 0444);
                 }),
                 constat("donnee/client.txt",
                         "est en lecture seule pour ce compte : le prochain quitter ne le remplacera pas") +
                     bilan(1, 0),
                 1, true},
        CasVerif{
            "plus d'un Mio", boutiqueAvec("articles.txt", ARTICLES + std::string(1 << 20, ' ')), mdpPrive,
            constat("donnee/articles.txt", "fait plus d'un Mio : il n'est lu qu'en partie, jamais copié ni remplacé") +
                bilan(1, 0),
            1},
        CasVerif{"lu en partie", boutiqueAvec("client.txt", PARTIEL), mdpPrive,
                 constat("donnee/client.txt, ligne 3",
                         "lecture arrêtée : « numéro » n'est pas un nombre ; les 1 ligne(s) du fichier après elle ne "
                         "seront pas chargées ; " +
                             COPIE_CLIENTS) +
                     bilan(1, 0),
                 1},
        CasVerif{"derniere ligne incomplete", boutiqueAvec("client.txt", CLIENTS + "\n9 1.00"), mdpPrive,
                 constat("donnee/client.txt, ligne 4",
                         "lecture arrêtée : le fichier finit au milieu d'une ligne (« suspendu » manque) ; les 0 "
                         "ligne(s) du fichier après elle ne seront pas chargées ; " +
                             COPIE_CLIENTS) +
                     bilan(1, 0),
                 1},
        CasVerif{"plus de cent lignes", boutiqueAvec("client.txt", lignesClients(101)), mdpPrive,
                 constat("donnee/client.txt, ligne 101",
                         "lecture arrêtée : plus de 100 lignes ; les 0 ligne(s) du fichier après elle ne seront pas "
                         "chargées ; " +
                             COPIE_CLIENTS) +
                     bilan(1, 0),
                 1},
        CasVerif{"lu en partie, les dix copies prises", dixCopies(), mdpPrive,
                 constat("donnee/client.txt, ligne 3",
                         "lecture arrêtée : « numéro » n'est pas un nombre ; les 1 ligne(s) du fichier après elle ne "
                         "seront pas chargées ; aucune des dix copies de secours n'est libre : le fichier ne sera pas "
                         "remplacé") +
                     constat("donnee/client.txt.bak",
                             "les dix copies de secours sont prises : une table lue en partie, ou qu'un autre "
                             "lancement a changée sans fusion possible, ne sera plus remplacée ; regardez-les puis "
                             "retirez-les (rm donnee/client.txt.bak*)") +
                     bilan(2, 0),
                 1},
        CasVerif{"cle qui revient", boutiqueAvec("client.txt", CLIENTS + "7 1.00 0\n"), mdpPrive,
                 constat("donnee/client.txt, ligne 3",
                         "le numéro de client 7 revient (déjà ligne 1) : seule la première sert, et une fusion avec "
                         "un autre lancement ne se fera pas") +
                     bilan(1, 0),
                 1},
        CasVerif{
            "remarques des lignes",
            boutiqueAvec("client.txt", "7 -1.50 0\n8 0.00 2\n", "promotion.txt", "1\t150\n9\t10\n"), mdpPrive,
            constat("donnee/client.txt, ligne 1", "la cagnotte du client 7 est négative (-1.50)") +
                constat("donnee/client.txt, ligne 2",
                        "l'état 2 du client 8 n'est ni 0 (actif) ni 1 (suspendu) : sa carte compte comme active") +
                constat("donnee/promotion.txt, ligne 1", "le pourcentage 150 de l'article 1 est hors de 0 à 100") +
                constat("donnee/promotion.txt, ligne 2", "la promotion de l'article 9 n'a pas d'article au catalogue") +
                bilan(0, 4),
            0},
        CasVerif{
            "marque d'ordre", boutiqueAvec("articles.txt", "\xEF\xBB\xBF" + ARTICLES), mdpPrive,
            constat("donnee/articles.txt", "commence par une marque d'ordre UTF-8 (d'un éditeur), qui est ignorée") +
                bilan(0, 1),
            0},
        CasVerif{"mot de passe absent",
                 boutiqueSans("mdp.txt"),
                 {},
                 constat("donnee/mdp.txt", "absent : la connexion du responsable sera refusée") + bilan(1, 0),
                 1},
        CasVerif{"mot de passe inutilisable", boutiqueAvec("mdp.txt", "vhfuhw"), mdpPrive,
                 constat("donnee/mdp.txt",
                         "inutilisable (un lien, pas un fichier ordinaire, illisible, ou sans mot "
                         "suivi de son décalage) : la connexion du responsable sera refusée") +
                     bilan(1, 0),
                 1},
        // Le journal que la reprise terminera : la table est vérifiée depuis son temporaire.
        CasVerif{"journal a terminer",
                 plus(boutique(), {{"sauvegarde.journal", "client.txt\n"}, {"client.txt.tmp", "5 1.00 0\nx\n"}}),
                 mdpPrive,
                 constat("donnee/client.txt, ligne 2",
                         "lecture arrêtée : « numéro » n'est pas un nombre ; les 0 ligne(s) du fichier après elle ne "
                         "seront pas chargées ; " +
                             COPIE_CLIENTS) +
                     constat("donnee/sauvegarde.journal", A_TERMINER) + bilan(1, 1),
                 1},
        CasVerif{
            "journal en attente",
            plus(boutique(), {{"sauvegarde.journal", "client.txt\n"}, {"autre.txt", "5 1.00 0\n"}}),
            etPuis([](const std::string& d) { link((d + "/autre.txt").c_str(), (d + "/client.txt.tmp").c_str()); }),
            constat("donnee/sauvegarde.journal",
                    "sauvegarde interrompue en attente : donnee/client.txt.tmp n'est pas un fichier ordinaire à "
                    "un seul lien ; le prochain quitter ne remplacera pas donnee/client.txt et n'enregistrera "
                    "rien (voir « man magasin », SAUVEGARDE INTERROMPUE)") +
                constat("donnee/client.txt.tmp", "retenu par la sauvegarde interrompue en attente, qui le nomme") +
                bilan(1, 1),
            1},
        CasVerif{
            "temporaires laisses", plus(boutique(), {{"client.txt.tmp", "5 1.00 0\n"}}),
            etPuis([](const std::string& d) { mkdir((d + "/articles.txt.tmp").c_str(), 0755); }),
            constat("donnee/articles.txt.tmp",
                    "est un répertoire : le prochain enregistrement de ce fichier ne "
                    "pourra pas le retirer, et n'aura pas lieu") +
                constat("donnee/client.txt.tmp",
                        "laissé par un lancement interrompu : le prochain enregistrement de ce fichier le retire") +
                bilan(1, 1),
            1},
        CasVerif{"copies gardees", plus(boutique(), {{"client.txt.bak", "1\n"}, {"client.txt.bak.1", "2\n"}}), mdpPrive,
                 constat("donnee/client.txt.bak",
                         "2 copie(s) de secours gardée(s) ; regardez-les, puis retirez celles "
                         "dont vous n'avez plus besoin (rm donnee/client.txt.bak*)") +
                     bilan(0, 1),
                 0},
        CasVerif{"donnee qui ne se verrouille pas", boutique(), etPuis([](const std::string& d) {
                     donnerANobody(d);
                     // 0333 allows writing and searching but not reading, so opening the directory
                     // itself for reading is denied while its files stay reachable by name. The
                     // failed lock is the single finding expected.
                     chmod(d.c_str(), 0333);
                 }),
                 constat("donnee/", "ne peut pas être verrouillé") + bilan(1, 0), 1, true},
        CasVerif{"donnee en lecture seule", boutique(), etPuis([](const std::string& d) {
                     donnerANobody(d);
                     // 0555 is the counterpart of the case above: the directory can be opened and
                     // its tables read, but no entry can be created or renamed in it. The finding
                     // is then about write access and no longer about the lock.
                     chmod(d.c_str(), 0555);
                 }),
                 constat("donnee/",
                         "n'est pas accessible en écriture (Permission denied) : aucun changement ne pourra "
                         "être enregistré") +
                     bilan(1, 0),
                 1, true}),
    NOM_DU_CAS);

}  // namespace

namespace {

// Le nom que la sauvegarde prend à l'instant t : donnee-AAAA-MM-JJ-HHMMSS, à l'heure locale.
std::string nomA(std::time_t t) {
    // The fields have a fixed width: 5 March 2024 at 07:08:09 gives donnee-2024-03-05-070809,
    // which is 24 characters and fits the buffer of 64 with room to spare. The format has to
    // follow the one the program uses, or the names reserved in the test below would not collide
    // with its own.
    std::tm l{};
    localtime_r(&t, &l);
    char texte[64];
    std::strftime(texte, sizeof texte, "donnee-%Y-%m-%d-%H%M%S", &l);
    return texte;
}

// Une boutique et un répertoire pour ses sauvegardes, dans un même répertoire de travail.
struct Atelier {
    // The shop and its backups are siblings under this directory, which keeps the destination
    // outside donnee/, a place --sauvegarder refuses.
    RepertoireTemporaire rep;
    std::string boutique() const { return rep.chemin + "/boutique"; }
    std::string sauvegardes() const { return rep.chemin + "/sauvegardes"; }
    // The :: is required: inside this struct, boutique() is the member that returns a path and
    // hides the function that returns the list of files.
    explicit Atelier(const std::vector<Fichier>& fichiers = ::boutique()) {
        // The shop's directory has to exist before the files are laid in it.
        mkdir(boutique().c_str(), 0755);
        poserBoutique(boutique(), fichiers, 0600);
        mkdir(sauvegardes().c_str(), 0755);
    }
    // Runs the program on this workshop's shop and not on a fresh one, so successive calls see
    // what the previous ones left. The tests rely on that to chain a backup, a session and a
    // restoration.
    Resultat lancer(const std::vector<std::string>& arguments, const std::string& entree = "") const {
        Lancement l;
        l.repertoire = boutique();
        l.arguments = arguments;
        l.entree = entree;
        // Qualified for the same reason as above: a bare lancer would find this member, which
        // takes a list of arguments and not a Lancement.
        return ::lancer(l);
    }
};

// Le répertoire que dit "Sauvegarde : ..." ou "... son état d'avant est dans ...".
std::string repertoireDit(const std::string& sortie, const std::string& apres) {
    std::size_t debut = sortie.find(apres);
    // A missing marker gives an empty string, which callers can test or which fails their
    // comparison.
    if (debut == std::string::npos) return "";
    debut += apres.size();
    // Takes the text up to the end of the line. In "Sauvegarde : /tmp/x" the marker is 13
    // characters long and the newline comes at 19, so 6 characters are returned. If no newline
    // follows, find gives npos and the length stays far beyond the text, so substr stops at its
    // end.
    return sortie.substr(debut, sortie.find('\n', debut) - debut);
}

// Deux sauvegardes dans la même seconde : deux répertoires, jamais l'une dans l'autre ; chacune
// tient les quatre fichiers et les copies de secours, octet pour octet, avec leurs droits. Les
// noms des secondes qui viennent sont déjà pris : la sauvegarde prend le suivant, -2 puis -3.
TEST(Sauvegarder, DeuxFoisDansLaMemeSeconde) {
    Atelier a(plus(boutique(), {{"client.txt.bak", "5 1.00 0\n"}, {"client.txt.bak.1", "6 1.00 0\n"}}));
    const std::time_t maintenant = std::time(nullptr);
    // Takes the plain names of five consecutive seconds, from maintenant to maintenant + 4. The
    // program's first choice is then already in use even if the clock moves on between the reading
    // above and the launch.
    for (int s = 0; s < 5; ++s) mkdir((a.sauvegardes() + "/" + nomA(maintenant + s)).c_str(), 0755);
    const Contenu boutique = lireRepertoire(a.boutique() + "/donnee");
    for (std::string suffixe : {"-2", "-3"}) {
        Resultat r = a.lancer({"--sauvegarder", a.sauvegardes()});
        EXPECT_EQ(r.statut, 0);
        EXPECT_TEXTE(r.erreur, "");
        std::string dit = repertoireDit(r.sortie, "Sauvegarde : ");
        // rfind with position 0 tests for a prefix. This must be an ASSERT: had no path been
        // printed, dit would be empty, and the size() - 2 below would wrap around and make substr
        // throw.
        ASSERT_EQ(dit.rfind(a.sauvegardes() + "/donnee-", 0), 0u) << r.sortie;
        EXPECT_EQ(dit.substr(dit.size() - 2), suffixe);
        EXPECT_FICHIERS(lireRepertoire(dit), boutique);
        EXPECT_EQ(droitsDe(dit), droitsDe(a.boutique() + "/donnee"));
        // Besides the copy, the shop itself is compared: backing up must leave no extra file in
        // donnee/ and change none.
        EXPECT_FICHIERS(r.fichiers, boutique);
    }
}

// Chaque refus : le statut 1, la raison, rien de fait dans le répertoire des sauvegardes, la
// boutique telle quelle.
TEST(Sauvegarder, Refus) {
    // A case describes one obstacle, prepared on a shop of its own. An empty avant means that the
    // argument alone causes the refusal.
    struct {
        const char* nom;
        std::function<void(const Atelier&)> avant;
        std::string repertoire;  // "" : celui des sauvegardes
        std::string erreur;      // après "magasin : " ; REP : le répertoire donné
        bool sansPrivileges = false;
    } cas[] = {
        {"repertoire absent", {}, "absent", "REP n'est pas un répertoire existant"},
        {"repertoire dans donnee", [](const Atelier& a) { mkdir((a.boutique() + "/donnee/dedans").c_str(), 0755); },
         "donnee/dedans", "REP est dans donnee/ : une sauvegarde se range hors de la boutique"},
        {"journal en attente",
         [](const Atelier& a) {
             ecrireFichier(a.boutique() + "/donnee/sauvegarde.journal", "client.txt\n");
             // A directory under the temporary's name cannot be put in place of client.txt, so the
             // recovery has to leave the journal pending. With an ordinary temporary the save
             // would be completed, and there would be nothing left to refuse.
             mkdir((a.boutique() + "/donnee/client.txt.tmp").c_str(), 0755);
         },
         "",
         "une sauvegarde interrompue d'un lancement précédent est en attente (voir « man magasin ») : la sauvegarde "
         "n'est pas faite"},
        {"table qui est un lien",
         [](const Atelier& a) {
             // symlink fails if the name exists, so the real table has to go first.
             unlink((a.boutique() + "/donnee/client.txt").c_str());
             // The target is relative to the link's own directory and leads to the readable
             // donnee/articles.txt. The refusal thus comes from the entry being a link, not from a
             // broken path.
             symlink("articles.txt", (a.boutique() + "/donnee/client.txt").c_str());
         },
         "", "donnee/client.txt n'est pas un fichier ordinaire : la sauvegarde n'est pas faite"},
        {"donnee qui ne se verrouille pas",
         [](const Atelier& a) {
             donnerANobody(a.boutique() + "/donnee");
             chmod((a.boutique() + "/donnee").c_str(), 0333);
         },
         "", "donnee/ ne peut pas être verrouillé : la sauvegarde n'est pas faite", true},
        {"repertoire ou ce compte ne peut pas ecrire",
         [](const Atelier& a) {
             donnerANobody(a.boutique() + "/donnee");
             // The destination alone loses its write permission. The shop remains usable, so the
             // run gets as far as creating the backup directory and fails there.
             chmod(a.sauvegardes().c_str(), 0555);
         },
         "", "le répertoire de la sauvegarde n'a pas pu être créé dans REP (Permission denied)", true},
    };
    for (const auto& c : cas) {
        Atelier a;
        if (c.avant) c.avant(a);
        // Read after the preparation: the planted journal, link or directory must still be there
        // once the program has refused.
        const Contenu boutique = lireRepertoire(a.boutique() + "/donnee");
        // A relative path such as donnee/dedans is handed over as it stands and is meant from the
        // shop's directory, where the run takes place. The same text is expected back in the
        // message.
        std::string rep = c.repertoire.empty() ? a.sauvegardes() : c.repertoire;
        // Filled in by hand because a.lancer offers neither sansPrivileges nor a step to run
        // afterwards.
        Lancement l;
        l.repertoire = a.boutique();
        l.arguments = {"--sauvegarder", rep};
        l.sansPrivileges = c.sansPrivileges;
        // One case closes donnee/ to reading with 0333; this opens it again for its owner. The
        // parameter hides the outer rep and is the shop's directory, not the destination.
        l.apres = [](const std::string& rep) { chmod((rep + "/donnee").c_str(), 0755); };
        Resultat r = lancer(l);
        std::string erreur = c.erreur;
        // Puts the path really used in place of the first REP. Messages that do not contain it
        // stay as they are.
        if (std::size_t p = erreur.find("REP"); p != std::string::npos) erreur.replace(p, 3, rep);
        // Le message du journal en attente vient de la reprise qui l'a trouvé, sans rien dire.
        std::string debut = std::string(c.nom) == "journal en attente"
                                ? "Attention : la sauvegarde interrompue d'un lancement précédent n'a pas pu remplacer "
                                  "donnee/client.txt : n'est pas un fichier ordinaire.\n"
                                : "";
        EXPECT_EQ(r.statut, 1) << c.nom;
        EXPECT_TEXTE(r.sortie, "") << c.nom;
        EXPECT_TEXTE(r.erreur, debut + "magasin : " + erreur + "\n") << c.nom;
        EXPECT_FICHIERS(lireRepertoire(a.sauvegardes()), Contenu{}) << c.nom;
        EXPECT_FICHIERS(r.fichiers, boutique) << c.nom;
    }
}

// Une sauvegarde pendant le quitter d'un autre lancement (tenu entre le renommage du catalogue
// et celui des clients) attend qu'il finisse, et copie les trois tables nouvelles, jamais deux
// versions mêlées.
TEST(Sauvegarder, AttendLeQuitterEnCours) {
    SAUTER_SANS_STRACE();
    Atelier a;
    Atelier reference;
    // The same session played without any delay in a second shop gives the tables to expect, so
    // the test does not have to write out their contents.
    const Contenu nouvelles = reference.lancer({}, QUITTER_TROIS_TABLES).fichiers;
    // The delay is in microseconds: half a second on entry to the third rename, the one for the
    // clients. While it lasts, the catalogue is already new and the clients are still old, which
    // is exactly the mix a backup taken without waiting would copy.
    OptionsProcessus options;
    // Le premier renommage est celui du journal, le second celui du catalogue.
    options.devant =
        sousStrace({"-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:delay_enter=500000:when=3"});
    Processus quitter(a.boutique(), options);
    quitter.ecrire(QUITTER_TROIS_TABLES);
    const std::string journal = a.boutique() + "/donnee/sauvegarde.journal";
    // Waits for the journal to appear, with at most 10000 pauses of one millisecond. Until then
    // lireFichier returns a text that starts with "<illisible". Starting the backup earlier could
    // let it run before the save had begun, and the test would show nothing.
    for (int i = 0; i < 10000 && lireFichier(journal).rfind("<illisible", 0) == 0; ++i) usleep(1000);
    ASSERT_EQ(lireFichier(journal).rfind("articles.txt", 0), 0u) << "le quitter n'a pas posé son journal";
    Resultat r = a.lancer({"--sauvegarder", a.sauvegardes()});
    EXPECT_EQ(r.statut, 0) << r.erreur;
    // Left non-const for the operator[] below: a table missing from the copy reads as an empty
    // string and fails its comparison, where at() would throw.
    Contenu copie = lireRepertoire(repertoireDit(r.sortie, "Sauvegarde : "));
    for (const char* table : {"articles.txt", "client.txt", "promotion.txt"})
        EXPECT_TEXTE(copie[table], nouvelles.at(table)) << table;
    // The delayed process is collected last, and its status shows that the waiting backup did not
    // make its save fail.
    EXPECT_EQ(quitter.finir().statut, 0);
}

// Une sauvegarde remise en place : la boutique la reprend (ses quatre fichiers, octet pour
// octet), et son état d'avant est sauvegardé à côté, d'où une seconde restauration le rend.
TEST(Restaurer, LaBoutiqueReprendLaSauvegarde) {
    Atelier a;
    const Contenu depart = lireRepertoire(a.boutique() + "/donnee");
    std::string sauvegarde = repertoireDit(a.lancer({"--sauvegarder", a.sauvegardes()}).sortie, "Sauvegarde : ");
    ASSERT_FALSE(sauvegarde.empty());
    // La session change les trois tables et le mot de passe.
    Contenu change = a.lancer({}, "1\nsecret\n3\n42\n8\n3\n1\n1\n1\n11\n1\n50\n13\n1\nabc\nabc\n1\n14\n").fichiers;
    // Guards the rest of the test: if the scripted session changed nothing, a restoration that did
    // nothing would pass as well.
    ASSERT_NE(change.at("client.txt"), depart.at("client.txt"));
    Resultat r = a.lancer({"--restaurer", sauvegarde});
    EXPECT_EQ(r.statut, 0);
    EXPECT_TEXTE(r.erreur, "");
    std::string avant = repertoireDit(r.sortie, "son état d'avant est dans ");
    EXPECT_TEXTE(r.sortie,
                 "Restauration : la boutique reprend " + sauvegarde + " ; son état d'avant est dans " + avant + "\n");
    // The state from before goes next to the backup being restored, not into the shop. The caller
    // gave no destination for it, so its path can only be learned from the output.
    EXPECT_EQ(avant.rfind(a.sauvegardes() + "/donnee-", 0), 0u);
    // The full contents are compared, so a journal or temporary left behind by the restoration
    // would fail here too.
    EXPECT_FICHIERS(r.fichiers, depart);
    EXPECT_FICHIERS(lireRepertoire(avant), change);
    // Et la restauration se défait.
    Resultat retour = a.lancer({"--restaurer", avant});
    EXPECT_EQ(retour.statut, 0) << retour.erreur;
    EXPECT_FICHIERS(retour.fichiers, change);
}

// Une sauvegarde abîmée est refusée avant que rien ne soit touché : la boutique reste telle
// quelle, aucune sauvegarde de son état n'est faite.
TEST(Restaurer, SauvegardeAbimeeRefusee) {
    struct {
        const char* nom;
        std::function<void(const std::string&)> abimer;  // reçoit le répertoire de la sauvegarde
        std::string erreur;                              // après le chemin du fichier
    } cas[] = {
        {"table lue en partie", [](const std::string& s) { ecrireFichier(s + "/client.txt", CLIENTS + "x\n"); },
         "client.txt, ligne 3 : la lecture s'arrête (« numéro » n'est pas un nombre), la table ne se chargerait pas "
         "en entier"},
        {"plus de cent lignes", [](const std::string& s) { ecrireFichier(s + "/client.txt", lignesClients(101)); },
         "client.txt, ligne 101 : la lecture s'arrête (plus de 100 lignes), la table ne se chargerait pas en entier"},
        {"cle qui revient", [](const std::string& s) { ecrireFichier(s + "/articles.txt", ARTICLES + ARTICLES); },
         "articles.txt, ligne 3 : la référence 1 revient (déjà ligne 1)"},
        {"plus d'un Mio",
         [](const std::string& s) { ecrireFichier(s + "/promotion.txt", std::string((1 << 20) + 1, ' ')); },
         "promotion.txt fait plus d'un Mio"},
        {"table qui est un lien",
         [](const std::string& s) {
             unlink((s + "/client.txt").c_str());
             // The link leads to the backup's own articles.txt, which exists, so it is again the
             // type of the entry that is refused.
             symlink("articles.txt", (s + "/client.txt").c_str());
         },
         "client.txt n'est pas un fichier ordinaire"},
        {"mot de passe inutilisable", [](const std::string& s) { ecrireFichier(s + "/mdp.txt", "vhfuhw"); },
         "mdp.txt ne tient pas un mot de passe utilisable"},
    };
    for (const auto& c : cas) {
        Atelier a;
        std::string sauvegarde = repertoireDit(a.lancer({"--sauvegarder", a.sauvegardes()}).sortie, "Sauvegarde : ");
        // The damage is done to a complete backup the program has just made, so the defect named
        // by the case is the only one the restoration can report.
        c.abimer(sauvegarde);
        // Taken after the damage. An equal listing at the end shows that the restoration stopped
        // before saving the shop's current state beside this backup.
        const Contenu sauvegardes = lireRepertoire(a.sauvegardes());
        Resultat r = a.lancer({"--restaurer", sauvegarde});
        EXPECT_EQ(r.statut, 1) << c.nom;
        EXPECT_TEXTE(r.sortie, "") << c.nom;
        EXPECT_TEXTE(r.erreur, "magasin : " + sauvegarde + "/" + c.erreur + " : la restauration n'est pas faite\n")
            << c.nom;
        EXPECT_FICHIERS(r.fichiers, attendu(boutique(), {})) << c.nom;
        EXPECT_FICHIERS(lireRepertoire(a.sauvegardes()), sauvegardes) << c.nom;
    }
}

// Une table de la boutique qui n'est pas un fichier ordinaire est nommée, et la restauration
// refusée ; une sauvegarde sans mdp.txt garde celui de la boutique, et le dit.
TEST(Restaurer, CeQuiResteALaBoutique) {
    Atelier a;
    std::string sauvegarde = repertoireDit(a.lancer({"--sauvegarder", a.sauvegardes()}).sortie, "Sauvegarde : ");
    unlink((a.boutique() + "/donnee/promotion.txt").c_str());
    // A file cannot be renamed over a directory, so this entry would block the replacement of one
    // table. The program is expected to name it and stop at once.
    mkdir((a.boutique() + "/donnee/promotion.txt").c_str(), 0755);
    Resultat r = a.lancer({"--restaurer", sauvegarde});
    EXPECT_EQ(r.statut, 1);
    EXPECT_TEXTE(r.erreur,
                 "magasin : donnee/promotion.txt n'est pas un fichier ordinaire ; retirez-le, puis relancez "
                 "la restauration\n");
    // The directory is empty, so rmdir is enough. The shop now has no promotion.txt at all, and
    // the second attempt has to create it from the backup.
    rmdir((a.boutique() + "/donnee/promotion.txt").c_str());
    unlink((sauvegarde + "/mdp.txt").c_str());
    // A password different from the usual one, so that the final check can tell a kept file from
    // one rewritten with the starting value.
    ecrireFichier(a.boutique() + "/donnee/mdp.txt", "bcd 1");
    r = a.lancer({"--restaurer", sauvegarde});
    EXPECT_EQ(r.statut, 0) << r.erreur;
    // Compares the first line with its newline and leaves aside what follows. Without a newline,
    // npos + 1 is 0, the substring is empty and the check fails.
    EXPECT_TEXTE(r.sortie.substr(0, r.sortie.find('\n') + 1),
                 "Restauration : " + sauvegarde +
                     " ne tient pas de mdp.txt, le mot de passe de la boutique est "
                     "gardé.\n");
    EXPECT_TEXTE(r.fichiers["mdp.txt"], "bcd 1");
    EXPECT_TEXTE(r.fichiers["promotion.txt"], PROMOTIONS);
}

// Tuée à chacun de ses renommages, la restauration laisse les trois tables anciennes ou les trois
// nouvelles (le lancement suivant termine son journal), et mdp.txt ancien ou nouveau.
TEST(Restaurer, TueeAChaqueRenommage) {
    SAUTER_SANS_STRACE();
    // Moves the kill one rename further on each turn. There is no upper bound because the run
    // itself ends the loop: once n exceeds its number of renames, it finishes without being
    // killed.
    for (int n = 1;; ++n) {
        Atelier a;
        std::string sauvegarde = repertoireDit(a.lancer({"--sauvegarder", a.sauvegardes()}).sortie, "Sauvegarde : ");
        // This session runs after the backup, so "anciennes" are the tables it has just saved and
        // "nouvelles", read below, are those of the backup.
        const Contenu anciennes = a.lancer({}, QUITTER_TROIS_TABLES + "").fichiers;
        Lancement l;
        l.repertoire = a.boutique();
        l.arguments = {"--restaurer", sauvegarde};
        l.devant = sousStrace(
            {"-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:signal=SIGKILL:when=" + std::to_string(n)});
        Resultat tue = lancer(l);
        if (tue.signal != SIGKILL) {
            // The five renames named in the message must each have been the target of a kill, so
            // the first surviving run cannot come before n = 6. A smaller n would mean that part
            // of the replacement no longer goes through rename and was not tested.
            EXPECT_GT(n, 5) << "la restauration fait un journal, trois tables et mdp.txt, après ses copies";
            break;
        }
        // This launch matters for its start, which completes a journal left by the kill. Read
        // before it, the tables could legitimately be half replaced.
        Contenu apres = a.lancer({}, "2\n").fichiers;
        const Contenu nouvelles = lireRepertoire(sauvegarde);
        std::string t, vieux, neuf;
        for (const char* table : {"articles.txt", "client.txt", "promotion.txt"}) {
            t += apres[table];
            vieux += anciennes.at(table);
            neuf += nouvelles.at(table);
        }
        // The three texts are joined in the same order on both sides, so new articles followed by
        // old clients match neither string. Comparing table by table would let such a mix through.
        EXPECT_TRUE(t == vieux || t == neuf) << "tuée au renommage " << n << " : tables mêlées";
        // Judged apart from the tables: the password may still be the old one while the tables are
        // already new.
        EXPECT_TRUE(apres["mdp.txt"] == anciennes.at("mdp.txt") || apres["mdp.txt"] == nouvelles.at("mdp.txt")) << n;
    }
}

// Un lancement ouvert avant la restauration, qui quitte après elle, fusionne ses changements
// dans la boutique restaurée.
TEST(Restaurer, UnLancementOuvertFusionneEnQuittant) {
    Atelier a;
    std::string sauvegarde = repertoireDit(a.lancer({"--sauvegarder", a.sauvegardes()}).sortie, "Sauvegarde : ");
    a.lancer({}, "1\nsecret\n3\n42\n14\n");  // un client de plus, que la restauration retire
    Processus client(a.boutique());
    client.ecrire("2\n");
    // The prompt proves that the session holds the three clients, including 42. If the restoration
    // came first, the session would load the restored files and have nothing to merge.
    ASSERT_TRUE(client.attendreSortie(INVITE_NUM));  // ses tables sont chargées
    // Succeeds while the other launch sits at its prompt, so an open session must not keep the
    // shop locked.
    ASSERT_EQ(a.lancer({"--restaurer", sauvegarde}).statut, 0);
    client.ecrire("7\n0\n100\n100\n3\n1\n2\n9\n");
    Resultat r = client.finir();
    EXPECT_TEXTE(r.erreur,
                 "Attention : le fichier donnee/client.txt a été modifié par un autre lancement, ses "
                 "changements et ceux de cette session ont été fusionnés.\n");
    // Client 42 was loaded by the session but not changed by it, so its removal by the restoration
    // stands. The session's new balance for client 7 is carried over.
    EXPECT_TEXTE(lireFichier(a.boutique() + "/donnee/client.txt"), "7 13.19 0\n8 0.00 1\n");
}

}  // namespace
