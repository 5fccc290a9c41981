/*
 * Checks a saved shop file against the exact byte format and counts its records. lireTable moves
 * one Curseur over the text, chaining mot, entier and deuxDecimales with && so that the first
 * mismatch ends the parse; each success advances the shared index i. mdp.txt is a single record
 * with its own rule, while the other names are read line by line until the text is used up.
 */
#pragma once
// Lecture stricte d'un fichier de donnee/ tel que les sauvegardes l'écrivent :
// chaque ligne au format exact, sans reste illisible.

#include <cctype>
#include <set>
#include <string>

struct Table {
    bool lisible = false;  // tout le fichier suit le format
    int lignes = 0;
    bool clesUniques = true;
};

namespace tables_detail {

struct Curseur {
    const std::string& s;
    std::size_t i = 0;
    bool fini() const { return i >= s.size(); }
    bool mot(const char* m) {
        std::size_t n = std::char_traits<char>::length(m);
        if (s.compare(i, n, m) != 0) return false;
        i += n;
        return true;
    }
    // Takes an optional minus and at most 11 digits, so v cannot overflow before the 32-bit check:
    // 2147483648 is read whole, then refused, while -2147483648 passes.
    bool entier(long long& v) {
        std::size_t d = i;
        bool negatif = i < s.size() && s[i] == '-';
        if (negatif) ++i;
        std::size_t chiffres = i;
        v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - chiffres < 11) v = v * 10 + (s[i++] - '0');
        if (i == chiffres || (i < s.size() && s[i] >= '0' && s[i] <= '9')) return (i = d, false);
        if (negatif) v = -v;
        return v >= -2147483648LL && v <= 2147483647LL;
    }
    // "%.2f" : chiffres, point, deux chiffres ; ou inf, nan, avec leur signe.
    bool deuxDecimales() {
        if (i < s.size() && s[i] == '-') ++i;
        if (mot("inf") || mot("nan")) return true;
        std::size_t debut = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        // The length test comes before the two digit reads, so "1.5" at the end of the text fails
        // without reading past it.
        return i > debut && mot(".") && i + 2 <= s.size() && std::isdigit(static_cast<unsigned char>(s[i])) &&
               std::isdigit(static_cast<unsigned char>(s[i + 1])) && (i += 2, true);
    }
};

}  // namespace tables_detail

// nom : articles.txt, client.txt, promotion.txt ou mdp.txt.
inline Table lireTable(const std::string& nom, const std::string& contenu) {
    using tables_detail::Curseur;
    Table t;
    Curseur c{contenu};
    std::set<long long> cles;
    if (nom == "mdp.txt") {
        std::size_t n = 0;
        while (!c.fini() && !std::isspace(static_cast<unsigned char>(contenu[c.i]))) ++c.i, ++n;
        long long decalage = 0;
        // No newline may follow the integer.
        t.lisible = n >= 1 && n <= 20 && c.mot(" ") && c.entier(decalage) && c.fini();
        t.lignes = 1;
        return t;
    }
    while (!c.fini()) {
        long long cle = 0, autre = 0;
        bool ok = false;
        if (nom == "articles.txt")
            ok = c.mot("\t ") && c.entier(cle) && c.mot("\t  ") && c.deuxDecimales() && c.mot("\t ") &&
                 c.deuxDecimales() && c.mot("\t ") && c.deuxDecimales() && c.mot("\n");
        else if (nom == "client.txt")
            ok = c.entier(cle) && c.mot(" ") && c.deuxDecimales() && c.mot(" ") && c.entier(autre) && c.mot("\n");
        else if (nom == "promotion.txt")
            ok = c.entier(cle) && c.mot("\t") && c.entier(autre) && c.mot("\n");
        // lignes then holds the good lines before the bad one; a name not listed above fails on
        // its first line.
        if (!ok) return t;
        ++t.lignes;
        if (!cles.insert(cle).second) t.clesUniques = false;
    }
    t.lisible = true;
    return t;
}
