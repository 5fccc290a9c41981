// La fusion à trois des tables : le fichier relu reçoit les changements de ce lancement.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/prix.hpp"
#include "app/stockage/fusion.hpp"

namespace {

// Une ligne de client : numéro, cagnotte, suspendu.
struct Client {
    int num;
    float cagnotte;
    int sus;
    bool operator==(const Client&) const = default;
};

Lignes lignes(const std::vector<Client>& v) {
    Lignes l;
    for (const auto& c : v) {
        l.champ[0][l.n] = bitsDe(c.num);
        l.champ[1][l.n] = bitsDe(c.cagnotte);
        l.champ[2][l.n] = bitsDe(c.sus);
        ++l.n;
    }
    return l;
}

std::vector<Client> clients(const Lignes& l) {
    std::vector<Client> v;
    for (int i = 0; i < l.n; ++i)
        v.push_back({entierDe(l.champ[0][i]), reelDe(l.champ[1][i]), entierDe(l.champ[2][i])});
    return v;
}

void PrintTo(const Client& c, std::ostream* os) { *os << "{" << c.num << " " << c.cagnotte << " " << c.sus << "}"; }

struct CasFusion {
    const char* nom;
    std::vector<Client> chargees, miennes, maintenant, attendu;
};

TEST(Fusion, Regles) {
    const CasFusion cas[] = {
        {"rien de change chez moi", {{1, 10, 0}}, {{1, 10, 0}}, {{1, 20, 1}, {2, 0, 0}}, {{1, 20, 1}, {2, 0, 0}}},
        {"champ change des deux cotes", {{1, 10, 0}}, {{1, 10, 1}}, {{1, 20, 0}}, {{1, 20, 1}}},
        {"cagnotte additionnee", {{1, 10, 0}}, {{1, 12.5f, 0}}, {{1, 20, 0}}, {{1, 22.5f, 0}}},
        // En float, 0.2 + (0.3 - 0.1) donnerait 0.400000036 ; en double, le float le plus proche est 0.4.
        {"cagnotte en double", {{1, 0.1f, 0}}, {{1, 0.3f, 0}}, {{1, 0.2f, 0}}, {{1, 0.4f, 0}}},
        {"ligne retiree par moi", {{1, 10, 0}, {2, 5, 0}}, {{2, 5, 0}}, {{1, 30, 1}, {2, 5, 0}}, {{2, 5, 0}}},
        {"ligne retiree par l'autre", {{1, 10, 0}, {2, 5, 0}}, {{1, 15, 1}, {2, 5, 0}}, {{2, 5, 0}}, {{2, 5, 0}}},
        {"lignes ajoutees de part et d'autre",
         {{1, 10, 0}},
         {{4, 0, 0}, {1, 10, 0}, {3, 0, 0}},
         {{1, 10, 0}, {2, 0, 0}},
         {{1, 10, 0}, {2, 0, 0}, {4, 0, 0}, {3, 0, 0}}},
        {"meme cle ajoutee des deux cotes",
         {{1, 10, 0}},
         {{1, 10, 0}, {5, 1, 0}},
         {{5, 9, 1}, {1, 10, 0}},
         {{1, 10, 0}, {5, 1, 0}}},
        {"ordre du fichier relu",
         {{1, 1, 0}, {2, 2, 0}},
         {{1, 1, 0}, {2, 3, 0}},
         {{2, 2, 0}, {1, 1, 0}},
         {{2, 3, 0}, {1, 1, 0}}},
        {"fichier absent au chargement", {}, {{1, 0, 0}}, {{2, 0, 0}}, {{2, 0, 0}, {1, 0, 0}}},
    };
    for (const auto& c : cas) {
        Lignes resultat;
        ASSERT_TRUE(fusionner(lignes(c.chargees), lignes(c.miennes), lignes(c.maintenant), 3, 1, resultat)) << c.nom;
        EXPECT_EQ(clients(resultat), c.attendu) << c.nom;
    }
}

// Sans champ additionné (catalogue), le prix changé ici remplace celui de l'autre.
TEST(Fusion, ChampOrdinaireRemplace) {
    Lignes r;
    ASSERT_TRUE(fusionner(lignes({{1, 10, 0}}), lignes({{1, 12, 0}}), lignes({{1, 20, 0}}), 3, -1, r));
    EXPECT_EQ(clients(r), (std::vector<Client>{{1, 12, 0}}));
}

TEST(Fusion, RefuseeSurCleRepeteeOuPlusDeCentLignes) {
    const std::vector<Client> un = {{1, 0, 0}}, double1 = {{1, 0, 0}, {1, 2, 0}};
    Lignes r;
    EXPECT_FALSE(fusionner(lignes(double1), lignes(un), lignes(un), 3, 1, r));
    EXPECT_FALSE(fusionner(lignes(un), lignes(double1), lignes(un), 3, 1, r));
    EXPECT_FALSE(fusionner(lignes(un), lignes(un), lignes(double1), 3, 1, r));

    // 60 lignes de l'autre et 40 des miennes tiennent ; une de plus, non.
    std::vector<Client> autre, miennes;
    for (int i = 0; i < 60; ++i) autre.push_back({1000 + i, 0, 0});
    for (int i = 0; i < 40; ++i) miennes.push_back({2000 + i, 0, 0});
    EXPECT_TRUE(fusionner(lignes({}), lignes(miennes), lignes(autre), 3, 1, r));
    EXPECT_EQ(r.n, 100);
    miennes.push_back({3000, 0, 0});
    EXPECT_FALSE(fusionner(lignes({}), lignes(miennes), lignes(autre), 3, 1, r));
}

// Des promotions : référence et pourcentage entier.
Lignes promotions(const std::vector<std::pair<int, int>>& v) {
    Lignes l;
    for (const auto& [ref, pourcentage] : v) {
        l.champ[0][l.n] = bitsDe(ref);
        l.champ[1][l.n] = bitsDe(pourcentage);
        ++l.n;
    }
    return l;
}

// Un article (référence, prix, poids) promu par un seul des deux lancements pendant que
// l'autre changeait son prix : la promotion est appliquée une fois au prix plein de l'autre,
// bit pour bit comme la console la calcule (12.70 à 15 % : 10.80 en float, 10.79 en double).
TEST(Fusion, PromotionAppliqueeUneFoisAuPrixPlein) {
    const float attendu = prixReduit(12.70f, 15.0f);
    const Lignes chargees = lignes({{1, 3.46f, 1}, {2, 10, 1}}), aucune = promotions({});
    struct {
        const char* nom;
        std::vector<Client> miennes, maintenant;
        Lignes promoMiennes, promoRelues;
        float prix;  // de l'article 1 après la fusion
    } cas[] = {
        {"promu ici",
         {{1, prixReduit(3.46f, 15), 1}, {2, 10, 1}},
         {{1, 12.70f, 1}, {2, 10, 1}},
         promotions({{1, 15}}),
         aucune,
         attendu},
        {"promu par l'autre",
         {{1, 12.70f, 1}, {2, 10, 1}},
         {{1, prixReduit(3.46f, 15), 1}, {2, 10, 1}},
         aucune,
         promotions({{1, 15}}),
         attendu},
        {"l'autre a promu aussi",
         {{1, prixReduit(3.46f, 15), 1}, {2, 10, 1}},
         {{1, 1.73f, 1}, {2, 10, 1}},
         promotions({{1, 15}}),
         promotions({{1, 50}}),
         prixReduit(3.46f, 15)},
        {"l'autre n'a pas change le prix",
         {{1, prixReduit(3.46f, 12.5f), 1}, {2, 10, 1}},
         {{1, 3.46f, 2}, {2, 10, 1}},
         promotions({{1, 12}}),
         aucune,
         prixReduit(3.46f, 12.5f)},
    };
    for (const auto& c : cas) {
        Lignes resultat;
        Lignes miennes = lignes(c.miennes), maintenant = lignes(c.maintenant);
        ASSERT_TRUE(fusionner(chargees, miennes, maintenant, 3, -1, resultat)) << c.nom;
        appliquerPromotionsCroisees(resultat, chargees, miennes, maintenant, 1,
                                    {aucune, c.promoMiennes, c.promoRelues, 1});
        EXPECT_EQ(resultat.champ[1][0], bitsDe(c.prix)) << c.nom;
        EXPECT_EQ(resultat.champ[1][1], bitsDe(10.0f)) << c.nom;
    }
}

// Une promotion chargée (7 %), retirée par l'un (le prix rendu), gardée par l'autre qui change
// le prix : le prix fusionné est celui de l'autre rendu en double, bit pour bit, dans les deux
// sens ; à 100 %, le retrait ne rend rien et le prix de l'autre reste.
TEST(Fusion, PromotionRetireeRendLePrixDeLAutre) {
    const Lignes chargees = lignes({{1, 12.34f, 1}, {2, 10, 1}});
    struct {
        const char* nom;
        int pourcentage;
        bool retireeIci;
        float prix;
    } cas[] = {
        {"retiree ici", 7, true, prixRendu(5.5f, 7)},
        {"retiree par l'autre", 7, false, prixRendu(5.5f, 7)},
        {"retiree ici a 100 %", 100, true, 5.5f},
    };
    for (const auto& c : cas) {
        const Lignes promo = promotions({{1, c.pourcentage}}), aucune = promotions({});
        const float rendu = c.pourcentage >= 100 ? 12.34f : prixRendu(12.34f, c.pourcentage);
        Lignes retire = lignes({{1, rendu, 1}, {2, 10, 1}}), change = lignes({{1, 5.5f, 1}, {2, 10, 1}});
        const Lignes& miennes = c.retireeIci ? retire : change;
        const Lignes& maintenant = c.retireeIci ? change : retire;
        Lignes resultat;
        ASSERT_TRUE(fusionner(chargees, miennes, maintenant, 3, -1, resultat)) << c.nom;
        appliquerPromotionsCroisees(resultat, chargees, miennes, maintenant, 1,
                                    {promo, c.retireeIci ? aucune : promo, c.retireeIci ? promo : aucune, 1});
        EXPECT_EQ(resultat.champ[1][0], bitsDe(c.prix)) << c.nom;
        EXPECT_EQ(resultat.champ[1][1], bitsDe(10.0f)) << c.nom;
    }
}

// Les réductions dont l'article n'est plus au catalogue sont retirées ; celles qui restent
// remontent entières, référence et pourcentage, dans l'ordre.
TEST(Fusion, ReductionsSansArticleRetirees) {
    Lignes reductions = promotions({{1, 10}, {2, 30}, {3, 5}, {4, 60}});
    std::array<std::uint32_t, CAPACITE> retirees{};
    ASSERT_EQ(retirerSansArticle(reductions, 2, lignes({{2, 0, 0}, {4, 0, 0}}), retirees), 2);
    EXPECT_EQ(entierDe(retirees[0]), 1);
    EXPECT_EQ(entierDe(retirees[1]), 3);
    ASSERT_EQ(reductions.n, 2);
    for (auto [i, ref, pourcentage] : {std::tuple{0, 2, 30}, std::tuple{1, 4, 60}}) {
        EXPECT_EQ(entierDe(reductions.champ[0][i]), ref) << i;
        EXPECT_EQ(entierDe(reductions.champ[1][i]), pourcentage) << i;
    }
}

}  // namespace
