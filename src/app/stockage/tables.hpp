#pragma once
// Ce qu'une table devient : les trois tables décrites une fois (chemin, ligne écrite, rapports),
// leur chargement avec l'empreinte du fichier et sa copie de secours, et la sauvegarde en
// deux temps : vérifier, relire, fusionner ou copier, écrire le temporaire sur le disque, puis
// mettre les tables prêtes en place ensemble ; et tous leurs messages.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "app/nombres.hpp"
#include "app/sortie.hpp"
#include "app/stockage/depot.hpp"
#include "app/stockage/fichiers_surs.hpp"
#include "app/table.hpp"

// Une table décrite : son fichier, sa ligne écrite, ses rapports. Le nombre de champs, ceux
// qui sont réels et l'écriture des lignes découlent du format de la ligne (table<F>).
struct FormatTable {
    const char* chemin;           // "donnee/...", dont le nom est celui du journal
    int partie;                   // la partie des messages retenus de sa sauvegarde
    int additionne;               // le champ dont la fusion additionne les variations, ou -1
    bool pleinApresLecture;       // "Tableau plein" après lecture, sinon arrêt silencieux avant
    const char* echecChargement;  // rapport d'ouverture en lecture ; nullptr : "fopen: <texte>\n"
    const char* echecSauvegarde;  // rapport d'échec d'écriture ; nullptr : "fopen: <texte>\n"
    int champs;                   // conversions du format de la ligne
    unsigned reels;               // bit j : le champ j est un réel (%.2f)
    void (*ecrireLignes)(std::string& octets, const Lignes& l);
};

namespace table_detail {

// Le genre de la conversion du champ k (l'argument k) du format.
template <Format F>
consteval format_detail::Genre genreDuChamp(std::size_t k) {
    for (std::size_t m = 0; m < format_detail::analyse<F>.n; ++m)
        if (format_detail::analyse<F>.morceaux[m].genre != format_detail::Genre::Texte &&
            format_detail::analyse<F>.morceaux[m].argument == k)
            return format_detail::analyse<F>.morceaux[m].genre;
    return format_detail::Genre::Texte;
}

template <Format F>
consteval unsigned masqueDesReels() {
    unsigned m = 0;
    for (std::size_t k = 0; k < format_detail::analyse<F>.arguments; ++k)
        if (genreDuChamp<F>(k) == format_detail::Genre::Reel) m |= 1u << k;
    return m;
}

template <Format F, std::size_t K>
auto valeurDuChamp(const Lignes& l, int i) {
    if constexpr (genreDuChamp<F>(K) == format_detail::Genre::Reel)
        return reelDe(l.champ[K][i]);
    else
        return entierDe(l.champ[K][i]);
}

// Les lignes écrites à la suite des octets : chacune posée dans la place que le formateur
// compte pour elle, puis ajoutée.
template <Format F, std::size_t... K>
void ecrireLignes(std::string& octets, const Lignes& l, std::index_sequence<K...>) {
    format_detail::verifier<F, decltype(valeurDuChamp<F, K>(l, 0))...>();
    constexpr std::size_t PLACE = format_detail::longueurMax<F>();
    octets.reserve(octets.size() + static_cast<std::size_t>(l.n) * PLACE);
    char ligne[PLACE];
    for (int i = 0; i < l.n; ++i)
        octets.append(ligne, static_cast<std::size_t>(
                                 format_detail::poserFormat<F>(ligne, valeurDuChamp<F, K>(l, i)...) - ligne));
}

template <Format F>
void ecrireLignesDe(std::string& octets, const Lignes& l) {
    ecrireLignes<F>(octets, l, std::make_index_sequence<format_detail::analyse<F>.arguments>{});
}

}  // namespace table_detail

// Ce qui distingue une table, hors de sa ligne écrite.
struct Reglages {
    const char* chemin;
    int partie;
    int additionne = -1;
    bool pleinApresLecture = true;
    const char* echecChargement = nullptr;
    const char* echecSauvegarde = nullptr;
};

