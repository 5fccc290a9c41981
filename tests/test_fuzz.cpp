// Sessions tirées au hasard (graine fixe, donc reproductibles) contre le programme
// construit : réponses réelles des deux consoles mêlées d'octets hostiles, fichiers
// de départ valides ou abîmés. Chaque lancement doit finir proprement (statut 0, sans
// rapport des sanitizers) et laisser donnee/ lisible : un fichier non réécrit reste
// tel quel, un fichier réécrit suit son format en entier.
//
// Reproduire une session : MAGASIN_FUZZ_SESSION=N (et MAGASIN_FUZZ_GRAINE=G si la
// graine a été changée) ; le test imprime N, la graine et l'entrée quand il échoue.

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comparer.hpp"

#include "harnais.hpp"
#include "tables.hpp"

#ifndef MAGASIN_FUZZ_SESSIONS
// Used only when the build does not set its own value. The total is shared by the TRANCHES
// instances, so 2000 gives 200 sessions to each.
#define MAGASIN_FUZZ_SESSIONS 2000
#endif

namespace {

// Both the number of test instances and the stride between session numbers: instance 3 runs 3, 13,
// 23 and so on, so no session is run twice or skipped.
constexpr int TRANCHES = 10;
// The order counts: the round-trip test reads its starting files with the same index as this
// array.
const char* const TABLES[] = {"articles.txt", "client.txt", "promotion.txt"};

// strtoull returns 0 when the variable holds no leading number, so a mistyped seed gives base 0
// rather than an error.
unsigned long long graineDeBase() {
    const char* g = std::getenv("MAGASIN_FUZZ_GRAINE");
    return g ? std::strtoull(g, nullptr, 10) : 20261222ULL;
}

// Every draw of a session comes from this one generator, in call order. Adding, removing or moving
// a draw changes all that follow, so a noted session number would then replay something else.
// uniform_int_distribution is not specified bit for bit, so a replay also needs the same standard
// library.
struct Alea {
    std::mt19937_64 gen;
    explicit Alea(unsigned long long graine) : gen(graine) {}
    // Both bounds are included and a must not exceed b, so callers that pass size() - 1 must first
    // rule out an empty container.
    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(gen); }
    bool chance(int pourcent) { return entre(1, 100) <= pourcent; }
    template <class T>
    const T& parmi(const std::vector<T>& v) {
        // v must not be empty, or the range would be 0 to -1. The result refers into v: when v is
        // a temporary, it has to be used before the full expression ends.
        return v[static_cast<std::size_t>(entre(0, static_cast<int>(v.size()) - 1))];
    }
    char octet() { return static_cast<char>(entre(0, 255)); }
};

// Drawing the decimals from 10 to 99 gives two digits without padding. The whole part may equal
// max, so max = 20 yields 0.10 up to 20.99.
std::string deuxDec(Alea& a, int max) {
    return std::to_string(a.entre(0, max)) + "." + std::to_string(a.entre(10, 99));
}

// ---- Fichiers de départ ----

std::string articlesPleins(Alea& a, int n) {
    std::string s;
    // A step of 7 keeps the references distinct: 100 rows run from 1000 to 1693. The scripted
    // answers name 1000, 1007 and 1693 so that they hit the first, second and last rows.
    for (int i = 0; i < n; ++i)
        s += "\t " + std::to_string(1000 + 7 * i) + "\t  " + deuxDec(a, 20) + "\t " + deuxDec(a, 30) + "\t " +
             deuxDec(a, 99) + "\n";
    return s;
}

std::string clientsPleins(Alea& a, int n) {
    std::string s;
    // Numbers run from 1 to n, and each tenth client (10, 20, up to 100) carries the suspended
    // flag, which lets ouvertureClient reach both kinds.
    for (int i = 0; i < n; ++i)
        s += std::to_string(i + 1) + " " + deuxDec(a, 50) + " " + (i % 10 == 9 ? "1" : "0") + "\n";
    return s;
}

std::string promotionsPleines(Alea& a, int n) {
    std::string s;
    // Same reference formula as articlesPleins, so a full promotion table matches a full catalogue
    // row for row. The two formulas must change together.
    for (int i = 0; i < n; ++i) s += std::to_string(1000 + 7 * i) + "\t" + std::to_string(a.entre(1, 99)) + "\n";
    return s;
}

