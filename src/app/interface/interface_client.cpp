/*
 * Runs a client's console session: load the tables, identify the client, ask for the limits, then
 * loop on the menu until quitting succeeds. The columns and counts belong to global_client, which
 * lends them to each action, so what one action changes is seen by the next. The cagnotte follows
 * the cart at once: adding a line credits 10 % of its amount, and removing or reducing one takes
 * that back. The recap and the checkout share one totalling routine, and the checkout settles its
 * outcome before asking anything. Changes to the cagnotte stay in memory until the client quits.
 */
#include "app/interface/interface_client.hpp"

#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>

#include "app/core_logic/client.hpp"
#include "app/interface/interface_resp.hpp"
#include "app/saisie.hpp"
#include "app/sortie.hpp"
#include "app/stockage/depot.hpp"

namespace {

// Le budget de la session, au float le plus proche (l'infini au-delà).
float budgetFloat(double budget) {
    // Converting a double beyond the float range is undefined, so the large values are handled by
    // hand. The hexadecimal constant is halfway between FLT_MAX and 2^128: from there on the
    // nearest result is infinity, below it FLT_MAX. The -1 that means no budget goes through the
    // plain conversion.
    if (budget > static_cast<double>(FLT_MAX)) return budget >= 0x1.ffffffp127 ? INFINITY : FLT_MAX;
    return static_cast<float>(budget);
}

// Réponse 1 (oui) ou 0 (non) : le reste de la ligne est jeté avant le message.
int lireOuiNon() {
    int choix = 0;
    // A readable number such as 2 is refused like a failed read, so callers can count on exactly 0
    // or 1.
    while (!lireInt(choix) || (choix != 0 && choix != 1)) {
        viderLigne();
        erreur<rouge("ERREUR : Veuillez entrer 1 pour Oui ou 0 pour Non :") + " ">();
    }
    return choix;
}

float lireMontantDeduction() {
    ecrire<"Entrez le montant à déduire de votre cagnotte : ">();
    float montant = 0;
    // verifFloat accepts no negative value, so a deduction can't raise the cagnotte.
    verifFloat(montant);
    return montant;
}

// Ajoute au texte un avertissement par limite dépassée : charge, volume, budget.
void ajouterAvertissements(std::string& texte, float poidsTotal, float volumeTotal, float montantTotal,
                           float volumeCoffre, float chargeMaximale, float budget) {
    // The limits are inclusive: with 50 kg allowed, a load of 50 passes and 52.5 reports an excess
    // of 2.50 kg.
    if (poidsTotal > chargeMaximale)
        ajouter<"Dépassement de la charge autorisée de %.2f kg.\n">(texte, poidsTotal - chargeMaximale);
    if (volumeTotal > volumeCoffre)
        ajouter<"Dépassement du volume autorisé de %.2f litres.\n">(texte, volumeTotal - volumeCoffre);
    // A budget of zero or less means that none was set, so it raises no warning.
    if (budget > 0 && montantTotal > budget)
        ajouter<"Dépassement du budget autorisé de %.2f euros.\n">(texte, montantTotal - budget);
}

// Les totaux d'un panier, formés en float dans l'ordre de ses lignes, et les avertissements
// des limites dépassées. Le récapitulatif montre chaque ligne et avertit une fois à la fin ;
// la caisse avertit après chaque ligne.
struct Totaux {
    // The running sums start from zero; an empty cart therefore gives zero totals and no warning.
    float poids = 0, volume = 0, montant = 0;
    std::string attention;
};
enum class Pour { Recapitulatif, Caisse };
Totaux totaliser(const ColInt& tPanier, int tLogPanier, const ColInt& tQuantite, const ColInt& tRef,
                 const ColFloat& tPoid, const ColFloat& tVol, const ColFloat& tPrixUnitaire, float volumeCoffre,
                 float chargeMaximale, float budget, Pour pour) {
    Totaux t;
    for (int i = 0; i < tLogPanier; ++i) {
        // The article count isn't among the parameters, so the search covers the whole column. A
        // cart line whose reference isn't found is left out of the display, the totals and the
        // warnings alike.
        int article = trouver_index_article(tPanier[i], tRef, CAPACITE);
        if (article < 0) continue;
        float quantite = static_cast<float>(tQuantite[i]);
        float poids = quantite * tPoid[article];
        float volume = quantite * tVol[article];
        float montant = quantite * tPrixUnitaire[article];
        if (pour == Pour::Recapitulatif)
            ecrire<"%d\t %d\t %.2f\t %.2f\t %.2f\t %.2f\t %.2f\t %.2f\n">(tPanier[i], tQuantite[i], tPoid[article],
                                                                          tVol[article], tPrixUnitaire[article], poids,
                                                                          volume, montant);
        // The sums take in the current line before any warning is formed, so a warning speaks of
        // the cart up to and including that line.
        t.poids += poids;
        t.volume += volume;
        t.montant += montant;
        // With a limit of 50 kg and three lines of 30 kg each, the checkout text reports an excess
        // of 10 kg after the second line and 40 kg after the third, where the recap reports only
        // 40 kg.
        if (pour == Pour::Caisse)
            ajouterAvertissements(t.attention, t.poids, t.volume, t.montant, volumeCoffre, chargeMaximale, budget);
    }
    if (pour == Pour::Recapitulatif)
        ajouterAvertissements(t.attention, t.poids, t.volume, t.montant, volumeCoffre, chargeMaximale, budget);
    return t;
}

// Seules les cagnottes sont sauvées ; un échec est dit avant l'au revoir. Vrai si la session
// s'arrête : quand rien n'a pu être enregistré, elle continue, et le dit.
bool quitterClient(const TablesClient& tables) {
    // The structure holds references to the session's columns, so the save receives the cagnottes
    // as they stand now.
    SauvegardeClient faite = sauverTablesClient(tables);
    if (!faite.clients) erreur<rouge("ERREUR : Sauvegarde des clients non effectuée.") + "\n">();
    return finirQuitter(faite.issue, 9);
}

// Un refus de la caisse : les dépassements, pourquoi le client ne peut pas payer, puis
// "Payement non effectué." ; le coffre plein propose d'abord de revenir au panier, et un
// client qui y revient n'en entend pas plus.
void refuserPaiement(std::string_view attention, std::string_view pourquoi, bool proposerRetour) {
    // No line break is needed in the format, since each warning in the text already ends with one.
    ecrire<"Attention : %s">(attention);
    // The reason given by the caller completes this sentence, so it has to start with a verb that
    // follows "vous".
    ecrire<"Vous ne pourrez pas payer. De plus vous %s\n">(pourquoi);
    if (proposerRetour) {
        ecrire<"Voulez vous revenir en arrière pour modifier votre panier ? (1 pour Oui, 0 pour Non) : ">();
        // Going back returns to the menu with the cart and the cagnotte unchanged.
        if (lireOuiNon() == 1) return;
    }
    ecrire<"Payement non effectué.\n">();
}

// Au-delà du budget, la cagnotte couvrant l'excès : payer n'est possible qu'en déduisant au
// moins le minimum affiché, redemandé tant que le montant tapé ne l'atteint pas.
void payerParLaCagnotte(std::string_view attention, float exces, float minimum, int numClient, const ColInt& tNumClient,
                        ColFloat& tCagnotte, int tLogClient) {
    ecrire<"Attention : %s">(attention);
    ecrire<"Vous ne pourrez pas payer, mais vous avez suffisamment dans votre cagnotte pour déduire le prix.\n">();
    ecrire<"Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour Non) : ">();
    // Declining the deduction means declining the purchase here, because the budget alone doesn't
    // cover the total.
    if (lireOuiNon() == 0) {
        ecrire<"Payement non effectué.\n">();
        return;
    }
    float montantDeduction = lireMontantDeduction();
    // Both sides are compared as displayed. An excess of 10.004 is shown as 10.00, so typing 10 is
    // enough; compared with the raw excess, the very amount shown would be refused.
    while (minimum > montantAffiche(montantDeduction)) {
        erreur<rouge("ERREUR : Vous devez déduire suffisamment pour payer l'intégralité du montant dû.") + "\n">();
        // Printing exces with two decimals shows the same figure as minimum, which was built from
        // that display.
        ecrire<"Montant minimum à déduire pour payer : %.2f\n">(exces);
        montantDeduction = lireMontantDeduction();
    }
    // The amount can still be too high: with 30 in the cagnotte and a minimum of 10, typing 40
    // leaves the loop but is refused here, and the payment isn't made.
    if (deduire_cagnotte(numClient, montantDeduction, tNumClient, tCagnotte, tLogClient) == 0)
        ecrire<"Payement effectué.\n">();
    else
        ecrire<"Payement non effectué.\n">();
}

float cagnotteDe(int numClient, const ColInt& tNumClient, const ColFloat& tCagnotte, int tLogClient) {
    int rang = trouver_index_client(numClient, tNumClient, tLogClient);
    // An unknown client shows a cagnotte of zero instead of stopping the display.
    return rang < 0 ? 0.0f : tCagnotte[rang];
}

// Le menu entier, tel qu'il s'affiche, et son invite : un seul bloc constant.
constexpr auto MENU_CLIENT = BONJOUR + BORD_MENU +
                             "|| Que voulez-vous faire ?\t\t\t\t\t||\n"
                             "||\t1 : Afficher le récapitulatif du panier.\t \t||\n"
                             "||\t2 : Afficher les articles disponibles.\t\t\t||\n"
                             "||\t3 : Ajouter un article au panier.   \t\t\t||\n"
                             "||\t4 : Supprimer un article du panier. \t\t\t||\n"
                             "||\t5 : Modifier la quantité d'un article du panier. \t||\n"
                             "||\t6 : Réinitialiser le panier.\t\t\t\t||\n"
                             "||\t7 : Passer au payement.\t\t\t\t\t||\n"
                             "||\t9 : Quitter.\t\t\t\t\t\t||\n" +
                             BORD_MENU + "Vous choisissez: ";

}  // namespace

