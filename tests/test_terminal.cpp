// Sur un vrai terminal (pseudo-terminal) : les mots de passe ne s'affichent jamais ; l'écho
// revient après chaque saisie secrète et après tout signal qui arrête le programme (Ctrl-C,
// Ctrl-\, SIGTERM et les autres), même sous une pluie de signaux ; Ctrl-Z puis la reprise,
// SIGSTOP, le groupe orphelin et l'arrière-plan laissent le réglage du shell ; ce qui est tapé
// est jeté par un signal de fin ; la sortie et l'erreur arrivent dans l'ordre du dialogue.

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>
#include <sys/stat.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "boutique.hpp"
#include "textes.hpp"

namespace {

// Assez de tours pour qu'une reprise tombe, au moins une fois, entre le rétablissement de
// l'écho et la fin de la saisie, si rien ne l'y empêche.
constexpr int TOURS_DE_PLUIE = 300;

// Le groupe de processus du programme dans son terminal.
enum class Groupe {
    Orphelin,         // lancé seul (fils de forkpty) : son parent est hors de la session, rien ne l'arrête
    SousUnShell,      // un « shell » le lance dans son propre groupe au premier plan : Ctrl-Z l'arrête
    ShellQuiReprend,  // le même, qui reprend le terminal à l'arrêt et le relance en arrière-plan
    ShellQuiRend,     // le même, qui le remet au premier plan (fg) quand le test le lui demande
    HorsDeLaSession,  // lancé par setsid : le terminal de ses flux n'est pas celui qui le contrôle
};

struct Terminal {
    int maitre = -1;
    pid_t pid = -1;        // le fils du pseudo-terminal
    pid_t programme = -1;  // le magasin lui-même (le même, sauf sous un « shell »)
    int rapport = -1;      // ShellQuiReprend : un octet quand le programme s'est arrêté en arrière-plan
    int ordre = -1;        // ShellQuiRend : un octet écrit ici le remet au premier plan
    std::string ecran;     // tout ce que le terminal a affiché
    RepertoireTemporaire rep;

