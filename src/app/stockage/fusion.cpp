#include "app/stockage/fusion.hpp"

#include "app/prix.hpp"

namespace {

// rangDe gives the first row with a key, so a rank below i means the key was already seen.
bool clesUniques(const Lignes& l) {
    for (int i = 1; i < l.n; ++i)
        if (rangDe(l, l.champ[0][i]) < i) return false;
    return true;
}

bool ajouterLigne(Lignes& dest, const Lignes& source, int i, int champs) {
    if (dest.n == CAPACITE) return false;
    for (int j = 0; j < champs; ++j) dest.champ[j][dest.n] = source.champ[j][i];
    ++dest.n;
    return true;
}

// La valeur relue reçoit la variation de ce lancement, calculée en double.
std::uint32_t variationAjoutee(std::uint32_t maintenant, std::uint32_t chargee, std::uint32_t mienne) {
    // Loaded at 10, 12 here and 15 in the reread file gives 15 + (12 - 10) = 17, so both launches'
    // changes count.
    double somme = static_cast<double>(reelDe(maintenant)) +
                   (static_cast<double>(reelDe(mienne)) - static_cast<double>(reelDe(chargee)));
    return bitsDe(static_cast<float>(somme));
}

// Le prix qu'une promotion retirée rend ; à 100 % ou plus, le prix d'origine ne se retrouve pas.
float prixRenduPar(float prix, int pourcentage) { return pourcentage >= 100 ? prix : prixRendu(prix, pourcentage); }

// Le pourcentage d'une ligne de promotions.
int pourcentageDe(const Lignes& promotions, int rang, int champ) { return entierDe(promotions.champ[champ][rang]); }

// Le prix d'un article dont les deux lancements ont changé le prix (avant, mien, sien), quand
// l'un a touché à sa promotion : sans promotion au chargement, l'un l'a créée et elle
// s'applique une fois au prix plein de l'autre ; avec une promotion au chargement, l'un l'a
// retirée (en rendant le prix) et l'autre l'a gardée telle quelle, et le prix de l'autre est
// rendu comme le retrait le rend. Faux quand rien de tel n'a eu lieu.
bool prixCroise(const PromotionsDesTrois& p, std::uint32_t cle, std::uint32_t avant, std::uint32_t mien,
                std::uint32_t sien, float& prix) {
    const int c = p.pourcentage;
    int pa = rangDe(p.chargees, cle), pm = rangDe(p.miennes, cle), pr = rangDe(p.relues, cle);
    if (pa < 0) {
        if ((pm >= 0) == (pr >= 0)) return false;  // il faut qu'un seul des deux ait promu
        // Le prix plein est celui du lancement qui n'a pas promu.
        float plein = reelDe(pm >= 0 ? sien : mien);
        int pourcentage = pm >= 0 ? pourcentageDe(p.miennes, pm, c) : pourcentageDe(p.relues, pr, c);
        prix = prixReduit(plein, static_cast<float>(pourcentage));
        return true;
    }
    int pourcentage = pourcentageDe(p.chargees, pa, c);
    bool retireeIci = pm < 0 && pr >= 0 && pourcentageDe(p.relues, pr, c) == pourcentage;
    bool retireeLaBas = pr < 0 && pm >= 0 && pourcentageDe(p.miennes, pm, c) == pourcentage;
    if (!retireeIci && !retireeLaBas) return false;
    // Celui qui l'a retirée a laissé le prix que le retrait rendait ; un prix qu'il a posé
    // ensuite reste à la fusion.
    std::uint32_t duRetrait = retireeIci ? mien : sien, deLAutre = retireeIci ? sien : mien;
    if (duRetrait != bitsDe(prixRenduPar(reelDe(avant), pourcentage))) return false;
    prix = prixRenduPar(reelDe(deLAutre), pourcentage);
    return true;
}

}  // namespace

int rangDe(const Lignes& l, std::uint32_t cle) {
    for (int i = 0; i < l.n; ++i)
        if (l.champ[0][i] == cle) return i;
    return -1;
}

bool fusionner(const Lignes& chargees, const Lignes& miennes, const Lignes& maintenant, int champs, int additionne,
               Lignes& resultat) {
    // With a repeated key, rangDe would match only its first row and the others would be merged
    // against the wrong values.
    if (!clesUniques(chargees) || !clesUniques(miennes) || !clesUniques(maintenant)) return false;
    resultat.n = 0;
    for (int i = 0; i < maintenant.n; ++i) {
        std::uint32_t cle = maintenant.champ[0][i];
        int avant = rangDe(chargees, cle), mienne = rangDe(miennes, cle);
        if (avant >= 0 && mienne < 0) continue;  // retirée par ce lancement
        if (avant < 0 && mienne >= 0) continue;  // ajoutée des deux côtés : la nôtre suit
        if (!ajouterLigne(resultat, maintenant, i, champs)) return false;
        // Added by the other launch alone: the row stays as reread.
        if (avant < 0) continue;
        int r = resultat.n - 1;
        for (int j = 1; j < champs; ++j) {
            std::uint32_t a = chargees.champ[j][avant], m = miennes.champ[j][mienne];
            // Unchanged here, so the reread value stays. If both launches changed it, ours wins,
            // except in the additionne field.
            if (a == m) continue;
            resultat.champ[j][r] = j == additionne ? variationAjoutee(maintenant.champ[j][i], a, m) : m;
        }
    }
    // Only rows absent at loading are added. One that the other launch removed is not put back,
    // even if it was changed here.
    for (int i = 0; i < miennes.n; ++i)
        if (rangDe(chargees, miennes.champ[0][i]) < 0 && !ajouterLigne(resultat, miennes, i, champs)) return false;
    return true;
}

int retirerSansArticle(Lignes& promotions, int champs, const Lignes& catalogue,
                       std::array<std::uint32_t, CAPACITE>& retirees) {
    int gardees = 0, nRetirees = 0;
    for (int i = 0; i < promotions.n; ++i) {
        if (rangDe(catalogue, promotions.champ[0][i]) < 0) {
            retirees[static_cast<std::size_t>(nRetirees++)] = promotions.champ[0][i];
            continue;
        }
        // gardees never passes i, so no unread row is overwritten: when the second of three rows
        // goes, the third moves to rank 1.
        for (int j = 0; j < champs; ++j) promotions.champ[j][gardees] = promotions.champ[j][i];
        ++gardees;
    }
    promotions.n = gardees;
    return nRetirees;
}

int appliquerPromotionsCroisees(Lignes& resultat, const Lignes& chargees, const Lignes& miennes,
                                const Lignes& maintenant, int prix, const PromotionsDesTrois& p) {
    int repris = 0;
    for (int r = 0; r < resultat.n; ++r) {
        std::uint32_t cle = resultat.champ[0][r];
        int a = rangDe(chargees, cle), m = rangDe(miennes, cle), n = rangDe(maintenant, cle);
        if (a < 0 || m < 0 || n < 0) continue;
        std::uint32_t avant = chargees.champ[prix][a], mien = miennes.champ[prix][m], sien = maintenant.champ[prix][n];
        if (mien == avant || sien == avant) continue;  // il faut que les deux aient changé le prix
        float nouveau = 0;
        if (prixCroise(p, cle, avant, mien, sien, nouveau)) {
            resultat.champ[prix][r] = bitsDe(nouveau);
            ++repris;
        }
    }
    return repris;
}
