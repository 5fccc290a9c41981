// La lecture des nombres : ce qu'elle prend, ce qu'elle laisse, quand elle échoue.

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/nombres.hpp"

namespace {

// Un texte lu caractère par caractère ; EnBloc, il offre aussi ses octets d'un bloc (suivis
// de l'octet nul de std::string), comme l'entrée standard et les fichiers : chaque cas passe
// alors par la lecture rapide, et doit donner exactement la même chose.
template <bool EnBloc>
struct Source {
    std::string texte;
    std::size_t pos = 0;
    int voir() const { return pos < texte.size() ? static_cast<unsigned char>(texte[pos]) : -1; }
    void prendre() { ++pos; }
    std::string reste() const { return texte.substr(pos); }
    const char* bloc() const requires EnBloc { return texte.c_str() + pos; }
    const char* finBloc() const requires EnBloc { return texte.c_str() + texte.size(); }
    void sauterA(const char* p) requires EnBloc { pos = static_cast<std::size_t>(p - texte.c_str()); }
};
static_assert(SourceABloc<Source<true>> && !SourceABloc<Source<false>>);

template <class S>
class LectureEntier : public testing::Test {};
template <class S>
class LectureReel : public testing::Test {};
struct NomSource {
    template <class S>
    static std::string GetName(int) {
        return SourceABloc<S> ? "EnBloc" : "ParCaractere";
    }
};
using Sources = testing::Types<Source<false>, Source<true>>;
TYPED_TEST_SUITE(LectureEntier, Sources, NomSource);
TYPED_TEST_SUITE(LectureReel, Sources, NomSource);

struct CasEntier {
    const char* texte;
    Lu lu;
    int valeur;
    const char* reste;
};

TYPED_TEST(LectureEntier, PrendLePlusLongDebutEtLaisseLeReste) {
    const CasEntier cas[] = {
        {"42\n", Lu::Ok, 42, "\n"},
        {"\n\n  \t+7 8", Lu::Ok, 7, " 8"},
        {"-0x10", Lu::Ok, 0, "x10"},
        {"12abc\n", Lu::Ok, 12, "abc\n"},
        {"1.5", Lu::Ok, 1, ".5"},
        {"\r\n-5\r\n", Lu::Ok, -5, "\r\n"},
        {"2147483647", Lu::Ok, 2147483647, ""},
        {"-2147483648 ", Lu::Ok, -2147483647 - 1, " "},
        {"abc", Lu::Echec, 0, "abc"},
        {"-", Lu::Echec, 0, ""},
        {"+-3", Lu::Echec, 0, "-3"},
        {"2147483648", Lu::Echec, 0, ""},
        {"-2147483649", Lu::Echec, 0, ""},
        {"123456789012345678901234567890x", Lu::Echec, 0, "x"},
        // Les mêmes suivis d'un blanc : la lecture rapide les voit entiers dans son bloc.
        {"2147483648 ", Lu::Echec, 0, " "},
        {"-2147483649 ", Lu::Echec, 0, " "},
        {"18446744073709551623 ", Lu::Echec, 0, " "},  // 2^64 + 7 : modulo 2^64, ce serait 7
        {"123456789012345678901234567890 ", Lu::Echec, 0, " "},
        {"", Lu::Fin, 0, ""},
        {" \n\t\v\f\r", Lu::Fin, 0, ""},
    };
    for (const auto& c : cas) {
        TypeParam s{c.texte};
        int v = 0;
        EXPECT_EQ(lireEntier(s, v), c.lu) << c.texte;
        if (c.lu == Lu::Ok) {
            EXPECT_EQ(v, c.valeur) << c.texte;
        }
        EXPECT_EQ(s.reste(), c.reste) << c.texte;
    }
}

struct CasReel {
    const char* texte;
    Lu lu;
    double valeur;
    const char* reste;
};

TYPED_TEST(LectureReel, FormesAccepteesEtRefusees) {
    const CasReel cas[] = {
        {"3e2\n", Lu::Ok, 300, "\n"},
        {"2,5", Lu::Ok, 2, ",5"},
        {".5", Lu::Ok, 0.5, ""},
        {"1.", Lu::Ok, 1, ""},
        {"+1.25E-1x", Lu::Ok, 0.125, "x"},
        {"0x10", Lu::Ok, 0, "x10"},
        {"007.50", Lu::Ok, 7.5, ""},
        {"1e-50", Lu::Ok, 0, ""},
        {"1e", Lu::Echec, 0, ""},
        {"1e+x", Lu::Echec, 0, "x"},
        {".", Lu::Echec, 0, ""},
        {"-", Lu::Echec, 0, ""},
        {"+ 1", Lu::Echec, 0, " 1"},
        {"inf", Lu::Echec, 0, "inf"},
        {"nan", Lu::Echec, 0, "nan"},
        {"1e39", Lu::Echec, 0, ""},
        {"   ", Lu::Fin, 0, ""},
        // Plus de 19 chiffres : une mantisse de 64 bits, qui tourne, n'y suffit plus.
        {"9999999933815812510711506376257961984.00 ", Lu::Ok, 9999999933815812510711506376257961984.0, " "},
        {"18446744073709551616.5 ", Lu::Ok, 18446744073709551616.5, " "},
        {"0.000000000000000000000012345 ", Lu::Ok, 1.2345e-23, " "},
    };
    for (const auto& c : cas) {
        TypeParam s{c.texte};
        float v = -1;
        EXPECT_EQ(lireReel(s, v, false), c.lu) << c.texte;
        if (c.lu == Lu::Ok) {
            EXPECT_EQ(v, static_cast<float>(c.valeur)) << c.texte;
        }
        EXPECT_EQ(s.reste(), c.reste) << c.texte;
    }
}

TYPED_TEST(LectureReel, ZeroNegatifGardeSonSigne) {
    TypeParam s{"-0"};
    float v = 1;
    ASSERT_EQ(lireReel(s, v, false), Lu::Ok);
    EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(std::signbit(v));
}

TYPED_TEST(LectureReel, ArrondiAuPlusProcheDansSonType) {
    // 1 + 2^-24 est à mi-chemin entre deux floats : le moindre chiffre de plus décide.
    std::string mi = "1.000000059604644775390625";
    std::string auDela = mi + std::string(900, '0') + "1";
    float v = 0;
    TypeParam a{mi}, b{auDela};
    ASSERT_EQ(lireReel(a, v, false), Lu::Ok);
    EXPECT_EQ(v, 1.0f);
    ASSERT_EQ(lireReel(b, v, false), Lu::Ok);
    EXPECT_EQ(v, std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(b.reste(), "");

    TypeParam m{"340282346638528859811704183484516925440"};
    ASSERT_EQ(lireReel(m, v, false), Lu::Ok);
    EXPECT_EQ(v, FLT_MAX);

    double d = 0;
    TypeParam grand{"1e39"}, trop{"1e400"};
    EXPECT_EQ(lireReel(grand, d, false), Lu::Ok);
    EXPECT_EQ(d, 1e39);
    EXPECT_EQ(lireReel(trop, d, false), Lu::Echec);
}

// Le chemin court et le chemin long doivent arrondir comme la bibliothèque C,
// pour les prix courants comme pour des écritures tirées au hasard.
TYPED_TEST(LectureReel, MemeArrondiQueLaBibliothequeC) {
    // Onze décimales : 10^11 n'est pas exact en float, le chemin court ne doit pas s'en servir.
    for (const char* texte : {"0.00000002147 ", "0.00000000001 "}) {
        TypeParam s{texte};
        float f = 0;
        ASSERT_EQ(lireReel(s, f, false), Lu::Ok) << texte;
        EXPECT_EQ(f, std::strtof(texte, nullptr)) << texte;
    }
    std::mt19937_64 alea(20261222);
    for (int i = 0; i < 200000; ++i) {
        std::string texte;
        int entiers = static_cast<int>(alea() % 12), fraction = static_cast<int>(alea() % 12);
        for (int k = 0; k < entiers; ++k) texte += static_cast<char>('0' + alea() % 10);
        if (entiers == 0 || alea() % 2) texte += '.';
        for (int k = 0; k < fraction || (entiers == 0 && k == 0); ++k) texte += static_cast<char>('0' + alea() % 10);
        if (alea() % 4 == 0) {
            texte += 'e';
            texte += std::to_string(static_cast<int>(alea() % 61) - 30);
        }
        TypeParam a{texte + " "}, b{texte + " "};  // suivi d'un blanc : la lecture rapide le peut
        float f = 0;
        double d = 0;
        float attendu = std::strtof(texte.c_str(), nullptr);
        if (std::isinf(attendu)) {
            EXPECT_EQ(lireReel(a, f, false), Lu::Echec) << texte;
        } else {
            ASSERT_EQ(lireReel(a, f, false), Lu::Ok) << texte;
            EXPECT_EQ(f, attendu) << texte;
        }
        ASSERT_EQ(lireReel(b, d, false), Lu::Ok) << texte;
        EXPECT_EQ(d, std::strtod(texte.c_str(), nullptr)) << texte;
    }
}

TYPED_TEST(LectureReel, InfEtNanDansLesFichiers) {
    struct {
        const char* texte;
        Lu lu;
        const char* reste;
    } cas[] = {
        {"inf ", Lu::Ok, " "}, {"-INF", Lu::Ok, ""},          {"nan", Lu::Ok, ""},   {"-nan\n", Lu::Ok, "\n"},
        {"NaN", Lu::Ok, ""},   {"infinity", Lu::Ok, "inity"}, {"in", Lu::Echec, ""}, {"nab", Lu::Echec, "b"},
    };
    for (const auto& c : cas) {
        TypeParam s{c.texte};
        float v = 0;
        EXPECT_EQ(lireReel(s, v, true), c.lu) << c.texte;
        EXPECT_EQ(s.reste(), c.reste) << c.texte;
    }
    TypeParam s{"-inf nan -nan"};
    float a = 0, b = 0, c = 0;
    lireReel(s, a, true);
    lireReel(s, b, true);
    lireReel(s, c, true);
    EXPECT_EQ(a, -INFINITY);
    EXPECT_TRUE(std::isnan(b) && !std::signbit(b));
    EXPECT_TRUE(std::isnan(c) && std::signbit(c));
}

}  // namespace
