// Le quitter du responsable met ses trois tables en place ensemble. Tué à n'importe
// quel appel qui touche donnee/ (SIGKILL injecté par strace), le lancement suivant,
// de l'une ou l'autre console, voit les trois anciennes ou les trois nouvelles : il
// termine au besoin le quitter interrompu, même tué à son tour pendant qu'il le fait.

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appels.hpp"
#include "boutique.hpp"
#include "comparer.hpp"
#include "textes.hpp"

namespace {

const std::string SESSION = QUITTER_TROIS_TABLES;
const std::string REPRISE = "Attention : la sauvegarde interrompue d'un lancement précédent a été terminée.\n";
const std::string PAS_ORDINAIRE = "n'est pas un fichier ordinaire";
// Un temporaire listé que la reprise n'a pas pu mettre en place : sa table et le journal restent.
std::string nonRemplacee(const std::string& table, const std::string& cause) {
    return "Attention : la sauvegarde interrompue d'un lancement précédent n'a pas pu remplacer donnee/" + table +
           " : " + cause + ".\n";
}
const char* const TABLES[] = {"articles.txt", "client.txt", "promotion.txt"};
const char* const APPELS[] = {"openat", "write", "fsync", "rename", "unlink"};

std::vector<std::string> tueAu(const std::string& appel, int n) {
    return sousStrace({"-o", "/dev/null", "-e", "trace=" + appel, "-e",
                       "inject=" + appel + ":signal=SIGKILL:when=" + std::to_string(n)});
}

std::vector<Fichier> fichiersDe(const Contenu& c) {
    std::vector<Fichier> v;
    for (const auto& [nom, contenu] : c) v.push_back({nom, contenu});
    return v;
}

// Les trois tables, comparées d'un seul tenant.
std::string tables(const Contenu& c) {
    std::string s;
    for (const char* nom : TABLES) s += nom + std::string(":") + (c.count(nom) ? c.at(nom) : "<absent>") + "\n";
    return s;
}

// Les appels du lancement, tracés, et le rang du premier de son quitter (la seconde prise du verrou).
std::vector<Appel> tracer(const std::vector<Fichier>& donnee, const std::string& entree, std::size_t& debutQuitter) {
    RepertoireTemporaire trace;
    Lancement l;
    l.donnee = donnee;
    l.entree = entree;
    l.devant = sousStrace({"-o", trace.chemin + "/appels", "-e", "trace=openat,write,fsync,rename,unlink"});
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0) << r.erreur;
    std::vector<Appel> appels = lireAppels(lireFichier(trace.chemin + "/appels"));
    int prises = 0;
    debutQuitter = appels.size();
    for (std::size_t i = 0; i < appels.size(); ++i)
        if (appels[i].nom == "openat" && !appels[i].chemins.empty() && appels[i].chemins[0] == "donnee" &&
            ++prises == 2) {
            debutQuitter = i;
            break;
        }
    return appels;
}

int compte(const std::vector<Appel>& appels, const std::string& nom, std::size_t jusqua) {
    int n = 0;
    for (std::size_t i = 0; i < jusqua && i < appels.size(); ++i) n += appels[i].nom == nom;
    return n;
}

// Le journal est là et nomme un temporaire encore là : le lancement suivant le termine.
bool aTerminer(const Contenu& c) {
    if (!c.count("sauvegarde.journal")) return false;
    for (const char* nom : TABLES)
        if (c.count(std::string(nom) + ".tmp") && c.at("sauvegarde.journal").find(nom) != std::string::npos)
            return true;
    return false;
}

// Le lancement qui suit, d'une console ou de l'autre : il charge, puis l'entrée finit.
Resultat suivant(const std::vector<Fichier>& donnee, int n, const std::vector<std::string>& devant = {}) {
    Lancement l;
    l.donnee = donnee;
    l.entree = n % 2 ? "2\n" : "1\nsecret\n";
    l.devant = devant;
    return lancer(l);
}

class Reprise : public testing::Test {
protected:
    void SetUp() override {
        SAUTER_SANS_STRACE();
        Lancement l;
        l.donnee = boutique();
        l.entree = SESSION;
        Resultat r = lancer(l);
        ASSERT_TEXTE(r.erreur, "");
        anciennes = tables(attendu(boutique(), {}));
        nouvelles = tables(r.fichiers);
        ASSERT_NE(anciennes, nouvelles);
    }

