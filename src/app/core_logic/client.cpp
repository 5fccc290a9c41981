#include "app/core_logic/client.hpp"

#include <cerrno>

#include "app/saisie.hpp"
#include "app/sortie.hpp"
#include "app/stockage.hpp"

namespace {
const char* const CHEMIN_CLIENTS = "donnee/client.txt";
}

int trouver_index_article(int reference, const ColInt& tRef, int tLogArticle) {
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
        erreur(ROUGE "ERREUR : Veuillez entrer une valeur valide (entier positif) :" FIN_COULEUR " ");
        viderLigne();
    }
    viderLigne();
}

void verifFloat(float& var) {
    while (!lireFloat(var) || var < 0) {
        erreur(ROUGE "ERREUR : Veuillez entrer une valeur valide (valeur positive) :" FIN_COULEUR " ");
        viderLigne();
    }
}

int charger_clients(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int tPhysique) {
    Chargement ch;
    if (!ouvrirChargement(ch, CHEMIN_CLIENTS)) {
        erreurSysteme("fopen", errno);
        return -1;
    }
    int i = 0;
    bool complet = false, plein = false;
    for (;;) {
        if (!resteALire(ch)) {
            complet = true;
            break;
        }
        int num, sus;
        float cagnotte;
        if (lireEntier(ch.source, num) != Lu::Ok || lireReel(ch.source, cagnotte, true) != Lu::Ok ||
            lireEntier(ch.source, sus) != Lu::Ok)
            break;
        if (i == tPhysique) {
            erreur("Tableau plein");
            plein = true;
            break;
        }
        tNumClient[i] = num;
        tCagnotte[i] = cagnotte;
        tSus[i] = sus;
        ++i;
    }
    if (!terminerChargement(ch, complet, plein)) {
        erreurSysteme("fopen", errno);
        return -1;
    }
    return i;
}

void sauvegarde_clients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus,
                        int tLogClient) {
    Ecriture e;
    if (commencerEcriture(e, CHEMIN_CLIENTS, false)) {
        for (int i = 0; i < tLogClient; ++i)
            ajouterf(e.tampon, "%d %.2f %d\n", tNumClient[i], static_cast<double>(tCagnotte[i]), tSus[i]);
        if (terminerEcriture(e)) return;
    }
    erreurSysteme("fopen", e.errnum);
}

float crediterCagnotte(float cagnotte, float montant) {
    return static_cast<float>(static_cast<double>(cagnotte) + 0.1 * static_cast<double>(montant));
}

float debiterCagnotte(float cagnotte, float montant) {
    return static_cast<float>(static_cast<double>(cagnotte) - 0.1 * static_cast<double>(montant));
}

void supprimer_article(ColInt& tPanier, ColInt& tQuantite, int& tLogPanier, int reference, int numClient,
                       const ColInt& tNumClient, int tLogClient, const ColInt& tRef,
                       const ColFloat& tPrixUnitaire, ColFloat& tCagnotte) {
    int ligne = trouver_index_article(reference, tPanier, tLogPanier);
    if (ligne < 0) return;
    int article = trouver_index_article(reference, tRef, CAPACITE);
    int quantite = tQuantite[ligne];
    for (int i = ligne; i < tLogPanier - 1; ++i) {
        tPanier[i] = tPanier[i + 1];
        tQuantite[i] = tQuantite[i + 1];
    }
    --tLogPanier;
    int client = trouver_index_client(numClient, tNumClient, tLogClient);
    if (client >= 0 && article >= 0)
        tCagnotte[client] = debiterCagnotte(tCagnotte[client], static_cast<float>(quantite) * tPrixUnitaire[article]);
}