void global_client() {
    ColInt tRef{}, tNumClient{}, tSus{}, tPanier{}, tQuantite{};
    ColFloat tPoids{}, tVol{}, tPrixUnitaire{}, tCagnotte{};
    int tLogPanier = 0;
    // Negative means no budget; the code that uses it tests for a value above zero.
    double budget = -1;
    int tLogArticle, tLogClient;  // posés par le chargement
    Instantane instArticles, instClients;
    SouvenirCatalogue listeArticles;
    // These structures hold references, not copies: the load fills the local columns and counts
    // through them, and the same object later hands their current content to the save. The columns
    // must therefore outlive it.
    const TablesClient tables{{tRef, tPoids, tVol, tPrixUnitaire, tLogArticle, instArticles},
                              {tNumClient, tCagnotte, tSus, tLogClient, instClients}};
    chargerTablesClient(tables);
    // Without this exit, the session setup would ask for a client number forever, as no number
    // could be found in an empty table.
    if (tLogClient == 0) {
        erreur<rouge("ERREUR : Aucun client enregistré, impossible d'ouvrir une session.") + "\n">();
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
                // The session keeps the budget as a double and narrows it at each call, because
                // the totals it is compared with are floats.
                affiche_recap_panier(tPanier, tLogPanier, tRef, tPoids, tVol, tPrixUnitaire, tQuantite, tCagnotte,
                                     numClient, tNumClient, tLogClient, volumeCoffre, chargeMaximale,
                                     budgetFloat(budget));
                break;
            case 2: affichArticles(tRef, tPoids, tVol, tPrixUnitaire, tLogArticle, listeArticles); break;
            case 3:
                ajouter_article_au_panier(numClient, tRef, tPoids, tVol, tPrixUnitaire, tNumClient, tCagnotte,
                                          tLogArticle, tLogClient, volumeCoffre, chargeMaximale, tPanier, tQuantite,
                                          tLogPanier, budgetFloat(budget));
                break;
            case 4:
                supprimer_article_du_panier(tPanier, tQuantite, tLogPanier, tCagnotte, numClient, tNumClient,
                                            tLogClient, tRef, tPrixUnitaire);
                // The recap follows even when the removal was refused for an empty cart.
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
            case 9:
                // The loop ends only here; when quitterClient returns false, the menu comes back
                // with the session intact.
                if (quitterClient(tables)) return;
                break;
            // Choice 0 is accepted by menu_client but has no action, so it simply shows the menu
            // again.
            default: break;
        }
    }
}

