#include "app/core_logic/responsable.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "app/interface/interface_resp.hpp"
#include "app/sortie.hpp"
#include "app/stockage.hpp"

namespace {

const char* const CHEMIN_ARTICLES = "donnee/articles.txt";
const char* const CHEMIN_PROMOTIONS = "donnee/promotion.txt";
const char* const CHEMIN_MDP = "donnee/mdp.txt";

// Lit le mot de passe enregistré et son décalage ; faux si le fichier ne
// s'ouvre pas ou ne contient pas un mot d'au plus TAILLE_MDP octets suivi d'un entier.
bool lireMotDePasseEnregistre(char (&mot)[TAILLE_MDP + 1], std::size_t& longueur, int& decalage) {
    Chargement ch;
    if (!ouvrirChargement(ch, CHEMIN_MDP)) return false;
    SourceFichier& s = ch.source;
    bool ok = sauterBlancs(s) == Lu::Ok;
    longueur = 0;
    for (int c = s.voir(); ok && c >= 0 && !estBlanc(c); c = s.voir()) {
        if (longueur < TAILLE_MDP) mot[longueur] = static_cast<char>(c);
        ++longueur;
        s.prendre();
    }
    ok = ok && longueur <= TAILLE_MDP && lireEntier(s, decalage) == Lu::Ok && !std::ferror(s.f);
    std::fclose(s.f);
    return ok;
}

}  // namespace

int chargementArticles(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int tPhysique) {
    Chargement ch;
    if (!ouvrirChargement(ch, CHEMIN_ARTICLES)) {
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
        int ref;
        float poids, vol, prix;
        if (lireEntier(ch.source, ref) != Lu::Ok || lireReel(ch.source, poids, true) != Lu::Ok ||
            lireReel(ch.source, vol, true) != Lu::Ok || lireReel(ch.source, prix, true) != Lu::Ok)
            break;
        if (i == tPhysique) {
            erreur("Tableau plein");
            plein = true;
            break;
        }
        tRef[i] = ref;
        tPoids[i] = poids;
        tVol[i] = vol;
        tPrix[i] = prix;
        ++i;
    }
    if (!terminerChargement(ch, complet, plein)) {
        erreurSysteme("fopen", errno);
        return -1;
    }
    return i;
}

void sauvegardArticles(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                       int tLogique) {
    Ecriture e;
    if (commencerEcriture(e, CHEMIN_ARTICLES, false)) {
        for (int i = 0; i < tLogique; ++i)
            ajouterf(e.tampon, "\t %d\t  %.2f\t %.2f\t %.2f\n", tRef[i], static_cast<double>(tPoids[i]),
                         static_cast<double>(tVol[i]), static_cast<double>(tPrix[i]));
        if (terminerEcriture(e)) return;
    }
    erreur("\n Problème ouverture ficher\n");
}

int chargementReduc(ColInt& tRefProm, ColInt& tReduc, int tPhysique) {
    Chargement ch;
    if (!ouvrirChargement(ch, CHEMIN_PROMOTIONS)) {
        erreur("Problème ouverture fichier");
        return -1;
    }
    int i = 0;
    bool complet = false;
    for (;;) {
        if (!resteALire(ch)) {
            complet = true;
            break;
        }
        int ref, reduc;
        if (i == tPhysique || lireEntier(ch.source, ref) != Lu::Ok || lireEntier(ch.source, reduc) != Lu::Ok)
            break;
        tRefProm[i] = ref;
        tReduc[i] = reduc;
        ++i;
    }
    if (!terminerChargement(ch, complet, false)) {
        erreur("Problème ouverture fichier");
        return -1;
    }
    return i;
}

void sauvegardeReduc(const ColInt& tRefReduc, const ColInt& tReduc, int tLogReduc) {
    Ecriture e;
    if (commencerEcriture(e, CHEMIN_PROMOTIONS, false)) {
        for (int i = 0; i < tLogReduc; ++i) ajouterf(e.tampon, "%d\t%d\n", tRefReduc[i], tReduc[i]);
        if (terminerEcriture(e)) return;
    }
    erreur("Problème ouverture fichier.\n");
}

int ajouterArticle(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int& tLogique,
                   int tPhysique, int ref, float poids, float volume, float prix) {
    int rang = tLogique;
    affichAjoutArticle(ref, poids, volume, prix, tRef, tLogique);
    if (rang >= tPhysique) {
        erreur("Tableau plein !");
        return -2;
    }
    tRef[rang] = ref;
    tPoids[rang] = poids;
    tVol[rang] = volume;
    tPrix[rang] = prix;
    tLogique = rang + 1;
    return 0;
}

void supprimerArticle(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int& tLogique) {
    if (tLogique <= 0) {
        erreur(ROUGE "ERREUR : Aucun article dans le magasin pour l'instant." FIN_COULEUR);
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
    if (index < 0) erreur("\t Article non trouvé.\n");
}

void ajouterClient(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int& tLogique) {
    if (tLogique >= CAPACITE) {
        erreur(ROUGE "ERREUR : Tableau plein, impossible d'ajouter un client." FIN_COULEUR "\n");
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
        erreur(ROUGE "ERREUR : Aucune réduction à supprimer." FIN_COULEUR "\n");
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
    if (pourcentage == 100) {
        // Le prix d'origine ne se déduit pas d'un prix réduit à zéro.
        ecriref(ROUGE "ATTENTION : Le prix d'origine de l'article %d ne peut pas être retrouvé, modifiez-le "
                      "(choix 10)." FIN_COULEUR "\n",
                ref);
        return;
    }
    tPrix[indexPrix] = retrouvePrix(tPrix[indexPrix], pourcentage);
}

float retrouvePrix(float prixReduit, int reduction) {
    return static_cast<float>(static_cast<double>(prixReduit) / (1.0 - static_cast<double>(reduction) / 100.0));
}

float prixReduit(float prix, float reduc) {
    float quotient = reduc / 100.0f;
    float facteur = 1.0f - quotient;
    return facteur * prix;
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

void dechiffrerCesar(char* texte, std::size_t longueur, int decalage) {
    chiffrementCesar(texte, longueur, decalage);
}

int decodageMDP(char* mdpEnter, std::size_t longueur) {
    char enregistre[TAILLE_MDP + 1];
    std::size_t longueurEnregistre = 0;
    int decalage = 0;
    if (!lireMotDePasseEnregistre(enregistre, longueurEnregistre, decalage)) return -1;
    if (longueur > TAILLE_MDP) return -2;
    dechiffrerCesar(mdpEnter, longueur, decalage);
    if (longueur != longueurEnregistre || std::memcmp(enregistre, mdpEnter, longueur) != 0) return -2;
    return 0;
}

int enregistrerMotDePasse(char* mdp, std::size_t longueur, int decalage) {
    Ecriture e;
    if (commencerEcriture(e, CHEMIN_MDP, true)) {
        chiffrementCesar(mdp, longueur, decalage);
        ajouter(e.tampon, mdp, longueur);
        ajouterf(e.tampon, " %d", decalage);
        if (terminerEcriture(e)) return 0;
    }
    erreur("Erreur lors de l'ouverture du fichier.\n");
    return -1;
}

int verifModifMDP(char* mdp, std::size_t longueur, const char* confirmMDP, std::size_t longueurConfirm,
                  int decalage) {
    if (longueur != longueurConfirm || std::memcmp(mdp, confirmMDP, longueur) != 0) {
        erreur("\tLes mot de passe ne sont pas identiques !\n");
        return -1;
    }
    return enregistrerMotDePasse(mdp, longueur, decalage);
}