    // Les trois anciennes ou les trois nouvelles ; puis un quitter ne laisse que les quatre fichiers.
    void verifier(const Contenu& c, const std::string& ou) {
        std::string t = tables(c);
        EXPECT_TRUE(t == anciennes || t == nouvelles) << ou << " : tables mêlées\n" << t;
        Lancement l;
        l.donnee = fichiersDe(c);
        l.entree = "1\nsecret\n14\n";
        Resultat r = lancer(l);
        std::set<std::string> noms;
        for (const auto& [nom, contenu] : r.fichiers) noms.insert(nom);
        EXPECT_EQ(noms, (std::set<std::string>{"articles.txt", "client.txt", "mdp.txt", "promotion.txt"})) << ou;
    }

    std::string anciennes, nouvelles;
};

TEST_F(Reprise, QuitterTueAChaqueAppel) {
    std::size_t debut = 0;
    std::vector<Appel> appels = tracer(boutique(), SESSION, debut);
    ASSERT_LT(debut, appels.size()) << "la prise du verrou du quitter n'est pas dans la trace";
    int interrompus = 0, repris = 0;
    for (const char* appel : APPELS) {
        for (int n = compte(appels, appel, debut) + 1; n <= compte(appels, appel, appels.size()); ++n) {
            std::string ou = std::string("quitter tué au ") + appel + " n° " + std::to_string(n);
            Lancement l;
            l.donnee = boutique();
            l.entree = SESSION;
            l.devant = tueAu(appel, n);
            Resultat tue = lancer(l);
            ASSERT_EQ(tue.signal, SIGKILL) << ou;
            ++interrompus;
            bool journal = aTerminer(tue.fichiers);
            Resultat r = suivant(fichiersDe(tue.fichiers), n);
            EXPECT_TEXTE(r.erreur, (journal ? REPRISE : "") + FIN_ENTREE) << ou;
            verifier(r.fichiers, ou + ", puis un lancement");
            if (!journal) continue;
            // Le lancement qui termine le quitter, tué à chacun de ses renommages et au retrait du journal.
            std::size_t fin = 0;
            std::vector<Appel> reprise = tracer(fichiersDe(tue.fichiers), n % 2 ? "2\n" : "1\nsecret\n", fin);
            for (const char* sien : {"rename", "unlink"}) {
                for (int k = 1; k <= compte(reprise, sien, reprise.size()); ++k) {
                    std::string ici = ou + ", reprise tuée au " + sien + " n° " + std::to_string(k);
                    Resultat second = suivant(fichiersDe(tue.fichiers), n, tueAu(sien, k));
                    ASSERT_EQ(second.signal, SIGKILL) << ici;
                    ++repris;
                    Resultat troisieme = suivant(fichiersDe(second.fichiers), n + 1);
                    verifier(troisieme.fichiers, ici + ", puis un lancement");
                }
            }
        }
    }
    EXPECT_GT(repris, 0);  // des morts laissent bien le journal en place
    std::printf("quitter tué à %d appels, reprise tuée %d fois\n", interrompus, repris);
}

// Un journal hostile ou abîmé : seule une ligne qui est exactement le nom d'une table fait
// renommer son temporaire, et seulement s'il est un fichier ordinaire ; aucun chemin n'est
// fait des octets du journal ; un journal qui n'est pas un fichier ordinaire reste tel quel.
struct CasJournal {
    std::string nom;
    std::vector<Fichier> donnee;
    std::function<void(const std::string&)> avant;  // reçoit le répertoire de travail
    std::string entree, erreur;
    Contenu attendus;  // donnee/ à la fin
    Contenu voisins;   // le répertoire de travail, hors donnee/
};
void PrintTo(const CasJournal& c, std::ostream* os) { *os << c.nom; }

const std::string DEHORS = "hors de donnee\n";
const std::string AUTRES_CLIENTS = "5 1.00 0\n";
const std::string CHARGER = "1\nsecret\n";
const std::string QUITTER = "1\nsecret\n14\n";

std::vector<Fichier> avec(std::vector<Fichier> v, const std::vector<Fichier>& autres) {
    v.insert(v.end(), autres.begin(), autres.end());
    return v;
}
std::function<void(const std::string&)> dehorsEt(const std::function<void(const std::string&)>& suite) {
    return [=](const std::string& rep) {
        ecrireFichier(rep + "/dehors.txt", DEHORS);
        if (suite) suite(rep + "/donnee");
    };
}

