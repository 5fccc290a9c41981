/*
 * Edits the manager's tables in memory and checks or replaces the stored password. A table is a
 * set of parallel columns: one rank describes one entry and a separate count tells how many ranks
 * are in use, so every column must change together with that count. Loading and saving are passed
 * straight to the storage functions. For the edits, a screen fills in the values, a lookup turns a
 * reference into a rank, and the columns are then written. The password functions shift the
 * caller's buffer in place, so it can't be reused afterwards as the text that was typed.
 */
#include "app/core_logic/responsable.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "app/interface/interface_resp.hpp"
#include "app/sortie.hpp"

int chargementArticles(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int tPhysique,
                       Instantane& inst) {
    return chargerCatalogue(tRef, tPoids, tVol, tPrix, tPhysique, inst);
}

bool sauvegardArticles(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                       int tLogique, const Instantane& inst, Sauvegarde& s, const PromotionsVues* promotions) {
    return preparerCatalogue(tRef, tPoids, tVol, tPrix, tLogique, inst, s, promotions);
}

int chargementReduc(ColInt& tRefProm, ColInt& tReduc, int tPhysique, Instantane& inst) {
    return chargerPromotions(tRefProm, tReduc, tPhysique, inst);
}

bool sauvegardeReduc(const ColInt& tRefReduc, const ColInt& tReduc, int tLogReduc, const Instantane& inst,
                     Sauvegarde& s, const Sauvegarde* catalogue) {
    return preparerPromotions(tRefReduc, tReduc, tLogReduc, inst, s, catalogue);
}

int ajouterArticle(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int& tLogique, int tPhysique,
                   int ref, float poids, float volume, float prix) {
    int rang = tLogique;
    affichAjoutArticle(ref, poids, volume, prix, tRef, tLogique);
    // Valid ranks run from 0 to tPhysique - 1, so a count equal to tPhysique is refused before any
    // column is written.
    if (rang >= tPhysique) {
        erreur<"Tableau plein !">();
        return -2;
    }
    tRef[rang] = ref;
    tPoids[rang] = poids;
    tVol[rang] = volume;
    tPrix[rang] = prix;
    // The count goes up last, once the four columns of the new line are filled.
    tLogique = rang + 1;
    return 0;
}

void supprimerArticle(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int& tLogique, ColInt& tRefReduc,
                      ColInt& tReduc, int& tLogReduc) {
    if (tLogique <= 0) {
        erreur<rouge("ERREUR : Aucun article dans le magasin pour l'instant.")>();
        return;
    }
    int ref = 0;
    affichSupprimerArticle(ref, tLogique, tRef);
    // The count and the four columns go together, so that a rank still describes a single article
    // after the removal.
    retirerLigne(trouver_index_article(ref, tRef, tLogique), tLogique, tRef, tPoids, tVol, tPrix);
    // Toutes ses promotions partent avec lui (un fichier retouché peut en tenir plusieurs).
    for (int i; (i = trouver_index_article(ref, tRefReduc, tLogReduc)) >= 0;)
        retirerLigne(i, tLogReduc, tRefReduc, tReduc);
}

void modifierArticle(const ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int tLogique) {
    int ref = 0, index = -1;
    float poids = 0, volume = 0, prix = 0;
    // The new values are asked for before the reference is looked up; with an unknown reference
    // they are dropped and the catalogue stays as it was.
    affichModifierArticle(ref, poids, volume, prix);
    rechercheRefArticle(tRef, ref, index, tLogique);
    if (index < 0) return;
    tPoids[index] = poids;
    tVol[index] = volume;
    tPrix[index] = prix;
}

void rechercheRefArticle(const ColInt& tRef, int ref, int& index, int tLogique) {
    // A miss leaves -1 in index, which callers must test before using it as a rank.
    index = trouver_index_article(ref, tRef, tLogique);
    if (index < 0) erreur<"\t Article non trouvé.\n">();
}

void ajouterClient(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int& tLogique) {
    if (tLogique >= CAPACITE) {
        erreur<rouge("ERREUR : Tableau plein, impossible d'ajouter un client.") + "\n">();
        return;
    }
    int numC = 0;
    affichAjoutClient(tNumClient, tLogique, numC);
    tNumClient[tLogique] = numC;
    // A new client starts with an empty cagnotte and an active card (1 would mean suspended).
    tCagnotte[tLogique] = 0.0f;
    tSus[tLogique] = 0;
    ++tLogique;
}

