/*
 * Loads and saves a console's tables as one unit, each load or save holding a VerrouDonnee from
 * start to finish. Loading fills the caller's columns, counts and snapshots through references.
 * Saving prepares Sauvegarde objects from those same tables and snapshots, then hands them to a
 * single validerSauvegardes call.
 */
#include "app/core_logic/boutique.hpp"

namespace {

void charger(const Catalogue& c) {
    c.tLogArticle = chargementArticles(c.tRef, c.tPoids, c.tVol, c.tPrix, CAPACITE, c.inst);
    if (c.tLogArticle < 0) c.tLogArticle = 0;
}

void charger(const Clients& c) {
    c.tLogClient = charger_clients(c.tNumClient, c.tCagnotte, c.tSus, CAPACITE, c.inst);
    if (c.tLogClient < 0) c.tLogClient = 0;
}

void charger(const Promotions& p) {
    p.tLogReduc = chargementReduc(p.tRefReduc, p.tReduc, CAPACITE, p.inst);
    if (p.tLogReduc < 0) p.tLogReduc = 0;
}

}  // namespace

void avertirSiHorsBoutique() { avertirSiDonneeAbsent(); }

void chargerTablesResp(const TablesResp& t) {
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
    retirerJournalGarde();
    const Catalogue& c = t.catalogue;
    const Clients& k = t.clients;
    const Promotions& p = t.promotions;
    Sauvegarde articles, clients, reductions;
    PromotionsVues promotions;
    // The promotions view must be built before the articles are prepared, since sauvegardArticles
    // receives it; the articles in turn must be prepared before the reductions, which receive
    // &articles.
    voirPromotions(p.tRefReduc, p.tReduc, p.tLogReduc, p.inst, promotions);
    sauvegardArticles(c.tRef, c.tPoids, c.tVol, c.tPrix, c.tLogArticle, c.inst, articles, &promotions);
    sauvegarde_clients(k.tNumClient, k.tCagnotte, k.tSus, k.tLogClient, k.inst, clients);
    sauvegardeReduc(p.tRefReduc, p.tReduc, p.tLogReduc, p.inst, reductions, &articles);
    Sauvegarde* toutes[] = {&articles, &clients, &reductions};
    bool faites[3];
    validerSauvegardes(toutes, 3, faites);
    // faites follows the order of toutes, and the returned struct takes the same order: articles,
    // clients, reductions. Reordering one means reordering the others.
    return {faites[0], faites[1], faites[2]};
}

bool sauverTablesClient(const TablesClient& t) {
    VerrouDonnee verrou;
    retirerJournalGarde();
    const Clients& k = t.clients;
    Sauvegarde clients;
    sauvegarde_clients(k.tNumClient, k.tCagnotte, k.tSus, k.tLogClient, k.inst, clients);
    Sauvegarde* seule[] = {&clients};
    bool faite = false;
    validerSauvegardes(seule, 1, &faite);
    return faite;
}
