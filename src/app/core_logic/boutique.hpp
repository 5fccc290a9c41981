#pragma once
// Les tables d'une console chargées et sauvées d'un seul tenant, sous le verrou de
// donnee/ : les écrans n'appellent que ces quatre fonctions pour leurs fichiers.

#include "app/core_logic/client.hpp"
#include "app/core_logic/responsable.hpp"

// Ce que le stockage voit d'une table d'une boucle : ses colonnes, son compte et
// l'instantané de son fichier, que la boucle déclare et garde.
struct Catalogue {
    ColInt& tRef;
    ColFloat& tPoids;
    ColFloat& tVol;
    ColFloat& tPrix;
    int& tLogArticle;
    Instantane& inst;
};
struct Clients {
    ColInt& tNumClient;
    ColFloat& tCagnotte;
    ColInt& tSus;
    int& tLogClient;
    Instantane& inst;
};
struct Promotions {
    ColInt& tRefReduc;
    ColInt& tReduc;
    int& tLogReduc;
    Instantane& inst;
};

struct TablesResp {
    Catalogue catalogue;
    Clients clients;
    Promotions promotions;
};
struct TablesClient {
    Catalogue catalogue;
    Clients clients;
};

// Ce que le quitter du responsable a remplacé.
struct SauvegardesResp {
    bool articles = false, clients = false, reductions = false;
};

// Lancé hors de la boutique (pas de donnee/ dans le répertoire de travail) : le dire.
void avertirSiHorsBoutique();
// Les chargements de la console, dans leur ordre ; un fichier qui ne s'ouvre pas donne
// une table vide : jamais de compte négatif.
void chargerTablesResp(const TablesResp& t);
void chargerTablesClient(const TablesClient& t);
// Les trois tables écrites et sur le disque avant d'être mises en place ensemble.
SauvegardesResp sauverTablesResp(const TablesResp& t);
// Seule la table des clients (les cagnottes) ; vrai si elle est remplacée.
bool sauverTablesClient(const TablesClient& t);