    explicit Terminal(Groupe groupe = Groupe::Orphelin, void (*avantExec)() = nullptr) {
        poserBoutique(rep.chemin, boutique());
        int tube[2], suivi[2], fg[2];
        if (pipe(tube) != 0 || pipe(suivi) != 0 || pipe(fg) != 0) std::abort();
        pid = forkpty(&maitre, nullptr, nullptr, nullptr);
        if (pid == 0) {
            close(tube[0]);
            close(suivi[0]);
            close(fg[1]);
            if (chdir(rep.chemin.c_str()) != 0) _exit(126);
            if (groupe == Groupe::HorsDeLaSession) {
                pid_t g = fork();
                if (g > 0) {
                    if (write(tube[1], &g, sizeof g) != sizeof g) _exit(126);
                    int etat = 0;
                    while (waitpid(g, &etat, 0) < 0) {
                    }
                    _exit(WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat));
                }
                if (setsid() < 0) _exit(126);
            } else if (groupe != Groupe::Orphelin) {
                pid_t g = fork();
                if (g > 0) jouerLeShell(g, groupe, tube[1], suivi[1], fg[0]);
                setpgid(0, 0);
                signal(SIGTTOU, SIG_IGN);
                tcsetpgrp(0, getpid());
                signal(SIGTTOU, SIG_DFL);
            } else {
                pid_t moi = getpid();
                if (write(tube[1], &moi, sizeof moi) != sizeof moi) _exit(126);
            }
            close(tube[1]);
            close(suivi[1]);
            close(fg[0]);
            if (avantExec) avantExec();
            execl(MAGASIN, "magasin", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(tube[1]);
        close(suivi[1]);
        close(fg[0]);
        if (read(tube[0], &programme, sizeof programme) != sizeof programme) programme = -1;
        close(tube[0]);
        rapport = suivi[0];
        ordre = fg[1];
    }

    // Le « shell » : il attend son travail, et, s'il reprend, à son premier arrêt il reprend le
    // terminal, y met son propre réglage (sans ICANON), relance le travail en arrière-plan et
    // dit quand celui-ci s'est arrêté de nouveau (SIGTTIN, en lisant le terminal) ; s'il rend,
    // il le remet ensuite au premier plan (fg) dès qu'un octet arrive par 'ordre'.
    [[noreturn]] static void jouerLeShell(pid_t g, Groupe groupe, int tube, int suivi, int ordre) {
        setpgid(g, g);
        if (write(tube, &g, sizeof g) != sizeof g) _exit(126);
        int etat = 0;
        if (groupe == Groupe::ShellQuiReprend || groupe == Groupe::ShellQuiRend) {
            while (waitpid(g, &etat, WUNTRACED) < 0) {
            }
            if (WIFSTOPPED(etat)) {
                signal(SIGTTOU, SIG_IGN);
                tcsetpgrp(0, getpgrp());
                termios reglage{};
                tcgetattr(0, &reglage);
                reglage.c_lflag &= ~static_cast<tcflag_t>(ICANON);
                tcsetattr(0, TCSANOW, &reglage);
                kill(g, SIGCONT);
                while (waitpid(g, &etat, WUNTRACED) < 0) {
                }
                if (write(suivi, "x", 1) != 1) _exit(126);
                char c;
                if (groupe == Groupe::ShellQuiRend && WIFSTOPPED(etat) && read(ordre, &c, 1) == 1) {
                    tcsetpgrp(0, g);
                    kill(g, SIGCONT);
                }
            }
        }
        while (waitpid(g, &etat, 0) < 0) {
        }
        _exit(WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat));
    }
    ~Terminal() {
        if (programme > 0) kill(programme, SIGKILL);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (maitre >= 0) close(maitre);
        if (rapport >= 0) close(rapport);
        if (ordre >= 0) close(ordre);
    }

    // Vrai quand le magasin est arrêté (état T de /proc), au plus 5 s d'attente.
    bool attendreArret() {
        for (int i = 0; i < 500; ++i) {
            std::string stat = lireFichier("/proc/" + std::to_string(programme) + "/stat");
            std::size_t fin = stat.rfind(')');
            if (fin != std::string::npos && fin + 2 < stat.size() && stat[fin + 2] == 'T') return true;
            usleep(10000);
        }
        return false;
    }
    // Attend que le programme ait rétabli l'écho.
    bool attendreEcho() {
        for (int i = 0; i < 500 && !echo(); ++i) usleep(10000);
        return echo();
    }

