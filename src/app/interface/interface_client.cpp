#include "app/interface/interface_client.hpp"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/core_logic/boutique.hpp"
#include "app/core_logic/client.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/interface/interface_resp.hpp"
#include "app/saisie.hpp"
#include "app/sortie.hpp"

namespace {

inline double d(float x) { return static_cast<double>(x); }

// Le budget de la session, au float le plus proche (l'infini au-delà).
float budgetFloat(double budget) {
    if (budget > static_cast<double>(FLT_MAX)) return budget >= 0x1.ffffffp127 ? INFINITY : FLT_MAX;
    return static_cast<float>(budget);
}

// Réponse 1 (oui) ou 0 (non) : le reste de la ligne est jeté avant le message.
int lireOuiNon() {
    int choix = 0;
    while (!lireInt(choix) || (choix != 0 && choix != 1)) {
        viderLigne();
        erreur(ROUGE "ERREUR : Veuillez entrer 1 pour Oui ou 0 pour Non :" FIN_COULEUR " ");
    }
    return choix;
}

float lireMontantDeduction() {
    ecrire("Entrez le montant à déduire de votre cagnotte : ");
    float montant = 0;
    verifFloat(montant);
    return montant;
}

// Ajoute au texte un avertissement, le dépassement écrit avec deux décimales.
// Un avertissement tient toujours en 100 octets ; le texte, lui, grandit sans limite.
void ajouterAvertissement(std::string& texte, const char* format, float depassement) {
    char octets[100];
    Tampon message{octets, sizeof octets};
    ajouterf(message, format, d(depassement));
    texte.append(octets, message.taille);
}

// Ajoute au texte un avertissement par limite dépassée : charge, volume, budget.
void ajouterAvertissements(std::string& texte, float poidsTotal, float volumeTotal, float montantTotal,
                           float volumeCoffre, float chargeMaximale, float budget) {
    if (poidsTotal > chargeMaximale)
        ajouterAvertissement(texte, "Dépassement de la charge autorisée de %.2f kg.\n", poidsTotal - chargeMaximale);
    if (volumeTotal > volumeCoffre)
        ajouterAvertissement(texte, "Dépassement du volume autorisé de %.2f litres.\n", volumeTotal - volumeCoffre);
    if (budget > 0 && montantTotal > budget)
        ajouterAvertissement(texte, "Dépassement du budget autorisé de %.2f euros.\n", montantTotal - budget);
}

// Seules les cagnottes sont sauvées ; un échec est dit avant l'au revoir.
void quitterClient(const TablesClient& tables) {
    if (!sauverTablesClient(tables)) erreur(ROUGE "ERREUR : Sauvegarde des clients non effectuée." FIN_COULEUR "\n");
    ecrire("Au revoir !\n");
}

float cagnotteDe(int numClient, const ColInt& tNumClient, const ColFloat& tCagnotte, int tLogClient) {
    int rang = trouver_index_client(numClient, tNumClient, tLogClient);
    return rang < 0 ? 0.0f : tCagnotte[rang];
}

}  // namespace

