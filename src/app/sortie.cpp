#include "app/sortie.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void preparerSortie() {
    // Tampon complet même sur un terminal : l'ordre est tenu par viderSortie().
    static char tampon[1 << 16];
    std::setvbuf(stdout, tampon, _IOFBF, sizeof tampon);
}

void ecrire(const char* texte) { std::fputs(texte, stdout); }

void ecrire(const char* texte, int longueur) {
    std::fwrite(texte, 1, static_cast<std::size_t>(longueur), stdout);
}

void ecriref(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void viderSortie() { std::fflush(stdout); }

void erreur(const char* texte) {
    viderSortie();
    std::fputs(texte, stderr);
}

void erreurf(const char* format, ...) {
    viderSortie();
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void erreurSysteme(const char* etiquette, int errnum) {
    erreurf("%s: %s\n", etiquette, std::strerror(errnum));
}