// Quelques coups au hasard dans un contenu valide : octet changé, inséré, ôté, fin coupée.
std::string abimer(Alea& a, std::string s) {
    // The NUL is appended through the count constructor, because building a string from a plain
    // literal would stop at it.
    static const std::string inseres = std::string("\n -+.e9x", 8) + std::string(1, '\0') + "\xff\t";
    // Each blow acts on the result of the one before, so the text can become empty midway, and the
    // final content may still happen to be valid.
    for (int k = a.entre(1, 4); k > 0; --k) {
        // On an empty string p is 0, which insert and resize accept. Overwriting and erasing need
        // an existing byte, hence their own guards.
        std::size_t p = s.empty() ? 0 : static_cast<std::size_t>(a.entre(0, static_cast<int>(s.size()) - 1));
        switch (a.entre(0, 4)) {
            case 0:
                if (!s.empty()) s[p] = a.octet();
                break;
            case 1:
                s.insert(p, 1, inseres[static_cast<std::size_t>(a.entre(0, static_cast<int>(inseres.size()) - 1))]);
                break;
            case 2:
                if (!s.empty()) s.erase(p, 1);
                break;
            // p is at most size - 1, so a non-empty text loses at least its last byte, and all of
            // it when p is 0.
            case 3: s.resize(p); break;
            // Long runs of 9 push a number out of range: ten of them already exceed 2147483647,
            // and forty exceed the largest float.
            default: s.insert(p, std::string(static_cast<std::size_t>(a.entre(1, 40)), '9')); break;
        }
    }
    return s;
}

// Serves twice: it supplies the files for the launch, then it is the reference that defauts
// compares the result with.
struct Depart {
    std::vector<Fichier> donnee;
    bool sansDonnee = false;
    std::map<std::string, bool> clesUniques;  // connues uniques au départ
};

// valide : absent, vide, quelques lignes ou 100 ; sinon abîmé, 101 lignes, doublons, octets.
void tirerTable(Alea& a, Depart& d, const std::string& nom, const std::string& quelques,
                std::string (*pleine)(Alea&, int)) {
    // One draw picks the case, in percent: 5 absent, 10 empty, 30 a few rows, 25 full, 20 damaged,
    // 4 one row too many, 3 duplicated, 3 random bytes.
    int t = a.entre(1, 100);
    std::string contenu;
    bool uniques = true;
    if (t <= 5) {
        // No entry is left in clesUniques either. defauts reads that as unique, so a table created
        // from nothing must have distinct keys.
        return;  // absent
    } else if (t <= 15) {
    } else if (t <= 45) {
        contenu = quelques;
    } else if (t <= 70) {
        contenu = pleine(a, 100);
    } else if (t <= 90) {
        contenu = abimer(a, a.chance(50) ? quelques : pleine(a, a.entre(1, 100)));
        // A single changed byte can make two keys equal, for instance 1007 turned into 1000, so
        // uniqueness can no longer be demanded of the output.
        uniques = false;
    } else if (t <= 94) {
        // The keys are still distinct here, so uniques stays true. Only the row count goes past
        // the 100 that defauts accepts in a rewritten table.
        contenu = pleine(a, 101);
    } else if (t <= 97) {
        contenu = quelques + quelques;
        uniques = false;
    } else {
        for (int k = a.entre(0, 300); k > 0; --k) contenu += a.octet();
        uniques = false;
    }
    d.donnee.push_back({nom, contenu});
    d.clesUniques[nom] = uniques;
}

Depart tirerDepart(Alea& a) {
    Depart d;
    // The flag is set with no file at all, so defauts has no starting content to look for
    // afterwards.
    if (a.chance(2)) {
        d.sansDonnee = true;
        return d;
    }
    tirerTable(a, d, "articles.txt", "\t 1\t  1.50\t 2.00\t 3.46\n\t 2\t  0.50\t 1.00\t 10.00\n", articlesPleins);
    tirerTable(a, d, "client.txt", "7 12.50 0\n8 0.00 1\n", clientsPleins);
    // Reference 2 belongs to the short catalogue and 1000 to the full one. As the tables are drawn
    // independently, a promotion may also name an article that the catalogue lacks.
    tirerTable(a, d, "promotion.txt", a.chance(50) ? "2\t25\n" : "1000\t10\n", promotionsPleines);
    int m = a.entre(1, 100);
    if (m <= 85)
        d.donnee.push_back({"mdp.txt", "vhfuhw 3"});  // "secret"
    else if (m <= 90)
        ;  // absent
    else if (m <= 95)
        d.donnee.push_back(
            {"mdp.txt", a.parmi(std::vector<std::string>{"", "vhfuhw", "abcdefghijklmnopqrstu 1", "x y"})});
    else
        d.donnee.push_back({"mdp.txt", abimer(a, "vhfuhw 3")});
    return d;
}