void global_client() {
    ColInt tRef{}, tNumClient{}, tSus{}, tPanier{}, tQuantite{};
    ColFloat tPoids{}, tVol{}, tPrixUnitaire{}, tCagnotte{};
    int tLogPanier = 0;
    double budget = -1;
    int tLogArticle = 0, tLogClient = 0;
    Instantane instArticles, instClients;
    const TablesClient tables{{tRef, tPoids, tVol, tPrixUnitaire, tLogArticle, instArticles},
                              {tNumClient, tCagnotte, tSus, tLogClient, instClients}};
    chargerTablesClient(tables);
    if (tLogClient == 0) {
        erreur(ROUGE "ERREUR : Aucun client enregistré, impossible d'ouvrir une session." FIN_COULEUR "\n");
        return;
    }
    int numClient = 0;
    float volumeCoffre = 0, chargeMaximale = 0;
    configurer_session_client(tNumClient, tLogClient, budget, volumeCoffre, chargeMaximale, numClient);

    for (;;) {
        int choix = 0;
        menu_client(choix);
        switch (choix) {
            case 1:
                affiche_recap_panier(tPanier, tLogPanier, tRef, tPoids, tVol, tPrixUnitaire, tQuantite, tCagnotte,
                                     numClient, tNumClient, tLogClient, volumeCoffre, chargeMaximale,
                                     budgetFloat(budget));
                break;
            case 2: affichArticles(tRef, tPoids, tVol, tPrixUnitaire, tLogArticle); break;
            case 3:
                ajouter_article_au_panier(numClient, tRef, tPoids, tVol, tPrixUnitaire, tNumClient, tCagnotte,
                                          tLogArticle, tLogClient, volumeCoffre, chargeMaximale, tPanier, tQuantite,
                                          tLogPanier, budgetFloat(budget));
                break;
            case 4:
                supprimer_article_du_panier(tPanier, tQuantite, tLogPanier, tCagnotte, numClient, tNumClient,
                                            tLogClient, tRef, tPrixUnitaire);
                affiche_recap_panier(tPanier, tLogPanier, tRef, tPoids, tVol, tPrixUnitaire, tQuantite, tCagnotte,
                                     numClient, tNumClient, tLogClient, volumeCoffre, chargeMaximale,
                                     budgetFloat(budget));
                break;
            case 5:
                modifier_quantite_article_panier(tPanier, tQuantite, tLogPanier, tCagnotte, numClient, tPrixUnitaire,
                                                 tRef, tLogClient, tNumClient);
                break;
            case 6:
                reinitialiser_panier(tPanier, tQuantite, tLogPanier, tCagnotte, numClient, tNumClient, tLogClient, tRef,
                                     tPrixUnitaire);
                break;
            case 7:
                payer(tPanier, tLogPanier, tRef, tPoids, tVol, tPrixUnitaire, tQuantite, tCagnotte, numClient,
                      tNumClient, tLogClient, budgetFloat(budget), tSus, volumeCoffre, chargeMaximale);
                break;
            case 9: quitterClient(tables); return;
            default: break;
        }
    }
}

void configurer_session_client(const ColInt& tNumClient, int tLogClient, double& budget, float& volumeCoffre,
                               float& chargeMaximale, int& numClient) {
    ecrire("Veuillez saisir votre numéro de client : ");
    verifInt(numClient);
    while (trouver_index_client(numClient, tNumClient, tLogClient) < 0) {
        erreur(ROUGE "ERREUR : Veuillez entrer un numéro de client valide :" FIN_COULEUR " ");
        verifInt(numClient);
    }
    ecrire("Voulez-vous définir un budget à ne pas dépasser ? (1 pour Oui, 0 pour Non) : ");
    if (lireOuiNon() == 1) {
        ecrire("Entrez le budget à ne pas dépasser : ");
        double montant = 0;
        while (!lireDouble(montant) || !(montant > 0)) {
            viderLigne();
            erreur(ROUGE "ERREUR : Veuillez entrer un budget valide (nombre positif) :" FIN_COULEUR " ");
        }
        budget = montant;
    }
    ecrire("Veuillez saisir la taille disponible du véhicule (en litres) : ");
    verifFloat(volumeCoffre);
    ecrire("Veuillez saisir la charge maximale autorisée (en kg) : ");
    verifFloat(chargeMaximale);
}

void affiche_client() {
    ecrire(
        "\n+-------------+\n|| Bonjour ! ||\n+-------------+\n\n"
        "+----------------------------------------------------------------+\n"
        "|| Que voulez-vous faire ?\t\t\t\t\t||\n"
        "||\t1 : Afficher le récapitulatif du panier.\t \t||\n"
        "||\t2 : Afficher les articles disponibles.\t\t\t||\n"
        "||\t3 : Ajouter un article au panier.   \t\t\t||\n"
        "||\t4 : Supprimer un article du panier. \t\t\t||\n"
        "||\t5 : Modifier la quantité d'un article du panier. \t||\n"
        "||\t6 : Réinitialiser le panier.\t\t\t\t||\n"
        "||\t7 : Passer au payement.\t\t\t\t\t||\n"
        "||\t9 : Quitter.\t\t\t\t\t\t||\n"
        "+----------------------------------------------------------------+\n");
}

