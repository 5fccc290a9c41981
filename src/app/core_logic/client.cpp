#include "app/core_logic/client.hpp"

#include <cerrno>
#include <string>

#include "app/nombres.hpp"
#include "app/saisie.hpp"
#include "app/sortie.hpp"

namespace {

void ecrireClient(Tampon& t, const Lignes& l, int i) {
    ajouter<"%d %.2f %d\n">(t, entierDe(l.champ[0][i]), reelDe(l.champ[1][i]), entierDe(l.champ[2][i]));
}

// Numéro, cagnotte (réel, additionnée par la fusion), suspendu.
const FormatTable FICHIER_CLIENTS{"donnee/client.txt", 3, 1u << 1, 1, ecrireClient, true, nullptr, nullptr};

}  // namespace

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
    int n = chargerTable(FICHIER_CLIENTS, tPhysique, inst);
    const Lignes& l = inst.lignes;
    for (int i = 0; i < n; ++i) {
        tNumClient[i] = entierDe(l.champ[0][i]);
        tCagnotte[i] = reelDe(l.champ[1][i]);
        tSus[i] = entierDe(l.champ[2][i]);
    }
    return n;
}

bool sauvegarde_clients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogClient,
                        const Instantane& inst, Sauvegarde& s) {
    Lignes miennes;
    miennes.n = borneLignes(tLogClient);
    for (int i = 0; i < miennes.n; ++i) {
        miennes.champ[0][i] = bitsDe(tNumClient[i]);
        miennes.champ[1][i] = bitsDe(tCagnotte[i]);
        miennes.champ[2][i] = bitsDe(tSus[i]);
    }
    return preparerSauvegarde(s, FICHIER_CLIENTS, miennes, inst);
}

float montantAffiche(float montant) {
    struct Texte {
        std::string octets;
        std::size_t pos = 0;
        int voir() const { return pos < octets.size() ? static_cast<unsigned char>(octets[pos]) : -1; }
        void prendre() { ++pos; }
    } texte;
    ajouter<"%.2f">(texte.octets, montant);
    float relu = montant;  // inf et nan s'écrivent et se relisent tels quels
    lireReel(texte, relu, true);
    return relu;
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
