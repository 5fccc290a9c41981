// Lance une commande et écrit dans FICHIER : statut, mémoire résidente maximale (Ko),
// durée (ns). Un lanceur minuscule : le pic mesuré est celui de la commande, car
// Linux garde à l'exec le pic du processus d'avant, qui serait sinon l'interpréteur.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage : %s FICHIER COMMANDE...\n", argv[0]);
        return 2;
    }
    timespec debut{}, fin{};
    clock_gettime(CLOCK_MONOTONIC, &debut);
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int statut = 0;
    rusage usage{};
    if (wait4(pid, &statut, 0, &usage) < 0) return 2;
    clock_gettime(CLOCK_MONOTONIC, &fin);
    long long ns = (fin.tv_sec - debut.tv_sec) * 1000000000LL + (fin.tv_nsec - debut.tv_nsec);
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) return 2;
    int code = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
    std::fprintf(f, "%d %ld %lld\n", code, usage.ru_maxrss, ns);
    return std::fclose(f) == 0 ? 0 : 2;
}