void configurer_session_client(const ColInt& tNumClient, int tLogClient, double& budget, float& volumeCoffre,
                               float& chargeMaximale, int& numClient) {
    ecrire<"Veuillez saisir votre numéro de client : ">();
    verifInt(numClient);
    // The loop ends only on a number present in the table, so the later lookups of this client
    // find a rank.
    while (trouver_index_client(numClient, tNumClient, tLogClient) < 0) {
        erreur<rouge("ERREUR : Veuillez entrer un numéro de client valide :") + " ">();
        verifInt(numClient);
    }
    ecrire<"Voulez-vous définir un budget à ne pas dépasser ? (1 pour Oui, 0 pour Non) : ">();
    if (lireOuiNon() == 1) {
        ecrire<"Entrez le budget à ne pas dépasser : ">();
        double montant = 0;
        // Written as a negation so that NaN is refused too: montant <= 0 would be false for it and
        // let it through.
        while (!lireDouble(montant) || !(montant > 0)) {
            viderLigne();
            erreur<rouge("ERREUR : Veuillez entrer un budget valide (nombre positif) :") + " ">();
        }
        // Assigned only after a valid entry; a client who answers no keeps the caller's value,
        // which stands for no budget.
        budget = montant;
    }
    ecrire<"Veuillez saisir la taille disponible du véhicule (en litres) : ">();
    // Zero is accepted, and any cart with a volume above zero then exceeds the limit. The same
    // holds for the load below.
    verifFloat(volumeCoffre);
    ecrire<"Veuillez saisir la charge maximale autorisée (en kg) : ">();
    verifFloat(chargeMaximale);
}