    // Lit l'écran jusqu'à voir 'attendu' (ou 5 s).
    bool attendre(const std::string& attendu) {
        auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ecran.find(attendu) == std::string::npos) {
            if (std::chrono::steady_clock::now() > limite) return false;
            pollfd p{maitre, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char t[4096];
            ssize_t n = read(maitre, t, sizeof t);
            if (n <= 0) return false;
            ecran.append(t, static_cast<std::size_t>(n));
        }
        return true;
    }
    bool echo() {
        termios t{};
        tcgetattr(maitre, &t);
        return (t.c_lflag & ECHO) != 0;
    }
    // Le réglage que le « shell » met en reprenant le terminal : sans ICANON.
    bool reglageDuShell() {
        termios t{};
        tcgetattr(maitre, &t);
        return (t.c_lflag & ICANON) == 0;
    }
    // Ctrl-Z, puis attend (5 s au plus) que le « shell » dise le programme arrêté en arrière-plan.
    bool ctrlZPuisArretEnArrierePlan() {
        taper("\x1a");
        pollfd p{rapport, POLLIN, 0};
        return poll(&p, 1, 5000) == 1;
    }
    // Choisit l'interface responsable et attend la saisie du mot de passe, écho coupé ;
    // faux si le programme n'y arrive pas.
    bool jusquAuMotDePasse() {
        if (!attendre("interface n°: ")) return false;
        taper("1\n");
        return attendre("responsable : ") && attendreSansEcho();
    }
    // Attend que le programme ait coupé l'écho avant de taper le secret.
    bool attendreSansEcho() {
        for (int i = 0; i < 500 && echo(); ++i) usleep(10000);
        return !echo();
    }
    void taper(const std::string& s) { ASSERT_EQ(write(maitre, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
    // Vrai quand le programme a fini (état dans etat), au plus 5 s d'attente ; rien n'est tapé.
    bool attendreFin(int& etat) {
        for (int i = 0; i < 5000; ++i) {
            if (waitpid(pid, &etat, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            usleep(1000);
        }
        return false;
    }
    int finir() {
        attendre("\x04\x04impossible");  // lit jusqu'à la fermeture
        int etat = 0;
        waitpid(pid, &etat, 0);
        pid = -1;
        return etat;
    }
};

// La connexion puis un changement de mot de passe ("Cachette", décalage 2). À la saisie
// secrète n (0 : la connexion, 1 : le nouveau mot, 2 : sa confirmation), écho coupé,
// appelle auPoint, et s'arrête là s'il rend faux.
void changerLeMotDePasse(Terminal& t, int n = -1, const std::function<bool()>& auPoint = {}) {
    struct Etape {
        const char* mot;
        const char* suite;   // tapé après le secret et sa réponse
        const char* invite;  // ce qui précède la saisie suivante
    };
    const Etape etapes[] = {{"secret\n", "13\n1\n", "LETTRES\r\n\t"},
                            {"Cachette\n", "", "le mot de passe.\r\n\t"},
                            {"Cachette\n", "", "décalage\r\n"}};
    ASSERT_TRUE(t.attendre("interface n°: "));
    t.taper("1\n");
    ASSERT_TRUE(t.attendre("responsable : "));
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(t.attendreSansEcho()) << "saisie " << k;
        if (k == n && !auPoint()) return;
        t.taper(etapes[k].mot);
        if (k == 0) {
            ASSERT_TRUE(t.attendre("Vous choisissez: "));
            EXPECT_TRUE(t.echo());
            t.taper(etapes[k].suite);
        }
        ASSERT_TRUE(t.attendre(etapes[k].invite)) << "saisie " << k;
    }
    EXPECT_TRUE(t.echo());
    t.taper("2\n");
    ASSERT_TRUE(t.attendre("Vous choisissez: "));
    t.taper("14\n");
}

// Tape le mot de passe à sa saisie, quitte au menu, puis vérifie la fin : le statut 0, rien de
// 'jamaisAffiche' à l'écran, l'écho rendu.
void connecterPuisQuitter(Terminal& t, const std::string& jamaisAffiche) {
    t.taper("secret\n");
    ASSERT_TRUE(t.attendre("Vous choisissez: "));
    t.taper("14\n");
    int etat = t.finir();
    EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
    EXPECT_EQ(t.ecran.find(jamaisAffiche), std::string::npos) << t.ecran;
    EXPECT_TRUE(t.echo());
}

TEST(Terminal, MotsDePasseJamaisAffiches) {
    Terminal t;
    changerLeMotDePasse(t);
    if (HasFatalFailure()) return;
    int etat = t.finir();
    EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
    EXPECT_EQ(t.ecran.find("secret"), std::string::npos);
    EXPECT_EQ(t.ecran.find("Cachette"), std::string::npos);
    EXPECT_NE(t.ecran.find("responsable : \r\n+---"), std::string::npos);  // saut de ligne après la saisie
    EXPECT_TRUE(t.echo());
    EXPECT_EQ(lireFichier(t.rep.chemin + "/donnee/mdp.txt"), "Ecejgvvg 2");
}

// Le terminal traduit chaque saut de ligne en retour chariot et saut de ligne.
std::string commeAffiche(const std::string& texte) {
    std::string s;
    for (char c : texte) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return s;
}

// Sortie et erreur tamponnées à part arrivent sur l'écran dans l'ordre du dialogue.
TEST(Terminal, SortieEtErreurDansLOrdreDuDialogue) {
    Terminal t;
    ASSERT_TRUE(t.attendre("interface n°: "));
    t.taper("2\n");
    ASSERT_TRUE(t.attendre(INVITE_NUM));
    t.taper("5\n");
    ASSERT_TRUE(t.attendre(ERREUR_NUM));
    t.taper("7\n");
    ASSERT_TRUE(t.attendre(commeAffiche(QUESTION_BUDGET)));
    EXPECT_NE(t.ecran.find(INVITE_NUM + "5\r\n" + ERREUR_NUM + "7\r\n" + commeAffiche(QUESTION_BUDGET)),
              std::string::npos)
        << t.ecran;
}

TEST(Terminal, CtrlCPendantLaSaisieRetablitLEcho) {
    Terminal t;
    ASSERT_TRUE(t.jusquAuMotDePasse());
    t.taper("\x03");
    int etat = t.finir();
    EXPECT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGINT);
    EXPECT_TRUE(t.echo());
}

// Ctrl-Z pendant chaque saisie secrète, deux fois : l'écho revient pendant chaque arrêt,
// se coupe à chaque reprise, et le secret tapé ensuite ne s'affiche pas.
TEST(Terminal, ArretEtRepriseAChaqueSaisieSecrete) {
    for (int n = 0; n < 3; ++n) {
        Terminal t(Groupe::SousUnShell);
        changerLeMotDePasse(t, n, [&] {
            for (int arret = 1; arret <= 2; ++arret) {  // le gestionnaire revient pour l'arrêt suivant
                t.taper("\x1a");
                EXPECT_TRUE(t.attendreArret()) << "saisie " << n << ", arrêt " << arret;
                EXPECT_TRUE(t.echo()) << "saisie " << n << ", arrêt " << arret;
                kill(t.programme, SIGCONT);
                EXPECT_TRUE(t.attendreSansEcho()) << "saisie " << n;  // la reprise coupe l'écho de nouveau
            }
            return true;
        });
        if (HasFatalFailure()) return;
        int etat = t.finir();
        EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0) << "saisie " << n;
        EXPECT_EQ(t.ecran.find("secret"), std::string::npos) << "saisie " << n;
        EXPECT_EQ(t.ecran.find("Cachette"), std::string::npos) << "saisie " << n;
        EXPECT_EQ(lireFichier(t.rep.chemin + "/donnee/mdp.txt"), "Ecejgvvg 2") << "saisie " << n;
        EXPECT_TRUE(t.echo());
    }
}

// Ctrl-\ pendant chaque saisie secrète : le programme finit par SIGQUIT, l'écho rétabli.
TEST(Terminal, QuitterParCtrlAntiSlashRetablitLEcho) {
    for (int n = 0; n < 3; ++n) {
        Terminal t;
        changerLeMotDePasse(t, n, [&] {
            t.taper("\x1c");
            return false;
        });
        if (HasFatalFailure()) return;
        int etat = t.finir();
        EXPECT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGQUIT) << "saisie " << n;
        EXPECT_TRUE(t.echo()) << "saisie " << n;
        EXPECT_EQ(lireFichier(t.rep.chemin + "/donnee/mdp.txt"), MDP) << "saisie " << n;
    }
}

// Lancé avec SIGINT ignoré, le programme le reste : Ctrl-C ne l'arrête pas.
TEST(Terminal, SigintIgnoreAuDepartLeReste) {
    Terminal t(Groupe::Orphelin, [] { signal(SIGINT, SIG_IGN); });
    ASSERT_TRUE(t.jusquAuMotDePasse());
    t.taper("\x03");
    usleep(50000);
    connecterPuisQuitter(t, "secret");
}

// Tout signal qui termine le programme pendant une saisie secrète rend l'écho d'abord.
TEST(Terminal, AutresSignauxDeFinRetablissentLEcho) {
    for (int sig : {SIGHUP, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR}) {
        Terminal t;
        ASSERT_TRUE(t.jusquAuMotDePasse()) << strsignal(sig);
        kill(t.programme, sig);
        int etat = t.finir();
        EXPECT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == sig) << strsignal(sig);
        EXPECT_TRUE(t.echo()) << strsignal(sig);
    }
}

// Lancé par setsid (ses flux sur un terminal qui n'est pas celui qui le contrôle) : chaque
// signal de fin pendant une saisie secrète rend l'écho, comme au premier plan.
TEST(Terminal, HorsDuTerminalDeControleLEchoRevient) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        Terminal t(Groupe::HorsDeLaSession);
        ASSERT_TRUE(t.jusquAuMotDePasse()) << strsignal(sig);
        kill(t.programme, sig);
        int etat = t.finir();
        EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 128 + sig) << strsignal(sig);
        EXPECT_TRUE(t.echo()) << strsignal(sig);
    }
}

