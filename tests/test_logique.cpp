// Logique sans dialogue : recherches, décalage de César, cagnotte, promotions.

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core_logic/client.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/sortie.hpp"

namespace {

std::string deuxDecimales(float x) {
    char t[64];
    std::snprintf(t, sizeof t, "%.2f", static_cast<double>(x));
    return t;
}

TEST(Recherche, PremierRangOuMoinsUn) {
    ColInt t{};
    t[0] = 5;
    t[1] = 7;
    t[2] = 7;
    t[3] = 9;
    EXPECT_EQ(trouver_index_article(7, t, 4), 1);
    EXPECT_EQ(trouver_index_article(9, t, 4), 3);
    EXPECT_EQ(trouver_index_article(9, t, 3), -1);  // au-delà du compte : ignoré
    EXPECT_EQ(trouver_index_article(5, t, 0), -1);
    EXPECT_EQ(trouver_index_article(5, t, -1), -1);
    EXPECT_EQ(trouver_index_client(0, t, CAPACITE), 4);  // toute la capacité
    EXPECT_EQ(trouver_index_client(42, t, 1000), -1);    // jamais hors de la table
}

std::string cesar(std::string s, int decalage) {
    chiffrementCesar(s.data(), s.size(), decalage);
    return s;
}

TEST(Cesar, DecaleLesLettresDansLeurCasse) {
    struct {
        const char* clair;
        int decalage;
        std::string attendu;
    } cas[] = {
        {"secret", 0, "secret"}, {"secret", 3, "vhfuhw"}, {"secret", 26, "secret"}, {"secret", 27, "tfdsfu"},
        {"xyzXYZ", 3, "abcABC"}, {"a1b!-é", 1, "b1c!-é"}, {"abc", -1, "`ab"},       {"ABC", -2, "?@A"},
        {"az", INT_MAX, "xw"},   {"a", INT_MIN, "I"},
    };
    for (const auto& c : cas) EXPECT_EQ(cesar(c.clair, c.decalage), c.attendu) << c.clair << " " << c.decalage;
    std::string s = "Zebre";
    dechiffrerCesar(s.data(), s.size(), 5);
    EXPECT_EQ(s, cesar("Zebre", 5));
}

// Le mouvement de 10 % se calcule en double : 1.15 € crédite 0.114999995 (0.11), là où le
// même calcul en float donnerait 0.115000002 (0.12) ; l'ajout puis le retrait reviennent au départ.
TEST(Cagnotte, DixPourCentEnDoublePuisRetourAuDepart) {
    EXPECT_EQ(deuxDecimales(crediterCagnotte(0.0f, 1.15f)), "0.11");
    EXPECT_EQ(deuxDecimales(debiterCagnotte(0.0f, 1.15f)), "-0.11");
    const float depart = 12.4f;
    float prix = 3.46f;
    float montant = 7.0f * prix;
    float apres = crediterCagnotte(depart, montant);
    EXPECT_EQ(deuxDecimales(apres), "14.82");
    EXPECT_NEAR(debiterCagnotte(apres, montant), depart, 1e-5);
    EXPECT_EQ(crediterCagnotte(depart, 0.0f), depart);
}

// 0.05 € à 10 % : 0.0449999981 (0.04) quand chaque étape est arrondie en float, 0.0450000018
// (0.05) si le prix était formé en double.
TEST(Promotion, ChaqueEtapeArrondieEnFloat) {
    EXPECT_EQ(deuxDecimales(prixReduit(0.05f, 10.0f)), "0.04");
    EXPECT_EQ(prixReduit(8.0f, 25.0f), 6.0f);
    EXPECT_EQ(prixReduit(10.0f, 12.5f), 8.75f);
    EXPECT_EQ(deuxDecimales(prixReduit(10.0f, 0.5f)), "9.95");
    EXPECT_EQ(prixReduit(10.0f, 100.0f), 0.0f);
    EXPECT_EQ(prixReduit(10.0f, 0.0f), 10.0f);
    EXPECT_EQ(retrouvePrix(6.0f, 25), 8.0f);
    EXPECT_EQ(deuxDecimales(retrouvePrix(8.75f, 12)), "9.94");
}

}  // namespace