void menu_client(int& choix) {
    affiche_client();
    ecrire("Vous choisissez: ");
    while (!lireInt(choix) || choix < 0 || choix > 9 || choix == 8) {
        viderLigne();
        erreur(ROUGE "ERREUR : Veuillez entrer un choix valide :" FIN_COULEUR " ");
    }
}

void ajouter_article_au_panier(int numClient, const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol,
                               const ColFloat& tPrixUnitaire, const ColInt& tNumClient, ColFloat& tCagnotte,
                               int tLogArticle, int tLogClient, float volumeCoffre, float chargeMaximale,
                               ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, float budget) {
    if (tLogArticle <= 0) {
        erreur(ROUGE "ERREUR : Aucun article dans le magasin pour l'instant." FIN_COULEUR "\n");
        return;
    }
    if (tLogPanier >= CAPACITE) {
        erreur(ROUGE "ERREUR : Le panier est plein." FIN_COULEUR "\n");
        return;
    }
    ecrire("Entrez la référence de l'article : ");
    int reference = 0;
    verifInt(reference);
    int article;
    while ((article = trouver_index_article(reference, tRef, tLogArticle)) < 0) {
        erreur(ROUGE "ERREUR : Article non trouvé. Veuillez entrer une référence valide :" FIN_COULEUR " ");
        verifInt(reference);
    }
    ecrire("Entrez la quantité : ");
    int quantite = 0;
    verifInt(quantite);
    float montantTotal = static_cast<float>(quantite) * tPrixUnitaire[article];
    int client = trouver_index_client(numClient, tNumClient, tLogClient);
    if (client >= 0) tCagnotte[client] = crediterCagnotte(tCagnotte[client], montantTotal);
    tPanier[tLogPanier] = reference;
    tQuantite[tLogPanier] = quantite;
    ++tLogPanier;
    ecrire("Contenu du panier : ");
    for (int i = 0; i < tLogPanier; ++i) ecriref("%d ", tPanier[i]);
    ecrire("\n");
    affiche_recap_panier(tPanier, tLogPanier, tRef, tPoids, tVol, tPrixUnitaire, tQuantite, tCagnotte, numClient,
                         tNumClient, tLogClient, volumeCoffre, chargeMaximale, budget);
}

// Demande une référence présente dans le panier ; renvoie sa première ligne.
static int lireLignePanier(const ColInt& tPanier, int tLogPanier, int& reference) {
    verifInt(reference);
    int ligne;
    while ((ligne = trouver_index_article(reference, tPanier, tLogPanier)) < 0) {
        erreur(ROUGE "ERREUR : Article non trouvé dans le panier. Veuillez entrer une référence valide :" FIN_COULEUR
                     " ");
        verifInt(reference);
    }
    return ligne;
}

void supprimer_article_du_panier(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, ColFloat& tCagnotte,
                                 int numClient, const ColInt& tNumClient, int tLogClient, const ColInt& tRef,
                                 const ColFloat& tPrixUnitaire) {
    if (tLogPanier <= 0) {
        erreur(ROUGE "ERREUR : Le panier est vide." FIN_COULEUR "\n");
        return;
    }
    ecrire("Entrez la référence de l'article à supprimer : ");
    int reference = 0;
    lireLignePanier(tPanier, tLogPanier, reference);
    supprimer_article(tPanier, tQuantite, tLogPanier, reference, numClient, tNumClient, tLogClient, tRef, tPrixUnitaire,
                      tCagnotte);
    ecrire(VERT "Article supprimé du panier avec succès." FIN_COULEUR "\n");
}

void modifier_quantite_article_panier(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, ColFloat& tCagnotte,
                                      int numClient, const ColFloat& tPrixUnitaire, const ColInt& tRef, int tLogClient,
                                      const ColInt& tNumClient) {
    if (tLogPanier <= 0) {
        erreur(ROUGE "ERREUR : Le panier est vide." FIN_COULEUR "\n");
        return;
    }
    ecrire("Entrez la référence de l'article : ");
    int reference = 0;
    int ligne = lireLignePanier(tPanier, tLogPanier, reference);
    ecrire("Entrez la quantité : ");
    int quantite = 0;
    verifInt(quantite);
    int article = trouver_index_article(reference, tRef, CAPACITE);
    int client = trouver_index_client(numClient, tNumClient, tLogClient);
    if (client >= 0 && article >= 0) {
        float ancienneQuantite = static_cast<float>(tQuantite[ligne]);
        float montant = (ancienneQuantite - static_cast<float>(quantite)) * tPrixUnitaire[article];
        tCagnotte[client] = debiterCagnotte(tCagnotte[client], montant);
    }
    tQuantite[ligne] = quantite;
    ecrire(VERT "Quantité modifiée avec succès." FIN_COULEUR "\n");
}

