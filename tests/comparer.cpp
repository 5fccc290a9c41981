/*
 * Compares texts and directory contents with the expected ones and builds a failure message short
 * enough to read. The three predicates return success on a match without building any text;
 * otherwise they rely on ecart, which finds the first differing byte, cuts both texts into lines
 * and shows the differing line through visible. The remaining helpers name the current test, probe
 * for strace and build the command prefix that runs a program under it.
 */
#include "comparer.hpp"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::size_t LARGEUR = 160;  // une ligne montrée en garde au plus autant

// Une ligne telle qu'on la lit : entre « », ses octets invisibles écrits ; son saut de ligne
// est sous-entendu, et son absence dite.
std::string visible(std::string ligne) {
    // The newline is taken off before escaping but remembered, so "a\n" and "a" still give
    // different messages.
    bool saut = !ligne.empty() && ligne.back() == '\n';
    if (saut) ligne.pop_back();
    std::string v = "«";
    // The unsigned type matters: with a signed char, the bytes of accented letters would be
    // negative, pass the c < 0x20 test and come out in hexadecimal.
    for (unsigned char c : ligne.substr(0, LARGEUR)) {
        if (c == '\t')
            v += "\\t";
        else if (c == '\x1b')
            v += "\\e";
        else if (c == '\r')
            v += "\\r";
        else if (c < 0x20 || c == 0x7f) {
            char hexa[8];
            std::snprintf(hexa, sizeof hexa, "\\x%02x", c);
            v += hexa;
        } else {
            v += static_cast<char>(c);
        }
    }
    return v + (ligne.size() > LARGEUR ? "…»" : "»") + (saut ? "" : " (sans saut de ligne)");
}

std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> v;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        std::size_t fin = texte.find('\n', debut);
        // A last line without a newline ends at the last byte: "a\nb" gives "a\n" then "b". An
        // empty text gives no line.
        if (fin == std::string::npos) fin = texte.size() - 1;
        v.push_back(texte.substr(debut, fin - debut + 1));
        debut = fin + 1;
    }
    return v;
}

// Le message d'un écart : où, le contexte, les deux versions de la ligne.
std::string ecart(const std::string& obtenu, const std::string& attendu) {
    std::size_t octet = 0;
    while (octet < obtenu.size() && octet < attendu.size() && obtenu[octet] == attendu[octet]) ++octet;
    std::vector<std::string> lo = lignes(obtenu), la = lignes(attendu);
    std::size_t n = 0, fait = 0;
    while (n < la.size() && n < lo.size() && fait + la[n].size() <= octet && la[n] == lo[n]) fait += la[n++].size();
    std::string m = "premier écart à l'octet " + std::to_string(octet) + ", ligne " + std::to_string(n + 1) + " (" +
                    std::to_string(attendu.size()) + " octets attendus, " + std::to_string(obtenu.size()) +
                    " obtenus) :\n";
    // Lines before n are equal on both sides, so la alone can supply the context.
    for (std::size_t k = n >= 3 ? n - 3 : 0; k < n; ++k) m += "    " + visible(la[k]) + "\n";
    m += "  attendu : " + (n < la.size() ? visible(la[n]) : std::string("(fin)")) + "\n";
    m += "  obtenu  : " + (n < lo.size() ? visible(lo[n]) : std::string("(fin)")) + "\n";
    return m;
}

}  // namespace

testing::AssertionResult memeTexte(const char* exprObtenu, const char* exprAttendu, const std::string& obtenu,
                                   const std::string& attendu) {
    if (obtenu == attendu) return testing::AssertionSuccess();
    return testing::AssertionFailure() << exprObtenu << " n'est pas " << exprAttendu << " ; " << ecart(obtenu, attendu);
}

testing::AssertionResult finitPar(const char* exprObtenu, const char* exprFin, const std::string& obtenu,
                                  const std::string& fin) {
    // The size test comes first because the unsigned subtraction would wrap on a text shorter than
    // fin.
    if (obtenu.size() >= fin.size() && obtenu.compare(obtenu.size() - fin.size(), fin.size(), fin) == 0)
        return testing::AssertionSuccess();
    // La fin obtenue, de la même longueur, comparée comme un texte.
    std::string queue = obtenu.size() > fin.size() ? obtenu.substr(obtenu.size() - fin.size()) : obtenu;
    // The byte and line numbers given by ecart count from the start of queue, not of obtenu.
    return testing::AssertionFailure() << exprObtenu << " ne finit pas par " << exprFin << " ; dans ses "
                                       << queue.size() << " derniers octets, " << ecart(queue, fin);
}

testing::AssertionResult memesFichiers(const char* exprObtenus, const char* exprAttendus, const Contenu& obtenus,
                                       const Contenu& attendus) {
    if (obtenus == attendus) return testing::AssertionSuccess();
    std::string m;
    for (const auto& [nom, contenu] : attendus) {
        auto o = obtenus.find(nom);
        if (o == obtenus.end())
            m += "  " + nom + " manque\n";
        else if (o->second != contenu)
            m += "  " + nom + " : " + ecart(o->second, contenu);
    }
    // The first loop walks the expected names only, so extra files need this second pass.
    for (const auto& [nom, contenu] : obtenus)
        if (!attendus.count(nom))
            m += "  " + nom + " en trop : " + visible(lignes(contenu).empty() ? "" : lignes(contenu)[0]) + "\n";
    return testing::AssertionFailure() << exprObtenus << " n'est pas " << exprAttendus << " :\n" << m;
}

std::string nomDuTest() {
    // The pointer is null when no test is running.
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    return t ? std::string(t->test_suite_name()) + "." + t->name() : std::string("?");
}

bool straceDisponible() { return std::system("strace -V >/dev/null 2>&1") == 0; }

std::vector<std::string> sousStrace(const std::vector<std::string>& options) {
    // env sets the variable for strace and the program it starts; abort_on_error turns an
    // AddressSanitizer report into a signal instead of an exit code.
    std::vector<std::string> v = {"env", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1", "strace", "-qq"};
    v.insert(v.end(), options.begin(), options.end());
    return v;
}
