#pragma once
// Console du responsable : connexion, menu, écrans, et la liste des
// articles que la console client montre aussi.

#include "app/core_logic/client.hpp"
#include "app/sortie.hpp"

// La boîte de salutation et le bord des menus, communs aux deux consoles.
inline constexpr Format BONJOUR("\n+-------------+\n|| Bonjour ! ||\n+-------------+\n\n");
inline constexpr Format BORD_MENU("+----------------------------------------------------------------+\n");

void affichArticles(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                    int tLogique);

// Une seule tentative : 0 accepté, -1 fichier du mot de passe inutilisable, -2 refusé.
int affichageConnexion();

// Le menu entier et son invite, d'un seul bloc.
void affiche_resp();
void menu_resp(int& choix);
void global_resp();

void affichUnClient(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogique);
void affichClients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogique);
void affichAjoutClient(const ColInt& tNumClient, int tLogique, int& numC);
void suppressionClient(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int& tLogique);
void affichModifClient(const ColInt& tNumClient, ColInt& tSus, int tLogique);

void affichUnArticle(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                     int tLogique);
void affichAjoutArticle(int& ref, float& poids, float& volume, float& prix, const ColInt& tRef, int tLogArticle);
void affichSupprimerArticle(int& ref, int tLogArticle, const ColInt& tRef);
void affichModifierArticle(int& ref, float& poids, float& volume, float& prix);

void creerReduc(ColInt& tRefReduc, ColInt& tReduc, int& tLogReduc, int tPhysiqueReduc, const ColInt& tRef,
                ColFloat& tPrix, int tLogArticle);
// Demande une référence en promotion ; renvoie la référence, son rang dans indexReduc.
int affichSuprReduc(const ColInt& tRefReduc, int tLogReduc, int& indexReduc);

void affichModifMDP();