void affiche_client() { ecrire<MENU_CLIENT>(); }

void menu_client(int& choix) {
    affiche_client();
    // Accepts 0 to 7 and 9; 8 has no entry in the menu.
    while (!lireInt(choix) || choix < 0 || choix > 9 || choix == 8) {
        viderLigne();
        erreur<rouge("ERREUR : Veuillez entrer un choix valide :") + " ">();
    }
}

void ajouter_article_au_panier(int numClient, const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol,
                               const ColFloat& tPrixUnitaire, const ColInt& tNumClient, ColFloat& tCagnotte,
                               int tLogArticle, int tLogClient, float volumeCoffre, float chargeMaximale,
                               ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, float budget) {
    if (tLogArticle <= 0) {
        erreur<rouge("ERREUR : Aucun article dans le magasin pour l'instant.") + "\n">();
        return;
    }
    // The new line is written at rank tLogPanier, which must stay below CAPACITE. Testing now
    // spares the client questions whose answers couldn't be stored.
    if (tLogPanier >= CAPACITE) {
        erreur<rouge("ERREUR : Le panier est plein.") + "\n">();
        return;
    }
    ecrire<"Entrez la référence de l'article : ">();
    int reference = 0;
    verifInt(reference);
    int article;
    // Only the ranks in use are searched, so article is a valid rank once the loop ends.
    while ((article = trouver_index_article(reference, tRef, tLogArticle)) < 0) {
        erreur<rouge("ERREUR : Article non trouvé. Veuillez entrer une référence valide :") + " ">();
        verifInt(reference);
    }
    ecrire<"Entrez la quantité : ">();
    int quantite = 0;
    verifInt(quantite);
    // Three articles at 20 euros make 60, so a cagnotte of 15 rises to 21.
    float montantTotal = static_cast<float>(quantite) * tPrixUnitaire[article];
    int client = trouver_index_client(numClient, tNumClient, tLogClient);
    // The credit is given when the article enters the cart, not at the checkout; this is why
    // removals and quantity changes have to correct it.
    if (client >= 0) tCagnotte[client] = crediterCagnotte(tCagnotte[client], montantTotal);
    // A reference already in the cart gets a second line instead of a merged quantity. Later
    // changes by reference act on the first of them.
    tPanier[tLogPanier] = reference;
    tQuantite[tLogPanier] = quantite;
    ++tLogPanier;
    ecrire<"Contenu du panier : ">();
    for (int i = 0; i < tLogPanier; ++i) ecrire<"%d ">(tPanier[i]);
    ecrire<"\n">();
    affiche_recap_panier(tPanier, tLogPanier, tRef, tPoids, tVol, tPrixUnitaire, tQuantite, tCagnotte, numClient,
                         tNumClient, tLogClient, volumeCoffre, chargeMaximale, budget);
}

