// Rejoue le corpus de la cible de fuzzing des chargeurs, sans libFuzzer : chaque
// fichier des répertoires donnés passe une fois par LLVMFuzzerTestOneInput.

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t n);

namespace {

// Hidden names are skipped, "." and ".." among them. A directory that cannot be opened gives an
// empty list, and the sort makes the replay order independent of readdir.
std::vector<std::string> fichiersDe(const std::string& repertoire) {
    std::vector<std::string> noms;
    if (DIR* d = opendir(repertoire.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') noms.push_back(repertoire + "/" + e->d_name);
        closedir(d);
    }
    std::sort(noms.begin(), noms.end());
    return noms;
}

bool lire(const std::string& chemin, std::vector<std::uint8_t>& octets) {
    std::FILE* f = std::fopen(chemin.c_str(), "rb");
    if (!f) return false;
    octets.clear();
    // An int, so that a 0xff byte is not mistaken for EOF; ferror then tells a read error from the
    // real end.
    int c;
    while ((c = std::getc(f)) != EOF) octets.push_back(static_cast<std::uint8_t>(c));
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> fichiers;
    for (int i = 1; i < argc; ++i)
        for (auto& f : fichiersDe(argv[i])) fichiers.push_back(f);
    if (fichiers.empty()) {
        std::fprintf(stderr, "corpus vide ou introuvable\n");
        return 1;
    }
    // From here standard output goes to /dev/null, hence the messages on stderr. Relative corpus
    // paths stay valid because the target comes back to the starting directory after each input.
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::uint8_t> octets;
    for (const auto& f : fichiers) {
        if (!lire(f, octets)) {
            std::fprintf(stderr, "illisible : %s\n", f.c_str());
            return 1;
        }
        // An unstable round trip aborts the process, so reaching the final count means that no
        // input failed that check.
        LLVMFuzzerTestOneInput(octets.data(), octets.size());
    }
    std::fprintf(stderr, "%zu entrées rejouées\n", fichiers.size());
    return 0;
}
