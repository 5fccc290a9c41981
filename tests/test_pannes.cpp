// Pannes provoquées pendant la sauvegarde : répertoire en lecture seule, disque
// qui refuse la suite du fichier, programme tué à un instant quelconque. Dans tous
// les cas, chaque fichier de donnee/ reste l'ancien ou devient le nouveau, entier.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "appels.hpp"
#include "boutique.hpp"
#include "comparer.hpp"
#include "harnais.hpp"
#include "tables.hpp"
#include "textes.hpp"

namespace {

const std::string CONNEXION = "1\nsecret\n";
std::string articles(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\t " + std::to_string(100 + i) + "\t  1.50\t 2.00\t 3.46\n";
    return s;
}

std::string clients(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(1 + i) + " 12.50 0\n";
    return s;
}

std::string promotions(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(100 + i) + "\t10\n";
    return s;
}

// Une boutique assez grosse pour que chaque fichier dépasse quelques centaines d'octets.
std::vector<Fichier> grosseBoutique() {
    return {{"articles.txt", articles(60)},
            {"client.txt", clients(60)},
            {"promotion.txt", promotions(30)},
            {"mdp.txt", MDP}};
}

bool resteUnTemporaire(const Resultat& r) {
    for (const auto& [nom, contenu] : r.fichiers)
        if (nom.size() >= 4 && nom.compare(nom.size() - 4, 4, ".tmp") == 0) return true;
    return false;
}

// donnee/ en lecture seule pour le compte qui lance, ses fichiers à lui : le démarrage le dit ;
// au quitter, chaque sauvegarde refusée dit la sienne, rien n'est remplacé, la session continue.
TEST(Pannes, DonneeEnLectureSeuleAuQuitter) {
    Lancement l;
    l.donnee = grosseBoutique();
    l.entree = CONNEXION + "3\n500\n14\n";
    l.avant = [](const std::string& rep) {
        donnerANobody(rep + "/donnee");
        chmod((rep + "/donnee").c_str(), 0555);
    };
    l.sansPrivileges = true;
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0);
    EXPECT_FINIT_PAR(r.sortie, "Vous choisissez: " + MENU_RESP);
    EXPECT_TEXTE(r.erreur, nonAccessible() +
                               "\n Problème ouverture ficher\nfopen: Permission denied\n"
                               "Problème ouverture fichier.\n" +
                               echecsQuitterResp(false, false, false) + rienEnregistre(14) + FIN_ENTREE);
    EXPECT_FICHIERS(r.fichiers, attendu(l.donnee, {}));
}

// Une limite de taille de fichier coupe l'écriture au milieu : l'ancien fichier reste,
// le temporaire tronqué disparaît, et la session continue. Console responsable et console client.
TEST(Pannes, EcritureCoupeeParLaLimiteDeTaille) {
    struct {
        const char* nom;
        std::string entree, erreur;
    } cas[] = {
        {"responsable", CONNEXION + "14\n",
         "\n Problème ouverture ficher\nfopen: File too large\nProblème ouverture fichier.\n" +
             echecsQuitterResp(false, false, false) + rienEnregistre(14) + FIN_ENTREE},
        {"client", "2\n7\n1\n50\n100\n100\n9\n",
         "fopen: File too large\n" + echecSauvegarde("clients") + rienEnregistre(9) + FIN_ENTREE},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.donnee = grosseBoutique();
        l.entree = c.entree;
        l.dansEnfant = [] {
            signal(SIGXFSZ, SIG_DFL);  // le programme doit l'ignorer lui-même
            rlimit limite{200, 200};   // chaque fichier en demande plus
            setrlimit(RLIMIT_FSIZE, &limite);
        };
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << c.nom;
        EXPECT_TEXTE(r.erreur, c.erreur) << c.nom;
        EXPECT_FICHIERS(r.fichiers, attendu(l.donnee, {})) << c.nom;
        EXPECT_FALSE(resteUnTemporaire(r)) << c.nom;
    }
}

