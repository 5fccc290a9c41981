// Ne doit pas se construire : le formateur ne connaît que %d, %.2f et %s.
#include "app/sortie.hpp"

void essai() { ecrire<"[%5.2f|%u|%ld] fin\n">(1.0f, 2u, 3L); }
