// Fichiers de données : lecture tolérante, capacité, copie de secours,
// réécriture dans les formats, sauvegarde qui n'abîme jamais l'ancien fichier.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "boutique.hpp"
#include "textes.hpp"

namespace {

const std::string QUITTER = "1\nsecret\n14\n";
const std::string SORTIE_QUITTER = ENTREE_RESP + QUITTER_RESP;

std::string avertissement(const std::string& fichier) {
    return "Attention : le fichier donnee/" + fichier + " n'a pas été lu en entier, copie conservée dans donnee/" +
           fichier + ".bak\n";
}

class Fichiers : public testing::TestWithParam<Cas> {};
TEST_P(Fichiers, ChargementEtSauvegarde) { verifierCas(GetParam()); }

const std::string FOPEN_ABSENT = "fopen: No such file or directory\n";
const std::string ARTICLE_COMMA = "\t 1\t  1.50\t 2.00\t 3.46\n\t 2\t  0,50\t 1.00\t 10.00\n\t 3\t  1.00\t 1.00\t 1.00\n";
const std::string CLIENT_LETTRE = "7 12.50 0\nx 1 0\n9 1.00 0\n";
const std::string CLIENT_GRAND = "7 12.50 0\n99999999999 1.00 0\n";

INSTANTIATE_TEST_SUITE_P(
    Cas, Fichiers,
    testing::Values(
        Cas{"reecrits dans leurs formats",
            boutiqueAvec("articles.txt", "5 0.5 1 3.999\n6\n2.25 3\n4 7 1.5 2.5 3.5\n") ,
            QUITTER, SORTIE_QUITTER, "",
            {{"articles.txt", "\t 5\t  0.50\t 1.00\t 4.00\n\t 6\t  2.25\t 3.00\t 4.00\n\t 7\t  1.50\t 2.50\t 3.50\n"}}},
        Cas{"clients negatifs inf et nan",
            boutiqueAvec("client.txt", "1 -3.5 0 2 1e1 1\n3 inf 0\n4 -NAN 2\n5 nan 0"), QUITTER, SORTIE_QUITTER, "",
            {{"client.txt", "1 -3.50 0\n2 10.00 1\n3 inf 0\n4 -nan 2\n5 nan 0\n"}}},
        Cas{"promotions sur une ligne", boutiqueAvec("promotion.txt", "5 10 6\n20\n\n  \t\n"), QUITTER,
            SORTIE_QUITTER, "", {{"promotion.txt", "5\t10\n6\t20\n"}}},
        Cas{"fichiers vides",
            {{"articles.txt", ""}, {"client.txt", " \n\t\n"}, {"promotion.txt", ""}, {"mdp.txt", MDP}}, QUITTER,
            SORTIE_QUITTER, "", {{"client.txt", ""}}},
        Cas{"fichiers absents", {{"mdp.txt", MDP}}, QUITTER, SORTIE_QUITTER,
            FOPEN_ABSENT + FOPEN_ABSENT + "Problème ouverture fichier",
            {{"articles.txt", ""}, {"client.txt", ""}, {"promotion.txt", ""}}},
        Cas{"100 lignes sans message",
            {{"articles.txt", lignesArticles(100)}, {"client.txt", lignesClients(100)},
             {"promotion.txt", lignesPromotions(100)}, {"mdp.txt", MDP}},
            QUITTER, SORTIE_QUITTER, ""},
        Cas{"101 articles", boutiqueAvec("articles.txt", lignesArticles(101)), QUITTER, SORTIE_QUITTER,
            "Tableau plein\n" + avertissement("articles.txt"),
            {{"articles.txt", lignesArticles(100)}, {"articles.txt.bak", lignesArticles(101)}}},
        Cas{"101 clients", boutiqueAvec("client.txt", lignesClients(101)), QUITTER, SORTIE_QUITTER,
            "Tableau plein\n" + avertissement("client.txt"),
            {{"client.txt", lignesClients(100)}, {"client.txt.bak", lignesClients(101)}}},
        Cas{"101 promotions sans Tableau plein", boutiqueAvec("promotion.txt", lignesPromotions(101)), QUITTER,
            SORTIE_QUITTER, avertissement("promotion.txt"),
            {{"promotion.txt", lignesPromotions(100)}, {"promotion.txt.bak", lignesPromotions(101)}}},
        Cas{"virgule dans un article", boutiqueAvec("articles.txt", ARTICLE_COMMA), QUITTER, SORTIE_QUITTER,
            avertissement("articles.txt"),
            {{"articles.txt", "\t 1\t  1.50\t 2.00\t 3.46\n"}, {"articles.txt.bak", ARTICLE_COMMA}}},
        Cas{"lettre dans un client", boutiqueAvec("client.txt", CLIENT_LETTRE), QUITTER, SORTIE_QUITTER,
            avertissement("client.txt"), {{"client.txt", "7 12.50 0\n"}, {"client.txt.bak", CLIENT_LETTRE}}},
        Cas{"entier trop grand et ancienne copie remplacee",
            [] {
                auto b = boutiqueAvec("client.txt", CLIENT_GRAND);
                b.push_back({"client.txt.bak", "vieille copie"});
                return b;
            }(),
            QUITTER, SORTIE_QUITTER, avertissement("client.txt"),
            {{"client.txt", "7 12.50 0\n"}, {"client.txt.bak", CLIENT_GRAND}}},
        Cas{"groupe incomplet a la fin", boutiqueAvec("promotion.txt", "5 10\n6"), QUITTER, SORTIE_QUITTER,
            avertissement("promotion.txt"), {{"promotion.txt", "5\t10\n"}, {"promotion.txt.bak", "5 10\n6"}}}),
    [](const testing::TestParamInfo<Cas>& i) { return nomCas(i.param.nom); });

// Une sauvegarde qui échoue laisse l'ancien fichier entier et ne laisse rien derrière elle.
TEST(Sauvegarde, EchecGardeLAncienFichier) {
    struct {
        const char* fichier;
        std::string rapport;
        bool articles, clients, reductions;  // les sauvegardes qui réussissent
    } cas[] = {
        {"articles.txt", "\n Problème ouverture ficher\n", false, true, true},
        {"client.txt", "fopen: Is a directory\n", true, false, true},
        {"promotion.txt", "Problème ouverture fichier.\n", true, true, false},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.donnee = boutiqueAvec("promotion.txt", "2\t25\n");
        l.donnee = [&] {
            auto b = l.donnee;
            for (auto& f : b)
                if (f.nom == "articles.txt") f.contenu = "1 1.5 2 3.46\n2 0.5 1 7.5\n";
            return b;
        }();
        l.entree = QUITTER;
        std::string tmp = std::string(c.fichier) + ".tmp";
        l.avant = [&](const std::string& rep) { mkdir((rep + "/donnee/" + tmp).c_str(), 0755); };
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << c.fichier;
        EXPECT_EQ(r.sortie, ENTREE_RESP + quitterRespAvec(c.articles, c.clients, c.reductions)) << c.fichier;
        EXPECT_EQ(r.erreur, c.rapport + echecsQuitterResp(c.articles, c.clients, c.reductions)) << c.fichier;
        Contenu attendus = attendu(l.donnee, {{tmp, "<rep>"}});
        // Les deux autres fichiers sont bien réécrits dans leur format.
        if (std::string(c.fichier) != "articles.txt")
            attendus["articles.txt"] = "\t 1\t  1.50\t 2.00\t 3.46\n\t 2\t  0.50\t 1.00\t 7.50\n";
        EXPECT_EQ(r.fichiers, attendus) << c.fichier;
    }
}

TEST(Sauvegarde, GardeLesDroitsDuFichierRemplace) {
    Lancement l;
    l.donnee = boutiqueSans("promotion.txt");
    l.entree = QUITTER;
    l.avant = [](const std::string& rep) { chmod((rep + "/donnee/client.txt").c_str(), 0640); };
    l.dansEnfant = [] { umask(027); };
    Resultat r = lancer(l);
    EXPECT_EQ(r.erreur, "Problème ouverture fichier");
    EXPECT_EQ(r.droits["client.txt"], 0640u);    // remplacé : ses droits restent
    EXPECT_EQ(r.droits["articles.txt"], 0644u);  // remplacé : 0644 au départ
    EXPECT_EQ(r.droits["promotion.txt"], 0640u);  // nouveau : 0666 moins le umask
}

}  // namespace