// Une table dont chaque ligne s'écrit avec le format F : un champ par conversion (%d un
// entier, %.2f un réel), chacun précédé de son séparateur, la fin de ligne comprise.
template <Format F>
consteval FormatTable table(Reglages r) {
    static_assert(format_detail::analyse<F>.arguments <= CHAMPS_MAX, "une table a au plus quatre champs");
    return {r.chemin,
            r.partie,
            r.additionne,
            r.pleinApresLecture,
            r.echecChargement,
            r.echecSauvegarde,
            static_cast<int>(format_detail::analyse<F>.arguments),
            table_detail::masqueDesReels<F>(),
            table_detail::ecrireLignesDe<F>};
}

// Le catalogue : référence, poids, volume, prix.
inline constexpr FormatTable CATALOGUE = table<"\t %d\t  %.2f\t %.2f\t %.2f\n">(
    {.chemin = "donnee/articles.txt", .partie = 0, .echecSauvegarde = "\n Problème ouverture ficher\n"});
// Les clients : numéro, cagnotte (dont la fusion additionne les variations), suspendu.
inline constexpr FormatTable CLIENTS =
    table<"%d %.2f %d\n">({.chemin = "donnee/client.txt", .partie = 1, .additionne = 1});
// Les promotions : référence, pourcentage ; au-delà de 100 lignes, arrêt silencieux.
inline constexpr FormatTable PROMOTIONS = table<"%d\t%d\n">({.chemin = "donnee/promotion.txt",
                                                             .partie = 2,
                                                             .pleinApresLecture = false,
                                                             .echecChargement = "Problème ouverture fichier",
                                                             .echecSauvegarde = "Problème ouverture fichier.\n"});
// Les trois tables, dans l'ordre de leurs chargements, de leurs sauvegardes et de leurs messages.
inline constexpr const FormatTable* LES_TABLES[] = {&CATALOGUE, &CLIENTS, &PROMOTIONS};
// Le champ du prix au catalogue et celui du pourcentage d'une promotion.
constexpr int CHAMP_PRIX = 3, CHAMP_POURCENTAGE = 1;

// Les colonnes d'une table vers ses lignes, et retour : la colonne j tient le champ j, bit pour
// bit ; leurs types (ColInt, ColFloat) doivent être ceux des champs de la table.
template <class... Colonnes>
consteval unsigned masqueDesColonnes() {
    unsigned m = 0, j = 0;
    ((m |= (std::is_same_v<Colonnes, ColFloat> ? 1u : 0u) << j++), ...);
    return m;
}
template <const FormatTable& T, class... Colonnes>
consteval void verifierColonnes() {
    static_assert(T.champs == sizeof...(Colonnes) && T.reels == masqueDesColonnes<Colonnes...>(),
                  "les colonnes n'ont pas les types des champs de la table");
}
template <const FormatTable& T, class... Colonnes>
Lignes versLignes(int n, const Colonnes&... colonnes) {
    verifierColonnes<T, Colonnes...>();
    Lignes l;
    l.n = borneLignes(n);
    std::size_t j = 0, octets = static_cast<std::size_t>(l.n) * sizeof(std::uint32_t);
    ((std::memcpy(l.champ[j++].data(), colonnes.data(), octets)), ...);
    return l;
}
template <const FormatTable& T, class... Colonnes>
void versColonnes(const Lignes& l, Colonnes&... colonnes) {
    verifierColonnes<T, Colonnes...>();
    std::size_t j = 0, octets = static_cast<std::size_t>(borneLignes(l.n)) * sizeof(std::uint32_t);
    ((std::memcpy(colonnes.data(), l.champ[j++].data(), octets)), ...);
}