void reinitialiser_panier(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, ColFloat& tCagnotte, int numClient,
                          const ColInt& tNumClient, int tLogClient, const ColInt& tRef, const ColFloat& tPrixUnitaire) {
    while (tLogPanier > 0)
        supprimer_article(tPanier, tQuantite, tLogPanier, tPanier[0], numClient, tNumClient, tLogClient, tRef,
                          tPrixUnitaire, tCagnotte);
    ecrire(VERT "Le panier a été réinitialisé avec succès." FIN_COULEUR "\n");
}

void affiche_recap_panier(const ColInt& tPanier, int tLogPanier, const ColInt& tRef, const ColFloat& tPoid,
                          const ColFloat& tVol, const ColFloat& tPrixUnitaire, const ColInt& tQuantite,
                          const ColFloat& tCagnotte, int numClient, const ColInt& tNumClient, int tLogClient,
                          float volumeCoffre, float chargeMaximale, float budget) {
    ecrire("Récap :\n");
    ecrire("Réf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot\n");
    float poidsTotal = 0, volumeTotal = 0, montantTotal = 0;
    for (int i = 0; i < tLogPanier; ++i) {
        int article = trouver_index_article(tPanier[i], tRef, CAPACITE);
        if (article < 0) continue;
        float quantite = static_cast<float>(tQuantite[i]);
        float poids = quantite * tPoid[article];
        float volume = quantite * tVol[article];
        float montant = quantite * tPrixUnitaire[article];
        ecriref("%d\t %d\t %.2f\t %.2f\t %.2f\t %.2f\t %.2f\t %.2f\n", tPanier[i], tQuantite[i], d(tPoid[article]),
                d(tVol[article]), d(tPrixUnitaire[article]), d(poids), d(volume), d(montant));
        poidsTotal += poids;
        volumeTotal += volume;
        montantTotal += montant;
    }
    std::string attention;
    ajouterAvertissements(attention, poidsTotal, volumeTotal, montantTotal, volumeCoffre, chargeMaximale, budget);
    ecriref("Prix total à payer: %.2f euros\n", d(montantTotal));
    ecriref("Cagnotte totale : %.2f euros\n", d(cagnotteDe(numClient, tNumClient, tCagnotte, tLogClient)));
    ecriref("Volume utilise : %.2f litres\n", d(volumeTotal));
    ecriref("Charge Actuelle: %.2f kg\n", d(poidsTotal));
    if (!attention.empty()) {
        ecrire("Attention : \n");
        ecrire(attention.c_str());
    }
}