// Demande une référence présente dans le panier ; renvoie sa première ligne.
static int lireLignePanier(const ColInt& tPanier, int tLogPanier, int& reference) {
    verifInt(reference);
    int ligne;
    // The cart column serves as the key column of the article search, which gives the rank of the
    // cart line, not that of the article in the catalogue.
    while ((ligne = trouver_index_article(reference, tPanier, tLogPanier)) < 0) {
        erreur<rouge("ERREUR : Article non trouvé dans le panier. Veuillez entrer une référence valide :") + " ">();
        verifInt(reference);
    }
    return ligne;
}

void supprimer_article_du_panier(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, ColFloat& tCagnotte,
                                 int numClient, const ColInt& tNumClient, int tLogClient, const ColInt& tRef,
                                 const ColFloat& tPrixUnitaire) {
    if (tLogPanier <= 0) {
        erreur<rouge("ERREUR : Le panier est vide.") + "\n">();
        return;
    }
    ecrire<"Entrez la référence de l'article à supprimer : ">();
    int reference = 0;
    // Called for its check and for the reference it fills in; the returned line isn't needed,
    // because supprimer_article searches for it again.
    lireLignePanier(tPanier, tLogPanier, reference);
    supprimer_article(tPanier, tQuantite, tLogPanier, reference, numClient, tNumClient, tLogClient, tRef, tPrixUnitaire,
                      tCagnotte);
    ecrire<vert("Article supprimé du panier avec succès.") + "\n">();
}

void modifier_quantite_article_panier(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, ColFloat& tCagnotte,
                                      int numClient, const ColFloat& tPrixUnitaire, const ColInt& tRef, int tLogClient,
                                      const ColInt& tNumClient) {
    if (tLogPanier <= 0) {
        erreur<rouge("ERREUR : Le panier est vide.") + "\n">();
        return;
    }
    ecrire<"Entrez la référence de l'article : ">();
    int reference = 0;
    // The first line with this reference is the one modified; another line with the same reference
    // keeps its quantity.
    int ligne = lireLignePanier(tPanier, tLogPanier, reference);
    ecrire<"Entrez la quantité : ">();
    int quantite = 0;
    verifInt(quantite);
    int article = trouver_index_article(reference, tRef, CAPACITE);
    int client = trouver_index_client(numClient, tNumClient, tLogClient);
    // If the article or the client isn't found, the cagnotte is left alone but the quantity still
    // changes.
    if (client >= 0 && article >= 0) {
        float ancienneQuantite = static_cast<float>(tQuantite[ligne]);
        // Old minus new, so one debit serves both directions. At 10 euros each, going from 5 to 2
        // gives 30 and takes 3 from the cagnotte; going from 2 to 5 gives -30, and debiting that
        // adds 3.
        float montant = (ancienneQuantite - static_cast<float>(quantite)) * tPrixUnitaire[article];
        tCagnotte[client] = debiterCagnotte(tCagnotte[client], montant);
    }
    // Replaced only after the old quantity has served for the correction above. A quantity of 0
    // keeps the line in the cart.
    tQuantite[ligne] = quantite;
    ecrire<vert("Quantité modifiée avec succès.") + "\n">();
}

