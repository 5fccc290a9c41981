/*
 * Runs the tested program as a child process on a small shop laid out in a temporary directory,
 * then gathers its output, exit state, CPU time and resulting files. A launch goes through lancer
 * for a scripted input given in one go, or through Processus when a test writes and waits step by
 * step. Both talk to the child over pipes and place it in its own process group, so that a signal
 * to the group also reaches a wrapper such as strace. Directory contents become maps from name to
 * text, with markers in angle brackets for what is not plain file content, so that states before
 * and after can be compared. With Processus, finir comes last: it closes the input, reaps the
 * child and leaves nothing for the destructor to kill.
 */
#include "harnais.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "comparer.hpp"

#ifndef MAGASIN
#error "MAGASIN doit donner le chemin du programme à tester"
#endif

namespace {

void supprimerArbre(const std::string& chemin) {
    struct stat st;
    // lstat does not follow links: a link to a directory is unlinked itself and its target stays
    // untouched.
    if (lstat(chemin.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // A test may have withdrawn the rights on this directory; without them it could be neither
        // listed nor emptied, and rmdir would fail.
        chmod(chemin.c_str(), 0700);
        if (DIR* d = opendir(chemin.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string nom = e->d_name;
                if (nom != "." && nom != "..") supprimerArbre(chemin + "/" + nom);
            }
            closedir(d);
        }
        rmdir(chemin.c_str());
    } else {
        unlink(chemin.c_str());
    }
}

}  // namespace

RepertoireTemporaire::RepertoireTemporaire() {
    struct stat st;
    std::string base =
        (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0) ? "/dev/shm" : "/tmp";
    std::string modele = base + "/magasin-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, hence a writable buffer ending in a null byte.
    std::vector<char> tampon(modele.begin(), modele.end());
    tampon.push_back('\0');
    if (mkdtemp(tampon.data()) == nullptr) std::abort();
    chemin = tampon.data();
    // mkdtemp creates the directory with 0700; other users need to traverse it when the program
    // runs as an unprivileged user.
    chmod(chemin.c_str(), 0755);
}

RepertoireTemporaire::~RepertoireTemporaire() { supprimerArbre(chemin); }

std::string lireFichier(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return "<illisible : " + std::string(std::strerror(errno)) + ">";  // jamais pris pour un fichier vide
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void ecrireFichier(const std::string& chemin, const std::string& contenu) {
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f << contenu;
}

Contenu lireRepertoire(const std::string& chemin) {
    Contenu c;
    DIR* d = opendir(chemin.c_str());
    // Un répertoire à soi qui ne se lit pas (0333 ...) se lit tout de même : ses droits sont
    // rendus juste après.
    struct stat rep {};
    bool rendre = false;
    // Read and traverse rights are added for the owner: 0333 becomes 0733 while the directory is
    // read. The extra conditions limit this to a refusal on a directory we own.
    if (!d && errno == EACCES && stat(chemin.c_str(), &rep) == 0 && rep.st_uid == geteuid() &&
        chmod(chemin.c_str(), (rep.st_mode | 0500) & 07777) == 0) {
        rendre = true;
        d = opendir(chemin.c_str());
    }
    // Its destructor puts the old rights back on each way out, including the early return when the
    // second opendir fails too.
    struct Rendre {
        bool oui;
        const std::string& chemin;
        mode_t droits;
        ~Rendre() {
            if (oui) chmod(chemin.c_str(), droits & 07777);
        }
    } rendu{rendre, chemin, rep.st_mode};
    if (!d) return c;
    while (dirent* e = readdir(d)) {
        std::string nom = e->d_name;
        if (nom == "." || nom == "..") continue;
        struct stat st;
        std::string complet = chemin + "/" + nom;
        char cible[4096];
        // The limit is 16 MiB, or 16777216 bytes, and a file of exactly that size is still read.
        // One of 20000000 bytes is recorded as "<20000000 octets>".
        if (lstat(complet.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > (16 << 20)) {
            std::string taille = std::to_string(st.st_size);  // pas lu : un fichier creux géant
            c[nom] = std::string("<").append(taille).append(" octets>");
        } else if (lstat(complet.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
            // An entry whose lstat failed also comes here, so that its name stays in the map
            // instead of vanishing from the comparison.
            c[nom] = lireFichier(complet);
        } else if (S_ISDIR(st.st_mode)) {
            c[nom] = "<rep>";
        } else if (S_ISLNK(st.st_mode)) {
            // readlink adds no null byte, so the string is built from the returned length; a
            // failure gives an empty target.
            ssize_t n = readlink(complet.c_str(), cible, sizeof cible);
            c[nom] = "<lien " + std::string(cible, n > 0 ? static_cast<std::size_t>(n) : 0) + ">";
        } else {
            c[nom] = S_ISFIFO(st.st_mode) ? "<tube>" : "<special>";
        }
    }
    closedir(d);
    return c;
}

void poserBoutique(const std::string& rep, const std::vector<Fichier>& fichiers, unsigned droitsMdp) {
    mkdir((rep + "/donnee").c_str(), 0755);
    for (const auto& f : fichiers) {
        std::string chemin = rep + "/donnee/" + f.nom;
        ecrireFichier(chemin, f.contenu);
        // An explicit chmod makes the rights independent of the umask and of the mode ofstream
        // creates files with.
        chmod(chemin.c_str(), f.nom == "mdp.txt" ? droitsMdp : 0644);
    }
}

// Later contents win: a name in both lists takes the text from changes, and a name found there
// alone is added. A file that should have disappeared cannot be expressed this way.
Contenu attendu(const std::vector<Fichier>& depart, const std::vector<Fichier>& changes) {
    Contenu c;
    for (const auto& f : depart) c[f.nom] = f.contenu;
    for (const auto& f : changes) c[f.nom] = f.contenu;
    return c;
}

// A file rewritten in place keeps its inode, while one replaced through rename takes that of the
// new file: comparing two of these maps tells them apart.
static std::map<std::string, unsigned long> inodesDe(const std::string& repertoire) {
    std::map<std::string, unsigned long> inodes;
    for (const auto& [nom, contenu] : lireRepertoire(repertoire)) {
        struct stat st;
        if (lstat((repertoire + "/" + nom).c_str(), &st) == 0) inodes[nom] = st.st_ino;
    }
    return inodes;
}

// La ligne de commande : devant (strace ...), le programme, puis ses arguments.
static std::vector<char*> ligneDeCommande(const std::vector<std::string>& devant, const std::string& programme,
                                          const std::vector<std::string>& arguments) {
    // The pointers are borrowed: the strings passed in must outlive the vector, up to the exec or
    // spawn. The final null pointer ends the list as exec requires.
    std::vector<char*> v;
    for (const auto& a : devant) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(const_cast<char*>(programme.c_str()));
    for (const auto& a : arguments) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

void quitterRoot(const std::vector<unsigned>& groupes) {
    if (geteuid() != 0) return;
    std::vector<gid_t> liste(groupes.begin(), groupes.end());
    // The order matters: once setuid has given up root, the groups can no longer be changed. A
    // failure ends the child with 125 rather than letting it go on as root.
    if (setgroups(liste.size(), liste.data()) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
}

void donnerANobody(const std::string& donnee) {
    if (geteuid() != 0) return;
    for (const auto& [nom, contenu] : lireRepertoire(donnee))
        if (lchown((donnee + "/" + nom).c_str(), 65534, 65534) != 0) std::abort();
    if (chown(donnee.c_str(), 65534, 65534) != 0) std::abort();
}

// La copie du programme que nobody peut atteindre, quel que soit l'endroit du dépôt.
static std::string copieAccessible(const std::string& rep) {
    std::string copie = rep + "/magasin";
    ecrireFichier(copie, lireFichier(MAGASIN));
    chmod(copie.c_str(), 0755);
    return copie;
}

// fork copie tout le processus de test (lourd sous AddressSanitizer) : on ne s'en
// sert que lorsque le cas doit agir dans le fils avant exec.
static pid_t lancerParFork(const Lancement& l, const std::string& rep, int entree[2], int sortie[2], int erreur[2]) {
    std::string programme = l.sansPrivileges ? copieAccessible(rep) : MAGASIN;
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(entree[0], 0);
        dup2(sortie[1], 1);
        // With a single pipe, both streams arrive in r.sortie in the order they were written, and
        // the error pipe reaches its end at once.
        dup2(l.unSeulTube ? sortie[1] : erreur[1], 2);
        // The child must not keep entree[1]: while it held a write end of its own input, it would
        // not see the end of that input.
        for (int fd : {entree[0], entree[1], sortie[0], sortie[1], erreur[0], erreur[1]}) close(fd);
        if (chdir(rep.c_str()) != 0) _exit(126);
        // The test process ignores SIGPIPE after a first launch, and an ignored signal stays
        // ignored across exec.
        signal(SIGPIPE, SIG_DFL);
        // The hook runs inside the working directory and before root is given up, so it can still
        // do what needs privileges.
        if (l.dansEnfant) l.dansEnfant();
        if (l.sansPrivileges) quitterRoot(l.groupes);
        std::vector<char*> args = ligneDeCommande(l.devant, programme, l.arguments);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

static pid_t lancerParSpawn(const std::string& rep, int entree[2], int sortie[2], int erreur[2],
                            const std::vector<std::string>& devant = {},
                            const std::vector<std::string>& arguments = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributs;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, entree[0], 0);
    posix_spawn_file_actions_adddup2(&actions, sortie[1], 1);
    posix_spawn_file_actions_adddup2(&actions, erreur[1], 2);
    // Descriptors 0 to 2 were just installed and must stay open; the test also skips the -1 that
    // Processus passes when the error output is imposed.
    for (int fd : {entree[0], entree[1], sortie[0], sortie[1], erreur[0], erreur[1]})
        if (fd > 2) posix_spawn_file_actions_addclose(&actions, fd);
    // This happens before the exec, so a relative MAGASIN would be looked up from rep.
    posix_spawn_file_actions_addchdir_np(&actions, rep.c_str());
    posix_spawnattr_init(&attributs);
    sigset_t defaut;
    sigemptyset(&defaut);
    sigaddset(&defaut, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributs, &defaut);
    posix_spawnattr_setpgroup(&attributs, 0);  // son propre groupe, que le test peut finir en entier
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    // A wrapper has to find the program by its path, whereas without one this string is just the
    // argv[0] it sees.
    const std::string programme = devant.empty() ? "magasin" : MAGASIN;
    std::vector<char*> ligne = ligneDeCommande(devant, programme, arguments);
    int e = devant.empty() ? posix_spawn(&pid, MAGASIN, &actions, &attributs, ligne.data(), environ)
                           : posix_spawnp(&pid, devant[0].c_str(), &actions, &attributs, ligne.data(), environ);
    if (e != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributs);
    return pid;
}

// Chaque lancement a son propre groupe de processus (le programme, et ce qui le lance : strace ...).
// Le lancement fini de lui-même, rien de ce groupe ne doit lui survivre : un survivant est tué,
// et le test échoue en le disant. Un mort que son parent n'a pas encore rendu (un zombie,
// qu'init recueille aussitôt) n'est pas un survivant : il a une demi-seconde pour partir.
static void finirLeGroupe(pid_t groupe) {
    for (int i = 0; i < 50; ++i) {
        // Signal 0 sends nothing and merely asks whether the group still has a member. A group of
        // 0 or less is refused because kill would then aim elsewhere.
        if (groupe <= 0 || kill(-groupe, 0) != 0) return;
        usleep(10000);
    }
    kill(-groupe, SIGKILL);
    ADD_FAILURE() << "un processus du lancement " << groupe << " lui survivait : tué";
}

// Le temps de calcul d'un fils fini, en secondes (utilisateur et système).
static double tempsCalcul(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

Resultat lancer(const Lancement& l) {
    RepertoireTemporaire temporaire;  // le répertoire de travail, sauf s'il est donné
    const std::string rep = l.repertoire.empty() ? temporaire.chemin : l.repertoire;
    std::string donnee = rep + "/donnee";
    if (!l.sansDonnee && l.repertoire.empty()) poserBoutique(rep, l.donnee);
    // Runs before the inodes are noted, so changes made by the hook count as part of the starting
    // state.
    if (l.avant) l.avant(rep);
    Resultat r;
    r.inodesAvant = inodesDe(donnee);

    int entree[2], sortie[2], erreur[2];
    if (pipe(entree) != 0 || pipe(sortie) != 0 || pipe(erreur) != 0) std::abort();
    bool parFork = l.dansEnfant || l.sansPrivileges || !l.devant.empty() || l.unSeulTube;
    pid_t pid = parFork ? lancerParFork(l, rep, entree, sortie, erreur)
                        : lancerParSpawn(rep, entree, sortie, erreur, {}, l.arguments);
    if (pid < 0) std::abort();
    // Parent and child both set the group, so it exists whichever runs first, before a kill(-pid)
    // can need it.
    if (parFork) setpgid(pid, pid);  // déjà fait par le fils, ou il a déjà fait exec
    // Our copies of the child's ends must go: as long as we held sortie[1] or erreur[1], read
    // would not report the end of the stream and the loop would last until the deadline.
    close(entree[0]);
    close(sortie[1]);
    close(erreur[1]);
    // A blocking write of a long input could wait on a child that is itself blocked on a full
    // output pipe, with nobody left to read it.
    fcntl(entree[1], F_SETFL, O_NONBLOCK);
    // The program may end without reading all its input; write then fails with EPIPE instead of
    // killing the test process.
    signal(SIGPIPE, SIG_IGN);

    std::size_t ecrit = 0;
    if (l.entree.empty()) {
        close(entree[1]);
        entree[1] = -1;
    }
    auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(l.delai);
    auto debutLecture = std::chrono::steady_clock::now() + std::chrono::duration<double>(l.retardLecture);
    bool sortieOuverte = true, erreurOuverte = true;
    while (sortieOuverte || erreurOuverte) {
        auto reste = std::chrono::duration_cast<std::chrono::nanoseconds>(limite - std::chrono::steady_clock::now());
        if (reste.count() <= 0) {
            r.delaiDepasse = true;
            kill(-pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int n = 0;
        // An index of -1 means the descriptor is not polled in this round, and its handling below
        // is skipped.
        int iSortie = -1, iErreur = -1, iEntree = -1;
        auto retard =
            std::chrono::duration_cast<std::chrono::nanoseconds>(debutLecture - std::chrono::steady_clock::now());
        // Standard output alone is held back. With a delay of 2 s and a limit of 5 s, ppoll sleeps
        // at most the 2 s, then the next round adds sortie[0].
        if (retard.count() > 0) {
            if (retard < reste) reste = retard;  // la sortie reste pleine jusque-là
        } else if (sortieOuverte) {
            fds[n] = {sortie[0], POLLIN, 0};
            iSortie = n++;
        }
        if (erreurOuverte) {
            fds[n] = {erreur[0], POLLIN, 0};
            iErreur = n++;
        }
        if (entree[1] >= 0) {
            fds[n] = {entree[1], POLLOUT, 0};
            iEntree = n++;
        }
        // ppoll : une échéance à la microseconde près, pour tuer le programme à un instant choisi
        timespec attente{static_cast<time_t>(reste.count() / 1000000000),
                         static_cast<long>(reste.count() % 1000000000)};
        // On EINTR the revents are still the zeros set above, so the round does nothing and the
        // remaining time is computed again.
        if (ppoll(fds, static_cast<nfds_t>(n), &attente, nullptr) < 0 && errno != EINTR) break;
        char tampon[65536];
        auto lire = [&](int i, int fd, std::string& dest, bool& ouvert) {
            // POLLHUP counts as readable: data left by a finished program is still drained, and
            // the stream closes when read returns 0.
            if (i < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) return;
            ssize_t k = read(fd, tampon, sizeof tampon);
            if (k > 0)
                dest.append(tampon, static_cast<std::size_t>(k));
            else if (k == 0 || errno != EINTR)
                ouvert = false;
        };
        lire(iSortie, sortie[0], r.sortie, sortieOuverte);
        lire(iErreur, erreur[0], r.erreur, erreurOuverte);
        if (iEntree >= 0 && (fds[iEntree].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t k = write(entree[1], l.entree.data() + ecrit, l.entree.size() - ecrit);
            if (k > 0) ecrit += static_cast<std::size_t>(k);
            // Closing after the last byte gives the program its end of input. If a first write
            // takes 65536 bytes of 100000, the next one offers the 34464 left; EAGAIN just waits
            // for another round.
            if ((k < 0 && errno != EAGAIN && errno != EINTR) || ecrit == l.entree.size()) {
                close(entree[1]);
                entree[1] = -1;
            }
        }
    }
    if (entree[1] >= 0) close(entree[1]);
    close(sortie[0]);
    close(erreur[0]);
    int etat = 0;
    rusage usage{};
    wait4(pid, &etat, 0, &usage);
    // The child has to be reaped first, since as a zombie it would still count as a member of the
    // group. After a timeout the whole group has already been killed.
    if (!r.delaiDepasse) finirLeGroupe(pid);
    r.cpu = tempsCalcul(usage);
    if (WIFEXITED(etat)) r.statut = WEXITSTATUS(etat);
    if (WIFSIGNALED(etat)) r.signal = WTERMSIG(etat);
    // Runs before the directory is read, so its effects appear in the files, rights and inodes
    // returned.
    if (l.apres) l.apres(rep);
    r.fichiers = lireRepertoire(donnee);
    for (const auto& [nom, contenu] : r.fichiers) {
        struct stat st;
        if (lstat((donnee + "/" + nom).c_str(), &st) == 0) r.droits[nom] = st.st_mode & 07777;
    }
    r.inodes = inodesDe(donnee);
    r.voisins = lireRepertoire(rep);
    // What remains are the entries found beside donnee, without the program copy made for an
    // unprivileged run.
    r.voisins.erase("donnee");
    r.voisins.erase("magasin");
    return r;
}

Processus::Processus(const std::string& repertoire, const OptionsProcessus& options) {
    // An imposed error descriptor takes the place of the write end and is closed here once the
    // child has it, so the caller gives it up. erreur then stays at -1 and nothing is collected
    // from it.
    int e[2], s[2], r[2] = {-1, options.erreurImposee};
    if (pipe(e) != 0 || pipe(s) != 0 || (options.erreurImposee < 0 && pipe(r) != 0)) std::abort();
    if (options.entreeNonBloquante) fcntl(e[0], F_SETFL, O_NONBLOCK);  // partagé avec le programme
    pid = lancerParSpawn(repertoire, e, s, r, options.devant);
    if (pid < 0) std::abort();
    close(e[0]);
    close(s[1]);
    close(r[1]);
    entree = e[1];
    sortie = s[0];
    erreur = r[0];
    fcntl(sortie, F_SETFL, O_NONBLOCK);
    if (erreur >= 0) fcntl(erreur, F_SETFL, O_NONBLOCK);
    signal(SIGPIPE, SIG_IGN);
}

Processus::~Processus() {
    // pid is -1 once finir has reaped the child; otherwise the group is killed here and the child
    // reaped.
    if (pid > 0) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    for (int fd : {entree, sortie, erreur})
        if (fd >= 0) close(fd);
}

void Processus::ecrire(const std::string& texte) {
    std::size_t fait = 0;
    while (fait < texte.size()) {
        ssize_t k = write(entree, texte.data() + fait, texte.size() - fait);
        if (k < 0 && errno == EINTR) continue;
        // Writing to a program that has ended gives EPIPE: the rest of the text is dropped, and
        // the test learns of it from the output or exit state.
        if (k <= 0) return;
        fait += static_cast<std::size_t>(k);
    }
}

// Lit ce qui est prêt sur la sortie et l'erreur, en attendant au plus 'ms' ; faux quand les deux sont fermées.
static bool lireDisponible(int& sortie, int& erreur, std::string& s, std::string& e, int ms) {
    pollfd fds[2] = {{sortie, POLLIN, 0}, {erreur, POLLIN, 0}};  // poll ignore un descripteur négatif
    if (sortie < 0 && erreur < 0) return false;
    // An interrupted poll counts as still open; the callers loop again and hold the deadline
    // themselves.
    if (poll(fds, 2, ms) < 0) return true;
    char tampon[65536];
    int* fd[2] = {&sortie, &erreur};
    std::string* dest[2] = {&s, &e};
    for (int i = 0; i < 2; ++i) {
        if (*fd[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t k = read(*fd[i], tampon, sizeof tampon);
        if (k > 0) {
            dest[i]->append(tampon, static_cast<std::size_t>(k));
        } else if (k == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The parameters are references to the members of Processus, so setting -1 also keeps
            // the destructor from closing the descriptor twice.
            close(*fd[i]);
            *fd[i] = -1;
        }
    }
    return true;
}

bool Processus::attendreSortie(const std::string& texte, double delai) {
    auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(delai);
    for (;;) {
        // The search resumes after the previous match. With "Choix : Choix : " received, waiting
        // for "Choix : " moves vu to 8, then 16, and a third call waits for new output.
        std::size_t trouve = lueSortie.find(texte, vu);
        if (trouve != std::string::npos) {
            vu = trouve + texte.size();
            return true;
        }
        // Tested after the search, so text already received is found even with a delay of zero.
        if (std::chrono::steady_clock::now() > limite) return false;
        if (!lireDisponible(sortie, erreur, lueSortie, lueErreur, 20)) return false;
    }
}

Resultat Processus::finir(double delai) {
    if (entree >= 0) close(entree);
    entree = -1;
    auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(delai);
    Resultat r;
    while (lireDisponible(sortie, erreur, lueSortie, lueErreur, 20)) {
        if (std::chrono::steady_clock::now() > limite) {
            r.delaiDepasse = true;
            kill(-pid, SIGKILL);
            break;
        }
    }
    int etat = 0;
    rusage usage{};
    wait4(pid, &etat, 0, &usage);
    if (!r.delaiDepasse) finirLeGroupe(pid);
    r.cpu = tempsCalcul(usage);
    // The number may be reused by the system once reaped, so the destructor must not signal it.
    pid = -1;
    if (WIFEXITED(etat)) r.statut = WEXITSTATUS(etat);
    if (WIFSIGNALED(etat)) r.signal = WTERMSIG(etat);
    // Holds all the output since the launch, including what attendreSortie has already matched.
    r.sortie = lueSortie;
    r.erreur = lueErreur;
    return r;
}

void verifierCas(const Cas& c) {
    Lancement l;
    l.donnee = c.donnee;
    l.entree = c.entree;
    Resultat r = lancer(l);
    EXPECT_FALSE(r.delaiDepasse);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.statut, 0);
    EXPECT_TEXTE(r.sortie, c.sortie);
    EXPECT_TEXTE(r.erreur, c.erreur);
    // With an empty c.changes, the expected files are exactly the starting ones.
    EXPECT_FICHIERS(r.fichiers, attendu(c.donnee, c.changes));
}
