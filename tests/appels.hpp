#pragma once
// Les appels système qu'a tracés strace (-o FICHIER), un par ligne : leur nom, les
// chaînes de leurs arguments, leur premier argument brut et leur résultat.

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

struct Appel {
    std::string nom;                   // openat, rename, fsync...
    std::vector<std::string> chemins;  // les arguments entre guillemets, dans l'ordre
    std::string premier;               // le premier argument tel quel (un descripteur)
    long resultat = -1;
};

inline std::vector<Appel> lireAppels(const std::string& texte) {
    std::vector<Appel> appels;
    std::istringstream lignes(texte);
    for (std::string ligne; std::getline(lignes, ligne);) {
        std::size_t parenthese = ligne.find('(');
        std::size_t egal = ligne.rfind(" = ");
        if (parenthese == std::string::npos || egal == std::string::npos || egal < parenthese) continue;
        std::size_t ferme = ligne.rfind(')', egal);
        std::size_t debutNom = ligne.find_last_of(' ', parenthese);
        debutNom = debutNom == std::string::npos ? 0 : debutNom + 1;
        Appel a;
        a.nom = ligne.substr(debutNom, parenthese - debutNom);
        std::string arguments = ligne.substr(parenthese + 1, ferme - parenthese - 1);
        a.premier = arguments.substr(0, arguments.find(','));
        for (std::size_t i = arguments.find('"'); i != std::string::npos; i = arguments.find('"', i + 1)) {
            std::size_t fin = arguments.find('"', i + 1);
            if (fin == std::string::npos) break;
            a.chemins.push_back(arguments.substr(i + 1, fin - i - 1));
            i = fin;
        }
        a.resultat = std::strtol(ligne.c_str() + egal + 3, nullptr, 10);
        appels.push_back(a);
    }
    return appels;
}
