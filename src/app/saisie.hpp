#pragma once
// Lectures sur l'entrée standard. Une lecture qui rencontre la fin de
// l'entrée (après les blancs) arrête le programme sans rien sauvegarder :
// aucune question ne peut tourner en rond en fin d'entrée.

#include <cstddef>

// Lecture formatée ("%d", "%f", "%lf") : vrai si un nombre a été lu.
// Faux si le texte n'est pas un nombre ; le caractère fautif reste à lire.
bool lireInt(int& valeur);
bool lireFloat(float& valeur);
bool lireDouble(double& valeur);

// Jette le reste de la ligne, saut de ligne compris ; s'arrête sans bruit en fin d'entrée.
void viderLigne();

// Un mot secret ("%s") : blancs sautés, puis les octets jusqu'au blanc suivant.
// Garde au plus 'capacite' octets dans 'mot' ; 'longueur' reçoit la longueur réelle.
void lireMotSecret(char* mot, std::size_t capacite, std::size_t& longueur);

// Le mot de passe de connexion : jette le reste de la ligne en cours, puis
// lit la ligne suivante entière, sans son saut de ligne (même règle de
// capacité). Sur un terminal, un saut de ligne est écrit après la réponse.
void lireLigneSecrete(char* ligne, std::size_t capacite, std::size_t& longueur);

// Message de fin d'entrée et sortie du programme, statut 0.
[[noreturn]] void arretFinEntree();