// Où les lignes d'une lecture commencent dans le fichier (le rang de l'octet de leur premier
// champ), et où elle s'est arrêtée : le rang de l'octet qui ne se lit pas, et le champ.
struct Positions {
    std::array<std::uint64_t, CAPACITE> debuts{};
    std::uint64_t arret = 0;
    int champ = -1;    // le champ qui n'a pas pu être lu (0 : le premier), -1 à la capacité
    bool fin = false;  // la source s'est achevée au milieu d'une ligne
};

// Le rang, dans le fichier, du prochain octet à prendre de la source.
template <class Source>
std::uint64_t rangDansLeFichier(const Source& s) {
    return s.lus - static_cast<std::uint64_t>(s.fin - s.pos);
}

// Lit les groupes de champs jusqu'au premier incomplet ou à la capacité ; avec 'p', note où
// chaque ligne commence et où la lecture s'arrête.
template <class Source>
void lireLignes(Source& s, const FormatTable& f, int capacite, Lignes& l, bool& complet, bool& plein,
                Positions* p = nullptr) {
    l.n = 0;
    complet = plein = false;
    for (;;) {
        if (sauterBlancs(s) != Lu::Ok) {
            complet = true;
            return;
        }
        if (p) p->arret = rangDansLeFichier(s);
        if (!f.pleinApresLecture && l.n == capacite) return;
        if (p && l.n < CAPACITE) p->debuts[static_cast<std::size_t>(l.n)] = p->arret;
        std::uint32_t champs[CHAMPS_MAX] = {};
        for (int j = 0; j < f.champs; ++j) {
            Lu lu;
            if (f.reels & (1u << j)) {
                float v = 0;
                lu = lireReel(s, v, true);
                champs[j] = bitsDe(v);
            } else {
                int v = 0;
                lu = lireEntier(s, v);
                champs[j] = bitsDe(v);
            }
            if (lu != Lu::Ok) {
                if (p) {
                    p->arret = rangDansLeFichier(s);
                    p->champ = j;
                    p->fin = lu == Lu::Fin;
                }
                return;
            }
        }
        if (l.n == capacite) {
            plein = true;
            return;
        }
        for (int j = 0; j < f.champs; ++j) l.champ[j][l.n] = champs[j];
        ++l.n;
    }
}

// Le fichier du mot de passe : le mot décalé (au plus 'capacite' octets gardés, 'longueur' sa
// longueur réelle) puis un blanc et son décalage ; faux s'il ne tient pas un tel mot suivi d'un
// entier, ou un mot plus long que la capacité.
template <class Source>
bool lireMotDePasse(Source& s, char* mot, std::size_t capacite, std::size_t& longueur, int& decalage) {
    bool ok = sauterBlancs(s) == Lu::Ok;
    longueur = 0;
    for (int c = s.voir(); ok && c >= 0 && !estBlanc(c); c = s.voir()) {
        if (longueur < capacite) mot[longueur] = static_cast<char>(c);
        ++longueur;
        s.prendre();
    }
    return ok && longueur <= capacite && lireEntier(s, decalage) == Lu::Ok;
}

// Ce que le chargement a trouvé du fichier.
enum class EtatFichier : unsigned char {
    Absent,     // le fichier n'existait pas : la table démarre vide, il est créé au quitter
    Complet,    // lu en entier
    Partiel,    // lu en partie, copie de secours faite
    Illisible,  // existe mais n'a pas pu être lu : jamais remplacé
    NonCopie,   // lu en partie sans copie possible : jamais remplacé
};

// Les champs d'un instantané, que seul le stockage lit et écrit (I : Instantane, const ou non).
struct VueInstantane {
    template <class I>
    static auto& etat(I& i) {
        return i.etat;
    }
    template <class I>
    static auto& empreinte(I& i) {
        return i.empreinte;
    }
    template <class I>
    static auto& taille(I& i) {
        return i.taille;
    }
    template <class I>
    static auto& lignes(I& i) {
        return i.lignes;
    }
};

