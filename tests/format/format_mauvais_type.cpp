// Ne doit pas se construire : %.2f prend un float, et un double n'en est pas un.
#include "app/sortie.hpp"

void essai(double budget) { ecrire<"Budget : %.2f euros\n">(budget); }
