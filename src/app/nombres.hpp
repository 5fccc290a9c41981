#pragma once
// Lecture des nombres, commune à l'entrée standard et aux fichiers de données.
// Une source offre voir() (le caractère suivant, -1 à la fin) et prendre() ; une source
// qui offre aussi bloc(), finBloc() et sauterA() (les octets déjà lus et pas encore pris,
// suivis d'un octet nul qui arrête les boucles) a une lecture rapide des nombres
// ordinaires tenus dans ce bloc, qui donne le même résultat que la lecture caractère par
// caractère, vers laquelle elle se replie sinon.
// On consomme le plus long texte qui peut commencer un nombre ; le caractère
// qui arrête la lecture reste à lire.

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

enum class Lu { Ok, Echec, Fin };

// Le blanc, la tabulation et \n, \v, \f, \r (de 9 à 13).
inline bool estBlanc(int c) { return c == ' ' || static_cast<unsigned>(c - '\t') <= '\r' - '\t'; }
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

// Une source tamponnée : tampon[pos, fin) tient les octets lus et pas encore pris, suivis
// d'un octet nul ; S les renouvelle par S::remplir() quand ils sont épuisés (et y appelle
// recu). L'entrée standard et les fichiers de données en sont.
template <class S, std::size_t N>
struct SourceTamponnee {
    char tampon[N + 1];
    std::size_t pos = 0, fin = 0;
    SourceTamponnee() { tampon[0] = '\0'; }
    int voir() {
        if (pos == fin && !static_cast<S*>(this)->remplir()) return -1;
        return static_cast<unsigned char>(tampon[pos]);
    }
    void prendre() { ++pos; }
    const char* bloc() const { return tampon + pos; }
    const char* finBloc() const { return tampon + fin; }
    void sauterA(const char* p) { pos = static_cast<std::size_t>(p - tampon); }
    // Les n octets lus en tête du tampon deviennent ceux à prendre.
    void recu(std::size_t n) {
        pos = 0;
        fin = n;
        tampon[n] = '\0';
    }
};

template <class Source>
concept SourceABloc = requires(Source& s, const char* p) {
    { s.bloc() } -> std::same_as<const char*>;
    { s.finBloc() } -> std::same_as<const char*>;
    s.sauterA(p);
};

