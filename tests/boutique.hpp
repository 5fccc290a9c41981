#pragma once
// Une petite boutique de départ pour les tests de bout en bout.

#include <string>
#include <vector>

#include "harnais.hpp"

// Articles 1 (1.5 kg, 2 l, 3.46 €) et 2 (0.5 kg, 1 l, 10 €).
inline const std::string ARTICLES = "\t 1\t  1.50\t 2.00\t 3.46\n\t 2\t  0.50\t 1.00\t 10.00\n";
// Client 7 actif avec 12.50 €, client 8 suspendu sans cagnotte.
inline const std::string CLIENTS = "7 12.50 0\n8 0.00 1\n";
inline const std::string PROMOTIONS = "";
inline const std::string MDP = "vhfuhw 3";  // "secret", décalage 3

// Deux sessions types sur cette boutique (coupure.py les lit ici aussi). Le responsable ouvre
// le client 42, ajoute l'article 3 et promeut l'article 1 de 50 % : les trois tables changent.
inline const std::string QUITTER_TROIS_TABLES = "1\nsecret\n3\n42\n8\n3\n1\n1\n1\n11\n1\n50\n14\n";
// Le client 7 achète deux articles 1 : sa cagnotte gagne 0.692.
inline const std::string ACHAT_DU_CLIENT = "2\n7\n0\n100\n100\n3\n1\n2\n9\n";

inline std::vector<Fichier> boutique() {
    return {{"articles.txt", ARTICLES}, {"client.txt", CLIENTS}, {"promotion.txt", PROMOTIONS}, {"mdp.txt", MDP}};
}

// n lignes valides, références 1 à n, pour les tables pleines ou trop longues.
inline std::string lignesArticles(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\t " + std::to_string(i + 1) + "\t  1.00\t 2.00\t 3.00\n";
    return s;
}
inline std::string lignesClients(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(i + 1) + " 0.50 0\n";
    return s;
}
inline std::string lignesPromotions(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(i + 1) + "\t10\n";
    return s;
}

// La même boutique où un fichier est remplacé (ou ajouté).
inline std::vector<Fichier> boutiqueAvec(const std::string& nom, const std::string& contenu) {
    auto b = boutique();
    bool trouve = false;
    for (auto& f : b)
        if (f.nom == nom) {
            f.contenu = contenu;
            trouve = true;
        }
    if (!trouve) b.push_back({nom, contenu});
    return b;
}

inline std::vector<Fichier> boutiqueAvec(const std::string& nom1, const std::string& contenu1, const std::string& nom2,
                                         const std::string& contenu2) {
    auto b = boutiqueAvec(nom1, contenu1);
    for (auto& f : b)
        if (f.nom == nom2) f.contenu = contenu2;
    return b;
}

inline std::vector<Fichier> boutiqueSans(const std::string& nom) {
    std::vector<Fichier> b;
    for (auto& f : boutique())
        if (f.nom != nom) b.push_back(f);
    return b;
}

// Nom lisible d'un cas pour GoogleTest.
inline std::string nomCas(const std::string& nom) {
    std::string s;
    for (char c : nom) s += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return s;
}
// Le nom que GoogleTest donne à chaque cas d'une table : son champ 'nom', rendu lisible.
inline constexpr auto NOM_DU_CAS = [](const auto& info) { return nomCas(info.param.nom); };
