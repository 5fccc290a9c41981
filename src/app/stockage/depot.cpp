/*
 * Moves the shop's tables between in-memory columns and the files under donnee/. Loading fills the
 * columns and an Instantane for each table; saving passes the current columns together with that
 * Instantane, so the instance filled at load must be kept until the save. The grouped functions
 * hold a single VerrouDonnee over their whole run, and a save prepares its files before one
 * validerSauvegardes call settles them together. The password file follows its own path, with no
 * Instantane.
 */
#include "app/stockage/depot.hpp"

#include <cerrno>
#include <cstring>

#include "app/nombres.hpp"
#include "app/stockage/mise_en_place.hpp"
#include "app/stockage/tables.hpp"

namespace {

const char* const CHEMIN_MDP = "donnee/mdp.txt";

// Charge une table dans ses colonnes ; un fichier qui ne s'ouvre pas laisse la table vide.
template <const FormatTable& T, class... Colonnes>
int charger(int tPhysique, Instantane& inst, Colonnes&... colonnes) {
    int n = chargerTable(T, tPhysique, inst);
    // Runs whatever n is, so the columns are refilled even after a failed load. n is returned raw
    // and may be -1; the three overloads below pass it through borneLignes before storing it as a
    // row count.
    versColonnes<T>(VueInstantane::lignes(inst), colonnes...);
    return n;
}

// The const on c does not protect the table: columns, snapshot and row count are all written
// through it.
void charger(const Catalogue& c) {
    c.tLogArticle = borneLignes(chargerCatalogue(c.tRef, c.tPoids, c.tVol, c.tPrix, CAPACITE, c.inst));
}
void charger(const Clients& c) {
    c.tLogClient = borneLignes(chargerClients(c.tNumClient, c.tCagnotte, c.tSus, CAPACITE, c.inst));
}
void charger(const Promotions& p) {
    p.tLogReduc = borneLignes(chargerPromotions(p.tRefReduc, p.tReduc, CAPACITE, p.inst));
}

}  // namespace

void avertirSiHorsBoutique() { avertirSiDonneeAbsent(); }

void chargerTablesResp(const TablesResp& t) {
    // Held until return, so the tables are read under one lock rather than one lock per file.
    VerrouDonnee verrou;
    charger(t.catalogue);
    charger(t.clients);
    charger(t.promotions);
}

void chargerTablesClient(const TablesClient& t) {
    VerrouDonnee verrou;
    charger(t.catalogue);
    charger(t.clients);
}

SauvegardesResp sauverTablesResp(const TablesResp& t) {
    VerrouDonnee verrou;
    const Catalogue& c = t.catalogue;
    const Clients& k = t.clients;
    const Promotions& p = t.promotions;
    // Les promotions relues avant que la fusion du catalogue se décide.
    PromotionsVues promotions;
    promotions.miennes = versLignes<PROMOTIONS>(p.tLogReduc, p.tRefReduc, p.tReduc);
    relirePromotions(p.inst, promotions);
    Sauvegarde articles, clients, reductions;
    // The order is binding: the catalogue takes the promotions reread just above, and
    // preparerPromotions then takes the prepared articles.
    preparerCatalogue(c.tRef, c.tPoids, c.tVol, c.tPrix, c.tLogArticle, c.inst, articles, &promotions);
    preparerClients(k.tNumClient, k.tCagnotte, k.tSus, k.tLogClient, k.inst, clients);
    preparerPromotions(p.tRefReduc, p.tReduc, p.tLogReduc, p.inst, reductions, &articles);
    Sauvegarde* toutes[] = {&articles, &clients, &reductions};
    // Filled in the order of toutes, which the return below relies on.
    bool faites[3];
    IssueQuitter issue = validerSauvegardes(toutes, 3, faites);
    return {faites[0], faites[1], faites[2], issue};
}