void suppressionReduc(ColInt& tRefReduc, ColInt& tReduc, int& tLogReduc, const ColInt& tRef, ColFloat& tPrix,
                      int tLogArticle) {
    if (tLogReduc <= 0) {
        erreur<rouge("ERREUR : Aucune réduction à supprimer.") + "\n">();
        return;
    }
    int indexReduc = -1;
    int ref = affichSuprReduc(tRefReduc, tLogReduc, indexReduc);
    // Read before the line is removed, because afterwards this rank no longer belongs to the same
    // promotion.
    int pourcentage = tReduc[indexReduc];
    retirerLigne(indexReduc, tLogReduc, tRefReduc, tReduc);
    int indexPrix = trouver_index_article(ref, tRef, tLogArticle);
    // The promotion is already gone; without an article of that reference there is no price to
    // restore.
    if (indexPrix < 0) return;
    if (pourcentage >= 100) {
        // Le prix d'origine ne se déduit pas d'un prix réduit à zéro (ni au-delà, dans un fichier retouché).
        ecrire<rouge("ATTENTION : Le prix d'origine de l'article %d ne peut pas être retrouvé, modifiez-le "
                     "(choix 10).") +
               "\n">(ref);
        return;
    }
    tPrix[indexPrix] = retrouvePrix(tPrix[indexPrix], pourcentage);
}

float retrouvePrix(float prixReduit, int reduction) { return prixRendu(prixReduit, reduction); }

void chiffrementCesar(char* mdp, std::size_t longueur, int decalage) {
    // Letters wrap inside their own case: 'y' shifted by 3 gives (3 + 24) % 26 = 1, hence 'b'.
    // Digits, punctuation and non-ASCII bytes stay as they are.
    for (std::size_t i = 0; i < longueur; ++i) {
        unsigned char c = static_cast<unsigned char>(mdp[i]);
        char base;
        if (c >= 'a' && c <= 'z')
            base = 'a';
        else if (c >= 'A' && c <= 'Z')
            base = 'A';
        else
            continue;
        // Somme sur 64 bits : aucun décalage ne déborde ; reste de la division tronquée.
        std::int64_t r = (static_cast<std::int64_t>(decalage) + (c - base)) % 26;
        mdp[i] = static_cast<char>(base + r);
    }
}

// Shifts in the same direction as chiffrementCesar, since decodageMDP compares two shifted texts
// and needs no way back.
void dechiffrerCesar(char* texte, std::size_t longueur, int decalage) { chiffrementCesar(texte, longueur, decalage); }

int decodageMDP(char* mdpEnter, std::size_t longueur) {
    char enregistre[TAILLE_MDP + 1];
    std::size_t longueurEnregistre = 0;
    int decalage = 0;
    if (!lireMotDePasseEnregistre(enregistre, TAILLE_MDP, longueurEnregistre, decalage)) {
        // Wiped on the failure path too, as the read may have left part of the password there;
        // explicit_bzero can't be optimised away like a memset on a dying buffer.
        explicit_bzero(enregistre, sizeof enregistre);
        return -1;
    }
    // A longer entry can't match, and skipping it keeps memcmp within the bounds of enregistre.
    bool juste = longueur <= TAILLE_MDP;
    if (juste) {
        dechiffrerCesar(mdpEnter, longueur, decalage);
        // Lengths are compared first, so a mere prefix of the password is refused.
        juste = longueur == longueurEnregistre && std::memcmp(enregistre, mdpEnter, longueur) == 0;
    }
    explicit_bzero(enregistre, sizeof enregistre);
    return juste ? 0 : -2;
}

int enregistrerMotDePasse(char* mdp, std::size_t longueur, int decalage) {
    chiffrementCesar(mdp, longueur, decalage);
    char octets[TAILLE_MDP + 64];  // le mot décalé, un blanc, le décalage, et la marge d'un nombre
    Tampon contenu{octets, sizeof octets};
    // The offset is stored beside the word for decodageMDP to reuse: "abc" with 3 is written as
    // "def 3".
    ajouter<"%s %d">(contenu, std::string_view(mdp, longueur), decalage);
    int e = remplacerMotDePasse(octets, contenu.taille);
    // Wiped before the result is tested, so that success and failure both leave the stack clear of
    // it.
    explicit_bzero(octets, sizeof octets);
    if (e == 0) return 0;
    erreur<"Erreur lors de l'ouverture du fichier.\n">();
    return -1;
}

int verifModifMDP(char* mdp, std::size_t longueur, const char* confirmMDP, std::size_t longueurConfirm, int decalage) {
    // The length test comes first so that memcmp doesn't read past a shorter confirmation. The
    // comparison has to precede the saving, which shifts mdp but not confirmMDP.
    if (longueur != longueurConfirm || std::memcmp(mdp, confirmMDP, longueur) != 0) {
        erreur<"\tLes mot de passe ne sont pas identiques !\n">();
        return -1;
    }
    return enregistrerMotDePasse(mdp, longueur, decalage);
}
