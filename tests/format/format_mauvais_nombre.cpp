// Ne doit pas se construire : deux conversions, un seul argument.
#include "app/sortie.hpp"

void essai(int n) { ecrire<"%d sur %d\n">(n); }
