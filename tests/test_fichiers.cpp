// Fichiers de données : lecture tolérante, capacité, copie de secours,
// réécriture dans les formats, sauvegarde qui n'abîme jamais l'ancien fichier.

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "appels.hpp"
#include "boutique.hpp"
#include "comparer.hpp"
#include "textes.hpp"

namespace {

const std::string QUITTER = "1\nsecret\n14\n";
const std::string SORTIE_QUITTER = ENTREE_RESP + QUITTER_RESP;

std::string avertissement(const std::string& fichier, const std::string& copie = ".bak") {
    return "Attention : le fichier donnee/" + fichier + " n'a pas été lu en entier, copie conservée dans donnee/" +
           fichier + copie + "\n";
}

class Fichiers : public testing::TestWithParam<Cas> {};
TEST_P(Fichiers, ChargementEtSauvegarde) { verifierCas(GetParam()); }

const std::string FOPEN_ABSENT = "fopen: No such file or directory\n";
const std::string ARTICLE_COMMA =
    "\t 1\t  1.50\t 2.00\t 3.46\n\t 2\t  0,50\t 1.00\t 10.00\n\t 3\t  1.00\t 1.00\t 1.00\n";
const std::string CLIENT_LETTRE = "7 12.50 0\nx 1 0\n9 1.00 0\n";
const std::string CLIENT_GRAND = "7 12.50 0\n99999999999 1.00 0\n";
const std::string LISTER_CLIENTS = "1\nsecret\n2\n14\n";
const std::string LISTE_CLIENTS =
    "\t Liste des clients\n\t NumClient\t Cagnotte\t Etat\n"
    "\t 7\t\t 12.50\t\t 0\n\n\t 8\t\t 0.00\t\t 1\n\n\t Fin de la liste !\n";
// Les fichiers sont lus par blocs de 4 096 octets : ces blancs mettent le nombre suivant à cheval.
std::string blancsJusquA(std::size_t fin, const std::string& suite) { return std::string(fin, ' ') + suite; }
const std::string PARTIEL_DE_12_OCTETS = "7 12.50 0\nx\n";  // 12 octets

INSTANTIATE_TEST_SUITE_P(
    Cas, Fichiers,
    testing::Values(
        Cas{"reecrits dans leurs formats",
            boutiqueAvec("articles.txt", "5 0.5 1 3.999\n6\n2.25 3\n4 7 1.5 2.5 3.5\n"),
            QUITTER,
            SORTIE_QUITTER,
            "",
            {{"articles.txt", "\t 5\t  0.50\t 1.00\t 4.00\n\t 6\t  2.25\t 3.00\t 4.00\n\t 7\t  1.50\t 2.50\t 3.50\n"}}},
        Cas{"clients negatifs inf et nan",
            boutiqueAvec("client.txt", "1 -3.5 0 2 1e1 1\n3 inf 0\n4 -NAN 2\n5 nan 0"),
            QUITTER,
            SORTIE_QUITTER,
            "",
            {{"client.txt", "1 -3.50 0\n2 10.00 1\n3 inf 0\n4 -nan 2\n5 nan 0\n"}}},
        Cas{"promotions sur une ligne",
            boutiqueAvec("promotion.txt", "5 10 6\n20\n\n  \t\n"),
            QUITTER,
            SORTIE_QUITTER,
            "",
            {{"promotion.txt", "5\t10\n6\t20\n"}}},
        Cas{"fichiers vides",
            {{"articles.txt", ""}, {"client.txt", " \n\t\n"}, {"promotion.txt", ""}, {"mdp.txt", MDP}},
            QUITTER,
            SORTIE_QUITTER,
            "",
            {{"client.txt", ""}}},
        Cas{"fichiers absents",
            {{"mdp.txt", MDP}},
            QUITTER,
            SORTIE_QUITTER,
            FOPEN_ABSENT + FOPEN_ABSENT + "Problème ouverture fichier",
            {{"articles.txt", ""}, {"client.txt", ""}, {"promotion.txt", ""}}},
        Cas{"100 lignes sans message",
            {{"articles.txt", lignesArticles(100)},
             {"client.txt", lignesClients(100)},
             {"promotion.txt", lignesPromotions(100)},
             {"mdp.txt", MDP}},
            QUITTER,
            SORTIE_QUITTER,
            ""},
        Cas{"101 articles",
            boutiqueAvec("articles.txt", lignesArticles(101)),
            QUITTER,
            SORTIE_QUITTER,
            "Tableau plein\n" + avertissement("articles.txt"),
            {{"articles.txt", lignesArticles(100)}, {"articles.txt.bak", lignesArticles(101)}}},
        Cas{"101 clients",
            boutiqueAvec("client.txt", lignesClients(101)),
            QUITTER,
            SORTIE_QUITTER,
            "Tableau plein\n" + avertissement("client.txt"),
            {{"client.txt", lignesClients(100)}, {"client.txt.bak", lignesClients(101)}}},
        Cas{"101 promotions sans Tableau plein",
            boutiqueAvec("promotion.txt", lignesPromotions(101)),
            QUITTER,
            SORTIE_QUITTER,
            avertissement("promotion.txt"),
            {{"promotion.txt", lignesPromotions(100)}, {"promotion.txt.bak", lignesPromotions(101)}}},
        Cas{"virgule dans un article",
            boutiqueAvec("articles.txt", ARTICLE_COMMA),
            QUITTER,
            SORTIE_QUITTER,
            avertissement("articles.txt"),
            {{"articles.txt", "\t 1\t  1.50\t 2.00\t 3.46\n"}, {"articles.txt.bak", ARTICLE_COMMA}}},
        Cas{"lettre dans un client",
            boutiqueAvec("client.txt", CLIENT_LETTRE),
            QUITTER,
            SORTIE_QUITTER,
            avertissement("client.txt"),
            {{"client.txt", "7 12.50 0\n"}, {"client.txt.bak", CLIENT_LETTRE}}},
        Cas{"entier trop grand et ancienne copie gardee",
            [] {
                auto b = boutiqueAvec("client.txt", CLIENT_GRAND);
                b.push_back({"client.txt.bak", "vieille copie"});
                return b;
            }(),
            QUITTER,
            SORTIE_QUITTER,
            avertissement("client.txt", ".bak.1"),
            {{"client.txt", "7 12.50 0\n"}, {"client.txt.bak.1", CLIENT_GRAND}}},
        Cas{"groupe incomplet a la fin",
            boutiqueAvec("promotion.txt", "5 10\n6"),
            QUITTER,
            SORTIE_QUITTER,
            avertissement("promotion.txt"),
            {{"promotion.txt", "5\t10\n"}, {"promotion.txt.bak", "5 10\n6"}}},
        Cas{"article incomplet a la fin",
            boutiqueAvec("articles.txt", ARTICLES + "\t 3\t  1.00\t 1.00\n"),
            QUITTER,
            SORTIE_QUITTER,
            avertissement("articles.txt"),
            {{"articles.txt", ARTICLES}, {"articles.txt.bak", ARTICLES + "\t 3\t  1.00\t 1.00\n"}}},
        // L'empreinte couvre tout le fichier, même ce que la lecture en partie n'a pas lu :
        // au quitter, il n'est pas pris pour un fichier changé par un autre lancement.
        Cas{"fichier de 6 Ko lu en partie",
            boutiqueAvec("client.txt", "7 12.50 0\nx 1 0\n" + lignesClients(600)),
            QUITTER,
            SORTIE_QUITTER,
            avertissement("client.txt"),
            {{"client.txt", "7 12.50 0\n"}, {"client.txt.bak", "7 12.50 0\nx 1 0\n" + lignesClients(600)}}},
        Cas{"reduction sans article gardee sans fusion", boutiqueAvec("promotion.txt", "9\t10\n"), QUITTER,
            SORTIE_QUITTER, ""},
        // 12.50 commence à l'octet 4 094 : « 12 » finit le premier bloc, « .50 » ouvre le second.
        Cas{"nombre a cheval sur deux blocs",
            boutiqueAvec("client.txt", blancsJusquA(4092, CLIENTS)),
            LISTER_CLIENTS,
            ENTREE_RESP + LISTE_CLIENTS + MENU_RESP + QUITTER_RESP,
            "",
            {{"client.txt", CLIENTS}}},
        Cas{"prix a cheval sur deux blocs",
            boutiqueAvec("articles.txt", blancsJusquA(4096 - 8, "1 2 3 193.75\n")),
            "1\nsecret\n7\n14\n",
            ENTREE_RESP + LISTE_TETE + "\t 1\t\t  2.00\t\t  3.00\t\t  193.75\n\n" + MENU_RESP + QUITTER_RESP,
            "",
            {{"articles.txt", "\t 1\t  2.00\t 3.00\t 193.75\n"}}},
        // Une copie de même taille qui tient d'autres octets n'est pas la même copie.
        Cas{"copie de meme taille, autres octets",
            [] {
                auto b = boutiqueAvec("client.txt", PARTIEL_DE_12_OCTETS);
                b.push_back({"client.txt.bak", "autre copie\n"});
                return b;
            }(),
            QUITTER,
            SORTIE_QUITTER,
            avertissement("client.txt", ".bak.1"),
            {{"client.txt", "7 12.50 0\n"}, {"client.txt.bak.1", PARTIEL_DE_12_OCTETS}}},
        // Le catalogue est chargé avant les clients : ses avertissements viennent d'abord.
        Cas{"deux fichiers lus en partie",
            boutiqueAvec("articles.txt", ARTICLE_COMMA, "client.txt", CLIENT_LETTRE),
            QUITTER,
            SORTIE_QUITTER,
            avertissement("articles.txt") + avertissement("client.txt"),
            {{"articles.txt", "\t 1\t  1.50\t 2.00\t 3.46\n"},
             {"articles.txt.bak", ARTICLE_COMMA},
             {"client.txt", "7 12.50 0\n"},
             {"client.txt.bak", CLIENT_LETTRE}}},
        // Sans fichier des promotions, la table démarre vide : la première promotion va au rang 0.
        Cas{"promotions absentes puis une creee",
            boutiqueSans("promotion.txt"),
            "1\nsecret\n11\n1\n50\n14\n",
            ENTREE_RESP +
                "A quel article voulez-vous ajouter une promotion : " + "Entrez le pourcentage pourcentage : \n\t" +
                VERT + "Modification réussi !" + FINC + "\n\n" + MENU_RESP + QUITTER_RESP,
            "Problème ouverture fichier",
            {{"promotion.txt", "1\t50\n"},
             {"articles.txt", "\t 1\t  1.50\t 2.00\t 1.73\n\t 2\t  0.50\t 1.00\t 10.00\n"}}},
        Cas{"client incomplet a la fin",
            boutiqueAvec("client.txt", CLIENTS + "9 1.00\n"),
            QUITTER,
            SORTIE_QUITTER,
            avertissement("client.txt"),
            {{"client.txt", CLIENTS}, {"client.txt.bak", CLIENTS + "9 1.00\n"}}}),
    NOM_DU_CAS);

// Une sauvegarde qui échoue (ici un temporaire qui ne peut pas être retiré) laisse l'ancien
// fichier entier, et aucune des deux autres n'est remplacée : la session continue.
TEST(Sauvegarde, EchecGardeLAncienFichier) {
    struct {
        const char* fichier;
        std::string rapport;
    } cas[] = {
        {"articles.txt", "\n Problème ouverture ficher\n"},
        {"client.txt", "fopen: Is a directory\n"},
        {"promotion.txt", "Problème ouverture fichier.\n"},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.donnee = boutiqueAvec("promotion.txt", "2\t25\n", "articles.txt", "1 1.5 2 3.46\n2 0.5 1 7.5\n");
        l.entree = QUITTER;
        std::string tmp = std::string(c.fichier) + ".tmp";
        l.avant = [&](const std::string& rep) { mkdir((rep + "/donnee/" + tmp).c_str(), 0755); };
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << c.fichier;
        EXPECT_TEXTE(r.sortie, ENTREE_RESP + MENU_RESP) << c.fichier;
        EXPECT_TEXTE(r.erreur, c.rapport + echecsQuitterResp(false, false, false) + rienEnregistre(14) + FIN_ENTREE)
            << c.fichier;
        EXPECT_FICHIERS(r.fichiers, attendu(l.donnee, {{tmp, "<rep>"}})) << c.fichier;
    }
}

// Un fichier remplacé garde ses droits ; un nouveau prend 0666 moins le umask.
TEST(Sauvegarde, DroitsDesFichiers) {
    for (mode_t masque : {027, 0, 002}) {
        Lancement l;
        l.donnee = boutiqueSans("promotion.txt");
        l.entree = QUITTER;
        l.avant = [](const std::string& rep) { chmod((rep + "/donnee/client.txt").c_str(), 0640); };
        l.dansEnfant = [masque] { umask(masque); };
        Resultat r = lancer(l);
        EXPECT_TEXTE(r.erreur, "Problème ouverture fichier") << masque;
        EXPECT_EQ(r.droits["client.txt"], 0640u) << masque;
        EXPECT_EQ(r.droits["articles.txt"], 0644u) << masque;
        EXPECT_EQ(r.droits["promotion.txt"], 0666u & ~masque) << masque;
    }
}

// La copie de secours prend exactement les droits de la table qu'elle copie, jamais ceux
// d'une copie plus ancienne, qu'elle ne remplace pas : une table 0600 n'est pas copiée
// dans un fichier que d'autres lisent.
TEST(Sauvegarde, DroitsDeLaCopieDeSecours) {
    for (bool dejaLa : {false, true}) {
        Lancement l;
        l.donnee = boutiqueAvec("client.txt", "7 12.50 0\nx\n");
        if (dejaLa) l.donnee.push_back({"client.txt.bak", "ancienne copie"});
        l.entree = QUITTER;
        l.avant = [dejaLa](const std::string& rep) {
            chmod((rep + "/donnee/client.txt").c_str(), 0600);
            if (dejaLa) chmod((rep + "/donnee/client.txt.bak").c_str(), 0644);
        };
        l.dansEnfant = [] { umask(0); };
        Resultat r = lancer(l);
        std::string copie = dejaLa ? "client.txt.bak.1" : "client.txt.bak";
        EXPECT_TEXTE(r.fichiers[copie], "7 12.50 0\nx\n") << dejaLa;
        EXPECT_EQ(r.droits[copie], 0600u) << dejaLa;
        if (dejaLa) {
            EXPECT_TEXTE(r.fichiers["client.txt.bak"], "ancienne copie");
            EXPECT_EQ(r.droits["client.txt.bak"], 0644u);
        }
    }
}

// Des droits d'une table, seuls lire, écrire et exécuter passent au fichier qui la remplace
// et à sa copie : un set-group-ID ou un sticky posé sur elle ne les gagne jamais.
TEST(Sauvegarde, NiSetGidNiStickyTransmis) {
    Lancement l;
    l.donnee = boutiqueAvec("client.txt", "7 12.50 0\nx\n");  // lu en partie : une copie
    l.entree = QUITTER;
    l.avant = [](const std::string& rep) {
        for (auto [nom, mode] : {std::pair{"client.txt", 02660}, std::pair{"articles.txt", 01644}}) {
            std::string chemin = rep + "/donnee/" + nom;
            struct stat st {};
            ASSERT_EQ(chmod(chemin.c_str(), static_cast<mode_t>(mode)), 0);
            ASSERT_EQ(stat(chemin.c_str(), &st), 0);
            ASSERT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode)) << nom;
        }
    };
    Resultat r = lancer(l);
    EXPECT_TEXTE(r.fichiers["client.txt.bak"], "7 12.50 0\nx\n");
    EXPECT_EQ(r.droits["client.txt.bak"], 0660u);
    EXPECT_EQ(r.droits["client.txt"], 0660u);
    EXPECT_EQ(r.droits["articles.txt"], 0644u);
}

