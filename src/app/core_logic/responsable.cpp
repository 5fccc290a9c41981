#include "app/core_logic/responsable.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "app/interface/interface_resp.hpp"
#include "app/nombres.hpp"
#include "app/sortie.hpp"

namespace {

void ecrireArticle(Tampon& t, const Lignes& l, int i) {
    ajouter<"\t %d\t  %.2f\t %.2f\t %.2f\n">(t, entierDe(l.champ[0][i]), reelDe(l.champ[1][i]), reelDe(l.champ[2][i]),
                                             reelDe(l.champ[3][i]));
}

void ecrirePromotion(Tampon& t, const Lignes& l, int i) {
    ajouter<"%d\t%d\n">(t, entierDe(l.champ[0][i]), entierDe(l.champ[1][i]));
}

// Référence, poids, volume, prix.
const FormatTable FICHIER_ARTICLES{"donnee/articles.txt", 4,    0b1110,  -1,
                                   ecrireArticle,         true, nullptr, "\n Problème ouverture ficher\n"};
// Référence, pourcentage ; au-delà de 100 lignes, arrêt silencieux.
const FormatTable FICHIER_PROMOTIONS{
    "donnee/promotion.txt",         2, 0, -1, ecrirePromotion, false, "Problème ouverture fichier",
    "Problème ouverture fichier.\n"};
const char* const CHEMIN_MDP = "donnee/mdp.txt";

// Lit le mot de passe enregistré et son décalage ; faux si le fichier ne
// s'ouvre pas ou ne contient pas un mot d'au plus TAILLE_MDP octets suivi d'un entier.
bool lireMotDePasseEnregistre(char (&mot)[TAILLE_MDP + 1], std::size_t& longueur, int& decalage) {
    SourceFichier s;
    if (ouvrirDonnee(s, CHEMIN_MDP) != 0) return false;
    bool ok = sauterBlancs(s) == Lu::Ok;
    longueur = 0;
    for (int c = s.voir(); ok && c >= 0 && !estBlanc(c); c = s.voir()) {
        if (longueur < TAILLE_MDP) mot[longueur] = static_cast<char>(c);
        ++longueur;
        s.prendre();
    }
    ok = ok && longueur <= TAILLE_MDP && lireEntier(s, decalage) == Lu::Ok && s.errnum == 0;
    explicit_bzero(s.tampon, sizeof s.tampon);
    fermerDonnee(s);
    return ok;
}

Lignes lignesDesPromotions(const ColInt& tRefReduc, const ColInt& tReduc, int tLogReduc) {
    Lignes l;
    l.n = borneLignes(tLogReduc);
    for (int i = 0; i < l.n; ++i) {
        l.champ[0][i] = bitsDe(tRefReduc[i]);
        l.champ[1][i] = bitsDe(tReduc[i]);
    }
    return l;
}

}  // namespace

int chargementArticles(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int tPhysique,
                       Instantane& inst) {
    int n = chargerTable(FICHIER_ARTICLES, tPhysique, inst);
    const Lignes& l = inst.lignes;
    for (int i = 0; i < n; ++i) {
        tRef[i] = entierDe(l.champ[0][i]);
        tPoids[i] = reelDe(l.champ[1][i]);
        tVol[i] = reelDe(l.champ[2][i]);
        tPrix[i] = reelDe(l.champ[3][i]);
    }
    return n;
}

bool sauvegardArticles(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                       int tLogique, const Instantane& inst, Sauvegarde& s, const PromotionsVues* promotions) {
    Lignes miennes;
    miennes.n = borneLignes(tLogique);
    for (int i = 0; i < miennes.n; ++i) {
        miennes.champ[0][i] = bitsDe(tRef[i]);
        miennes.champ[1][i] = bitsDe(tPoids[i]);
        miennes.champ[2][i] = bitsDe(tVol[i]);
        miennes.champ[3][i] = bitsDe(tPrix[i]);
    }
    return preparerSauvegarde(s, FICHIER_ARTICLES, miennes, inst, nullptr, promotions);
}

int chargementReduc(ColInt& tRefProm, ColInt& tReduc, int tPhysique, Instantane& inst) {
    int n = chargerTable(FICHIER_PROMOTIONS, tPhysique, inst);
    for (int i = 0; i < n; ++i) {
        tRefProm[i] = entierDe(inst.lignes.champ[0][i]);
        tReduc[i] = entierDe(inst.lignes.champ[1][i]);
    }
    return n;
}

bool sauvegardeReduc(const ColInt& tRefReduc, const ColInt& tReduc, int tLogReduc, const Instantane& inst,
                     Sauvegarde& s, const Sauvegarde* catalogue) {
    return preparerSauvegarde(s, FICHIER_PROMOTIONS, lignesDesPromotions(tRefReduc, tReduc, tLogReduc), inst,
                              catalogue);
}