void reinitialiser_panier(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, ColFloat& tCagnotte, int numClient,
                          const ColInt& tNumClient, int tLogClient, const ColInt& tRef, const ColFloat& tPrixUnitaire) {
    while (tLogPanier > 0)
        supprimer_article(tPanier, tQuantite, tLogPanier, tPanier[0], numClient, tNumClient, tLogClient, tRef,
                          tPrixUnitaire, tCagnotte);
    ecrire<vert("Le panier a été réinitialisé avec succès.") + "\n">();
}

void affiche_recap_panier(const ColInt& tPanier, int tLogPanier, const ColInt& tRef, const ColFloat& tPoid,
                          const ColFloat& tVol, const ColFloat& tPrixUnitaire, const ColInt& tQuantite,
                          const ColFloat& tCagnotte, int numClient, const ColInt& tNumClient, int tLogClient,
                          float volumeCoffre, float chargeMaximale, float budget) {
    ecrire<"Récap :\n">();
    ecrire<"Réf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot\n">();
    // This call prints the cart lines as it adds them up, so it has to come after the column
    // titles and before the totals.
    Totaux t = totaliser(tPanier, tLogPanier, tQuantite, tRef, tPoid, tVol, tPrixUnitaire, volumeCoffre, chargeMaximale,
                         budget, Pour::Recapitulatif);
    ecrire<"Prix total à payer: %.2f euros\n">(t.montant);
    ecrire<"Cagnotte totale : %.2f euros\n">(cagnotteDe(numClient, tNumClient, tCagnotte, tLogClient));
    ecrire<"Volume utilise : %.2f litres\n">(t.volume);
    ecrire<"Charge Actuelle: %.2f kg\n">(t.poids);
    if (!t.attention.empty()) {
        ecrire<"Attention : \n">();
        // The text is passed as an argument and not as the format, so a percent sign in it would
        // have no effect.
        ecrire<"%s">(std::string_view(t.attention));
    }
}