// ---- Entrée ----

const std::vector<std::string> REPONSES = {"0",
                                           "1",
                                           "2",
                                           "3",
                                           "4",
                                           "5",
                                           "6",
                                           "7",
                                           "8",
                                           "9",
                                           "10",
                                           "11",
                                           "12",
                                           "13",
                                           "14",
                                           "15",
                                           "-1",
                                           "1000",
                                           "1007",
                                           "1693",
                                           "999",
                                           "3",
                                           "99999",
                                           "5000",
                                           "100",
                                           "101",
                                           "50",
                                           "25",
                                           "-5",
                                           "12.5",
                                           "0.01",
                                           "3.46",
                                           "1000000",
                                           "0.5",
                                           "500",
                                           "800",
                                           "600",
                                           "-0",
                                           "-3",
                                           "26",
                                           "-27",
                                           "2147483647",
                                           "-2147483648",
                                           "secret",
                                           "abcdefghijklmnopqrst",
                                           "abcdefghijklmnopqrstu",
                                           "motdépassé",
                                           "1.5",
                                           "2.00"};

// Entries holding a NUL need an explicit length or they would be cut. In "1\0002" the octal escape
// takes three digits, so the three bytes are 1, NUL and 2. Others are unfinished numbers, values
// just out of range such as 2147483648, or truncated UTF-8 such as a lone \xc3.
const std::vector<std::string> HOSTILES = {"-",
                                           "+",
                                           ".",
                                           "1e",
                                           "1e+",
                                           "inf",
                                           "nan",
                                           "0x10",
                                           "2,5",
                                           "1e39",
                                           "1e-50",
                                           "2147483648",
                                           "123456789012345678901234567890",
                                           "-123456789012345678901234567890.5",
                                           std::string(1, '\0'),
                                           std::string("1\0002", 3),
                                           "\xff\xfe",
                                           "\xc3",
                                           "\xc3\x28",
                                           "\xe2\x82",
                                           "é",
                                           "\x1b[31m",
                                           "   ",
                                           ""};

std::string hostile(Alea& a) {
    int t = a.entre(1, 100);
    if (t <= 70) return a.parmi(HOSTILES);
    std::string s;
    // The random bytes may include newlines or spaces, so one hostile answer can be read as
    // several.
    for (int k = a.entre(1, 20); k > 0; --k) s += a.octet();
    return s;
}

// A space or a tab leaves the next answer on the same line, and \r\n adds a stray carriage return.
// Both test how input is split, not only its values.
std::string separateur(Alea& a) {
    int t = a.entre(1, 100);
    if (t <= 80) return "\n";
    if (t <= 88) return " ";
    if (t <= 95) return "\r\n";
    return "\t";
}

// Une ouverture de session client plausible : numéro, budget souvent serré, véhicule.
std::string ouvertureClient(Alea& a) {
    // 7 and 8 exist in the short client table, the others in the full one. 8 is suspended in the
    // former; 10, 50 and 100 are in the latter.
    static const std::vector<std::string> numeros = {"7", "8", "1", "10", "50", "100", "3"};
    static const std::vector<std::string> budgets = {"5", "20", "0.5", "100", "12.5"};
    static const std::vector<std::string> limites = {"1", "3", "10", "100", "800"};
    std::string s = a.parmi(numeros) + "\n";
    // The amount is sent only after the answer 1. With 0 it is left out, as it would otherwise be
    // taken for the first of the two limits.
    s += a.chance(60) ? "1\n" + a.parmi(budgets) + "\n" : "0\n";
    return s + a.parmi(limites) + "\n" + a.parmi(limites) + "\n";
}

