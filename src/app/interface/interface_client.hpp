/*
 * Declares the client console: opening a session, editing the cart, showing the recap and paying.
 * No state is declared here. The cart is held by the caller as the columns tPanier and tQuantite
 * with the count tLogPanier, and goes from one function to the next by reference.
 */
#pragma once
// Console client : session d'achat, panier, récapitulatif et paiement.

#include "app/core_logic/client.hpp"

void global_client();
// The client's number, budget and two load limits come back through the reference parameters; the
// client table is only read.
void configurer_session_client(const ColInt& tNumClient, int tLogClient, double& budget, float& volumeCoffre,
                               float& chargeMaximale, int& numClient);
// Le menu entier et son invite, d'un seul bloc.
void affiche_client();
void menu_client(int& choix);

// tLogPanier is a reference so that the caller's count can follow an added row, while budget and
// both limits are copies.
void ajouter_article_au_panier(int numClient, const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol,
                               const ColFloat& tPrixUnitaire, const ColInt& tNumClient, ColFloat& tCagnotte,
                               int tLogArticle, int tLogClient, float volumeCoffre, float chargeMaximale,
                               ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, float budget);
// tCagnotte is writable here, unlike in the recap, so removing an article may also touch the
// client's balance.
void supprimer_article_du_panier(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, ColFloat& tCagnotte,
                                 int numClient, const ColInt& tNumClient, int tLogClient, const ColInt& tRef,
                                 const ColFloat& tPrixUnitaire);
void modifier_quantite_article_panier(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, ColFloat& tCagnotte,
                                      int numClient, const ColFloat& tPrixUnitaire, const ColInt& tRef, int tLogClient,
                                      const ColInt& tNumClient);
void reinitialiser_panier(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, ColFloat& tCagnotte, int numClient,
                          const ColInt& tNumClient, int tLogClient, const ColInt& tRef, const ColFloat& tPrixUnitaire);

// Takes its tables as const and its counts by value, so showing the recap cannot alter the
// session.
void affiche_recap_panier(const ColInt& tPanier, int tLogPanier, const ColInt& tRef, const ColFloat& tPoid,
                          const ColFloat& tVol, const ColFloat& tPrixUnitaire, const ColInt& tQuantite,
                          const ColFloat& tCagnotte, int numClient, const ColInt& tNumClient, int tLogClient,
                          float volumeCoffre, float chargeMaximale, float budget);

// tCagnotte is the only argument payer can change: the cart arrives const and its count by value,
// so emptying it is left to the caller.
void payer(const ColInt& tPanier, int tLogPanier, const ColInt& tRef, const ColFloat& tPoid, const ColFloat& tVol,
           const ColFloat& tPrixUnitaire, const ColInt& tQuantite, ColFloat& tCagnotte, int numClient,
           const ColInt& tNumClient, int tLogClient, float budget, const ColInt& tSus, float volumeCoffre,
           float chargeMaximale);
// 0 si déduit, -1 client absent, -2 cagnotte insuffisante (rien ne change).
int deduire_cagnotte(int numClient, float montant, const ColInt& tNumClient, ColFloat& tCagnotte, int tLogClient);