// Le disque plein au premier temporaire d'une table, ou à celui du journal : le quitter
// prépare toutes les tables, n'en remplace aucune, le dit, et la session continue ; le
// quitter suivant, le disque libéré, sauve tout. Le client de même.
TEST(Pannes, DisquePleinAuQuitterPuisQuitterDeNouveau) {
    SAUTER_SANS_STRACE();
    const std::string OPERATIONS = CONNEXION + "3\n42\n8\n3\n1\n1\n1\n11\n1\n50\n";  // les trois tables changent
    const std::string ACHAT = "2\n7\n0\n100\n100\n3\n1\n2\n";
    struct {
        const char* temporaire;
        std::string entree, rapport, fin;
        int choix;
    } cas[] = {
        {"articles.txt.tmp", OPERATIONS, "\n Problème ouverture ficher\n", echecsQuitterResp(false, false, false), 14},
        {"client.txt.tmp", OPERATIONS, "fopen: No space left on device\n", echecsQuitterResp(false, false, false), 14},
        {"promotion.txt.tmp", OPERATIONS, "Problème ouverture fichier.\n", echecsQuitterResp(false, false, false), 14},
        {"sauvegarde.journal.tmp", OPERATIONS, "", echecsQuitterResp(false, false, false), 14},
        {"client.txt.tmp", ACHAT, "fopen: No space left on device\n", echecSauvegarde("clients"), 9},
    };
    for (const auto& c : cas) {
        const std::string quitter = std::to_string(c.choix) + "\n";
        Lancement sain;
        sain.donnee = boutique();
        sain.entree = c.entree + quitter;
        Resultat reference = lancer(sain);
        ASSERT_TEXTE(reference.erreur, "");
        RepertoireTemporaire rep;
        poserBoutique(rep.chemin, boutique());
        Lancement l;
        l.repertoire = rep.chemin;
        l.entree = c.entree + quitter + quitter;
        l.devant = sousStrace({"-o", "/dev/null", "-P", rep.chemin + "/donnee/" + c.temporaire, "-e", "trace=write",
                               "-e", "inject=write:error=ENOSPC:when=1"});
        Resultat r = lancer(l);
        const std::string nom = std::string(c.temporaire) + " " + quitter;
        EXPECT_EQ(r.statut, 0) << nom;
        // Le menu revient après le quitter refusé, puis le second quitter finit comme le sain.
        const std::string invite = "Vous choisissez: ";
        std::string sortie = reference.sortie;
        sortie.insert(sortie.rfind(invite) + invite.size(), c.choix == 14 ? MENU_RESP : MENU_CLIENT);
        EXPECT_TEXTE(r.sortie, sortie) << nom;
        EXPECT_TEXTE(r.erreur, c.rapport + c.fin + rienEnregistre(c.choix)) << nom;
        EXPECT_FICHIERS(r.fichiers, reference.fichiers) << nom;
    }
}

// Une longue session qui change les trois tables, puis quitte.
std::string longueSession() {
    std::string s = CONNEXION;
    for (int i = 0; i < 30; ++i) {
        s += "3\n" + std::to_string(5000 + i) + "\n";                                            // un client
        s += "8\n" + std::to_string(9000 + i) + "\n0.5\n1\n" + std::to_string(2 + i) + ".25\n";  // un article
        s += "11\n" + std::to_string(130 + i) + "\n20\n";                                        // une promotion
        s += "7\n2\n";                                                                           // deux listes
    }
    return s + "14\n";
}

// Tué à un instant quelconque, y compris pendant les sauvegardes : chaque table est
// soit l'ancienne, soit la nouvelle, entière.
TEST(Pannes, TueAuHasardPendantUneLongueSession) {
    Lancement l;
    l.donnee = grosseBoutique();
    l.entree = longueSession();
    auto debut = std::chrono::steady_clock::now();
    Resultat reference = lancer(l);
    double duree = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    ASSERT_EQ(reference.statut, 0) << reference.erreur;
    ASSERT_TEXTE(reference.erreur, "");
    const char* tables[] = {"articles.txt", "client.txt", "promotion.txt"};
    for (const char* nom : tables) {
        ASSERT_NE(reference.fichiers[nom], attendu(l.donnee, {})[nom]) << nom << " doit changer";
        ASSERT_TRUE(lireTable(nom, reference.fichiers[nom]).lisible) << nom;
    }

    std::mt19937 alea(1222);
    int anciens = 0, nouveaux = 0, melanges = 0;
    for (int essai = 0; essai < 200; ++essai) {
        // la moitié des coups visent la fin de session, où ont lieu les sauvegardes
        double t = essai % 2 ? std::uniform_real_distribution<double>(0.0, 1.1)(alea)
                             : std::uniform_real_distribution<double>(0.8, 1.05)(alea);
        Lancement tue = l;
        tue.delai = t * duree;
        Resultat r = lancer(tue);
        int nouvelles = 0;
        for (const char* nom : tables) {
            const std::string& contenu = r.fichiers[nom];
            bool ancien = contenu == attendu(l.donnee, {})[nom];
            bool nouveau = contenu == reference.fichiers[nom];
            EXPECT_TRUE(ancien || nouveau) << "essai " << essai << " à " << tue.delai << " s : " << nom << " abîmé";
            nouvelles += nouveau;
        }
        EXPECT_TEXTE(r.fichiers["mdp.txt"], MDP);
        (nouvelles == 0 ? anciens : nouvelles == 3 ? nouveaux : melanges) += 1;
        if (HasFailure()) break;
    }
    // Les instants tirés couvrent bien toute la session, sauvegardes comprises.
    EXPECT_GT(anciens, 0);
    EXPECT_GT(nouveaux, 0);
    std::printf("tués : %d avant toute sauvegarde, %d après, %d pendant\n", anciens, nouveaux, melanges);
}

}  // namespace