// magasin --verifier sur la même boutique, d'abord : il n'y change rien, et ce qu'il annonce du
// journal, le lancement le fait : terminé (le journal retiré, la reprise dite si elle a renommé),
// ou en attente (le journal reste).
void verifierLAnnonce(const CasJournal& c, const Resultat& lancement) {
    auto avant = std::make_shared<Contenu>();
    Lancement v;
    v.donnee = c.donnee;
    v.avant = [&c, avant](const std::string& rep) {
        if (c.avant) c.avant(rep);
        *avant = lireRepertoire(rep + "/donnee");
    };
    v.arguments = {"--verifier"};
    Resultat r = lancer(v);
    EXPECT_TEXTE(r.erreur, "");
    EXPECT_FICHIERS(r.fichiers, *avant);
    EXPECT_EQ(r.inodes, r.inodesAvant);
    bool termine = r.sortie.find("un quitter interrompu sera terminé") != std::string::npos;
    bool enAttente = r.sortie.find("sauvegarde interrompue en attente") != std::string::npos;
    bool journal = avant->count("sauvegarde.journal") && avant->at("sauvegarde.journal")[0] != '<';
    EXPECT_EQ(termine || enAttente, journal) << r.sortie;
    if (termine || enAttente) {
        EXPECT_EQ(lancement.fichiers.count("sauvegarde.journal"), enAttente ? 1u : 0u) << r.sortie;
    }
    EXPECT_TRUE(termine || lancement.erreur.find(REPRISE) == std::string::npos) << r.sortie;
}

// Le cas lancé et comparé en entier, puis ce que --verifier en avait annoncé.
void verifierCasJournal(const CasJournal& c) {
    Lancement l;
    l.donnee = c.donnee;
    l.avant = c.avant;
    l.entree = c.entree;
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0);
    EXPECT_TEXTE(r.erreur, c.erreur);
    EXPECT_FICHIERS(r.fichiers, c.attendus);
    EXPECT_FICHIERS(r.voisins, c.voisins);
    verifierLAnnonce(c, r);
}

class JournalHostile : public testing::TestWithParam<CasJournal> {};