// Une table de plus d'un Mio n'est pas de la boutique (100 lignes en font moins de 17 Ko) :
// elle n'est lue qu'en partie et jamais copiée.
constexpr std::uint64_t TAILLE_MAX = 1 << 20;

// Le nom de la k-ième copie de secours d'un fichier : X.bak, puis X.bak.1 ... X.bak.9.
int nomCopie(char (&nom)[TAILLE_CHEMIN], const char* chemin, int k);
// La copie où iraient les octets de 'source' : la première de X.bak, X.bak.1 ... X.bak.9 qui
// est libre, ou qui les tient déjà (un fichier ordinaire sans autre lien) ; une copie qui tient
// d'autres octets, ou un lien posé à son nom, est laissée. Son nom dans 'nom' ; 0, ou EEXIST
// quand aucune ne convient.
int choisirCopie(const char* chemin, const SourceFichier& source, char (&nom)[TAILLE_CHEMIN]);

// Charge au plus tPhysique lignes dans l'instantané ; renvoie leur nombre, ou -1.
int chargerTable(const FormatTable& f, int tPhysique, Instantane& inst);

// Pourquoi une sauvegarde n'est pas prête. Laissée : la table n'est pas remplacée exprès (elle
// n'a pas pu être lue, elle est en lecture seule, trop grande, sa copie n'a pas de place, ou
// elle ne se relit plus), le quitter finit comme prévu. Écriture : un temporaire, une copie ou
// le journal n'a pas pu être écrit (disque plein, répertoire en lecture seule ...). Retenue :
// un journal en attente la garde telle quelle. Les deux dernières font que le quitter
// n'enregistre rien et que la session continue.
enum class Echec : unsigned char { Aucun, Laissee, Ecriture, Retenue };

// La sauvegarde d'une table en deux temps ; ses messages sont retenus dans sa partie.
struct Sauvegarde {
    const FormatTable* format = nullptr;
    Temporaire temporaire;
    Lignes ecrites;       // ce que tient le temporaire
    bool prete = false;   // temporaire écrit et sur le disque
    bool fusion = false;  // le contenu est une fusion
    Echec echec = Echec::Aucun;
    // Les réductions laissées de côté, faute d'article : dites une fois la table remplacée.
    std::array<std::uint32_t, CAPACITE> sansArticle{};
    int nSansArticle = 0;
};

// Les promotions au quitter du responsable, pour la fusion du catalogue : celles de la
// session, et le fichier relu sous le verrou avant que la fusion se décide. 'lues' n'est
// vrai que si le chargement et la relecture l'ont lu en entier.
struct PromotionsVues {
    Lignes miennes, relues;
    const Lignes* chargees = nullptr;
    bool lues = false;
};
void relirePromotions(const Instantane& inst, PromotionsVues& p);

// Vérifie, relit, fusionne ou copie, puis écrit le temporaire et le vide sur le disque ; une
// table qu'un journal en attente retient n'est ni relue ni écrite. Avec 'catalogue' (prêt) et
// une fusion de l'une des deux tables, les lignes dont la clé n'est plus au catalogue sont
// laissées de côté. Avec 'promotions' (lues), une fusion du catalogue applique une fois la
// promotion qu'un seul des deux lancements a créée sur un article dont l'autre a changé le
// prix, ou rend le prix plein de celle que l'un a retirée pendant que l'autre changeait le prix.
bool preparerSauvegarde(Sauvegarde& s, const FormatTable& f, const Lignes& miennes, const Instantane& inst,
                        const Sauvegarde* catalogue = nullptr, const PromotionsVues* promotions = nullptr);
// Met en place ensemble les sauvegardes prêtes, dans leur ordre, et dit ce que chacune est
// devenue ; faites[i] est vrai si la table i est remplacée. Dès qu'une écriture a échoué
// (l'une d'elles, ou le journal), aucune n'est remplacée, chaque temporaire est supprimé, et
// l'issue le dit.
IssueQuitter validerSauvegardes(Sauvegarde* const* s, int n, bool* faites);