// Un temporaire laissé par un lancement tué, plus long que le nouveau contenu :
// le fichier sauvé n'en garde aucune traîne.
TEST(Sauvegarde, TemporaireLaisseSansTraine) {
    Lancement l;
    l.donnee = boutique();
    l.entree = QUITTER;
    l.avant = [](const std::string& rep) { ecrireFichier(rep + "/donnee/client.txt.tmp", std::string(4000, 'x')); };
    Resultat r = lancer(l);
    EXPECT_TEXTE(r.erreur, "");
    EXPECT_FICHIERS(r.fichiers, attendu(boutique(), {}));
}

// Sous strace, la suite des mises en place d'un lancement : "R nom" un renommage, "U nom" un
// retrait, "S" un fsync de donnee/ ; chaque fichier renommé doit être sur le disque avant.
std::string misesEnPlace(const std::vector<Fichier>& donnee, const std::string& entree) {
    RepertoireTemporaire trace;
    std::string journal = trace.chemin + "/appels";
    Lancement l;
    l.donnee = donnee;
    l.entree = entree;
    l.devant =
        sousStrace({"-f", "-e", "trace=openat,open,close,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat",
                    "-o", journal});
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0) << r.erreur;
    std::map<std::string, std::string> ouverts;  // descripteur -> chemin
    std::map<std::string, bool> surLeDisque;
    std::set<std::string> ecritsIci;  // ouverts par ce lancement ; les autres, un quitter précédent les a écrits
    std::string suite;
    auto nom = [](const std::string& chemin) { return chemin.substr(chemin.rfind('/') + 1); };
    for (const Appel& a : lireAppels(lireFichier(journal))) {
        if ((a.nom == "openat" || a.nom == "open") && a.resultat >= 0 && !a.chemins.empty()) {
            ouverts[std::to_string(a.resultat)] = a.chemins[0];
            ecritsIci.insert(a.chemins[0]);
        } else if (a.nom == "close") {
            ouverts.erase(a.premier);
        } else if (a.nom == "fsync" || a.nom == "fdatasync") {
            if (ouverts[a.premier] == "donnee") suite += "S ";
            surLeDisque[ouverts[a.premier]] = true;
        } else if (a.nom.rfind("rename", 0) == 0 && a.chemins.size() == 2) {
            EXPECT_TRUE(surLeDisque[a.chemins[0]] || !ecritsIci.count(a.chemins[0]))
                << a.chemins[0] << " renommé avant son fsync";
            suite += "R " + nom(a.chemins[1]) + " ";
        } else if (a.nom.rfind("unlink", 0) == 0 && a.resultat == 0 && !a.chemins.empty()) {
            suite += "U " + nom(a.chemins[0]) + " ";
        }
    }
    return suite;
}