TEST_P(JournalHostile, SeulUnNomDeTableFaitRenommer) { verifierCasJournal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cas, JournalHostile,
    testing::Values(
        CasJournal{"journal valide termine",
                   avec(boutique(),
                        {{"sauvegarde.journal", "articles.txt\nclient.txt\n"}, {"client.txt.tmp", AUTRES_CLIENTS}}),
                   dehorsEt({}),
                   CHARGER,
                   REPRISE + FIN_ENTREE,
                   attendu(boutique(), {{"client.txt", AUTRES_CLIENTS}}),
                   {{"dehors.txt", DEHORS}}},
        // Le message de la reprise vient avant ceux du chargement qui la suit, sous le même verrou.
        CasJournal{"reprise dite avant le chargement",
                   avec(boutiqueSans("promotion.txt"),
                        {{"sauvegarde.journal", "client.txt\n"}, {"client.txt.tmp", AUTRES_CLIENTS}}),
                   dehorsEt({}),
                   CHARGER,
                   REPRISE + "Problème ouverture fichier" + FIN_ENTREE,
                   attendu(boutiqueSans("promotion.txt"), {{"client.txt", AUTRES_CLIENTS}}),
                   {{"dehors.txt", DEHORS}}},
        // Le journal est lu sur ses 4 096 premiers octets : un nom qui finit sa ligne à la coupe compte...
        CasJournal{"nom qui finit a la coupe de 4 Kio",
                   avec(boutique(), {{"sauvegarde.journal", std::string(4096 - 11, '\n') + "client.txt\n"},
                                     {"client.txt.tmp", AUTRES_CLIENTS}}),
                   dehorsEt({}),
                   CHARGER,
                   REPRISE + FIN_ENTREE,
                   attendu(boutique(), {{"client.txt", AUTRES_CLIENTS}}),
                   {{"dehors.txt", DEHORS}}},
        // ... une ligne coupée là, qui n'est peut-être pas ce nom, non.
        CasJournal{"ligne coupee a 4 Kio",
                   avec(boutique(), {{"sauvegarde.journal", std::string(4096 - 10, '\n') + "client.txt.autre\n"},
                                     {"client.txt.tmp", AUTRES_CLIENTS}}),
                   dehorsEt({}),
                   CHARGER,
                   FIN_ENTREE,
                   attendu(boutique(), {{"client.txt.tmp", AUTRES_CLIENTS}}),
                   {{"dehors.txt", DEHORS}}},
        CasJournal{"dernier nom sans saut de ligne",
                   avec(boutique(), {{"sauvegarde.journal", "client.txt"}, {"client.txt.tmp", AUTRES_CLIENTS}}),
                   dehorsEt({}),
                   CHARGER,
                   REPRISE + FIN_ENTREE,
                   attendu(boutique(), {{"client.txt", AUTRES_CLIENTS}}),
                   {{"dehors.txt", DEHORS}}},
        CasJournal{
            "lignes qui ne nomment aucune table",
            avec(boutique(), {{"sauvegarde.journal", "../mdp.txt\nmdp.txt\narticles.txt \narticles.txt\r\n"},
                              {"mdp.txt.tmp", "pirate 0"},
                              {"articles.txt.tmp", "\t 9\t  1.00\t 1.00\t 1.00\n"}}),
            dehorsEt([](const std::string& d) { ecrireFichier(d + "/../mdp.txt.tmp", "pirate 0"); }),
            CHARGER,
            FIN_ENTREE,
            attendu(boutique(), {{"mdp.txt.tmp", "pirate 0"}, {"articles.txt.tmp", "\t 9\t  1.00\t 1.00\t 1.00\n"}}),
            {{"dehors.txt", DEHORS}, {"mdp.txt.tmp", "pirate 0"}}},
        CasJournal{
            "temporaire liste qui est un lien",
            avec(boutique(), {{"sauvegarde.journal", "client.txt\n"}}),
            dehorsEt([](const std::string& d) { symlink("../dehors.txt", (d + "/client.txt.tmp").c_str()); }),
            CHARGER,
            nonRemplacee("client.txt", PAS_ORDINAIRE) + FIN_ENTREE,
            attendu(boutique(), {{"client.txt.tmp", "<lien ../dehors.txt>"}, {"sauvegarde.journal", "client.txt\n"}}),
            {{"dehors.txt", DEHORS}}},
        CasJournal{"temporaire liste qui est un repertoire",
                   avec(boutique(), {{"sauvegarde.journal", "client.txt\n"}}),
                   dehorsEt([](const std::string& d) { mkdir((d + "/client.txt.tmp").c_str(), 0755); }),
                   CHARGER,
                   nonRemplacee("client.txt", PAS_ORDINAIRE) + FIN_ENTREE,
                   attendu(boutique(), {{"client.txt.tmp", "<rep>"}, {"sauvegarde.journal", "client.txt\n"}}),
                   {{"dehors.txt", DEHORS}}},
        CasJournal{"temporaire liste qui est un tube",
                   avec(boutique(), {{"sauvegarde.journal", "client.txt\n"}}),
                   dehorsEt([](const std::string& d) { mkfifo((d + "/client.txt.tmp").c_str(), 0644); }),
                   CHARGER,
                   nonRemplacee("client.txt", PAS_ORDINAIRE) + FIN_ENTREE,
                   attendu(boutique(), {{"client.txt.tmp", "<tube>"}, {"sauvegarde.journal", "client.txt\n"}}),
                   {{"dehors.txt", DEHORS}}},
        // Un second lien dur planté au nom du temporaire ferait de ce fichier-là la table.
        CasJournal{"temporaire liste qui a un second lien",
                   avec(boutique(), {{"sauvegarde.journal", "articles.txt\nclient.txt\n"},
                                     {"articles.txt.tmp", "\t 9\t  1.00\t 1.00\t 1.00\n"}}),
                   dehorsEt([](const std::string& d) {
                       ASSERT_EQ(link((d + "/../dehors.txt").c_str(), (d + "/client.txt.tmp").c_str()), 0);
                   }),
                   CHARGER,
                   nonRemplacee("client.txt", PAS_ORDINAIRE) + FIN_ENTREE,
                   attendu(boutique(), {{"articles.txt", "\t 9\t  1.00\t 1.00\t 1.00\n"},
                                        {"client.txt.tmp", DEHORS},
                                        {"sauvegarde.journal", "articles.txt\nclient.txt\n"}}),
                   {{"dehors.txt", DEHORS}}},
        // Un journal qui est un tube ne fait attendre aucun lancement, et reste tel quel.
        CasJournal{"journal qui est un tube, chargement du responsable",
                   boutique(),
                   dehorsEt([](const std::string& d) { mkfifo((d + "/sauvegarde.journal").c_str(), 0644); }),
                   CHARGER,
                   FIN_ENTREE,
                   attendu(boutique(), {{"sauvegarde.journal", "<tube>"}}),
                   {{"dehors.txt", DEHORS}}},
        CasJournal{"journal qui est un tube, achat du client",
                   boutique(),
                   dehorsEt([](const std::string& d) { mkfifo((d + "/sauvegarde.journal").c_str(), 0644); }),
                   ACHAT_DU_CLIENT,
                   "",
                   attendu(boutique(), {{"client.txt", "7 13.19 0\n8 0.00 1\n"}, {"sauvegarde.journal", "<tube>"}}),
                   {{"dehors.txt", DEHORS}}},
        CasJournal{"journal qui est un lien, remplace par celui du quitter suivant",
                   avec(boutique(), {{"client.txt.tmp", AUTRES_CLIENTS}}),
                   dehorsEt([](const std::string& d) {
                       ecrireFichier(d + "/../journal-dehors", "client.txt\n");
                       symlink("../journal-dehors", (d + "/sauvegarde.journal").c_str());
                   }),
                   QUITTER,
                   "",
                   attendu(boutique(), {}),
                   {{"dehors.txt", DEHORS}, {"journal-dehors", "client.txt\n"}}},
        CasJournal{"journal qui est un repertoire",
                   avec(boutique(), {{"client.txt.tmp", AUTRES_CLIENTS}}),
                   dehorsEt([](const std::string& d) { mkdir((d + "/sauvegarde.journal").c_str(), 0755); }),
                   QUITTER,
                   "",
                   attendu(boutique(), {{"sauvegarde.journal", "<rep>"}}),
                   {{"dehors.txt", DEHORS}}},
        CasJournal{"reste du temporaire du journal",
                   avec(boutique(), {{"sauvegarde.journal.tmp", "client.txt\n"}, {"client.txt.tmp", AUTRES_CLIENTS}}),
                   dehorsEt({}),
                   QUITTER,
                   "",
                   attendu(boutique(), {}),
                   {{"dehors.txt", DEHORS}}}),
    NOM_DU_CAS);

