/*
 * Finds table rows by linear scan, validates typed numbers, rounds amounts, picks the checkout
 * outcome and computes cagnotte movements. One lookup serves articles, clients and cart rows
 * alike, and callers test its -1 result before indexing. crediterCagnotte and debiterCagnotte only
 * return a new balance, which the caller has to write back, as supprimer_article does.
 */
#include "app/core_logic/client.hpp"

#include <cerrno>
#include <string>

#include "app/nombres.hpp"
#include "app/saisie.hpp"
#include "app/sortie.hpp"

int trouver_index_article(int reference, const ColInt& tRef, int tLogArticle) {
    // The count is capped at CAPACITE so that a larger tLogArticle cannot read past the column; a
    // count of zero or less runs no turn and gives -1.
    int n = tLogArticle < CAPACITE ? tLogArticle : CAPACITE;
    for (int i = 0; i < n; ++i)
        if (tRef[i] == reference) return i;
    return -1;
}

int trouver_index_client(int numClient, const ColInt& tNumClient, int tLogClient) {
    return trouver_index_article(numClient, tNumClient, tLogClient);
}

void verifInt(int& var) {
    while (!lireInt(var) || var < 0) {
        erreur<rouge("ERREUR : Veuillez entrer une valeur valide (entier positif) :") + " ">();
        viderLigne();
    }
    viderLigne();
}

void verifFloat(float& var) {
    while (!lireFloat(var) || var < 0) {
        erreur<rouge("ERREUR : Veuillez entrer une valeur valide (valeur positive) :") + " ">();
        viderLigne();
    }
}

int charger_clients(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int tPhysique, Instantane& inst) {
    return chargerClients(tNumClient, tCagnotte, tSus, tPhysique, inst);
}

bool sauvegarde_clients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogClient,
                        const Instantane& inst, Sauvegarde& s) {
    return preparerClients(tNumClient, tCagnotte, tSus, tLogClient, inst, s);
}

float montantAffiche(float montant) {
    struct Texte {
        std::string octets;
        std::size_t pos = 0;
        int voir() const { return pos < octets.size() ? static_cast<unsigned char>(octets[pos]) : -1; }
        void prendre() { ++pos; }
    } texte;
    // Writing with two decimals and then rereading does the rounding: 0.004 becomes "0.00" and
    // comes back as 0.
    ajouter<"%.2f">(texte.octets, montant);
    float relu = montant;  // inf et nan s'écrivent et se relisent tels quels
    lireReel(texte, relu, true);
    return relu;
}

Caisse deciderCaisse(bool coffrePlein, int suspendu, bool horsBudget, float minimum, float cagnotte) {
    if (coffrePlein) return Caisse::CoffrePlein;
    if (suspendu == 1) return horsBudget ? Caisse::SuspenduHorsBudget : Caisse::SuspenduDansBudget;
    if (!horsBudget) return Caisse::DeductionLibre;
    // Equality is enough: a minimum of 20.00 with 20.00 in the cagnotte gives
    // DeductionObligatoire.
    return minimum > cagnotte ? Caisse::CagnotteInsuffisante : Caisse::DeductionObligatoire;
}

float crediterCagnotte(float cagnotte, float montant) {
    return static_cast<float>(static_cast<double>(cagnotte) + 0.1 * static_cast<double>(montant));
}

float debiterCagnotte(float cagnotte, float montant) {
    return static_cast<float>(static_cast<double>(cagnotte) - 0.1 * static_cast<double>(montant));
}

void supprimer_article(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, int reference, int numClient,
                       const ColInt& tNumClient, int tLogClient, const ColInt& tRef, const ColFloat& tPrixUnitaire,
                       ColFloat& tCagnotte) {
    int ligne = trouver_index_article(reference, tPanier, tLogPanier);
    if (ligne < 0) return;
    int article = trouver_index_article(reference, tRef, CAPACITE);
    // The quantity is read before retirerLigne takes the row away. For 3 units at 20.00, 10 % of
    // 60.00 takes 6.00 off the balance. If the client or the article is not found, the row still
    // goes but no balance changes.
    int quantite = tQuantite[ligne];
    retirerLigne(ligne, tLogPanier, tPanier, tQuantite);
    int client = trouver_index_client(numClient, tNumClient, tLogClient);
    if (client >= 0 && article >= 0)
        tCagnotte[client] = debiterCagnotte(tCagnotte[client], static_cast<float>(quantite) * tPrixUnitaire[article]);
}
