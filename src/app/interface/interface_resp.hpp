#pragma once
// Console du responsable : connexion, menu, écrans, et la liste des
// articles que la console client montre aussi.

#include "app/core_logic/client.hpp"
#include "app/interface/souvenir_de_liste.hpp"
#include "app/sortie.hpp"

// Les deux listes tirées d'une table : leur tête, leurs lignes, leur fin.
inline constexpr Format TETE_ARTICLES("\t Liste des articles\n\n\t Ref\t\t Poids\t\t Volume\t\t Prix\n");
inline constexpr Format LIGNE_ARTICLE("\t %d\t\t  %.2f\t\t  %.2f\t\t  %.2f\n\n");
inline constexpr Format TETE_CLIENTS("\t Liste des clients\n\t NumClient\t Cagnotte\t Etat\n");
inline constexpr Format LIGNE_CLIENT("\t %d\t\t %.2f\t\t %d\n\n");
inline constexpr Format FIN_CLIENTS("\t Fin de la liste !\n");

// La place qu'une liste de n lignes prend au plus, telle que le formateur la compte : n fois
// la ligne L, et les morceaux fixes F.
template <Format L, Format... F>
constexpr std::size_t placeDe(int n) {
    return static_cast<std::size_t>(borneLignes(n)) * format_detail::longueurMax<L>() +
           (format_detail::longueurMax<F>() + ... + 0);
}
using SouvenirCatalogue =
    SouvenirDeListe<placeDe<LIGNE_ARTICLE, TETE_ARTICLES>(CAPACITE), ColInt, ColFloat, ColFloat, ColFloat>;
using SouvenirClients =
    SouvenirDeListe<placeDe<LIGNE_CLIENT, TETE_CLIENTS, FIN_CLIENTS>(CAPACITE), ColInt, ColFloat, ColInt>;

// La boîte de salutation et le bord des menus, communs aux deux consoles.
inline constexpr Format BONJOUR("\n+-------------+\n|| Bonjour ! ||\n+-------------+\n\n");
inline constexpr Format BORD_MENU("+----------------------------------------------------------------+\n");

void affichArticles(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                    int tLogique);
// La même, rejouée depuis son souvenir tant que le catalogue n'a pas changé.
void affichArticles(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                    int tLogique, SouvenirCatalogue& souvenir);

// La fin d'un quitter, commune aux deux consoles, après ses lignes de sauvegarde : "Au revoir !"
// et vrai quand la session s'arrête ; quand rien n'a pu être enregistré, ce qui empêche et
// comment reprendre (le choix qui quitte), et faux : la session continue.
bool finirQuitter(IssueQuitter issue, int choixQuitter);

// Une seule tentative : 0 accepté, -1 fichier du mot de passe inutilisable, -2 refusé.
int affichageConnexion();

// Le menu entier et son invite, d'un seul bloc.
void affiche_resp();
void menu_resp(int& choix);
void global_resp();

void affichUnClient(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogique);
void affichClients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogique);
// La même, rejouée depuis son souvenir tant que la table des clients n'a pas changé.
void affichClients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogique,
                   SouvenirClients& souvenir);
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
