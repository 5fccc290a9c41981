#pragma once
// Tout ce que le programme écrit passe par ici : les couleurs, les deux flux
// et leur ordre sur un terminal.

#define ROUGE "\x1b[31m"
#define VERT "\x1b[32m"
#define FIN_COULEUR "\x1b[0m"

// Sortie standard, tamponnée ; vidée avant chaque attente de saisie.
void ecrire(const char* texte);
void ecrire(const char* texte, int longueur);
void ecriref(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Erreur standard : la sortie standard est vidée d'abord, pour garder l'ordre.
void erreur(const char* texte);
void erreurf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Le rapport système habituel : "etiquette: texte de l'erreur\n", pour errnum.
void erreurSysteme(const char* etiquette, int errnum);

void viderSortie();
void preparerSortie();
