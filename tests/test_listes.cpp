// Les listes tirées d'une table (les articles, les clients) se rejouent de leur souvenir tant
// que la table n'a pas changé : chacune doit rester, octet pour octet, la liste de la table
// telle qu'elle est, après chaque sorte de changement et après un retour à l'état d'avant.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boutique.hpp"
#include "comparer.hpp"
#include "textes.hpp"

namespace {

struct Article {
    int ref;
    std::string poids, volume, prix;
};
struct Client {
    int num;
    std::string cagnotte;
    int sus;
};

std::string listeArticles(const std::vector<Article>& articles) {
    std::string s = LISTE_TETE;
    for (const auto& a : articles)
        s += "\t " + std::to_string(a.ref) + "\t\t  " + a.poids + "\t\t  " + a.volume + "\t\t  " + a.prix + "\n\n";
    return s;
}

std::string listeClients(const std::vector<Client>& clients) {
    std::string s = "\t Liste des clients\n\t NumClient\t Cagnotte\t Etat\n";
    for (const auto& c : clients)
        s += "\t " + std::to_string(c.num) + "\t\t " + c.cagnotte + "\t\t " + std::to_string(c.sus) + "\n\n";
    return s + "\t Fin de la liste !\n";
}

// Une opération du menu, et la liste qu'elle doit afficher ("" : elle n'en affiche pas).
struct Operation {
    std::string entree, liste;
};

// Ce que chaque opération a écrit, entre deux menus.
std::vector<std::string> parOperation(const std::string& sortie, const std::string& menu) {
    std::vector<std::string> v;
    std::size_t debut = sortie.find(menu);
    while (debut != std::string::npos) {
        debut += menu.size();
        std::size_t fin = sortie.find(menu, debut);
        v.push_back(sortie.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut));
        debut = fin;
    }
    return v;
}

void verifierListes(const char* nom, const std::vector<Fichier>& donnee, const std::string& connexion,
                    const std::string& menu, const std::vector<Operation>& operations, const std::string& quitter) {
    Lancement l;
    l.donnee = donnee;
    l.entree = connexion;
    for (const auto& op : operations) l.entree += op.entree;
    l.entree += quitter;
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0) << nom;
    std::vector<std::string> sorties = parOperation(r.sortie, menu);
    ASSERT_GE(sorties.size(), operations.size()) << nom << "\n" << r.sortie;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        if (!operations[i].liste.empty()) {
            EXPECT_TEXTE(sorties[i], operations[i].liste) << nom << ", opération " << i;
        }
    }
}

const Article A1{1, "1.50", "2.00", "3.46"}, A2{2, "0.50", "1.00", "10.00"};
const std::string RIEN;  // une opération qui n'affiche pas de liste vérifiée

// La liste des articles du responsable après un ajout, un retrait, chaque champ changé seul
// (la référence par un article remplacé au même rang), une promotion créée puis retirée, et un
// article ajouté puis retiré (la même table qu'à la liste d'avant : elle se rejoue).
TEST(Listes, ArticlesDuResponsable) {
    const Article A1p{1, "9.00", "2.00", "3.46"}, A1v{1, "9.00", "8.00", "3.46"}, A1x{1, "9.00", "8.00", "4.00"};
    verifierListes("articles", boutique(), "1\nsecret\n", MENU_RESP,
                   {
                       {"7\n", listeArticles({A1, A2})},
                       {"7\n", listeArticles({A1, A2})},
                       {"8\n3\n1\n1\n1\n", RIEN},
                       {"7\n", listeArticles({A1, A2, {3, "1.00", "1.00", "1.00"}})},
                       {"9\n3\n", RIEN},
                       {"7\n", listeArticles({A1, A2})},  // une ligne de moins, les autres les mêmes
                       {"10\n1\n9\n2\n3.46\n", RIEN},
                       {"7\n", listeArticles({A1p, A2})},  // le poids seul
                       {"10\n1\n9\n8\n3.46\n", RIEN},
                       {"7\n", listeArticles({A1v, A2})},  // le volume seul
                       {"10\n1\n9\n8\n4\n", RIEN},
                       {"7\n", listeArticles({A1x, A2})},  // le prix seul
                       {"11\n2\n25\n", RIEN},
                       {"7\n", listeArticles({A1x, {2, "0.50", "1.00", "7.50"}})},
                       {"12\n2\n", RIEN},
                       {"7\n", listeArticles({A1x, A2})},
                       {"8\n4\n1\n1\n1\n", RIEN},
                       {"9\n4\n", RIEN},
                       {"7\n", listeArticles({A1x, A2})},
                       {"9\n2\n", RIEN},
                       {"8\n5\n0.5\n1\n10\n", RIEN},
                       {"7\n", listeArticles({A1x, {5, "0.50", "1.00", "10.00"}})},  // la référence seule
                   },
                   "14\n");
}

// La liste des clients du responsable après un ajout, un retrait, chaque champ changé seul
// (le numéro par un client remplacé au même rang, la cagnotte par un client rouvert), et un
// client ajouté puis retiré (la même table : elle se rejoue).
TEST(Listes, ClientsDuResponsable) {
    const Client C7{7, "12.50", 0}, C8{8, "0.00", 1};
    verifierListes("clients", boutique(), "1\nsecret\n", MENU_RESP,
                   {
                       {"2\n", listeClients({C7, C8})},
                       {"3\n9\n", RIEN},
                       {"2\n", listeClients({C7, C8, {9, "0.00", 0}})},
                       {"4\n9\n1\n", RIEN},
                       {"2\n", listeClients({C7, C8})},  // une ligne de moins, les autres les mêmes
                       {"5\n7\n1\n", RIEN},
                       {"2\n", listeClients({{7, "12.50", 1}, C8})},  // le statut seul
                       {"3\n9\n", RIEN},
                       {"4\n9\n1\n", RIEN},
                       {"2\n", listeClients({{7, "12.50", 1}, C8})},
                       {"4\n8\n1\n", RIEN},
                       {"3\n10\n", RIEN},
                       {"5\n10\n1\n", RIEN},
                       {"2\n", listeClients({{7, "12.50", 1}, {10, "0.00", 1}})},  // le numéro seul
                   },
                   "14\n");
    // La cagnotte seule : le client 7, retiré puis rouvert, revient à 0.00 au même rang.
    verifierListes("cagnotte", boutiqueAvec("client.txt", "7 12.50 0\n"), "1\nsecret\n", MENU_RESP,
                   {
                       {"2\n", listeClients({C7})},
                       {"4\n7\n1\n", RIEN},
                       {"3\n7\n", RIEN},
                       {"2\n", listeClients({{7, "0.00", 0}})},
                   },
                   "14\n");
}

// Le catalogue du client, que sa console ne change jamais : chaque liste est la même, et celle
// d'une table.
TEST(Listes, CatalogueDuClient) {
    verifierListes("catalogue", boutique(), "2\n7\n0\n100\n100\n", MENU_CLIENT,
                   {
                       {"2\n", listeArticles({A1, A2})},
                       {"3\n1\n2\n", RIEN},
                       {"2\n", listeArticles({A1, A2})},
                       {"2\n", listeArticles({A1, A2})},
                   },
                   "9\n");
}

}  // namespace