// Chaque temporaire est sur le disque (fsync) avant d'être renommé, et le répertoire est
// synchronisé après chaque mise en place : la copie de secours faite au chargement, le mot de
// passe, puis le quitter (les noms des temporaires avant le journal, le journal, trois
// tables, le journal retiré) ; et la reprise d'un quitter interrompu.
TEST(Sauvegarde, SurLeDisqueAvantEtApresChaqueRenommage) {
    SAUTER_SANS_STRACE();
    EXPECT_EQ(misesEnPlace(boutiqueAvec("client.txt", CLIENTS + "x\n"), "1\nsecret\n3\n42\n13\n1\nabc\nabc\n1\n14\n"),
              "R client.txt.bak S "
              "R mdp.txt S "
              "S R sauvegarde.journal S R articles.txt R client.txt R promotion.txt S U sauvegarde.journal S ");
    std::vector<Fichier> interrompu = boutique();
    interrompu.insert(interrompu.end(), {{"sauvegarde.journal", "articles.txt\nclient.txt\n"},
                                         {"articles.txt.tmp", ARTICLES},
                                         {"client.txt.tmp", CLIENTS}});
    EXPECT_EQ(misesEnPlace(interrompu, "2\n"), "R articles.txt R client.txt S U sauvegarde.journal S ");
}

