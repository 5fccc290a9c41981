#pragma once
// Tout ce que le programme écrit passe par ici : un seul formateur, dont le format fait
// partie du type de l'appel. Ses morceaux de texte et ses conversions (%d pour un int,
// %.2f pour un float, %s pour un texte avec sa longueur) sont connus à la compilation ; un
// format inconnu, ou des arguments qui ne lui vont pas en nombre ou en type, font échouer
// la construction. Il écrit en place : une seule vérification de place par appel, les
// morceaux copiés à longueur constante, les chiffres posés directement dans le tampon.
// Ici aussi : les couleurs, les deux flux et leur ordre sur un terminal.
//
//     ecrire<"Prix total à payer: %.2f euros\n">(montantTotal);
//     erreur<rouge("ERREUR : Client %d non trouvé.") + " ">(numC);

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

// Tampon d'écriture vers un descripteur, vidé quand il est plein ; sans descripteur (fd -1),
// un magasin dimensionné pour le plus long texte qu'il reçoit.
struct Tampon {
    char* octets;
    std::size_t capacite;
    int fd = -1;
    std::size_t taille = 0;
    int errnum = 0;  // première erreur d'écriture depuis le dernier vidage, 0 sinon
};

// Un format : le texte d'un littéral, qui devient un paramètre de modèle.
template <std::size_t N>
struct Format {
    char c[N] = {};
    consteval Format() = default;
    consteval Format(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) c[i] = s[i];
    }
};

template <std::size_t A, std::size_t B>
consteval Format<A + B - 1> operator+(const Format<A>& a, const Format<B>& b) {
    Format<A + B - 1> r;
    for (std::size_t i = 0; i + 1 < A; ++i) r.c[i] = a.c[i];
    for (std::size_t i = 0; i < B; ++i) r.c[A - 1 + i] = b.c[i];
    return r;
}
template <std::size_t A, std::size_t B>
consteval Format<A + B - 1> operator+(const Format<A>& a, const char (&b)[B]) {
    return a + Format<B>(b);
}
template <std::size_t A, std::size_t B>
consteval Format<A + B - 1> operator+(const char (&a)[A], const Format<B>& b) {
    return Format<A>(a) + b;
}

// Les seules séquences de couleur du programme : le rouge des erreurs, le vert des réussites.
template <std::size_t N>
consteval auto rouge(const char (&texte)[N]) {
    return Format("\x1b[31m") + texte + "\x1b[0m";
}
template <std::size_t N>
consteval auto vert(const char (&texte)[N]) {
    return Format("\x1b[32m") + texte + "\x1b[0m";
}