// Un geste du client : remplir le panier, le modifier, ou passer en caisse.
std::string achat(Alea& a) {
    // 1 and 2 are in the short catalogue, the four-digit ones in the full one, and 3 in neither,
    // which exercises an unknown reference.
    static const std::vector<std::string> refs = {"1", "2", "1000", "1007", "1693", "3"};
    static const std::vector<std::string> montants = {"1", "5", "12.5", "100", "0", "-1"};
    // Drawn before the switch, even for gestures that do not use it, so each gesture consumes this
    // draw.
    std::string q = std::to_string(a.entre(0, 6));
    switch (a.entre(0, 4)) {
        case 0:
        // Two of the five cases share this line, so the basket is filled in 40% of gestures and
        // the later ones have something to act on.
        case 1: return "3\n" + a.parmi(refs) + "\n" + q + "\n";
        case 2: return std::string(a.chance(50) ? "4" : "5") + "\n" + a.parmi(refs) + "\n" + q + "\n";
        case 3:
            return "7\n" + std::string(a.chance(70) ? "1" : "0") + "\n" + a.parmi(montants) + "\n" + a.parmi(montants) +
                   "\n";
        default: return std::string(a.chance(50) ? "6" : "8") + "\n";
    }
}

std::string tirerEntree(Alea& a) {
    std::string s;
    // 45% of sessions open with menu 1 and the password, 45% with menu 2 as a client, and 10% with
    // hostile bytes. The 45 and 90 bounds are repeated in the loop below and must stay in step.
    int mode = a.entre(1, 100);
    bool responsable = mode <= 45;
    if (responsable)
        s = "1\n" + std::string(a.chance(85) ? "secret" : a.parmi(REPONSES)) + separateur(a);
    else if (mode <= 90)
        s = "2\n" + (a.chance(70) ? ouvertureClient(a) : "");
    else
        s = hostile(a) + separateur(a);
    for (int n = a.entre(0, 40); n > 0; --n) {
        int t = a.entre(1, 100);
        // Outside client sessions a draw of 30 or less falls through to the next branch, so menu
        // choices make up 70% of steps there against 40% for a client.
        if (t <= 30 && mode > 45 && mode <= 90) {
            s += achat(a);
        } else if (t <= 70) {
            // une action : un choix du menu et quelques réponses
            s += std::to_string(a.entre(0, 15)) + separateur(a);
            // The number of answers is not matched to the chosen action: too few make the next
            // choice answer a pending question, too many spill into the menu.
            for (int k = a.entre(0, 5); k > 0; --k)
                s += (a.chance(90) ? a.parmi(REPONSES) : hostile(a)) + separateur(a);
        } else if (t <= 90) {
            s += a.parmi(REPONSES) + separateur(a);
        } else {
            s += hostile(a) + separateur(a);
        }
    }
    // A line of 1048576 identical bytes tests very long input, and lisible can still show it in a
    // few characters.
    if (a.chance(1)) s += std::string(1 << 20, a.chance(50) ? 'x' : '\xff') + "\n";
    // la fin de session, parfois répétée : une question en cours peut prendre la première
    if (a.chance(60))
        for (int k = a.entre(1, 3); k > 0; --k) s += (responsable ? "14\n" : "9\n");
    // Done last, so the cut can fall inside an answer or remove the closing choice. The program
    // then meets the end of input at an arbitrary point.
    if (a.chance(15) && !s.empty()) s.resize(static_cast<std::size_t>(a.entre(0, static_cast<int>(s.size()) - 1)));
    return s;
}

// L'entrée lisible dans un rapport : octets non imprimables échappés, longues répétitions résumées.
std::string lisible(const std::string& s) {
    std::string r;
    char tampon[16];
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i;
        while (j < s.size() && s[j] == s[i]) ++j;
        // Going through unsigned char keeps bytes above 127 positive. Otherwise they would pass
        // the c < 32 test as negative numbers and print as ffffffxx.
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::string un;
        if (c == '\n')
            un = "\\n";
        else if (c == '\\')
            un = "\\\\";
        else if (c < 32 || c >= 127) {
            std::snprintf(tampon, sizeof tampon, "\\x%02x", c);
            un = tampon;
        } else
            un = std::string(1, static_cast<char>(c));
        // A run of 16 or more is written once with its length: the long line of x becomes «x
        // ×1048576». Shorter runs go out one byte at a time, and what remains of such a run stays
        // below 16.
        if (j - i >= 16) {
            r += "«" + un + " ×" + std::to_string(j - i) + "»";
            i = j;
        } else {
            r += un;
            ++i;
        }
    }
    return r;
}

// ---- Vérifications ----