void payer(const ColInt& tPanier, int tLogPanier, const ColInt& tRef, const ColFloat& tPoid, const ColFloat& tVol,
           const ColFloat& tPrixUnitaire, const ColInt& tQuantite, ColFloat& tCagnotte, int numClient,
           const ColInt& tNumClient, int tLogClient, float budget, const ColInt& tSus, float volumeCoffre,
           float chargeMaximale) {
    // The warnings are gathered now but printed later, and only by the outcomes that refuse the
    // payment or require a deduction.
    Totaux t = totaliser(tPanier, tLogPanier, tQuantite, tRef, tPoid, tVol, tPrixUnitaire, volumeCoffre, chargeMaximale,
                         budget, Pour::Caisse);
    int clientIndex = trouver_index_client(numClient, tNumClient, tLogClient);
    if (clientIndex < 0) return;  // impossible en session : le client a été identifié
    // A total equal to the budget is still within it.
    bool horsBudget = budget > 0 && t.montant > budget;
    // L'excès tel qu'il s'affiche : le minimum montré est celui qui suffit.
    float exces = horsBudget ? t.montant - budget : 0;
    // Rounded as the screen shows it, and used both to decide the outcome and to check the amount
    // typed, so that the two agree.
    float minimum = montantAffiche(exces);

    ecrire<"Prix total à payer: %.2f euros\n">(t.montant);
    if (budget > 0) ecrire<"Budget : %.2f euros\n">(budget);
    ecrire<"Volume utilise : %.2f litres\n">(t.volume);
    ecrire<"Charge Actuelle: %.2f kg\n">(t.poids);

    // With a total of 120 and a budget of 100, the minimum is 20: an active client with 30 in the
    // cagnotte must deduct, one with 15 is refused. The load and volume tests use the same strict
    // comparisons as the warnings, so a refusal for a full trunk has a warning to show.
    Caisse issue = deciderCaisse(t.poids > chargeMaximale || t.volume > volumeCoffre, tSus[clientIndex], horsBudget,
                                 minimum, tCagnotte[clientIndex]);
    // Not shown when the trunk is full, an outcome in which no deduction is offered.
    if (tSus[clientIndex] == 0 && issue != Caisse::CoffrePlein)
        ecrire<"Cagnotte totale : %.2f euros\n">(tCagnotte[clientIndex]);
    // A view on the text held by t, which lives until the end of the function and isn't modified
    // any more.
    const std::string_view attention = t.attention;
    switch (issue) {
        case Caisse::CoffrePlein:
            refuserPaiement(attention, "ne pourrez pas utiliser votre cagnotte car votre coffre est plein.", true);
            return;
        case Caisse::SuspenduHorsBudget:
            refuserPaiement(attention, "ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.", false);
            return;
        case Caisse::SuspenduDansBudget:
            // The budget covers the total, so a suspended card only takes away the deduction, not
            // the purchase.
            ecrire<"Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n">();
            ecrire<"Payement effectué.\n">();
            return;
        case Caisse::DeductionLibre:
            ecrire<"Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour Non) : ">();
            // The result of the deduction isn't tested: the payment is within the budget anyway,
            // and a refused deduction leaves the cagnotte as it was.
            if (lireOuiNon() == 1)
                deduire_cagnotte(numClient, lireMontantDeduction(), tNumClient, tCagnotte, tLogClient);
            ecrire<"Payement effectué.\n">();
            return;
        case Caisse::CagnotteInsuffisante:
            refuserPaiement(attention, "n'avez pas assez dans votre cagnotte pour la déduire et payer", false);
            return;
        case Caisse::DeductionObligatoire:
            // The only outcome in which the payment depends on the success of the deduction.
            payerParLaCagnotte(attention, exces, minimum, numClient, tNumClient, tCagnotte, tLogClient);
            return;
    }
}

// Returns 0 once deducted, -1 for an unknown client and -2 when the cagnotte is too small; in both
// failures nothing changes and the message is already printed.
int deduire_cagnotte(int numClient, float montant, const ColInt& tNumClient, ColFloat& tCagnotte, int tLogClient) {
    int rang = trouver_index_client(numClient, tNumClient, tLogClient);
    if (rang < 0) {
        erreur<rouge("ERREUR : Client non trouvé. Impossible de déduire la cagnotte.") + "\n ">();
        return -1;
    }
    // Taking the whole cagnotte is allowed: 30 out of 30 leaves 0, while more than 30 is refused,
    // so the balance doesn't go below zero here.
    if (montant > tCagnotte[rang]) {
        erreur<rouge("ERREUR : Cagnotte insuffisante. Impossible de déduire la cagnotte.") + "\n ">();
        return -2;
    }
    tCagnotte[rang] = tCagnotte[rang] - montant;
    ecrire<vert("Montant déduit de la cagnotte avec succès.") + "\n">();
    ecrire<"Il vous reste %.2f euros dans votre cagnotte.\n">(tCagnotte[rang]);
    return 0;
}