namespace {

// Le format est celui de l'appel, fixé à la compilation.
template <Format F>
std::string formate(int n, float x) {
    char octets[512];
    Tampon t{octets, sizeof octets};
    ajouter<F>(t, n, x, std::string_view("mot"));
    return std::string(octets, t.taille);
}

// Le formateur écrit exactement ce qu'écrirait printf : chaque branche du chemin rapide
// (partie entière de 0 à 18 chiffres, reste sous, sur ou au-dessus du demi, demi au pair
// ou à l'impair, négatif arrondi à zéro, -0.00) et le chemin lent (au-delà de 2^63
// centimes, inf, nan), sur des floats tirés au hasard et sur des cas choisis.
TEST(Formateur, CommePrintf) {
    std::mt19937 alea(42);
    std::vector<float> valeurs = {
        0.0f,      -0.0f,         0.005f,        0.015f,        0.125f,        -0.125f,     0.375f,       2.675f,
        -0.001f,   -0.004f,       0.0051f,       99.995f,       16777215.0f,   16777216.0f, 1e-40f,       3.4e38f,
        -3.4e38f,  9.2233715e16f, 9.2233725e16f, 1.8446743e17f, 1.8446746e17f, 1e18f,       123456789.0f, INFINITY,
        -INFINITY, NAN,           -NAN,          12.5f,         9.995f,        0.5f,        1.0f};
    for (int i = 0; i < 100000; ++i) {
        std::uint32_t bits = static_cast<std::uint32_t>(alea());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        valeurs.push_back(f);
        valeurs.push_back(static_cast<float>(alea() % 10000000) / 100.0f);
        valeurs.push_back(static_cast<float>(alea() % 8000) / 8.0f);  // des demis exacts : l'arrondi au pair
    }
    const int entiers[] = {0, -1, 7, INT_MAX, INT_MIN, 99, -100, 1000000};
    for (std::size_t i = 0; i < valeurs.size(); ++i) {
        int n = entiers[i % 8];
        float x = valeurs[i];
        char attendu[512];
        std::snprintf(attendu, sizeof attendu, "%d\t%.2f %s 100", n, static_cast<double>(x), "mot");
        ASSERT_EQ(formate<"%d\t%.2f %s 100">(n, x), attendu) << i;
    }
}

// Un texte plus long que la place qui reste vide d'abord le tampon ; un %s plus long que le
// tampon entier va droit au descripteur : tout arrive, dans l'ordre.
TEST(Formateur, TexteTropGrandPourLeTampon) {
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    char octets[16];
    Tampon t{octets, sizeof octets, tube[1]};
    std::string grand(100, 'x');
    ajouter<"debut ">(t);
    ajouter<"[%d|%s|%.2f]">(t, 7, std::string_view(grand), 1.5f);
    ajouter<" fin">(t);
    EXPECT_TRUE(vider(t));
    close(tube[1]);
    std::string lu;
    char morceau[256];
    for (ssize_t n; (n = read(tube[0], morceau, sizeof morceau)) > 0;) lu.append(morceau, static_cast<std::size_t>(n));
    close(tube[0]);
    EXPECT_EQ(lu, "debut [7|" + grand + "|1.50] fin");
}

// Les issues de la caisse, une ligne de la table par issue : le coffre plein passe avant la
// carte suspendue, et seul le statut 1 suspend ; une cagnotte égale au minimum le couvre.
TEST(Caisse, IssueDecideeAvantToutesQuestions) {
    const struct {
        bool coffrePlein;
        int suspendu;
        bool horsBudget;
        float minimum, cagnotte;
        Caisse issue;
    } cas[] = {
        {true, 0, false, 0, 5, Caisse::CoffrePlein},
        {true, 1, true, 3, 5, Caisse::CoffrePlein},
        {false, 1, true, 3, 5, Caisse::SuspenduHorsBudget},
        {false, 1, false, 0, 5, Caisse::SuspenduDansBudget},
        {false, 0, true, 5.01f, 5, Caisse::CagnotteInsuffisante},
        {false, 0, true, 5, 5, Caisse::DeductionObligatoire},
        {false, 2, true, 3, 5, Caisse::DeductionObligatoire},
        {false, 0, false, 0, 0, Caisse::DeductionLibre},
    };
    for (const auto& c : cas)
        EXPECT_EQ(deciderCaisse(c.coffrePlein, c.suspendu, c.horsBudget, c.minimum, c.cagnotte), c.issue)
            << c.coffrePlein << " " << c.suspendu << " " << c.horsBudget << " " << c.minimum << " " << c.cagnotte;
}

}  // namespace
