#include "app/sortie.hpp"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

char octetsSortie[1 << 16];
Tampon sortieStandard{octetsSortie, sizeof octetsSortie, STDOUT_FILENO};

// Les messages d'erreur mis de côté pendant que donnee/ est verrouillé : aucun n'est perdu.
std::string erreursDifferees;
bool differe = false;

// Écrit l'entier en décimal à la fin de 'fin' (vers la gauche) ; renvoie le début.
char* chiffres(unsigned long long n, char* fin) {
    do {
        *--fin = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    return fin;
}

void ajouterEntier(Tampon& t, long long n) {
    char texte[24];
    char* fin = texte + sizeof texte;
    bool negatif = n < 0;
    char* debut =
        chiffres(negatif ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n), fin);
    if (negatif) *--debut = '-';
    ajouter(t, debut, static_cast<std::size_t>(fin - debut));
}

// Deux décimales, arrondi exact au plus proche (à égalité, au pair), comme "%.2f".
// Un float sous 2^24 fois 100 est exact en double : l'arrondi entier suffit.
void ajouterDeuxDecimales(Tampon& t, double x) {
    double a = std::fabs(x);
    if (!(a < 16777216.0) || static_cast<double>(static_cast<float>(a)) != a) {
        char texte[400];
        int n = std::snprintf(texte, sizeof texte, "%.2f", x);
        if (n > 0)
            ajouter(t, texte,
                    static_cast<std::size_t>(n) < sizeof texte ? static_cast<std::size_t>(n) : sizeof texte - 1);
        return;
    }
    unsigned long long centimes = static_cast<unsigned long long>(std::llrint(a * 100.0));
    char texte[32];
    char* fin = texte + sizeof texte;
    char* debut = fin;
    *--debut = static_cast<char>('0' + centimes % 10);
    *--debut = static_cast<char>('0' + centimes / 10 % 10);
    *--debut = '.';
    debut = chiffres(centimes / 100, debut);
    if (std::signbit(x)) *--debut = '-';
    ajouter(t, debut, static_cast<std::size_t>(fin - debut));
}

void ajouterv(Tampon& t, const char* format, va_list args) {
    const char* p = format;
    for (;;) {
        const char* pourcent = std::strchr(p, '%');
        if (!pourcent) {
            ajouter(t, p, std::strlen(p));
            return;
        }
        ajouter(t, p, static_cast<std::size_t>(pourcent - p));
        p = pourcent + 1;
        if (*p == 'd') {
            ajouterEntier(t, va_arg(args, int));
            ++p;
        } else if (std::strncmp(p, ".2f", 3) == 0) {
            ajouterDeuxDecimales(t, va_arg(args, double));
            p += 3;
        } else if (*p == 's') {
            const char* s = va_arg(args, const char*);
            ajouter(t, s, std::strlen(s));
            ++p;
        } else if (*p == '%') {
            ajouter(t, "%", 1);
            ++p;
        } else {
            return;  // format inconnu : rien de plus
        }
    }
}

void ecrireTout(Tampon& t, const char* octets, std::size_t n) {
    while (n > 0 && t.errnum == 0) {
        ssize_t k = ::write(t.fd, octets, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Sortie non bloquante pleine : attendre qu'elle se vide, puis reprendre.
                pollfd p{t.fd, POLLOUT, 0};
                if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
            }
            t.errnum = errno;
            return;
        }
        octets += k;
        n -= static_cast<std::size_t>(k);
    }
}

}  // namespace

void ajouter(Tampon& t, const char* texte, std::size_t longueur) {
    while (longueur > 0) {
        if (t.taille == t.capacite) {
            if (t.fd < 0) return;
            vider(t);
        }
        std::size_t n = t.capacite - t.taille;
        if (n > longueur) n = longueur;
        std::memcpy(t.octets + t.taille, texte, n);
        t.taille += n;
        texte += n;
        longueur -= n;
    }
}

void ajouterf(Tampon& t, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ajouterv(t, format, args);
    va_end(args);
}

bool vider(Tampon& t) {
    if (t.fd >= 0) ecrireTout(t, t.octets, t.taille);
    t.taille = 0;
    return t.errnum == 0;
}

void ecrire(const char* texte) { ajouter(sortieStandard, texte, std::strlen(texte)); }

void ecriref(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ajouterv(sortieStandard, format, args);
    va_end(args);
}

// Une sortie fermée ou pleine ne doit pas bloquer le dialogue : l'erreur est oubliée.
void viderSortie() {
    vider(sortieStandard);
    sortieStandard.errnum = 0;
}

void erreur(const char* texte) { erreurf("%s", texte); }

void erreurf(const char* format, ...) {
    char octets[1024];
    Tampon t{octets, sizeof octets};
    va_list args;
    va_start(args, format);
    ajouterv(t, format, args);
    va_end(args);
    erreurOctets(octets, t.taille);
}

void ajouterf(std::string& texte, const char* format, ...) {
    char octets[1024];
    Tampon t{octets, sizeof octets};
    va_list args;
    va_start(args, format);
    ajouterv(t, format, args);
    va_end(args);
    texte.append(octets, t.taille);
}

void erreurOctets(const char* octets, std::size_t n) {
    if (differe) {
        erreursDifferees.append(octets, n);
        return;
    }
    viderSortie();
    Tampon t{const_cast<char*>(octets), n, STDERR_FILENO, n};
    vider(t);
}

void differerErreurs(bool oui) {
    differe = oui;
    if (oui) return;
    std::string rendues;
    rendues.swap(erreursDifferees);
    erreurOctets(rendues.data(), rendues.size());
}

void erreurSysteme(const char* etiquette, int errnum) { erreurf("%s: %s\n", etiquette, std::strerror(errnum)); }
