// Cible de fuzzing des chargeurs de tables : le premier octet choisit la table,
// le reste est le contenu de son fichier. Chargé puis sauvé, puis rechargé et
// resauvé, il doit donner deux fois le même fichier, octet pour octet.
//
// Avec clang : cible libFuzzer (-fsanitize=fuzzer). Avec g++ : rejouée sur un
// corpus par fuzz_chargeurs_rejeu.cpp, comme un test ordinaire.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core_logic/client.hpp"
#include "app/core_logic/responsable.hpp"
#include "app/stockage/tables.hpp"

namespace {

const char* const CHEMINS[] = {"donnee/articles.txt", "donnee/client.txt", "donnee/promotion.txt"};

std::string lire(const char* chemin) {
    std::string s;
    if (std::FILE* f = std::fopen(chemin, "rb")) {
        char tampon[4096];
        std::size_t n;
        while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0) s.append(tampon, n);
        std::fclose(f);
    }
    return s;
}

bool ecrire(const char* chemin, const std::uint8_t* octets, std::size_t n) {
    std::FILE* f = std::fopen(chemin, "wb");
    if (!f) return false;
    bool ok = std::fwrite(octets, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

// Charge la table depuis son fichier puis la sauve ; rend le fichier écrit.
std::string chargerSauver(int table) {
    Instantane inst;
    Sauvegarde s;
    if (table == 0) {
        ColInt ref{};
        ColFloat poids{}, volume{}, prix{};
        int n = chargementArticles(ref, poids, volume, prix, CAPACITE, inst);
        sauvegardArticles(ref, poids, volume, prix, n, inst, s);
    } else if (table == 1) {
        ColInt num{}, sus{};
        ColFloat cagnotte{};
        int n = charger_clients(num, cagnotte, sus, CAPACITE, inst);
        sauvegarde_clients(num, cagnotte, sus, n, inst, s);
    } else {
        ColInt ref{}, reduc{};
        int n = chargementReduc(ref, reduc, CAPACITE, inst);
        sauvegardeReduc(ref, reduc, n, inst, s);
    }
    validerSauvegarde(s);
    return lire(CHEMINS[table]);
}

// Sur /dev/shm quand il existe : chaque sauvegarde fait un fsync.
char surShm[] = "/dev/shm/magasin-fuzz-XXXXXX";
char surTmp[] = "/tmp/magasin-fuzz-XXXXXX";
char* repertoire = surShm;

// Ce que les chargeurs et les sauvegardes peuvent laisser dans donnee/ : les tables, leurs
// temporaires et leurs copies (X.bak, X.bak.1 ... X.bak.9), que chaque entrée trouve libres.
void supprimerRestes(const std::string& racine) {
    for (const char* chemin : CHEMINS)
        for (const char* suffixe : {"", ".tmp", ".bak", ".bak.1", ".bak.2", ".bak.3", ".bak.4", ".bak.5", ".bak.6",
                                    ".bak.7", ".bak.8", ".bak.9"})
            unlink((racine + chemin + suffixe).c_str());
}

void nettoyer() {
    std::string racine = std::string(repertoire) + "/";
    supprimerRestes(racine);
    rmdir((racine + "donnee").c_str());
    rmdir(repertoire);
}

}  // namespace

// Un répertoire de travail à soi, avec son donnee/ ; la sortie standard des
// chargeurs part dans /dev/null.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (access("/dev/shm", W_OK) != 0) repertoire = surTmp;
    if (!mkdtemp(repertoire) || mkdir((std::string(repertoire) + "/donnee").c_str(), 0755) != 0) std::abort();
    std::atexit(nettoyer);
    int nul = open("/dev/null", O_WRONLY);
    if (nul < 0 || dup2(nul, 1) < 0) std::abort();
    close(nul);
    return 0;
}

static void allerRetour(const std::uint8_t* octets, std::size_t n);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t n) {
    if (n == 0) return 0;
    // Le temps d'une entrée seulement : libFuzzer écrit ses propres fichiers là où on l'a lancé.
    int ici = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ici < 0 || chdir(repertoire) != 0) std::abort();
    allerRetour(octets, n);
    if (fchdir(ici) != 0) std::abort();
    close(ici);
    return 0;
}

static void allerRetour(const std::uint8_t* octets, std::size_t n) {
    supprimerRestes("");
    int table = octets[0] % 3;
    if (!ecrire(CHEMINS[table], octets + 1, n - 1)) std::abort();
    std::string premier = chargerSauver(table);
    std::string second = chargerSauver(table);
    if (premier != second) {
        std::fprintf(stderr, "aller-retour instable pour %s :\n--- premier\n%s\n--- second\n%s\n", CHEMINS[table],
                     premier.c_str(), second.c_str());
        std::abort();
    }
}
