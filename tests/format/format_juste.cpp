// Doit se construire : chaque conversion a son argument, du bon type.
#include <string_view>

#include "app/sortie.hpp"

void essai(int n, float x, std::string_view s) {
    ecrire<"\t %d\t\t  %.2f %s\n">(n, x, s);
    erreur<rouge("ERREUR : %d") + " ">(n);
}