namespace {

// Sortie standard (ou erreur) fermée tôt : la session va au bout, ses changements sont
// sauvés au quitter, et aucun octet du dialogue n'atterrit dans un fichier de donnee/.
TEST(Pannes, SortieFermeeTot) {
    struct {
        const char* nom;
        void (*dansEnfant)();
    } cas[] = {
        {"tube sans lecteur",
         [] {
             int tube[2];
             if (pipe(tube) != 0) _exit(126);
             dup2(tube[1], 1);
             close(tube[0]);
             close(tube[1]);
         }},
        {"sortie fermee", [] { close(1); }},
        {"erreur fermee", [] { close(2); }},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.donnee = grosseBoutique();
        l.entree = CONNEXION + "3\n500\n7\n2\n14\n";
        l.dansEnfant = c.dansEnfant;
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << c.nom;
        EXPECT_EQ(r.signal, 0) << c.nom;
        EXPECT_TEXTE(r.fichiers["client.txt"], clients(60) + "500 0.00 0\n") << c.nom;
        for (const char* nom : {"articles.txt", "client.txt", "promotion.txt"})
            EXPECT_TRUE(lireTable(nom, r.fichiers[nom]).lisible) << c.nom << " : " << nom;
        EXPECT_EQ(r.fichiers.size(), 4u) << c.nom;
    }
}

}  // namespace

namespace {

std::string nonLu(const std::string& fichier) {
    return ROUGE + "ERREUR : Le fichier donnee/" + fichier + " n'a pas pu être lu, il n'est pas remplacé." + FINC +
           "\n";
}

// Un appel système qui échoue (strace l'injecte, sur le seul fichier donné) : une lecture au
// chargement ou à la relecture du quitter, un renommage. Le lancement le dit avec le texte du
// système, et le fichier reste tel quel : il n'est jamais pris pour plus court, ni pour sauvé.
TEST(Pannes, AppelQuiEchoue) {
    SAUTER_SANS_STRACE();
    const std::string PLUS_D_UN_BLOC = std::string(4096, ' ') + CLIENTS;  // le second bloc tient les lignes
    const std::string ES = "fopen: Input/output error\n";
    struct {
        const char* nom;
        std::string clients, appel, entree, erreur;
    } cas[] = {
        {"premiere lecture au chargement", CLIENTS, "read:error=EIO:when=1", CONNEXION + "14\n",
         ES + nonLu("client.txt") + echecSauvegarde("clients")},
        {"second bloc au chargement", PLUS_D_UN_BLOC, "read:error=EIO:when=2", CONNEXION + "14\n",
         ES + nonLu("client.txt") + echecSauvegarde("clients")},
        {"second bloc a la relecture du quitter", PLUS_D_UN_BLOC, "read:error=EIO:when=4", CONNEXION + "14\n",
         ES + echecSauvegarde("clients")},
        {"renommage refuse au quitter du client", CLIENTS, "rename:error=EACCES", "2\n7\n0\n100\n100\n3\n1\n2\n9\n",
         "fopen: Permission denied\n" + echecSauvegarde("clients")},
    };
    for (const auto& c : cas) {
        RepertoireTemporaire rep;
        const std::vector<Fichier> depart = boutiqueAvec("client.txt", c.clients);
        poserBoutique(rep.chemin, depart);
        std::string appel = c.appel.substr(0, c.appel.find(':'));
        Lancement l;
        l.repertoire = rep.chemin;
        l.entree = c.entree;
        // Les lectures comptées sur le seul fichier des clients (la première de l'entrée standard
        // n'en est pas) ; le quitter du client ne fait qu'un renommage.
        std::vector<std::string> options = {"-o", "/dev/null", "-e", "trace=" + appel, "-e", "inject=" + c.appel};
        if (appel == "read") options.insert(options.end(), {"-P", rep.chemin + "/donnee/client.txt"});
        l.devant = sousStrace(options);
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << c.nom;
        EXPECT_TEXTE(r.erreur, c.erreur) << c.nom;
        EXPECT_FICHIERS(r.fichiers, attendu(depart, {})) << c.nom;
    }
}

}  // namespace
