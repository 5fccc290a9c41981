#pragma once
// Logique côté client, commune aux deux consoles : les recherches, les saisies
// contrôlées, le chargement et la sauvegarde des clients (par la porte du stockage), le
// retrait d'une ligne du panier, les mouvements de cagnotte et l'issue de la caisse. Les
// tables elles-mêmes sont dans table.hpp.

#include "app/stockage/depot.hpp"
#include "app/table.hpp"

// Premier rang des lignes 0 à tLog-1 qui porte la clé, ou -1.
int trouver_index_article(int reference, const ColInt& tRef, int tLogArticle);
int trouver_index_client(int numClient, const ColInt& tNumClient, int tLogClient);

// Lit un entier positif ou nul (le reste de la ligne est jeté).
void verifInt(int& var);
// Lit un réel positif ou nul (le reste de la ligne reste à lire).
void verifFloat(float& var);

// Le chargement garde dans inst l'état du fichier ; la sauvegarde s'en sert pour se
// préparer (sous le verrou de donnee/, qu'elle prend elle-même), et validerSauvegarde la
// met en place.
int charger_clients(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int tPhysique, Instantane& inst);
bool sauvegarde_clients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogClient,
                        const Instantane& inst, Sauvegarde& s);

// Un montant tel que l'écran le montre (deux décimales), relu comme un montant tapé (float) :
// la caisse compare ce que le client voit à ce qu'il tape.
float montantAffiche(float montant);

// Comment la caisse finit, décidé avant toute question.
enum class Caisse {
    CoffrePlein,           // charge ou volume dépassé : proposer de revenir au panier
    SuspenduHorsBudget,    // carte suspendue, au-delà du budget : non effectué
    SuspenduDansBudget,    // carte suspendue dans le budget : effectué, sans la cagnotte
    CagnotteInsuffisante,  // au-delà du budget, le minimum affiché dépasse la cagnotte : non effectué
    DeductionObligatoire,  // au-delà du budget, la cagnotte couvre le minimum : en déduire au moins autant
    DeductionLibre,        // dans le budget : déduire ce qu'on veut de la cagnotte, ou rien
};
// suspendu est le statut du client (1 suspendu ; tout autre vaut actif) ; minimum, l'excès
// sur le budget tel qu'il s'affiche.
Caisse deciderCaisse(bool coffrePlein, int suspendu, bool horsBudget, float minimum, float cagnotte);

// Cagnotte après un mouvement de 10 % du montant, calculé en double.
float crediterCagnotte(float cagnotte, float montant);
float debiterCagnotte(float cagnotte, float montant);

// Retire la première ligne du panier qui porte la référence et reprend
// à la cagnotte du client 10 % du montant de cette ligne.
void supprimer_article(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, int reference, int numClient,
                       const ColInt& tNumClient, int tLogClient, const ColInt& tRef, const ColFloat& tPrixUnitaire,
                       ColFloat& tCagnotte);