// Sortie et erreur sur un seul tube : le message d'un fichier absent, écrit alors que
// la sortie n'a pas encore été vidée par une lecture, arrive à sa place.
TEST(Flux, SortieEtErreurSurUnSeulTube) {
    Lancement l;
    l.donnee = boutiqueSans("articles.txt");
    l.entree = "2\n7\n0\n100\n100\n9\n";
    l.unSeulTube = true;
    Resultat r = lancer(l);
    EXPECT_TEXTE(r.sortie, CHOIX_CLIENT + FOPEN_ABSENT + SESSION_SANS_BUDGET + MENU_CLIENT + "Au revoir !\n");
}

// Le quitter du client dit son échec avant le menu qui revient, dans l'ordre sur un seul tube.
TEST(Flux, EchecDuQuitterClientAvantLeMenu) {
    Lancement l;
    l.donnee = boutique();
    l.entree = "2\n7\n0\n100\n100\n9\n";
    l.unSeulTube = true;
    l.avant = [](const std::string& rep) { mkdir((rep + "/donnee/client.txt.tmp").c_str(), 0755); };
    Resultat r = lancer(l);
    EXPECT_TEXTE(r.sortie, CHOIX_CLIENT + SESSION_SANS_BUDGET + MENU_CLIENT + "fopen: Is a directory\n" +
                               echecSauvegarde("clients") + rienEnregistre(9) + MENU_CLIENT + FIN_ENTREE);
}