// Un journal en attente (un temporaire listé qui a un second lien ne se met pas en place)
// retient les tables qu'il nomme : le quitter n'en remplace aucune, ne touche pas à leur
// temporaire, dit chacune, et la session continue. La reprise ne dit ce qu'elle n'a pas pu
// remplacer qu'une fois pour un même journal, au chargement. Un quitter dont le journal
// prendrait la place de celui-là n'enregistre rien non plus.
class JournalEnAttente : public testing::TestWithParam<CasJournal> {};
TEST_P(JournalEnAttente, RetientSesTables) { verifierCasJournal(GetParam()); }

auto secondLien(const std::string& temporaire) {
    return dehorsEt([temporaire](const std::string& d) {
        ASSERT_EQ(link((d + "/../dehors.txt").c_str(), (d + "/" + temporaire).c_str()), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cas, JournalEnAttente,
    testing::Values(
        CasJournal{
            "quitter du responsable",
            avec(boutique(), {{"sauvegarde.journal", "articles.txt\nclient.txt\n"}}),
            secondLien("client.txt.tmp"),
            QUITTER,
            nonRemplacee("client.txt", PAS_ORDINAIRE) + retenuePar("articles.txt") + retenuePar("client.txt") +
                echecsQuitterResp(false, false, false) + rienEnregistreJournal(14) + FIN_ENTREE,
            attendu(boutique(), {{"client.txt.tmp", DEHORS}, {"sauvegarde.journal", "articles.txt\nclient.txt\n"}}),
            {{"dehors.txt", DEHORS}}},
        CasJournal{"achat du client",
                   avec(boutique(), {{"sauvegarde.journal", "client.txt\n"}}),
                   secondLien("client.txt.tmp"),
                   ACHAT_DU_CLIENT,
                   nonRemplacee("client.txt", PAS_ORDINAIRE) + retenuePar("client.txt") + echecSauvegarde("clients") +
                       rienEnregistreJournal(9) + FIN_ENTREE,
                   attendu(boutique(), {{"client.txt.tmp", DEHORS}, {"sauvegarde.journal", "client.txt\n"}}),
                   {{"dehors.txt", DEHORS}}},
        // Il ne nomme que les promotions, qui ne se lisent pas (un tube) et sont laissées : les
        // deux autres tables poseraient leur journal à sa place.
        CasJournal{"journal du quitter a sa place",
                   avec(boutiqueSans("promotion.txt"), {{"sauvegarde.journal", "promotion.txt\n"}}),
                   dehorsEt([](const std::string& d) {
                       mkfifo((d + "/promotion.txt").c_str(), 0644);
                       mkdir((d + "/promotion.txt.tmp").c_str(), 0755);
                   }),
                   "1\nsecret\n3\n42\n14\n",
                   nonRemplacee("promotion.txt", PAS_ORDINAIRE) + "Problème ouverture fichier" + ROUGE +
                       "ERREUR : Le fichier donnee/promotion.txt n'a pas pu être lu, il n'est pas remplacé." + FINC +
                       "\n" + echecsQuitterResp(false, false, false) + rienEnregistre(14) + FIN_ENTREE,
                   attendu(boutiqueSans("promotion.txt"), {{"promotion.txt", "<tube>"},
                                                           {"promotion.txt.tmp", "<rep>"},
                                                           {"sauvegarde.journal", "promotion.txt\n"}}),
                   {{"dehors.txt", DEHORS}}}),
    NOM_DU_CAS);

}  // namespace

namespace {

// Un journal que la reprise a dû garder : chaque lancement qui prend le verrou réessaie et
// dit ce qu'il n'a pas pu remplacer ; un lancement qui le peut termine le quitter.
TEST(JournalGarde, UnCompteSansDroitsLeGardeRootLeTermine) {
    if (geteuid() != 0) SAUTER("il faut root");
    const std::vector<Fichier> depart = avec(boutique(), {{"sauvegarde.journal", "articles.txt\nclient.txt\n"},
                                                          {"articles.txt.tmp", "\t 9\t  1.00\t 1.00\t 1.00\n"},
                                                          {"client.txt.tmp", AUTRES_CLIENTS}});
    RepertoireTemporaire rep;
    poserBoutique(rep.chemin, depart);
    Lancement nobody;
    nobody.repertoire = rep.chemin;
    nobody.sansPrivileges = true;  // donnee/ est à root : nobody ne peut rien y renommer
    nobody.entree = "2\n";
    Resultat r = lancer(nobody);
    EXPECT_TEXTE(r.erreur, nonAccessible() + nonRemplacee("articles.txt", "Permission denied") +
                               nonRemplacee("client.txt", "Permission denied") + FIN_ENTREE);
    EXPECT_FICHIERS(r.fichiers, attendu(depart, {}));
    Lancement root;
    root.repertoire = rep.chemin;
    root.entree = "2\n";
    r = lancer(root);
    EXPECT_TEXTE(r.erreur, REPRISE + FIN_ENTREE);
    EXPECT_FICHIERS(r.fichiers, attendu(boutique(), {{"articles.txt", "\t 9\t  1.00\t 1.00\t 1.00\n"},
                                                     {"client.txt", AUTRES_CLIENTS}}));
}

// Une boutique partagée par un groupe, comme le README la pose : donnee/ à root et au groupe,
// en 2775, les tables en 0664, mdp.txt en 0600.
constexpr unsigned GROUPE = 5555;
void poserBoutiqueDeGroupe(const std::string& rep, const std::vector<Fichier>& fichiers) {
    poserBoutique(rep, fichiers, 0600);
    const std::string d = rep + "/donnee";
    for (const auto& [nom, contenu] : lireRepertoire(d)) {
        ASSERT_EQ(chown((d + "/" + nom).c_str(), 0, GROUPE), 0);
        if (nom != "mdp.txt") {
            ASSERT_EQ(chmod((d + "/" + nom).c_str(), 0664), 0);
        }
    }
    ASSERT_EQ(chown(d.c_str(), 0, GROUPE), 0);
    ASSERT_EQ(chmod(d.c_str(), 02775), 0);
}
const std::string ACHAT = ACHAT_DU_CLIENT;
const std::string ARTICLE_9 = "\t 9\t  1.00\t 1.00\t 1.00\n";

// Le quitter de root (umask 077) tué après la pose de son journal, dans une boutique de
// groupe : le journal est aussi lisible que les tables qu'il nomme, un membre du groupe le
// termine à son chargement, et son achat s'ajoute aux tables nouvelles. Tué à son tour juste
// après avoir créé son propre temporaire, il ne fait rien perdre non plus.
TEST(JournalGarde, LisibleParLeGroupeDesTables) {
    if (geteuid() != 0) SAUTER("il faut root");
    SAUTER_SANS_STRACE();
    for (bool membreTue : {false, true}) {
        RepertoireTemporaire rep;
        poserBoutiqueDeGroupe(rep.chemin, boutique());
        Lancement root;
        root.repertoire = rep.chemin;
        root.entree = "1\nsecret\n8\n200\n1\n1\n2.5\n11\n200\n10\n3\n77\n14\n";
        root.dansEnfant = [] { umask(077); };
        root.devant = tueAu("rename", 2);
        Resultat tue = lancer(root);
        ASSERT_EQ(tue.signal, SIGKILL);
        EXPECT_EQ(tue.droits["sauvegarde.journal"], 0664u);
        Lancement membre;
        membre.repertoire = rep.chemin;
        membre.sansPrivileges = true;
        membre.groupes = {GROUPE};
        membre.entree = ACHAT;
        if (membreTue)
            membre.devant = sousStrace({"-o", "/dev/null", "-P", rep.chemin + "/donnee/client.txt.tmp", "-e",
                                        "trace=write", "-e", "inject=write:signal=SIGKILL:when=1"});
        Resultat m = lancer(membre);
        EXPECT_EQ(m.signal, membreTue ? SIGKILL : 0);
        EXPECT_TEXTE(m.erreur, REPRISE) << membreTue;
        Lancement apres;
        apres.repertoire = rep.chemin;
        apres.entree = "2\n";
        Resultat r = lancer(apres);
        EXPECT_TEXTE(r.erreur, FIN_ENTREE) << membreTue;
        EXPECT_TEXTE(r.fichiers["articles.txt"], ARTICLES + "\t 200\t  1.00\t 1.00\t 2.25\n") << membreTue;
        EXPECT_TEXTE(r.fichiers["client.txt"], (membreTue ? CLIENTS : "7 13.19 0\n8 0.00 1\n") + "77 0.00 0\n")
            << membreTue;
        EXPECT_TEXTE(r.fichiers["promotion.txt"], "200\t10\n") << membreTue;
    }
}

// Un journal qu'un membre du groupe ne peut pas lire (en 0600, à root) retient les tables :
// son achat n'est pas enregistré, la session continue, la table et le temporaire de root
// restent tels quels (mêmes octets, même inode) ; root termine ensuite le quitter.
TEST(JournalGarde, IllisiblePourUnMembreRetientSesTables) {
    if (geteuid() != 0) SAUTER("il faut root");
    const std::vector<Fichier> depart = avec(boutique(), {{"sauvegarde.journal", "articles.txt\nclient.txt\n"},
                                                          {"articles.txt.tmp", ARTICLE_9},
                                                          {"client.txt.tmp", AUTRES_CLIENTS}});
    RepertoireTemporaire rep;
    poserBoutiqueDeGroupe(rep.chemin, depart);
    ASSERT_EQ(chmod((rep.chemin + "/donnee/sauvegarde.journal").c_str(), 0600), 0);
    Lancement membre;
    membre.repertoire = rep.chemin;
    membre.sansPrivileges = true;
    membre.groupes = {GROUPE};
    membre.entree = ACHAT;
    Resultat m = lancer(membre);
    EXPECT_FINIT_PAR(m.sortie, MENU_CLIENT);
    EXPECT_TEXTE(m.erreur, retenuePar("client.txt", "Permission denied") + echecSauvegarde("clients") +
                               rienEnregistreJournal(9) + FIN_ENTREE);
    EXPECT_FICHIERS(m.fichiers, attendu(depart, {}));
    EXPECT_EQ(m.inodes, m.inodesAvant);
    Lancement root;
    root.repertoire = rep.chemin;
    root.entree = "2\n";
    Resultat r = lancer(root);
    EXPECT_TEXTE(r.erreur, REPRISE + FIN_ENTREE);
    EXPECT_FICHIERS(r.fichiers, attendu(boutique(), {{"articles.txt", ARTICLE_9}, {"client.txt", AUTRES_CLIENTS}}));
}

// Le journal prend les droits des tables qu'il nomme, réunis, quel que soit le umask du
// lancement qui l'écrit ; sans table existante, 0666 moins le umask.
TEST(JournalGarde, DroitsDesTablesQuIlNomme) {
    SAUTER_SANS_STRACE();
    struct {
        const char* nom;
        std::vector<std::pair<std::string, unsigned>> tables;  // vide : aucune table au départ
        mode_t masque;
        unsigned journal;
    } cas[] = {
        {"tables en 0640, 0604 et 0600, umask 077",
         {{"articles.txt", 0640}, {"client.txt", 0604}, {"promotion.txt", 0600}},
         077,
         0644},
        {"aucune table, umask 077", {}, 077, 0600},
        {"aucune table, umask 002", {}, 002, 0664},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.donnee = c.tables.empty() ? std::vector<Fichier>{{"mdp.txt", MDP}} : boutique();
        l.avant = [&](const std::string& rep) {
            for (const auto& [nom, droits] : c.tables) chmod((rep + "/donnee/" + nom).c_str(), droits);
        };
        l.dansEnfant = [&] { umask(c.masque); };
        l.entree = "1\nsecret\n3\n42\n8\n3\n1\n1\n1\n14\n";
        l.devant = tueAu("rename", 2);
        Resultat r = lancer(l);
        ASSERT_EQ(r.signal, SIGKILL) << c.nom;
        EXPECT_EQ(r.droits["sauvegarde.journal"], c.journal) << c.nom;
    }
}

// Un changement de mot de passe se fait sous le verrou : sa prise termine d'abord le quitter
// qu'un autre responsable a laissé en plan depuis que celui-ci s'est connecté, et le dit avant
// le succès du changement.
TEST_F(Reprise, ChangementDeMotDePasseTermineLeQuitterInterrompu) {
    RepertoireTemporaire rep;
    poserBoutique(rep.chemin, boutique());
    Processus ce(rep.chemin);
    ce.ecrire(CHARGER);
    ASSERT_TRUE(ce.attendreSortie(MENU_RESP));  // ses tables sont chargées
    Lancement autre;
    autre.repertoire = rep.chemin;
    autre.entree = SESSION;
    autre.devant = tueAu("rename", 2);  // le journal en place, le catalogue pas encore renommé
    ASSERT_EQ(lancer(autre).signal, SIGKILL);
    ce.ecrire("13\n1\nabc\nabc\n1\n");
    ASSERT_TRUE(ce.attendreSortie("Mot de passe modifié avec succès!"));
    EXPECT_TEXTE(ce.lueErreur, REPRISE);
    Contenu c = lireRepertoire(rep.chemin + "/donnee");
    EXPECT_EQ(c.count("sauvegarde.journal"), 0u);
    EXPECT_TEXTE(tables(c), nouvelles);
    EXPECT_TEXTE(c["mdp.txt"], "bcd 1");
}

// Un renommage qui échoue après la pose du journal laisse son temporaire et le journal : les
// autres tables sont mises en place, le quitter finit comme avant, et le lancement suivant
// termine celle-là.
TEST_F(Reprise, RenommageRefuseApresLeJournal) {
    Lancement l;
    l.donnee = boutique();
    l.entree = SESSION;
    // Le premier renommage est celui du journal, puis articles, clients, promotions.
    l.devant = sousStrace({"-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:error=EACCES:when=3"});
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0);
    EXPECT_FINIT_PAR(r.sortie,
                     "Sauvegarde des articles effectuée.\nSauvegarde des réductions effectuée.\nAu revoir !\n");
    EXPECT_TEXTE(r.erreur, "fopen: Permission denied\n" + echecSauvegarde("clients"));
    EXPECT_TEXTE(r.fichiers["client.txt"], CLIENTS);
    EXPECT_TEXTE(r.fichiers["client.txt.tmp"], CLIENTS + "42 0.00 0\n");
    EXPECT_TEXTE(r.fichiers["sauvegarde.journal"], "articles.txt\nclient.txt\npromotion.txt\n");
    Resultat suite = suivant(fichiersDe(r.fichiers), 1);
    EXPECT_TEXTE(suite.erreur, REPRISE + FIN_ENTREE);
    EXPECT_TEXTE(tables(suite.fichiers), nouvelles);
}

// Le journal ne nomme que les tables dont le temporaire est prêt, et il est posé dès deux :
// ici les promotions ne sont pas sauvées (plus d'un Mio) et un vieux temporaire traîne à leur
// nom. Tué au renommage du catalogue, le quitter laisse un journal des deux autres ; le
// lancement suivant les met en place toutes deux, et ne touche pas aux promotions.
TEST(JournalGarde, NeNommeQueLesTablesPretes) {
    SAUTER_SANS_STRACE();
    const std::string GRANDES = "1\t10\n" + std::string(1 << 20, ' ');
    Lancement l;
    l.donnee = avec(boutiqueAvec("promotion.txt", GRANDES), {{"promotion.txt.tmp", "2\t99\n"}});
    l.entree = "1\nsecret\n3\n42\n8\n3\n1\n1\n1\n14\n";  // un client, un article
    l.devant = tueAu("rename", 2);
    Resultat tue = lancer(l);
    ASSERT_EQ(tue.signal, SIGKILL);
    EXPECT_TEXTE(tue.fichiers["sauvegarde.journal"], "articles.txt\nclient.txt\n");
    Resultat r = suivant(fichiersDe(tue.fichiers), 1);
    EXPECT_TEXTE(r.erreur, REPRISE + FIN_ENTREE);
    EXPECT_TEXTE(r.fichiers["articles.txt"], ARTICLES + "\t 3\t  1.00\t 1.00\t 1.00\n");
    EXPECT_TEXTE(r.fichiers["client.txt"], CLIENTS + "42 0.00 0\n");
    EXPECT_EQ(r.fichiers["promotion.txt"], GRANDES);
    EXPECT_TEXTE(r.fichiers["promotion.txt.tmp"], "2\t99\n");
}

}  // namespace