namespace detail {

// Les blancs puis un signe, dans le bloc ; nullptr s'il s'épuise avant un autre caractère.
// L'octet nul qui suit le bloc n'est ni un blanc ni un chiffre : il arrête les boucles.
inline const char* debutNombre(const char* p, const char* fin, bool& negatif) {
    while (estBlanc(static_cast<unsigned char>(*p))) ++p;
    negatif = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    return p < fin ? p : nullptr;
}

// Les chiffres à partir de p, dans la mantisse (modulo 2^64) ; rend la fin des chiffres.
inline const char* chiffresRapides(const char* p, std::uint64_t& m) {
    for (unsigned d; (d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0') <= 9; ++p) m = m * 10 + d;
    return p;
}

// Un entier tout entier dans le bloc, de 10 chiffres au plus : p avance jusqu'après lui.
// Faux pour tout autre cas, p laissé tel quel.
inline bool entierRapide(const char*& p, const char* fin, int& valeur) {
    bool negatif = false;
    const char* debut = debutNombre(p, fin, negatif);
    if (!debut) return false;
    std::uint64_t acc = 0;
    const char* q = chiffresRapides(debut, acc);
    if (q == debut || q == fin || q - debut > 10) return false;
    if (acc > (negatif ? 2147483648ULL : 2147483647ULL)) return false;
    valeur = static_cast<int>(negatif ? 0 - static_cast<std::int64_t>(acc) : static_cast<std::int64_t>(acc));
    p = q;
    return true;
}

// Les blancs puis un signe, caractère par caractère : faux si la source s'achève avant un
// autre caractère ; c reçoit celui qui suit le signe.
template <class Source>
[[gnu::always_inline]] inline bool blancsPuisSigne(Source& s, bool& negatif, int& c) {
    if (sauterBlancs(s) == Lu::Fin) return false;
    c = s.voir();
    negatif = c == '-';
    if (c == '+' || c == '-') {
        s.prendre();
        c = s.voir();
    }
    return true;
}

// La lecture caractère par caractère, pour tous les cas.
template <class Source>
[[gnu::noinline]] Lu lireEntierPasAPas(Source& s, int& valeur) {
    bool negatif = false;
    int c = 0;
    if (!blancsPuisSigne(s, negatif, c)) return Lu::Fin;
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

}  // namespace detail

// Un entier décimal signé ; hors des 32 bits, la lecture échoue.
template <class Source>
inline Lu lireEntier(Source& s, int& valeur) {
    if constexpr (SourceABloc<Source>) {
        const char* p = s.bloc();
        if (detail::entierRapide(p, s.finBloc(), valeur)) {
            s.sauterA(p);
            return Lu::Ok;
        }
    }
    return detail::lireEntierPasAPas(s, valeur);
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

// Un réel lu : sa mantisse, bâtie au fil des chiffres tant qu'elle tient en 19 chiffres,
// leur nombre et leur position. Au-delà, le texte "0." suivi des chiffres significatifs
// est écrit pour strtof/strtod (les 19 premiers refaits depuis la mantisse) ; au-delà de
// sa place, un chiffre non nul ajouté suffit à garder l'arrondi exact.
struct TexteReel {
    static constexpr int maxChiffres = 780;
    char texte[maxChiffres + 24];
    int nb = 0;
    bool collant = false;
    long long position = 0;  // l'exposant décimal du texte "0.<chiffres significatifs>"
    std::uint64_t mantisse = 0;
    void ajouter(int c, bool avantVirgule) {
        if (nb == 0 && c == '0') {
            if (!avantVirgule) --position;
            return;
        }
        if (avantVirgule) ++position;
        if (nb < 19) {
            mantisse = mantisse * 10 + static_cast<std::uint64_t>(c - '0');
            ++nb;
            return;
        }
        if (nb == 19) ecrireMantisse();
        if (nb < maxChiffres) {
            texte[2 + nb++] = static_cast<char>(c);
        } else if (c != '0') {
            collant = true;
        }
    }
    // Les chiffres de la mantisse dans le texte, avant les suivants.
    void ecrireMantisse() {
        std::uint64_t m = mantisse;
        for (int i = nb; i > 0; --i) {
            texte[1 + i] = static_cast<char>('0' + m % 10);
            m /= 10;
        }
    }
};

template <class T>
inline constexpr T PUISSANCES_DE_DIX[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Chemin court : une mantisse et une puissance de dix toutes deux exactes dans T
// donnent le bon arrondi en une seule opération ; sinon, strtof/strtod.
template <class T>
bool reelExact(const TexteReel& t, long long exposant, T& v) {
    constexpr bool simple = sizeof(T) == sizeof(float);
    constexpr std::uint64_t mantisseMax = simple ? (1ULL << 24) : (1ULL << 53);
    constexpr int puissanceMax = simple ? 10 : 22;
    if (t.collant || t.nb > 19 || t.mantisse > mantisseMax) return false;
    long long k = t.position + exposant - t.nb;
    if (k < -puissanceMax || k > puissanceMax) return false;
    T puissance = PUISSANCES_DE_DIX<T>[k < 0 ? -k : k];
    v = k < 0 ? static_cast<T>(t.mantisse) / puissance : static_cast<T>(t.mantisse) * puissance;
    return true;
}

// Écrit "e" et l'exposant décimal à la fin du texte d'un réel ; rend sa nouvelle fin.
inline char* ecrireExposant(char* p, long long e) {
    *p++ = 'e';
    if (e < 0) *p++ = '-';
    unsigned long long a = e < 0 ? 0ULL - static_cast<unsigned long long>(e) : static_cast<unsigned long long>(e);
    char chiffres[24];
    int n = 0;
    do {
        chiffres[n++] = static_cast<char>('0' + a % 10);
        a /= 10;
    } while (a);
    while (n) *p++ = chiffres[--n];
    *p = '\0';
    return p;
}

// Un réel ordinaire (chiffres, point, chiffres, sans exposant) tout entier dans le bloc,
// dont la mantisse et la puissance de dix sont exactes dans T : le chemin court de
// reelExact, sans passer par le texte. Faux pour tout autre cas.
template <class T>
inline bool reelRapide(const char*& lu, const char* fin, T& valeur) {
    constexpr bool simple = sizeof(T) == sizeof(float);
    constexpr std::uint64_t mantisseMax = simple ? (1ULL << 24) : (1ULL << 53);
    constexpr int puissanceMax = simple ? 10 : 22;
    bool negatif = false;
    const char* p = debutNombre(lu, fin, negatif);
    if (!p) return false;
    const char* debut = p;
    while (*p == '0') ++p;  // les zéros de tête ne comptent pas
    std::uint64_t m = 0;
    const char* significatifs = p;
    p = chiffresRapides(p, m);
    bool chiffre = p > debut;
    long apres = 0;                        // chiffres après le point
    bool pointCompte = p > significatifs;  // le point est entre des chiffres significatifs
    if (*p == '.') {
        const char* virgule = ++p;
        if (!pointCompte) {  // rien de significatif avant le point (m, modulo 2^64, ne le dit pas)
            while (*p == '0') ++p;
            significatifs = p;
        }
        p = chiffresRapides(p, m);
        apres = p - virgule;
        chiffre = chiffre || apres > 0;
    } else {
        pointCompte = false;
    }
    long nombreSignificatifs = p - significatifs - pointCompte;
    if (!chiffre || p == fin || *p == 'e' || *p == 'E' || nombreSignificatifs > 19 || m > mantisseMax ||
        apres > puissanceMax)
        return false;
    T v = m == 0 ? T(0) : static_cast<T>(m) / PUISSANCES_DE_DIX<T>[apres];
    valeur = negatif ? -v : v;
    lu = p;
    return true;
}

}  // namespace detail

namespace detail {

// La lecture caractère par caractère, pour tous les cas.
template <class T, class Source>
[[gnu::noinline]] Lu lireReelPasAPas(Source& s, T& valeur, bool infNan) {
    bool negatif = false;
    int c = 0;
    if (!blancsPuisSigne(s, negatif, c)) return Lu::Fin;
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
        if (t.nb <= 19) t.ecrireMantisse();
        t.texte[0] = '0';
        t.texte[1] = '.';
        int n = 2 + t.nb;
        if (t.collant) t.texte[n++] = '1';
        long long e = t.position + exposant;
        if (e > 100000000) e = 100000000;
        if (e < -100000000) e = -100000000;
        detail::ecrireExposant(t.texte + n, e);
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

}  // namespace detail

// Un réel : signe, chiffres, point décimal, exposant. Avec infNan, aussi
// "inf" et "nan" (les formes qu'écrivent les sauvegardes). Le résultat est
// l'arrondi au plus proche dans T ; ce qui déborde vers l'infini échoue.
template <class T, class Source>
inline Lu lireReel(Source& s, T& valeur, bool infNan) {
    if constexpr (SourceABloc<Source>) {
        const char* p = s.bloc();
        if (detail::reelRapide(p, s.finBloc(), valeur)) {
            s.sauterA(p);
            return Lu::Ok;
        }
    }
    return detail::lireReelPasAPas(s, valeur, infNan);
}

// Une source sur des octets en mémoire (un fichier déjà lu), tamponnée comme les autres :
// 'lus' compte les octets passés dans le tampon depuis le début.
struct SourceOctets : SourceTamponnee<SourceOctets, 1 << 12> {
    const char* octets = nullptr;
    std::size_t taille = 0;
    std::uint64_t lus = 0;
    SourceOctets(const char* o, std::size_t n) : octets(o), taille(n) {}
    bool remplir() {
        std::size_t reste = taille - static_cast<std::size_t>(lus);
        std::size_t n = reste < sizeof tampon - 1 ? reste : sizeof tampon - 1;
        if (n == 0) return false;
        std::memcpy(tampon, octets + lus, n);
        lus += n;
        recu(n);
        return true;
    }
    // Saute une marque d'ordre UTF-8 en tête, comme les fichiers de données ; vrai s'il y en a une.
    bool sauterMarque() {
        bool marque = lus == 0 && remplir() && fin >= 3 && std::memcmp(tampon, "\xEF\xBB\xBF", 3) == 0;
        if (marque) pos = 3;
        return marque;
    }
};