void voirPromotions(const ColInt& tRefReduc, const ColInt& tReduc, int tLogReduc, const Instantane& inst,
                    PromotionsVues& p) {
    p.miennes = lignesDesPromotions(tRefReduc, tReduc, tLogReduc);
    p.prix = 3;
    p.pourcentage = 1;
    relirePromotions(FICHIER_PROMOTIONS, inst, p);
}

int ajouterArticle(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int& tLogique, int tPhysique,
                   int ref, float poids, float volume, float prix) {
    int rang = tLogique;
    affichAjoutArticle(ref, poids, volume, prix, tRef, tLogique);
    if (rang >= tPhysique) {
        erreur<"Tableau plein !">();
        return -2;
    }
    tRef[rang] = ref;
    tPoids[rang] = poids;
    tVol[rang] = volume;
    tPrix[rang] = prix;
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
    int rang = trouver_index_article(ref, tRef, tLogique);
    for (int i = rang; i < tLogique - 1; ++i) {
        tRef[i] = tRef[i + 1];
        tPoids[i] = tPoids[i + 1];
        tVol[i] = tVol[i + 1];
        tPrix[i] = tPrix[i + 1];
    }
    --tLogique;
    int garde = 0;
    for (int i = 0; i < tLogReduc; ++i) {
        if (tRefReduc[i] == ref) continue;
        tRefReduc[garde] = tRefReduc[i];
        tReduc[garde] = tReduc[i];
        ++garde;
    }
    tLogReduc = garde;
}

void modifierArticle(const ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int tLogique) {
    int ref = 0, index = -1;
    float poids = 0, volume = 0, prix = 0;
    affichModifierArticle(ref, poids, volume, prix);
    rechercheRefArticle(tRef, ref, index, tLogique);
    if (index < 0) return;
    tPoids[index] = poids;
    tVol[index] = volume;
    tPrix[index] = prix;
}

void rechercheRefArticle(const ColInt& tRef, int ref, int& index, int tLogique) {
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
    int pourcentage = tReduc[indexReduc];
    for (int i = indexReduc; i < tLogReduc - 1; ++i) {
        tRefReduc[i] = tRefReduc[i + 1];
        tReduc[i] = tReduc[i + 1];
    }
    --tLogReduc;
    int indexPrix = trouver_index_article(ref, tRef, tLogArticle);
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

float retrouvePrix(float prixReduit, int reduction) {
    return static_cast<float>(static_cast<double>(prixReduit) / (1.0 - static_cast<double>(reduction) / 100.0));
}

void chiffrementCesar(char* mdp, std::size_t longueur, int decalage) {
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

void dechiffrerCesar(char* texte, std::size_t longueur, int decalage) { chiffrementCesar(texte, longueur, decalage); }

int decodageMDP(char* mdpEnter, std::size_t longueur) {
    char enregistre[TAILLE_MDP + 1];
    std::size_t longueurEnregistre = 0;
    int decalage = 0;
    if (!lireMotDePasseEnregistre(enregistre, longueurEnregistre, decalage)) {
        explicit_bzero(enregistre, sizeof enregistre);
        return -1;
    }
    bool juste = longueur <= TAILLE_MDP;
    if (juste) {
        dechiffrerCesar(mdpEnter, longueur, decalage);
        juste = longueur == longueurEnregistre && std::memcmp(enregistre, mdpEnter, longueur) == 0;
    }
    explicit_bzero(enregistre, sizeof enregistre);
    return juste ? 0 : -2;
}

int enregistrerMotDePasse(char* mdp, std::size_t longueur, int decalage) {
    chiffrementCesar(mdp, longueur, decalage);
    char octets[TAILLE_MDP + 64];  // le mot décalé, un blanc, le décalage, et la marge d'un nombre
    Tampon contenu{octets, sizeof octets};
    ajouter<"%s %d">(contenu, std::string_view(mdp, longueur), decalage);
    int e = remplacerFichierSecret(CHEMIN_MDP, octets, contenu.taille);
    explicit_bzero(octets, sizeof octets);
    if (e == 0) return 0;
    erreur<"Erreur lors de l'ouverture du fichier.\n">();
    return -1;
}

int verifModifMDP(char* mdp, std::size_t longueur, const char* confirmMDP, std::size_t longueurConfirm, int decalage) {
    if (longueur != longueurConfirm || std::memcmp(mdp, confirmMDP, longueur) != 0) {
        erreur<"\tLes mot de passe ne sont pas identiques !\n">();
        return -1;
    }
    return enregistrerMotDePasse(mdp, longueur, decalage);
}