SauvegardeClient sauverTablesClient(const TablesClient& t) {
    VerrouDonnee verrou;
    const Clients& k = t.clients;
    Sauvegarde clients;
    // Only the clients are written back, although chargerTablesClient also loads the catalogue.
    preparerClients(k.tNumClient, k.tCagnotte, k.tSus, k.tLogClient, k.inst, clients);
    Sauvegarde* seule[] = {&clients};
    bool faite = false;
    IssueQuitter issue = validerSauvegardes(seule, 1, &faite);
    return {faite, issue};
}

int chargerCatalogue(ColInt& tRef, ColFloat& tPoids, ColFloat& tVol, ColFloat& tPrix, int tPhysique, Instantane& inst) {
    return charger<CATALOGUE>(tPhysique, inst, tRef, tPoids, tVol, tPrix);
}

bool preparerCatalogue(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                       int tLogArticle, const Instantane& inst, Sauvegarde& s, const PromotionsVues* promotions) {
    return preparerSauvegarde(s, CATALOGUE, versLignes<CATALOGUE>(tLogArticle, tRef, tPoids, tVol, tPrix), inst,
                              nullptr, promotions);
}

int chargerClients(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int tPhysique, Instantane& inst) {
    return charger<CLIENTS>(tPhysique, inst, tNumClient, tCagnotte, tSus);
}

bool preparerClients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogClient,
                     const Instantane& inst, Sauvegarde& s) {
    return preparerSauvegarde(s, CLIENTS, versLignes<CLIENTS>(tLogClient, tNumClient, tCagnotte, tSus), inst);
}

int chargerPromotions(ColInt& tRefReduc, ColInt& tReduc, int tPhysique, Instantane& inst) {
    return charger<PROMOTIONS>(tPhysique, inst, tRefReduc, tReduc);
}

bool preparerPromotions(const ColInt& tRefReduc, const ColInt& tReduc, int tLogReduc, const Instantane& inst,
                        Sauvegarde& s, const Sauvegarde* catalogue) {
    return preparerSauvegarde(s, PROMOTIONS, versLignes<PROMOTIONS>(tLogReduc, tRefReduc, tReduc), inst, catalogue);
}

bool validerSauvegarde(Sauvegarde& s) {
    Sauvegarde* seule[] = {&s};
    bool faite = false;
    // The IssueQuitter is dropped here; the caller learns only whether the file was replaced.
    validerSauvegardes(seule, 1, &faite);
    return faite;
}

bool lireMotDePasseEnregistre(char* mot, std::size_t capacite, std::size_t& longueur, int& decalage) {
    SourceFichier s;
    if (ouvrirDonnee(s, CHEMIN_MDP) != 0) return false;
    // errnum is tested after the read, because a read error could otherwise pass for the end of
    // the word and let a truncated password through.
    bool ok = lireMotDePasse(s, mot, capacite, longueur, decalage) && s.errnum == 0;
    // The buffer still holds password bytes; explicit_bzero is used because a plain memset before
    // the end of its life may be optimised away.
    explicit_bzero(s.tampon, sizeof s.tampon);
    fermerDonnee(s);
    return ok;
}

int remplacerMotDePasse(const char* octets, std::size_t n) {
    // restaurerBoutique calls this with its own VerrouDonnee still alive, so this take must be
    // able to nest.
    VerrouDonnee verrou;
    int e = peutEcrire(CHEMIN_MDP);
    // A missing file is no obstacle: it will be created with 0600.
    if (e == ENOENT) e = 0;
    if (e != 0) return e;
    Etiquette ancien;
    mode_t droits = 0600;
    // Keeps the group's read and write bits but drops those of others and any execute bit: 0644 &
    // 0660 gives 0640, and so 0640 in the end. An old 0400 becomes 0600.
    if (regarder(CHEMIN_MDP, ancien) == 0 && ancien.ordinaire) droits |= ancien.droits & 0660;
    return remplacerFichier(CHEMIN_MDP, octets, n, droits, Droits::Exacts);
}