// Une écriture de la sortie standard qui échoue une fois (disque plein, ENOSPC) n'empêche
// pas les suivantes : le reste du dialogue arrive, jusqu'à l'au revoir.
TEST(Flux, UnEchecDEcritureNEstPasDefinitif) {
    SAUTER_SANS_STRACE();
    RepertoireTemporaire trace;
    Lancement l;
    l.donnee = boutique();
    l.entree = "2\n7\n0\n100\n100\n8\n9\n";  // le choix 8, refusé, vide la sortie avant son message
    std::vector<std::string> strace = sousStrace({"-e", "trace=write"});
    l.devant = strace;
    l.devant.insert(l.devant.end(), {"-o", trace.chemin + "/appels"});
    ASSERT_EQ(lancer(l).statut, 0);
    std::vector<Appel> ecritures = lireAppels(lireFichier(trace.chemin + "/appels"));
    ASSERT_GE(ecritures.size(), 4u);
    ASSERT_EQ(ecritures[1].premier, "1") << "la deuxième écriture doit être celle de la sortie standard";
    l.devant = strace;
    l.devant.insert(l.devant.end(), {"-o", "/dev/null", "-e", "inject=write:error=ENOSPC:when=2"});
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0);
    const std::string fin = MENU_CLIENT + "Au revoir !\n";
    EXPECT_FINIT_PAR(r.sortie, fin);
    EXPECT_TEXTE(r.fichiers["client.txt"], CLIENTS);
}

// Une sortie non bloquante qui se remplit (EAGAIN) puis se vide : rien n'est perdu.
TEST(Flux, SortieQuiCalePuisRepart) {
    Lancement l;
    l.donnee = boutique();
    l.entree = "2\n7\n0\n100\n100\n";
    for (int i = 0; i < 400; ++i) l.entree += "2\n";
    l.entree += "9\n";
    Resultat attendu = lancer(l);
    ASSERT_GT(attendu.sortie.size(), 200000u);
    l.dansEnfant = [] { fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK); };
    l.retardLecture = 0.3;
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie.size(), attendu.sortie.size());
    EXPECT_TRUE(r.sortie == attendu.sortie);
}

}  // namespace
