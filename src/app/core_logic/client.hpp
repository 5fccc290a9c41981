#pragma once
// Logique côté client, commune aux deux consoles : les tables, les
// recherches, les saisies contrôlées, le fichier des clients, le retrait
// d'une ligne du panier et les mouvements de cagnotte.

#include <array>

constexpr int CAPACITE = 100;

// Une colonne de table : un bloc fixe de 100 éléments.
using ColInt = std::array<int, CAPACITE>;
using ColFloat = std::array<float, CAPACITE>;

// Premier rang des lignes 0 à tLog-1 qui porte la clé, ou -1.
int trouver_index_article(int reference, const ColInt& tRef, int tLogArticle);
int trouver_index_client(int numClient, const ColInt& tNumClient, int tLogClient);

// Lit un entier positif ou nul (le reste de la ligne est jeté).
void verifInt(int& var);
// Lit un réel positif ou nul (le reste de la ligne reste à lire).
void verifFloat(float& var);

int charger_clients(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int tPhysique);
void sauvegarde_clients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus,
                        int tLogClient);

// Cagnotte après un mouvement de 10 % du montant, calculé en double.
float crediterCagnotte(float cagnotte, float montant);
float debiterCagnotte(float cagnotte, float montant);

// Retire la première ligne du panier qui porte la référence et reprend
// à la cagnotte du client 10 % du montant de cette ligne.
void supprimer_article(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, int reference, int numClient,
                       const ColInt& tNumClient, int tLogClient, const ColInt& tRef,
                       const ColFloat& tPrixUnitaire, ColFloat& tCagnotte);
