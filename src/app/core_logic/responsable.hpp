#pragma once
// Logique côté responsable : chargement et sauvegarde du catalogue et des promotions (par la
// porte du stockage), opérations sur le catalogue, création d'un client, retrait d'une
// promotion, mot de passe.

#include <cstddef>

#include "app/core_logic/client.hpp"
#include "app/prix.hpp"

constexpr std::size_t TAILLE_MDP = TAILLE_MOT_DE_PASSE;  // en octets

// Comme charger_clients et sauvegarde_clients.
int chargementArticles(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int tPhysique,
                       Instantane& inst);
// Avec les promotions du quitter : un article promu par l'un des deux lancements, dont l'autre
// a changé le prix, garde une seule fois sa promotion.
bool sauvegardArticles(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                       int tLogique, const Instantane& inst, Sauvegarde& s, const PromotionsVues* promotions = nullptr);
int chargementReduc(ColInt& tRefProm, ColInt& tReduc, int tPhysique, Instantane& inst);
// Avec la sauvegarde du catalogue : une réduction n'y reste pas sur un article retiré.
bool sauvegardeReduc(const ColInt& tRefReduc, const ColInt& tReduc, int tLogReduc, const Instantane& inst,
                     Sauvegarde& s, const Sauvegarde* catalogue = nullptr);

// Les paramètres ref à prix sont la mémoire que remplit l'écran de saisie.
// 0 si l'article est ajouté, -2 si le catalogue est plein.
int ajouterArticle(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int& tLogique, int tPhysique,
                   int ref, float poids, float volume, float prix);
// Retire aussi, sans rien dire, les promotions de l'article : laissées, elles
// feraient monter le prix d'un futur article de même référence.
void supprimerArticle(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int& tLogique, ColInt& tRefReduc,
                      ColInt& tReduc, int& tLogReduc);
void modifierArticle(const ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int tLogique);
void rechercheRefArticle(const ColInt& tRef, int ref, int& index, int tLogique);

void ajouterClient(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int& tLogique);

void suppressionReduc(ColInt& tRefReduc, ColInt& tReduc, int& tLogReduc, const ColInt& tRef, ColFloat& tPrix,
                      int tLogArticle);
// Le prix d'avant la promotion ; reduction doit être inférieure à 100.
float retrouvePrix(float prixReduit, int reduction);

// Décalage de César en place sur les octets de mdp ; seules les lettres
// ASCII bougent. Les deux fonctions ont le même effet.
void chiffrementCesar(char* mdp, std::size_t longueur, int decalage);
void dechiffrerCesar(char* texte, std::size_t longueur, int decalage);
// Vérifie le mot de passe tapé (longueur réelle, peut dépasser TAILLE_MDP) :
// 0 juste, -1 fichier absent ou inutilisable, -2 faux. Modifie mdpEnter.
int decodageMDP(char* mdpEnter, std::size_t longueur);
// 0 si enregistré, -1 si le fichier ne peut pas être écrit. Modifie mdp.
int enregistrerMotDePasse(char* mdp, std::size_t longueur, int decalage);
// 0 si les deux saisies sont égales et enregistrées, -1 sinon.
int verifModifMDP(char* mdp, std::size_t longueur, const char* confirmMDP, std::size_t longueurConfirm, int decalage);
