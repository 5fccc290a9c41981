/*
 * Examines a table's raw bytes without touching the disk and turns the result into file line
 * numbers and French wording for the owner. examinerOctets fills the caller's Examen;
 * raisonDeLArret then words the stop from its flags and positions, while cleRepetee searches the
 * lines read for repeated keys.
 */
#include "app/stockage/examen.hpp"

#include "app/nombres.hpp"
#include "app/stockage/fusion.hpp"

namespace {

// Les lignes du fichier (depuis 1) où tombent des rangs d'octets croissants.
struct CompteurDeLignes {
    std::string_view octets;
    std::size_t vu = 0;
    int ligne = 1;
    int ligneDe(std::uint64_t rang) {
        for (; vu < rang && vu < octets.size(); ++vu) ligne += octets[vu] == '\n';
        return ligne;
    }
};

// A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2, empty input gives
// 0.
int lignesDuFichier(std::string_view octets) {
    int n = 0;
    for (char c : octets) n += c == '\n';
    return n + (!octets.empty() && octets.back() != '\n' ? 1 : 0);
}

}  // namespace

void examinerOctets(const FormatTable& f, std::string_view octets, Examen& e) {
    e = {};
    SourceOctets s(octets.data(), octets.size());
    e.marque = s.sauterMarque();
    lireLignes(s, f, CAPACITE, e.lignes, e.complet, e.plein, &e.positions);
    CompteurDeLignes lignes{octets};
    for (int i = 0; i < e.lignes.n; ++i)
        e.ligneDe[static_cast<std::size_t>(i)] = lignes.ligneDe(e.positions.debuts[static_cast<std::size_t>(i)]);
    if (e.complet && !e.plein) return;
    e.complet = false;
    e.ligneArret = lignes.ligneDe(e.positions.arret);
    e.lignesApres = lignesDuFichier(octets) - e.ligneArret;
    // A stop just after the final newline falls one line past the count: for "a\n", 1 - 2 gives
    // -1, brought back to 0.
    if (e.lignesApres < 0) e.lignesApres = 0;
}

std::string_view nomDuChamp(const FormatTable& f, int j) {
    static constexpr std::string_view ARTICLE[] = {"référence", "poids", "volume", "prix"};
    static constexpr std::string_view CLIENT[] = {"numéro", "cagnotte", "suspendu"};
    static constexpr std::string_view PROMOTION[] = {"référence", "pourcentage"};
    // Formats are told apart by address, so a copy of CATALOGUE or CLIENTS would get the promotion
    // names.
    const std::string_view* noms = &f == &CATALOGUE ? ARTICLE : &f == &CLIENTS ? CLIENT : PROMOTION;
    return j >= 0 && j < f.champs ? noms[j] : std::string_view("?");
}

std::string cleDite(const FormatTable& f, std::uint32_t cle) {
    std::string texte;
    if (&f == &CATALOGUE)
        ajouter<"la référence %d">(texte, entierDe(cle));
    else if (&f == &CLIENTS)
        ajouter<"le numéro de client %d">(texte, entierDe(cle));
    else
        ajouter<"la promotion de l'article %d">(texte, entierDe(cle));
    return texte;
}

std::string raisonDeLArret(const FormatTable& f, const Examen& e) {
    std::string raison;
    if (e.plein || e.positions.champ < 0)
        ajouter<"plus de %d lignes">(raison, CAPACITE);
    else if (e.positions.fin)
        ajouter<"le fichier finit au milieu d'une ligne (« %s » manque)">(raison, nomDuChamp(f, e.positions.champ));
    else
        ajouter<"« %s » n'est pas un nombre">(raison, nomDuChamp(f, e.positions.champ));
    return raison;
}

// rangDe gives the first rank holding a key, so a rank below i means a repeat: keys 7, 9, 7 return
// 2 with premier at 0.
int cleRepetee(const Lignes& l, int depuis, int& premier) {
    for (int i = depuis < 1 ? 1 : depuis; i < l.n; ++i)
        if ((premier = rangDe(l, l.champ[0][i])) < i) return i;
    return -1;
}