// Lancé seul dans son terminal (un groupe orphelin : son parent est hors de sa session),
// le programme ne peut pas être arrêté par Ctrl-Z : l'arrêt est écarté, l'écho se coupe de
// nouveau, et le mot de passe tapé ensuite ne s'affiche pas. Le début tapé avant Ctrl-Z a
// été jeté par le terminal.
TEST(Terminal, ArretEcarteDansUnGroupeOrphelin) {
    Terminal t;
    ASSERT_TRUE(t.jusquAuMotDePasse());
    t.taper("sec");
    usleep(100000);
    t.taper("\x1a");
    usleep(200000);  // le temps que le gestionnaire rende l'écho, relance l'arrêt, puis le recoupe
    EXPECT_FALSE(t.echo());
    connecterPuisQuitter(t, "sec");
}

// Un signal qui termine le programme pendant une saisie secrète jette d'abord ce qui a été
// tapé sans être lu : le début d'un mot de passe n'arrive pas à la lecture suivante du
// terminal (celle du shell). Le test garde l'esclave ouvert, sans quoi la fin du programme
// jetterait elle-même l'entrée en attente.
TEST(Terminal, SignalDeFinJetteCeQuiAEteTape) {
    Terminal t;
    int esclave = open(ptsname(t.maitre), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(esclave, 0);
    ASSERT_TRUE(t.jusquAuMotDePasse());
    t.taper("sec");
    usleep(200000);  // la discipline de ligne l'a reçu
    kill(t.programme, SIGTERM);
    int etat = 0;
    waitpid(t.pid, &etat, 0);
    t.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGTERM);
    t.taper("\n");
    pollfd p{esclave, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    char lu[64];
    ssize_t n = read(esclave, lu, sizeof lu);
    EXPECT_EQ(std::string(lu, n > 0 ? static_cast<std::size_t>(n) : 0), "\n");
    close(esclave);
}

// Mis en arrière-plan : le shell reprend le terminal après Ctrl-Z, y met son réglage, et
// relance le programme sans lui rendre le terminal. Ni la reprise ni l'arrêt qui suit (il
// lit le terminal : SIGTTIN) ne touchent au réglage du shell.
TEST(Terminal, EnArrierePlanLeReglageDuShellResteLe) {
    Terminal t(Groupe::ShellQuiReprend);
    ASSERT_TRUE(t.jusquAuMotDePasse());
    ASSERT_TRUE(t.ctrlZPuisArretEnArrierePlan()) << "le programme ne s'est pas arrêté en arrière-plan";
    EXPECT_TRUE(t.reglageDuShell()) << "le réglage du shell a été réécrit";
}

// Un processus voisin qui envoie sans arrêt un signal au programme, le temps de sa vie.
struct Pluie {
    pid_t pid = -1;
    Pluie(pid_t cible, int sig) {
        pid = fork();
        if (pid == 0) {
            for (;;) kill(cible, sig);
        }
    }
    ~Pluie() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

// Une pluie de reprises (SIGCONT) pendant la saisie du mot de passe, tour après tour : une
// reprise tombée entre le rétablissement de l'écho et la fin de la saisie le couperait pour
// de bon, jusque dans le shell. L'écho revient au menu et après la fin, à chaque tour.
TEST(Terminal, PluieDeReprisesPendantLaSaisie) {
    for (int tour = 0; tour < TOURS_DE_PLUIE; ++tour) {
        Terminal t;
        ASSERT_TRUE(t.jusquAuMotDePasse()) << "tour " << tour;
        {
            Pluie pluie(t.programme, SIGCONT);
            t.taper("secret\n");
            ASSERT_TRUE(t.attendre("Vous choisissez: ")) << "tour " << tour;
        }
        EXPECT_TRUE(t.echo()) << "au menu, tour " << tour;
        t.taper("14\n");
        int etat = t.finir();
        EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0) << "tour " << tour;
        ASSERT_TRUE(t.echo()) << "après la fin, tour " << tour;
    }
}

// Une pluie de Ctrl-C (SIGINT) à la fin de la saisie du mot de passe : qu'il tombe pendant la
// lecture, pendant le rétablissement ou après, le programme finit l'écho rendu.
TEST(Terminal, PluieDInterruptionsALaFinDeLaSaisie) {
    for (int tour = 0; tour < TOURS_DE_PLUIE; ++tour) {
        Terminal t;
        ASSERT_TRUE(t.jusquAuMotDePasse()) << "tour " << tour;
        t.taper("secret\n");
        Pluie pluie(t.programme, SIGINT);
        int etat = 0;
        ASSERT_TRUE(t.attendreFin(etat)) << "tour " << tour << " : le programme ne finit pas";
        EXPECT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGINT) << "tour " << tour;
        ASSERT_TRUE(t.echo()) << "tour " << tour;
    }
}

