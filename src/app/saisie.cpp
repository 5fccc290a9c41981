#include "app/saisie.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

#include "app/nombres.hpp"
#include "app/sortie.hpp"

namespace {

// Tampon de l'entrée standard : la sortie est vidée avant chaque attente.
struct EntreeStandard {
    char tampon[1 << 16];
    std::size_t pos = 0;
    std::size_t fin = 0;
    bool epuisee = false;

    bool remplir() {
        if (epuisee) return false;
        viderSortie();
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, tampon, sizeof tampon);
            if (n > 0) {
                pos = 0;
                fin = static_cast<std::size_t>(n);
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            epuisee = true;  // fin de l'entrée, ou entrée illisible
            return false;
        }
    }
    int voir() {
        if (pos == fin && !remplir()) return -1;
        return static_cast<unsigned char>(tampon[pos]);
    }
    void prendre() { ++pos; }
};

EntreeStandard entree;

bool verdict(Lu lu) {
    if (lu == Lu::Fin) arretFinEntree();
    return lu == Lu::Ok;
}

// Echo coupé le temps d'une saisie secrète, rétabli sur toutes les sorties,
// signaux d'interruption compris.
struct termios reglagesSauves;
volatile sig_atomic_t echoCoupe = 0;
const int signauxSurveilles[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction anciensGestes[3];

void retablirSurSignal(int sig) {
    if (echoCoupe) tcsetattr(STDIN_FILENO, TCSANOW, &reglagesSauves);
    struct sigaction parDefaut {};
    parDefaut.sa_handler = SIG_DFL;
    sigemptyset(&parDefaut.sa_mask);
    sigaction(sig, &parDefaut, nullptr);
    raise(sig);
}

bool couperEcho() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &reglagesSauves) != 0) return false;
    struct sigaction geste {};
    geste.sa_handler = retablirSurSignal;
    sigemptyset(&geste.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(signauxSurveilles[i], &geste, &anciensGestes[i]);
    struct termios sansEcho = reglagesSauves;
    sansEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    echoCoupe = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &sansEcho) != 0) {
        echoCoupe = 0;
        for (int i = 0; i < 3; ++i) sigaction(signauxSurveilles[i], &anciensGestes[i], nullptr);
        return false;
    }
    return true;
}

void retablirEcho() {
    tcsetattr(STDIN_FILENO, TCSANOW, &reglagesSauves);
    echoCoupe = 0;
    for (int i = 0; i < 3; ++i) sigaction(signauxSurveilles[i], &anciensGestes[i], nullptr);
}

void garder(char* dest, std::size_t capacite, std::size_t& longueur, int c) {
    if (longueur < capacite) dest[longueur] = static_cast<char>(c);
    ++longueur;
}

}  // namespace

void arretFinEntree() {
    erreur(ROUGE "ERREUR : Fin de l'entrée, arrêt sans sauvegarde." FIN_COULEUR "\n");
    viderSortie();
    std::exit(0);
}

bool lireInt(int& valeur) { return verdict(lireEntier(entree, valeur)); }
bool lireFloat(float& valeur) { return verdict(lireReel(entree, valeur, false)); }
bool lireDouble(double& valeur) { return verdict(lireReel(entree, valeur, false)); }

void viderLigne() {
    for (;;) {
        if (entree.pos == entree.fin && !entree.remplir()) return;
        const char* debut = entree.tampon + entree.pos;
        const void* nl = std::memchr(debut, '\n', entree.fin - entree.pos);
        if (nl) {
            entree.pos += static_cast<std::size_t>(static_cast<const char*>(nl) - debut) + 1;
            return;
        }
        entree.pos = entree.fin;
    }
}

void lireMotSecret(char* mot, std::size_t capacite, std::size_t& longueur) {
    bool coupe = couperEcho();
    longueur = 0;
    Lu lu = sauterBlancs(entree);
    if (lu == Lu::Ok) {
        for (int c = entree.voir(); c >= 0 && !estBlanc(c); c = entree.voir()) {
            garder(mot, capacite, longueur, c);
            entree.prendre();
        }
    }
    if (coupe) retablirEcho();
    if (lu == Lu::Fin) arretFinEntree();
}

void lireLigneSecrete(char* ligne, std::size_t capacite, std::size_t& longueur) {
    bool coupe = couperEcho();
    viderLigne();  // le reste de la ligne du choix d'interface
    longueur = 0;
    bool vide = entree.voir() < 0;
    if (!vide) {
        for (int c = entree.voir(); c >= 0 && c != '\n'; c = entree.voir()) {
            garder(ligne, capacite, longueur, c);
            entree.prendre();
        }
        if (entree.voir() == '\n') entree.prendre();
    }
    if (coupe) {
        retablirEcho();
        ecrire("\n");
    }
    if (vide) arretFinEntree();
}
