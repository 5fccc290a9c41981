#pragma once
// Tout ce que le programme écrit passe par ici : les couleurs, les deux flux
// et leur ordre sur un terminal, et un petit formateur ("%d", "%.2f", "%s")
// partagé avec l'écriture des fichiers.

#include <cstddef>
#include <string>

#define ROUGE "\x1b[31m"
#define VERT "\x1b[32m"
#define FIN_COULEUR "\x1b[0m"

// Tampon d'écriture vers un descripteur, vidé quand il est plein.
// Sans descripteur (fd -1), ce qui dépasse la capacité est perdu.
struct Tampon {
    char* octets;
    std::size_t capacite;
    int fd = -1;
    std::size_t taille = 0;
    int errnum = 0;  // première erreur d'écriture, 0 sinon
};

void ajouter(Tampon& t, const char* texte, std::size_t longueur);
// Formats reconnus : %d (int), %.2f (double, deux décimales), %s, %%.
void ajouterf(Tampon& t, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Le même formateur, à la fin d'un texte qui grandit (un message tient en 1 Kio).
void ajouterf(std::string& texte, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Écrit tout le contenu sur le descripteur ; faux si une écriture a échoué.
bool vider(Tampon& t);

// Sortie standard, tamponnée ; vidée avant chaque attente de saisie.
void ecrire(const char* texte);
void ecriref(const char* format, ...) __attribute__((format(printf, 1, 2)));
void viderSortie();

// Erreur standard : la sortie standard est vidée d'abord, pour garder l'ordre.
void erreur(const char* texte);
void erreurf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void erreurOctets(const char* octets, std::size_t n);
// Pendant que donnee/ est verrouillé, les erreurs attendent (rien ne bloque sur un
// terminal ou un tube) ; rendues, elles sortent dans leur ordre, après la sortie standard.
void differerErreurs(bool oui);
// Le rapport système habituel : "etiquette: texte de l'erreur\n", pour errnum.
void erreurSysteme(const char* etiquette, int errnum);
