#include "app/saisie.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/nombres.hpp"
#include "app/sortie.hpp"

namespace {

// Attend (sans tourner) que l'entrée standard ait de quoi lire ; faux si poll échoue.
bool attendreEntree() {
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, -1) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

// Tampon de l'entrée standard : la sortie est vidée avant chaque attente.
struct EntreeStandard : SourceTamponnee<EntreeStandard, 1 << 16> {
    bool epuisee = false;
    bool secret = false;          // un secret est en cours de lecture
    std::size_t debutSecret = 0;  // son premier octet dans le tampon

    bool remplir() {
        if (epuisee) return false;
        if (secret) {
            explicit_bzero(tampon, fin);  // les octets du secret déjà lus
            debutSecret = 0;
        }
        viderSortie();
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, tampon, sizeof tampon - 1);
            if (n > 0) {
                recu(static_cast<std::size_t>(n));
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            // Une entrée non bloquante (partagée avec un programme qui l'a voulue ainsi) :
            // une pause de l'utilisateur n'est pas la fin, on attend qu'il tape.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && attendreEntree()) continue;
            epuisee = true;  // fin de l'entrée, ou entrée illisible
            return false;
        }
    }
};

EntreeStandard entree;

bool verdict(Lu lu) {
    if (lu == Lu::Fin) arretFinEntree();
    return lu == Lu::Ok;
}

// Echo coupé le temps d'une saisie secrète, rétabli sur toutes les sorties :
// un signal qui termine rend le terminal (et jette ce qui a été tapé sans être
// lu), un arrêt (Ctrl-Z) le rend aussi, et la reprise coupe l'écho de nouveau.
// Les gestionnaires n'appellent que des fonctions sûres dans un signal.
struct termios reglagesSauves, reglagesSansEcho;
volatile sig_atomic_t echoCoupe = 0;
// Ceux qui terminent le programme par défaut (hors ses propres fautes, laissées aux
// sanitizers, et SIGPIPE, SIGXFSZ, ignorés), puis les arrêts et la reprise.
constexpr int NB_SIGNAUX = 16;
const int signauxSurveilles[NB_SIGNAUX] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                           SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
struct sigaction anciensGestes[NB_SIGNAUX];
bool installe[NB_SIGNAUX];

// Seul le groupe au premier plan touche au terminal : après bg, rien ne s'arrête. Un
// terminal qui n'est pas celui qui contrôle le programme (setsid, ou les flux sur un autre
// terminal) n'a pas de premier plan pour lui : aucun SIGTTOU ne peut l'arrêter, il y touche.
bool auPremierPlan() {
    pid_t groupe = tcgetpgrp(STDIN_FILENO);
    return groupe < 0 || groupe == getpgrp();
}

// Les signaux dont l'action par défaut arrête le processus au lieu de le terminer.
bool estArret(int sig) { return sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU; }

// Remet l'action par défaut, débloque et relance le signal.
void relancerParDefaut(int sig) {
    struct sigaction parDefaut {};
    parDefaut.sa_handler = SIG_DFL;
    sigemptyset(&parDefaut.sa_mask);
    sigaction(sig, &parDefaut, nullptr);
    sigset_t lui;
    sigemptyset(&lui);
    sigaddset(&lui, sig);
    sigprocmask(SIG_UNBLOCK, &lui, nullptr);
    raise(sig);
}

void surSignal(int sig);

struct sigaction gesteSurveillance() {
    struct sigaction geste {};
    geste.sa_handler = surSignal;
    geste.sa_flags = SA_RESTART;  // la lecture reprend après un arrêt
    sigemptyset(&geste.sa_mask);
    for (int autre : signauxSurveilles) sigaddset(&geste.sa_mask, autre);
    return geste;
}

// La saisie reprend : l'écho se coupe de nouveau, au premier plan seulement.
void reprendreSansEcho() {
    if (echoCoupe && auPremierPlan()) tcsetattr(STDIN_FILENO, TCSANOW, &reglagesSansEcho);
}