// Ce que donnee/ doit être après n'importe quelle session ; vide si tout va bien.
std::string defauts(const Depart& d, const Resultat& r) {
    // Faults accumulate instead of stopping at the first one, so one report shows everything wrong
    // with the session.
    std::string f;
    if (r.delaiDepasse) f += "délai dépassé ; ";
    if (r.signal) f += "tué par le signal " + std::to_string(r.signal) + " ; ";
    if (r.statut != 0) f += "statut " + std::to_string(r.statut) + " ; ";
    // The exit status is not enough: the undefined behaviour sanitizer can print "runtime error"
    // and let the program carry on to a normal exit.
    for (const char* rapport : {"Sanitizer", "runtime error"})
        if (r.erreur.find(rapport) != std::string::npos) f += std::string("rapport ") + rapport + " ; ";
    std::map<std::string, std::string> depart;
    for (const auto& x : d.donnee) depart[x.nom] = x.contenu;
    for (const auto& [nom, contenu] : depart)
        if (!r.fichiers.count(nom)) f += nom + " a disparu ; ";
    for (const auto& [nom, contenu] : r.fichiers) {
        auto avant = r.inodesAvant.find(nom);
        // A file counts as rewritten when it is new or its inode changed, as happens when a new
        // file replaces the old one. With the same inode the content must be identical, so writing
        // in place is reported.
        bool reecrit = avant == r.inodesAvant.end() || avant->second != r.inodes.at(nom);
        if (!reecrit) {
            if (contenu != depart[nom]) f += nom + " modifié sur place ; ";
            continue;
        }
        // The size test comes first because size() - 4 is unsigned and would wrap around on a
        // shorter name.
        if (nom.size() > 4 && nom.compare(nom.size() - 4, 4, ".bak") == 0) {
            std::string base = nom.substr(0, nom.size() - 4);
            // A .bak must hold exactly the starting content of the file it is named after:
            // client.txt.bak is compared with the original client.txt.
            if (!depart.count(base) || depart[base] != contenu) f += nom + " n'est pas l'original ; ";
            continue;
        }
        bool table = nom == "mdp.txt";
        for (const char* t : TABLES) table |= nom == t;
        if (!table) {
            f += "fichier inattendu " + nom + " ; ";
            continue;
        }
        // Reached only for rewritten files. An abnormal starting file that was left alone may stay
        // unreadable, but whatever the program writes must parse.
        Table t = lireTable(nom, contenu);
        if (!t.lisible) f += nom + " illisible ; ";
        if (t.lignes > 100) f += nom + " a plus de 100 lignes ; ";
        auto u = d.clesUniques.find(nom);
        // No entry means the file was absent at the start, or is mdp.txt, for which none is
        // recorded. Both are held to unique keys.
        bool uniquesAuDepart = u == d.clesUniques.end() || u->second;
        if (uniquesAuDepart && !t.clesUniques) f += nom + " a des clés en double ; ";
        // The mask keeps the owner and other bits and ignores the group: 0640 gives 0600 and
        // passes, while 0644 gives 0604 and is reported.
        if (nom == "mdp.txt" && (r.droits.at(nom) & 0607) != 0600) f += "mdp.txt lisible par d'autres ; ";
    }
    return f;
}

// The parameter is a slice number, that is the first session of the slice, not a session by
// itself.
class Fuzz : public ::testing::TestWithParam<int> {};

void lancerSession(int n) {
    // Each session has its own seed, base plus n, so it can be replayed alone without running the
    // earlier ones: session 5 on the default base uses 20261227.
    unsigned long long graine = graineDeBase() + static_cast<unsigned long long>(n);
    Alea a(graine);
    // The starting files must be drawn before the input, since both use the same generator and
    // swapping them would change every session.
    Depart d = tirerDepart(a);
    Lancement l;
    l.donnee = d.donnee;
    l.sansDonnee = d.sansDonnee;
    l.entree = tirerEntree(a);
    Resultat r = lancer(l);
    std::string f = defauts(d, r);
    if (f.empty()) return;
    std::string fichiers;
    // Cutting happens after escaping, so the limit applies to the printed text, and a long file
    // shows only its beginning.
    for (const auto& x : d.donnee) fichiers += "  " + x.nom + " : " + lisible(x.contenu).substr(0, 300) + "\n";
    // ADD_FAILURE does not leave the function, but it sets HasFailure, which ends the caller's
    // loop.
    ADD_FAILURE() << "session " << n << " (graine " << graine << ") : " << f << "\nfichiers de départ :\n"
                  << fichiers << "entrée : " << lisible(l.entree).substr(0, 20000)
                  << "\nerreur : " << lisible(r.erreur).substr(0, 4000);
}