namespace format_detail {

enum class Genre : unsigned char { Texte, Entier, Reel, Chaine };

// Un morceau du format : un texte (sa place dans le format), ou une conversion et son argument.
struct Morceau {
    Genre genre = Genre::Texte;
    std::size_t debut = 0, longueur = 0;
    std::size_t argument = 0;
};

template <std::size_t N>
struct Analyse {
    std::array<Morceau, N> morceaux{};
    std::size_t n = 0;          // morceaux utilisés
    std::size_t arguments = 0;  // conversions, donc arguments attendus
    std::size_t texte = 0;      // octets de texte
    std::size_t nombres = 0;    // conversions %d et %.2f
    bool chaine = false;        // au moins un %s
    bool inconnue = false;      // une conversion que le formateur ne connaît pas
};

template <std::size_t N>
consteval Analyse<N> analyser(const Format<N>& f) {
    Analyse<N> a;
    std::size_t debut = 0, i = 0;
    auto texteJusqua = [&](std::size_t fin) {
        if (fin == debut) return;
        a.morceaux[a.n++] = {Genre::Texte, debut, fin - debut, 0};
        a.texte += fin - debut;
    };
    auto conversion = [&](Genre g) { a.morceaux[a.n++] = {g, 0, 0, a.arguments++}; };
    while (i + 1 < N) {
        if (f.c[i] != '%') {
            ++i;
            continue;
        }
        texteJusqua(i);
        if (f.c[i + 1] == 'd') {
            conversion(Genre::Entier);
            ++a.nombres;
            i += 2;
        } else if (i + 3 < N && f.c[i + 1] == '.' && f.c[i + 2] == '2' && f.c[i + 3] == 'f') {
            conversion(Genre::Reel);
            ++a.nombres;
            i += 4;
        } else if (f.c[i + 1] == 's') {
            conversion(Genre::Chaine);
            a.chaine = true;
            i += 2;
        } else {
            a.inconnue = true;
            return a;
        }
        debut = i;
    }
    texteJusqua(N - 1);
    return a;
}

template <Format F>
inline constexpr auto analyse = analyser(F);

// Le type qu'une conversion demande : pas de conversion implicite, un double n'est pas un float.
template <class T>
consteval bool convient(Genre g) {
    if (g == Genre::Entier) return std::is_same_v<T, int>;
    if (g == Genre::Reel) return std::is_same_v<T, float>;
    return std::is_same_v<T, std::string_view>;
}

template <Format F, class... A>
consteval bool typesConviennent() {
    constexpr auto& a = analyse<F>;
    std::array<Genre, sizeof...(A) + 1> attendus{};
    for (std::size_t k = 0; k < a.n; ++k)
        if (a.morceaux[k].genre != Genre::Texte && a.morceaux[k].argument < sizeof...(A))
            attendus[a.morceaux[k].argument] = a.morceaux[k].genre;
    std::size_t i = 0;
    return (convient<A>(attendus[i++]) && ... && true);
}

template <Format F, class... A>
consteval void verifier() {
    static_assert(!analyse<F>.inconnue, "format : conversion inconnue (le formateur ne connaît que %d, %.2f et %s)");
    static_assert(analyse<F>.inconnue || analyse<F>.arguments == sizeof...(A),
                  "format : le nombre d'arguments n'est pas celui des conversions");
    static_assert(analyse<F>.inconnue || analyse<F>.arguments != sizeof...(A) || typesConviennent<F, A...>(),
                  "format : un argument n'a pas le type de sa conversion (%d : int, %.2f : float, %s : "
                  "std::string_view)");
}

// La plus grande largeur d'une conversion : un int en prend 11, un float en deux
// décimales au plus 43 (FLT_MAX a 39 chiffres avant la virgule), arrondi à 48.
constexpr std::size_t LARGEUR_NOMBRE = 48;

inline constexpr char DEUX_CHIFFRES[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* poserEntier(char* p, int v) { return std::to_chars(p, p + LARGEUR_NOMBRE, v).ptr; }

// inf, nan, et les valeurs trop grandes pour des centimes sur 63 bits : le chemin exact et lent.
char* poserReelLent(char* p, float x);

// Deux décimales, comme printf : arrondi au plus proche de la valeur binaire exacte, à
// égalité au pair. |x|·100 est exact en double (24 bits de mantisse par 7) : la partie
// entière et le reste suffisent ; le signe d'un négatif arrondi à zéro reste.
inline char* poserReel(char* p, float x) {
    double a = std::fabs(static_cast<double>(x));
    if (!(a < 92233720368547758.0)) return poserReelLent(p, x);  // 2^63 centimes
    double cents = a * 100.0;
    std::uint64_t c = static_cast<std::uint64_t>(static_cast<std::int64_t>(cents));
    double reste = cents - static_cast<double>(c);
    c += reste > 0.5 || (reste == 0.5 && (c & 1));
    *p = '-';
    p += std::signbit(x);
    std::uint64_t entier = c / 100, centimes = c - entier * 100;
    p = std::to_chars(p, p + LARGEUR_NOMBRE, entier).ptr;
    *p = '.';
    std::memcpy(p + 1, DEUX_CHIFFRES + 2 * centimes, 2);
    return p + 3;
}

template <Format F, std::size_t K, class Arguments>
inline char* poser(char* p, const Arguments& arguments) {
    constexpr Morceau m = analyse<F>.morceaux[K];
    if constexpr (m.genre == Genre::Texte) {
        std::memcpy(p, F.c + m.debut, m.longueur);
        return p + m.longueur;
    } else if constexpr (m.genre == Genre::Entier) {
        return poserEntier(p, std::get<m.argument>(arguments));
    } else if constexpr (m.genre == Genre::Reel) {
        return poserReel(p, std::get<m.argument>(arguments));
    } else {
        std::string_view s = std::get<m.argument>(arguments);
        if (!s.empty()) std::memcpy(p, s.data(), s.size());
        return p + s.size();
    }
}

template <Format F, class Arguments, std::size_t... K>
inline char* poserTout(char* p, const Arguments& arguments, std::index_sequence<K...>) {
    ((p = poser<F, K>(p, arguments)), ...);
    return p;
}

template <Format F, class... A>
inline char* poserFormat(char* p, const A&... a) {
    return poserTout<F>(p, std::tie(a...), std::make_index_sequence<analyse<F>.n>{});
}

template <class T>
inline std::size_t longueurDe(const T& v) {
    if constexpr (std::is_same_v<T, std::string_view>)
        return v.size();
    else
        return 0;
}

// La place qu'il faut au plus : le texte et les nombres sont des constantes, seuls les %s comptent.
template <Format F, class... A>
constexpr std::size_t longueurMax(const A&... a) {
    return analyse<F>.texte + analyse<F>.nombres * LARGEUR_NOMBRE + (longueurDe(a) + ... + 0);
}

// Vide le tampon s'il a un descripteur ; vrai s'il a alors la place.
bool faireDeLaPlace(Tampon& t, std::size_t besoin);
// Copie des octets, le tampon vidé quand il est plein (ou ce qui dépasse perdu, sans descripteur) ;
// un texte plus grand que tout le tampon va directement au descripteur.
void ajouterOctets(Tampon& t, const char* octets, std::size_t n);

// Le cas rare d'un %s plus grand que le tampon entier : morceau par morceau.
template <Format F, std::size_t K, class Arguments>
inline void ajouterMorceau(Tampon& t, const Arguments& arguments) {
    constexpr Morceau m = analyse<F>.morceaux[K];
    if constexpr (m.genre == Genre::Chaine) {
        std::string_view s = std::get<m.argument>(arguments);
        ajouterOctets(t, s.data(), s.size());
    } else {
        char octets[LARGEUR_NOMBRE + sizeof F.c];
        ajouterOctets(t, octets, static_cast<std::size_t>(poser<F, K>(octets, arguments) - octets));
    }
}
template <Format F, class Arguments, std::size_t... K>
inline void ajouterMorceaux(Tampon& t, const Arguments& arguments, std::index_sequence<K...>) {
    (ajouterMorceau<F, K>(t, arguments), ...);
}

extern Tampon sortieStandard;
void erreurOctets(const char* octets, std::size_t n);

}  // namespace format_detail

// Ajoute le texte formaté au tampon.
template <Format F, class... A>
inline void ajouter(Tampon& t, const A&... a) {
    using namespace format_detail;
    verifier<F, A...>();
    std::size_t besoin = longueurMax<F>(a...);
    if (besoin > t.capacite - t.taille && !faireDeLaPlace(t, besoin)) {
        ajouterMorceaux<F>(t, std::tie(a...), std::make_index_sequence<analyse<F>.n>{});
        return;
    }
    t.taille = static_cast<std::size_t>(poserFormat<F>(t.octets + t.taille, a...) - t.octets);
}

// Ajoute le texte formaté à la fin d'un texte qui grandit (rien n'est jamais coupé).
template <Format F, class... A>
inline void ajouter(std::string& texte, const A&... a) {
    using namespace format_detail;
    verifier<F, A...>();
    std::size_t debut = texte.size();
    texte.append(longueurMax<F>(a...), '\0');
    char* place = &texte[debut];
    texte.resize(debut + static_cast<std::size_t>(poserFormat<F>(place, a...) - place));
}

// Sortie standard, tamponnée ; vidée avant chaque attente de saisie.
template <Format F, class... A>
inline void ecrire(const A&... a) {
    ajouter<F>(format_detail::sortieStandard, a...);
}

// Erreur standard : la sortie standard est vidée d'abord, pour garder l'ordre.
template <Format F, class... A>
inline void erreur(const A&... a) {
    using namespace format_detail;
    verifier<F, A...>();
    if constexpr (analyse<F>.chaine) {
        std::string texte(longueurMax<F>(a...), '\0');
        erreurOctets(texte.data(), static_cast<std::size_t>(poserFormat<F>(texte.data(), a...) - texte.data()));
    } else {
        char octets[analyse<F>.texte + analyse<F>.nombres * LARGEUR_NOMBRE + 1];
        erreurOctets(octets, static_cast<std::size_t>(poserFormat<F>(octets, a...) - octets));
    }
}

// Écrit tout le contenu sur le descripteur ; faux si une écriture a échoué depuis le dernier vidage.
bool vider(Tampon& t);
void viderSortie();
// Le dernier vidage d'une sortie qui est tout le résultat (--help) : 0, ou l'erreur d'écriture.
int viderSortieFinale();
// Des octets déjà formatés, tels quels, sur la sortie standard.
void ecrireOctets(std::string_view octets);
// Un texte écrit d'un seul tenant sur la sortie standard, pour être gardé : commencerSortieGardee
// fait la place de 'besoin' octets (rien ne sort tant qu'ils n'y sont pas écrits) et rend le
// début ; sortieGardee rend ce qui s'est écrit depuis, encore dans le tampon.
std::size_t commencerSortieGardee(std::size_t besoin);
std::string_view sortieGardee(std::size_t debut);
// Des octets déjà formatés (les messages retenus sous le verrou), sur l'erreur standard.
void erreurTexte(std::string_view texte);
// Le rapport système habituel : "etiquette: texte de l'erreur\n", pour errnum.
void erreurSysteme(std::string_view etiquette, int errnum);
// Le texte système d'une erreur, sans le copier.
std::string_view texteErreur(int errnum);