void surSignal(int sig) {
    if (sig == SIGCONT) {
        reprendreSansEcho();
        return;
    }
    if (echoCoupe && auPremierPlan()) {
        if (!estArret(sig)) tcflush(STDIN_FILENO, TCIFLUSH);
        tcsetattr(STDIN_FILENO, TCSANOW, &reglagesSauves);
    }
    relancerParDefaut(sig);
    if (estArret(sig)) {
        // Reprise, ou arrêt écarté (un groupe orphelin ne s'arrête pas) : le gestionnaire
        // revient pour le prochain arrêt, et l'écho se coupe comme après SIGCONT.
        struct sigaction geste = gesteSurveillance();
        sigaction(sig, &geste, nullptr);
        reprendreSansEcho();
    }
}

// Un signal ignoré au départ le reste : aucun gestionnaire pour lui.
void surveillerSignaux() {
    struct sigaction geste = gesteSurveillance();
    for (int i = 0; i < NB_SIGNAUX; ++i) {
        installe[i] =
            sigaction(signauxSurveilles[i], nullptr, &anciensGestes[i]) == 0 && anciensGestes[i].sa_handler != SIG_IGN;
        if (installe[i]) sigaction(signauxSurveilles[i], &geste, nullptr);
    }
}

void rendreSignaux() {
    for (int i = 0; i < NB_SIGNAUX; ++i)
        if (installe[i]) sigaction(signauxSurveilles[i], &anciensGestes[i], nullptr);
}

bool couperEcho() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &reglagesSauves) != 0) return false;
    reglagesSansEcho = reglagesSauves;
    reglagesSansEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    surveillerSignaux();
    echoCoupe = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &reglagesSansEcho) != 0) {
        echoCoupe = 0;
        rendreSignaux();
        return false;
    }
    return true;
}

// Les signaux surveillés restent en attente du rétablissement jusqu'au retour des anciens
// gestes : une reprise qui couperait l'écho entre les deux le laisserait coupé pour de bon,
// et un signal de fin arrivé entre-temps trouve l'écho déjà rendu. SIGTTOU passe : en
// arrière-plan, le programme s'arrête au rétablissement plutôt que d'écrire le réglage du
// terminal d'un autre.
void retablirEcho() {
    sigset_t enAttente, avant;
    sigemptyset(&enAttente);
    for (int sig : signauxSurveilles)
        if (sig != SIGTTOU) sigaddset(&enAttente, sig);
    sigprocmask(SIG_BLOCK, &enAttente, &avant);
    tcsetattr(STDIN_FILENO, TCSANOW, &reglagesSauves);
    echoCoupe = 0;
    rendreSignaux();
    sigprocmask(SIG_SETMASK, &avant, nullptr);
}

// À partir d'ici, les octets lus sont un secret : effacerSecret les efface du tampon.
void commencerSecret() {
    entree.secret = true;
    entree.debutSecret = entree.pos;
}
void effacerSecret() {
    if (entree.pos > entree.debutSecret)
        explicit_bzero(entree.tampon + entree.debutSecret, entree.pos - entree.debutSecret);
    entree.secret = false;
}

void garder(char* dest, std::size_t capacite, std::size_t& longueur, int c) {
    if (longueur < capacite) dest[longueur] = static_cast<char>(c);
    ++longueur;
}

}  // namespace

void arretFinEntree() {
    erreur<rouge("ERREUR : Fin de l'entrée, arrêt sans sauvegarde.") + "\n">();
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
        commencerSecret();
        for (int c = entree.voir(); c >= 0 && !estBlanc(c); c = entree.voir()) {
            garder(mot, capacite, longueur, c);
            entree.prendre();
        }
        effacerSecret();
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
        commencerSecret();
        for (int c = entree.voir(); c >= 0 && c != '\n'; c = entree.voir()) {
            garder(ligne, capacite, longueur, c);
            entree.prendre();
        }
        effacerSecret();
        if (entree.voir() == '\n') entree.prendre();
    }
    if (coupe) {
        retablirEcho();
        ecrire<"\n">();
    }
    if (vide) arretFinEntree();
}