TEST_P(Fuzz, SessionsAuHasard) {
    if (const char* seule = std::getenv("MAGASIN_FUZZ_SESSION")) {
        // Only instance 0 replays the requested session. The others return at once, so it is not
        // launched ten times.
        if (GetParam() == 0) lancerSession(std::atoi(seule));
        return;
    }
    // une session fautive suffit : on s'arrête là pour garder le rapport lisible
    for (int n = GetParam(); n < MAGASIN_FUZZ_SESSIONS && !HasFailure(); n += TRANCHES) lancerSession(n);
}

// Range excludes its upper bound, giving 0 to 9. It must use the same constant as the loop's
// stride, or sessions would be missed or repeated.
INSTANTIATE_TEST_SUITE_P(Tranches, Fuzz, ::testing::Range(0, TRANCHES));

// Un contenu de table quelconque : valide abîmé, octets purs, ou nombres extrêmes.
std::string tableQuelconque(Alea& a, const std::string& nom) {
    // Values at the edge of int and float: 1e39 overflows a float, 3.4e38 just fits, 1e-45 is
    // barely above zero. 0.125 lies exactly between two amounts with two decimals.
    static const std::vector<std::string> extremes = {"inf",    "-inf",  "nan",   "-nan",       "1e39",        "-0",
                                                      "3.4e38", "0.005", "0.125", "2147483647", "-2147483648", "1e-45"};
    // Drawn even when the case below does not use it, so the draws that follow depend on it. 101
    // rows goes one past the limit that defauts sets.
    std::string valide = nom == "articles.txt" ? articlesPleins(a, a.entre(1, 101))
                         : nom == "client.txt" ? clientsPleins(a, a.entre(1, 101))
                                               : promotionsPleines(a, a.entre(1, 101));
    int t = a.entre(1, 3);
    if (t == 1) return abimer(a, valide);
    std::string s;
    if (t == 2) {
        for (int k = a.entre(0, 200); k > 0; --k) s += a.octet();
        return s;
    }
    // Separators are random, so rows have any number of columns and numbers land in fields they
    // were not meant for.
    for (int k = a.entre(1, 30); k > 0; --k) s += a.parmi(extremes) + (a.chance(70) ? " " : "\n");
    return s;
}

// Charger puis sauver n'importe quel fichier, puis recommencer : le second fichier
// est octet pour octet le premier (la première sauvegarde est déjà un point fixe).
TEST(AllerRetour, ChargerSauverDeuxFoisDonneLeMemeFichier) {
    // The XOR gives this test a different seed from session 0 while still following
    // MAGASIN_FUZZ_GRAINE.
    Alea a(graineDeBase() ^ 0x5eedULL);
    for (int n = 0; n < 300 && !HasFailure(); ++n) {
        Lancement premier;
        // Files are added in TABLES order, which lets the failure message below find the starting
        // content by index.
        for (const char* nom : TABLES) premier.donnee.push_back({nom, tableQuelconque(a, nom)});
        premier.donnee.push_back({"mdp.txt", "vhfuhw 3"});
        premier.entree = "1\nsecret\n14\n";
        Resultat r1 = lancer(premier);
        // ASSERT leaves the test at once, so the second launch never starts from the output of a
        // failed one.
        ASSERT_EQ(r1.statut, 0) << n << lisible(r1.erreur);
        Lancement second = premier;
        // The copy keeps the same input. Only the tables are replaced, by those the first launch
        // left, so any difference comes from reloading them.
        second.donnee.clear();
        for (const char* nom : TABLES) second.donnee.push_back({nom, r1.fichiers[nom]});
        second.donnee.push_back({"mdp.txt", "vhfuhw 3"});
        Resultat r2 = lancer(second);
        ASSERT_EQ(r2.statut, 0) << n << lisible(r2.erreur);
        for (std::size_t i = 0; i < 3; ++i) {
            const char* nom = TABLES[i];
            EXPECT_TEXTE(r2.fichiers[nom], r1.fichiers[nom])
                << n << " " << nom << " : " << lisible(premier.donnee[i].contenu);
            EXPECT_TRUE(lireTable(nom, r1.fichiers[nom]).lisible) << n << " " << nom;
        }
        // Only the second launch must be silent, since the first may have received damaged tables.
        EXPECT_TEXTE(r2.erreur, "") << n;  // le fichier sauvé se relit en entier
    }
}

}  // namespace
