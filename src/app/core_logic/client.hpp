#pragma once
// Logique côté client, commune aux deux consoles : les tables, les
// recherches, les saisies contrôlées, le fichier des clients, le retrait
// d'une ligne du panier et les mouvements de cagnotte.

#include "app/stockage/politique.hpp"
#include "app/table.hpp"

// Premier rang des lignes 0 à tLog-1 qui porte la clé, ou -1.
int trouver_index_article(int reference, const ColInt& tRef, int tLogArticle);
int trouver_index_client(int numClient, const ColInt& tNumClient, int tLogClient);

// Lit un entier positif ou nul (le reste de la ligne est jeté).
void verifInt(int& var);
// Lit un réel positif ou nul (le reste de la ligne reste à lire).
void verifFloat(float& var);

// Le chargement garde dans inst l'état du fichier ; la sauvegarde, préparée
// sous le verrou, s'en sert, et se termine par validerSauvegardes.
int charger_clients(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int tPhysique, Instantane& inst);
bool sauvegarde_clients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogClient,
                        const Instantane& inst, Sauvegarde& s);

// Un montant tel que l'écran le montre (deux décimales), relu comme un montant tapé (float) :
// la caisse compare ce que le client voit à ce qu'il tape.
float montantAffiche(float montant);

// Cagnotte après un mouvement de 10 % du montant, calculé en double.
float crediterCagnotte(float cagnotte, float montant);
float debiterCagnotte(float cagnotte, float montant);

// Retire la première ligne du panier qui porte la référence et reprend
// à la cagnotte du client 10 % du montant de cette ligne.
void supprimer_article(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, int reference, int numClient,
                       const ColInt& tNumClient, int tLogClient, const ColInt& tRef, const ColFloat& tPrixUnitaire,
                       ColFloat& tCagnotte);