// Le rétablissement de l'écho atteint en arrière-plan (la saisie y finit : SIGTTIN, ignoré
// au départ, fait échouer la lecture) : le programme s'y arrête (SIGTTOU) au lieu d'écrire le
// réglage du terminal, qui reste celui du shell ; remis au premier plan, il rétablit le sien.
TEST(Terminal, RetablissementEnArrierePlanAttendLePremierPlan) {
    Terminal t(Groupe::ShellQuiRend, [] { signal(SIGTTIN, SIG_IGN); });
    ASSERT_TRUE(t.jusquAuMotDePasse());
    ASSERT_TRUE(t.ctrlZPuisArretEnArrierePlan()) << "le programme ne s'est pas arrêté en arrière-plan";
    EXPECT_TRUE(t.reglageDuShell()) << "le réglage du shell a été réécrit en arrière-plan";
    ASSERT_EQ(write(t.ordre, "x", 1), 1);
    int etat = t.finir();
    EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
    EXPECT_FALSE(t.reglageDuShell());
    EXPECT_TRUE(t.echo());
}

// Arrêté par SIGSTOP (qui ne passe par aucun gestionnaire) pendant la saisie, puis repris après
// que le shell a rendu l'écho : la reprise le coupe de nouveau, le mot de passe ne s'affiche pas.
TEST(Terminal, RepriseApresSigstopCoupeLEcho) {
    Terminal t;
    ASSERT_TRUE(t.jusquAuMotDePasse());
    kill(t.programme, SIGSTOP);
    ASSERT_TRUE(t.attendreArret());
    termios reglage{};
    tcgetattr(t.maitre, &reglage);
    reglage.c_lflag |= ECHO;  // ce que fait un shell qui reprend le terminal
    tcsetattr(t.maitre, TCSANOW, &reglage);
    kill(t.programme, SIGCONT);
    EXPECT_TRUE(t.attendreSansEcho());
    connecterPuisQuitter(t, "secret");
}

}  // namespace