void payer(const ColInt& tPanier, int tLogPanier, const ColInt& tRef, const ColFloat& tPoid, const ColFloat& tVol,
           const ColFloat& tPrixUnitaire, const ColInt& tQuantite, ColFloat& tCagnotte, int numClient,
           const ColInt& tNumClient, int tLogClient, float budget, const ColInt& tSus, float volumeCoffre,
           float chargeMaximale) {
    float poidsTotal = 0, volumeTotal = 0, montantTotal = 0;
    std::string attention;
    for (int i = 0; i < tLogPanier; ++i) {
        int article = trouver_index_article(tPanier[i], tRef, CAPACITE);
        if (article < 0) continue;
        float quantite = static_cast<float>(tQuantite[i]);
        poidsTotal += quantite * tPoid[article];
        volumeTotal += quantite * tVol[article];
        montantTotal += quantite * tPrixUnitaire[article];
        ajouterAvertissements(attention, poidsTotal, volumeTotal, montantTotal, volumeCoffre, chargeMaximale, budget);
    }
    int clientIndex = trouver_index_client(numClient, tNumClient, tLogClient);
    if (clientIndex < 0) return;  // impossible en session : le client a été identifié
    bool horsBudget = budget > 0 && montantTotal > budget;

    ecriref("Prix total à payer: %.2f euros\n", d(montantTotal));
    if (budget > 0) ecriref("Budget : %.2f euros\n", d(budget));
    ecriref("Volume utilise : %.2f litres\n", d(volumeTotal));
    ecriref("Charge Actuelle: %.2f kg\n", d(poidsTotal));

    if (poidsTotal > chargeMaximale || volumeTotal > volumeCoffre) {
        ecriref("Attention : %s", attention.c_str());
        ecrire(
            "Vous ne pourrez pas payer. De plus vous ne pourrez pas utiliser votre cagnotte car votre coffre est "
            "plein.\n");
        ecrire("Voulez vous revenir en arrière pour modifier votre panier ? (1 pour Oui, 0 pour Non) : ");
        if (lireOuiNon() == 0) ecrire("Payement non effectué.\n");
        return;
    }
    if (tSus[clientIndex] == 1) {
        if (horsBudget) {
            ecriref("Attention : %s", attention.c_str());
            ecrire(
                "Vous ne pourrez pas payer. De plus vous ne pourrez pas utiliser votre cagnotte car votre carte est "
                "suspendu.\n");
            ecrire("Payement non effectué.\n");
        } else {
            ecrire("Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n");
            ecrire("Payement effectué.\n");
        }
        return;
    }
    if (tSus[clientIndex] == 0) ecriref("Cagnotte totale : %.2f euros\n", d(tCagnotte[clientIndex]));

    if (!horsBudget) {
        ecrire("Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour Non) : ");
        if (lireOuiNon() == 1) deduire_cagnotte(numClient, lireMontantDeduction(), tNumClient, tCagnotte, tLogClient);
        ecrire("Payement effectué.\n");
        return;
    }
    float exces = montantTotal - budget;
    if (exces > tCagnotte[clientIndex]) {
        ecriref("Attention : %s", attention.c_str());
        ecrire(
            "Vous ne pourrez pas payer. De plus vous n'avez pas assez dans votre cagnotte pour la déduire et "
            "payer\n");
        ecrire("Payement non effectué.\n");
        return;
    }
    ecriref("Attention : %s", attention.c_str());
    ecrire("Vous ne pourrez pas payer, mais vous avez suffisamment dans votre cagnotte pour déduire le prix.\n");
    ecrire("Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour Non) : ");
    if (lireOuiNon() == 0) {
        ecrire("Payement non effectué.\n");
        return;
    }
    float montantDeduction = lireMontantDeduction();
    while (exces > montantDeduction) {
        erreur(ROUGE "ERREUR : Vous devez déduire suffisamment pour payer l'intégralité du montant dû." FIN_COULEUR
                     "\n");
        ecriref("Montant minimum à déduire pour payer : %.2f\n", d(exces));
        montantDeduction = lireMontantDeduction();
    }
    if (deduire_cagnotte(numClient, montantDeduction, tNumClient, tCagnotte, tLogClient) == 0)
        ecrire("Payement effectué.\n");
    else
        ecrire("Payement non effectué.\n");
}

int deduire_cagnotte(int numClient, float montant, const ColInt& tNumClient, ColFloat& tCagnotte, int tLogClient) {
    int rang = trouver_index_client(numClient, tNumClient, tLogClient);
    if (rang < 0) {
        erreur(ROUGE "ERREUR : Client non trouvé. Impossible de déduire la cagnotte." FIN_COULEUR "\n ");
        return -1;
    }
    if (montant > tCagnotte[rang]) {
        erreur(ROUGE "ERREUR : Cagnotte insuffisante. Impossible de déduire la cagnotte." FIN_COULEUR "\n ");
        return -2;
    }
    tCagnotte[rang] = tCagnotte[rang] - montant;
    ecrire(VERT "Montant déduit de la cagnotte avec succès." FIN_COULEUR "\n");
    ecriref("Il vous reste %.2f euros dans votre cagnotte.\n", d(tCagnotte[rang]));
    return 0;
}
