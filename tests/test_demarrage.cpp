// Démarrage : choix de l'interface, saisies contrôlées, fin de l'entrée.

#include <unistd.h>

#include <gtest/gtest.h>

#include "boutique.hpp"
#include "comparer.hpp"
#include "textes.hpp"

namespace {

const std::string CLIENT_CHOISI = "Vous avez choisi l'interface client.\n";

class Demarrage : public testing::TestWithParam<Cas> {};
TEST_P(Demarrage, Dialogue) { verifierCas(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cas, Demarrage,
    testing::Values(
        Cas{"choix refuses puis 2", boutique(), "0\n3\n-1\nabc\n\n  \n99999999999\n2\n",
            CHOIX + INVITE_CHOIX + ERREUR_CHOIX + INVITE_CHOIX + ERREUR_CHOIX + INVITE_CHOIX + ERREUR_CHOIX +
                INVITE_CHOIX + ERREUR_CHOIX + INVITE_CHOIX + ERREUR_CHOIX + INVITE_CHOIX + CLIENT_CHOISI + INVITE_NUM,
            FIN_ENTREE},
        Cas{"fin a la question du choix", boutique(), "", CHOIX + INVITE_CHOIX, FIN_ENTREE},
        Cas{"mot sans saut de ligne puis fin", boutique(), "abc", CHOIX + INVITE_CHOIX + ERREUR_CHOIX + INVITE_CHOIX,
            FIN_ENTREE},
        Cas{"signe seul puis fin", boutique(), "-", CHOIX + INVITE_CHOIX + ERREUR_CHOIX + INVITE_CHOIX, FIN_ENTREE},
        Cas{"plus et blancs avant 2", boutique(), "   +2\n", CHOIX_CLIENT + INVITE_NUM, FIN_ENTREE},
        // 1.5 vaut 1 ; le reste de la ligne est jeté avant le mot de passe.
        Cas{"1.5 puis connexion", boutique(), "1.5\nsecret\n14\n", ENTREE_RESP + QUITTER_RESP, ""},
        // 2 7 : le numéro de client est pris sur la même ligne.
        Cas{"2 7 sur une ligne", boutique(), "2 7\n0\n10 20\n9\n",
            CHOIX_CLIENT + SESSION_SANS_BUDGET + MENU_CLIENT + "Au revoir !\n", ""},
        Cas{"verifInt refuse et jette la ligne", boutique(), "2\n-5\nabc\n\n\n0\n7abc 8\n0\n10\n20\n9\n",
            CHOIX_CLIENT + INVITE_NUM + QUESTION_BUDGET + INVITE_VOLUME + INVITE_CHARGE + MENU_CLIENT + "Au revoir !\n",
            ERREUR_INT + ERREUR_INT + ERREUR_NUM},
        // 2,5 : 2 accepté, la virgule attend la question suivante et la fait échouer.
        Cas{"verifFloat virgule et negatifs", boutique(), "2\n7\n0\n-0.5\n2,5\n-1e3\n20\n9\n",
            CHOIX_CLIENT + SESSION_SANS_BUDGET + MENU_CLIENT + "Au revoir !\n",
            ERREUR_FLOAT + ERREUR_FLOAT + ERREUR_FLOAT},
        Cas{"verifFloat deux nombres sur une ligne", boutique(), "2\n7\n0\n100 -0\n9\n",
            CHOIX_CLIENT + SESSION_SANS_BUDGET + MENU_CLIENT + "Au revoir !\n", ""},
        Cas{"fin apres une valeur acceptee", boutique(), "2\n7\n0\n10\n20",
            CHOIX_CLIENT + SESSION_SANS_BUDGET + MENU_CLIENT, FIN_ENTREE},
        Cas{"9 sans saut de ligne sauvegarde",
            boutiqueAvec("client.txt", "7 12.5 0\n8 0 1"),
            "2\n7\n0\n10\n20\n9",
            CHOIX_CLIENT + SESSION_SANS_BUDGET + MENU_CLIENT + "Au revoir !\n",
            "",
            {{"client.txt", CLIENTS}}},
        Cas{"fin en plein achat sans sauvegarde", boutique(), "2\n7\n0\n10\n20\n3\n1\n",
            CHOIX_CLIENT + SESSION_SANS_BUDGET + MENU_CLIENT +
                "Entrez la référence de l'article : " + "Entrez la quantité : ",
            FIN_ENTREE}),
    [](const testing::TestParamInfo<Cas>& i) { return nomCas(i.param.nom); });

// Lancé hors de la boutique, sans donnee/ : chaque console dit ce qui lui manque, et rien du
// verrou, qu'il n'y a pas lieu de prendre.
TEST(Demarrage, SansRepertoireDonnee) {
    const std::string ABSENT = "fopen: No such file or directory\n";
    struct {
        const char* nom;
        std::string entree, sortie, erreur;
    } cas[] = {
        {"client", "2\n", CHOIX_CLIENT,
         ABSENT + ABSENT + ROUGE + "ERREUR : Aucun client enregistré, impossible d'ouvrir une session." + FINC + "\n"},
        {"responsable", "1\nsecret\n", CHOIX_RESP + INVITE_MDP + "\t Problème ouverture fichier !\n", ""},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.sansDonnee = true;
        l.entree = c.entree;
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << c.nom;
        EXPECT_TEXTE(r.sortie, c.sortie) << c.nom;
        EXPECT_TEXTE(r.erreur, c.erreur) << c.nom;
        EXPECT_FICHIERS(r.voisins, Contenu{}) << c.nom;
    }
}

// Une entrée standard fermée au départ est une entrée vide : rien n'est lu d'ailleurs.
TEST(Demarrage, EntreeFermeeAuDepart) {
    Lancement l;
    l.donnee = boutique();
    l.entree = "1\nsecret\n14\n";
    l.dansEnfant = [] { close(0); };
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0);
    EXPECT_TEXTE(r.sortie, CHOIX + INVITE_CHOIX);
    EXPECT_TEXTE(r.erreur, FIN_ENTREE);
    EXPECT_FICHIERS(r.fichiers, attendu(boutique(), {}));
}

}  // namespace
