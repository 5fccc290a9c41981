#pragma once
// Accès aux fichiers de données : lecture en flot de nombres, copie de
// secours d'un fichier lu en partie, et sauvegarde sûre (fichier temporaire,
// fsync, rename) qui laisse l'ancien fichier entier en cas d'échec.

#include <cstdio>

#include "app/nombres.hpp"
#include "app/sortie.hpp"

// Source de nombres sur un fichier ouvert en lecture.
struct SourceFichier {
    std::FILE* f = nullptr;
    int suivant = -2;  // -2 : pas encore lu
    int voir() {
        if (suivant == -2) suivant = getc_unlocked(f);
        return suivant < 0 ? -1 : suivant;
    }
    void prendre() { suivant = -2; }
};

struct Chargement {
    SourceFichier source;
    const char* chemin = nullptr;
};

// Ouvre le fichier ; faux (errno posé) s'il ne peut pas l'être.
bool ouvrirChargement(Chargement& ch, const char* chemin);
// Vrai s'il reste autre chose que des blancs à lire.
bool resteALire(Chargement& ch);
// Ferme. Un fichier lu en partie est copié en ".bak" ; apresTableauPlein
// fait précéder l'avertissement d'un saut de ligne. Renvoie faux (errno
// posé) si la lecture elle-même a échoué.
bool terminerChargement(Chargement& ch, bool lu_en_entier, bool apresTableauPlein);

struct Ecriture {
    char octets[1 << 13];
    Tampon tampon{octets, sizeof octets};  // le contenu, écrit sur le temporaire
    const char* chemin = nullptr;
    char temporaire[256] = {};
    int errnum = 0;
};

// Crée "chemin.tmp" ; secret : droits 0600, sinon ceux du fichier remplacé.
bool commencerEcriture(Ecriture& e, const char* chemin, bool secret);
// Vide sur le disque et renomme sur le fichier visé. En cas d'échec, le
// temporaire est supprimé, errnum garde la cause, l'ancien fichier reste.
bool terminerEcriture(Ecriture& e);
