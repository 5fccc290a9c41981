#pragma once
// Lecture des nombres, commune à l'entrée standard et aux fichiers de données.
// Une source offre voir() (le caractère suivant, -1 à la fin) et prendre().
// On consomme le plus long texte qui peut commencer un nombre ; le caractère
// qui arrête la lecture reste à lire.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

enum class Lu { Ok, Echec, Fin };

inline bool estBlanc(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
inline bool estChiffre(int c) { return c >= '0' && c <= '9'; }

// Saute les blancs ; Fin si la source s'achève avant un autre caractère.
template <class Source>
Lu sauterBlancs(Source& s) {
    for (;;) {
        int c = s.voir();
        if (c < 0) return Lu::Fin;
        if (!estBlanc(c)) return Lu::Ok;
        s.prendre();
    }
}

// Un entier décimal signé ; hors des 32 bits, la lecture échoue.
template <class Source>
Lu lireEntier(Source& s, int& valeur) {
    if (sauterBlancs(s) == Lu::Fin) return Lu::Fin;
    int c = s.voir();
    bool negatif = false;
    if (c == '+' || c == '-') {
        negatif = c == '-';
        s.prendre();
        c = s.voir();
    }
    if (!estChiffre(c)) return Lu::Echec;
    std::int64_t acc = 0;
    bool deborde = false;
    while (estChiffre(c)) {
        if (!deborde) {
            acc = acc * 10 + (c - '0');
            if (acc > 2147483648LL) deborde = true;
        }
        s.prendre();
        c = s.voir();
    }
    if (deborde || (!negatif && acc > 2147483647LL)) return Lu::Echec;
    valeur = static_cast<int>(negatif ? -acc : acc);
    return Lu::Ok;
}

namespace detail {

inline int minuscule(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Consomme exactement le mot attendu (sans casse) ; faux dès un écart.
template <class Source>
bool prendreMot(Source& s, const char* mot) {
    for (; *mot; ++mot) {
        if (minuscule(s.voir()) != *mot) return false;
        s.prendre();
    }
    return true;
}

// Le texte d'un réel : "0.", chiffres significatifs et exposant décimal.
// Au-delà de la place, un chiffre non nul ajouté suffit à garder l'arrondi exact.
struct TexteReel {
    static constexpr int maxChiffres = 780;
    char texte[maxChiffres + 24];
    int nb = 0;
    bool collant = false;
    long long position = 0;  // nombre de chiffres avant la virgule
    void ajouter(int c, bool avantVirgule) {
        if (nb == 0 && c == '0') {
            if (!avantVirgule) --position;
            return;
        }
        if (nb < maxChiffres) {
            texte[2 + nb++] = static_cast<char>(c);
        } else if (c != '0') {
            collant = true;
        }
        if (avantVirgule) ++position;
    }
};

// Chemin court : une mantisse et une puissance de dix toutes deux exactes dans T
// donnent le bon arrondi en une seule opération ; sinon, strtof/strtod.
template <class T>
bool reelExact(const TexteReel& t, long long exposant, T& v) {
    constexpr bool simple = sizeof(T) == sizeof(float);
    constexpr std::uint64_t mantisseMax = simple ? (1ULL << 24) : (1ULL << 53);
    constexpr int puissanceMax = simple ? 10 : 22;
    if (t.collant || t.nb > 19) return false;
    std::uint64_t m = 0;
    for (int i = 0; i < t.nb; ++i) m = m * 10 + static_cast<std::uint64_t>(t.texte[2 + i] - '0');
    if (m > mantisseMax) return false;
    long long k = t.position + exposant - t.nb;
    if (k < -puissanceMax || k > puissanceMax) return false;
    T puissance = 1;
    for (long long i = 0; i < (k < 0 ? -k : k); ++i) puissance *= 10;
    v = k < 0 ? static_cast<T>(m) / puissance : static_cast<T>(m) * puissance;
    return true;
}

}  // namespace detail

// Un réel : signe, chiffres, point décimal, exposant. Avec infNan, aussi
// "inf" et "nan" (les formes qu'écrivent les sauvegardes). Le résultat est
// l'arrondi au plus proche dans T ; ce qui déborde vers l'infini échoue.
template <class T, class Source>
Lu lireReel(Source& s, T& valeur, bool infNan) {
    if (sauterBlancs(s) == Lu::Fin) return Lu::Fin;
    int c = s.voir();
    bool negatif = false;
    if (c == '+' || c == '-') {
        negatif = c == '-';
        s.prendre();
        c = s.voir();
    }
    if (infNan && (c == 'i' || c == 'I' || c == 'n' || c == 'N')) {
        bool inf = c == 'i' || c == 'I';
        if (!detail::prendreMot(s, inf ? "inf" : "nan")) return Lu::Echec;
        T v = inf ? static_cast<T>(INFINITY) : static_cast<T>(NAN);
        valeur = negatif ? -v : v;
        return Lu::Ok;
    }
    detail::TexteReel t;
    bool chiffre = false;
    while (estChiffre(c)) {
        chiffre = true;
        t.ajouter(c, true);
        s.prendre();
        c = s.voir();
    }
    if (c == '.') {
        s.prendre();
        c = s.voir();
        while (estChiffre(c)) {
            chiffre = true;
            t.ajouter(c, false);
            s.prendre();
            c = s.voir();
        }
    }
    if (!chiffre) return Lu::Echec;
    long long exposant = 0;
    if (c == 'e' || c == 'E') {
        s.prendre();
        c = s.voir();
        bool expNegatif = false;
        if (c == '+' || c == '-') {
            expNegatif = c == '-';
            s.prendre();
            c = s.voir();
        }
        if (!estChiffre(c)) return Lu::Echec;
        while (estChiffre(c)) {
            if (exposant < 100000000) exposant = exposant * 10 + (c - '0');
            s.prendre();
            c = s.voir();
        }
        if (expNegatif) exposant = -exposant;
    }
    T v = 0;
    if (t.nb > 0 && !detail::reelExact(t, exposant, v)) {
        t.texte[0] = '0';
        t.texte[1] = '.';
        int n = 2 + t.nb;
        if (t.collant) t.texte[n++] = '1';
        long long e = t.position + exposant;
        if (e > 100000000) e = 100000000;
        if (e < -100000000) e = -100000000;
        std::snprintf(t.texte + n, sizeof t.texte - static_cast<unsigned>(n), "e%lld", e);
        if constexpr (sizeof(T) == sizeof(float)) {
            v = std::strtof(t.texte, nullptr);
        } else {
            v = std::strtod(t.texte, nullptr);
        }
        if (std::isinf(v)) return Lu::Echec;
    }
    valeur = negatif ? -v : v;
    return Lu::Ok;
}
