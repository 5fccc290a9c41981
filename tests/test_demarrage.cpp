// Démarrage : choix de l'interface, saisies contrôlées, fin de l'entrée.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest-spi.h>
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
    NOM_DU_CAS);

// Lancé hors de la boutique, sans donnee/ (absent, ou un lien qui ne mène nulle part) : le
// lancement le dit dès le choix fait, puis chaque console dit ce qui lui manque, et rien du
// verrou, qu'il n'y a pas lieu de prendre. Un fichier nommé donnee n'est pas dit absent.
TEST(Demarrage, HorsDeLaBoutique) {
    const std::string ABSENT = "fopen: No such file or directory\n", PAS_REP = "fopen: Not a directory\n";
    const std::string HORS =
        "Attention : pas de répertoire donnee/ dans le répertoire de travail, rien ne pourra être "
        "enregistré ; lancez magasin depuis le répertoire de la boutique.\n";
    const std::string AUCUN =
        ROUGE + "ERREUR : Aucun client enregistré, impossible d'ouvrir une session." + FINC + "\n";
    const std::string VERROU =
        "Attention : donnee/ ne peut pas être verrouillé, un autre lancement pourrait perdre des changements.\n";
    const std::string SANS_MDP = CHOIX_RESP + INVITE_MDP + "\t Problème ouverture fichier !\n";
    auto lienPerdu = [](const std::string& rep) { ASSERT_EQ(symlink("ailleurs", (rep + "/donnee").c_str()), 0); };
    auto fichier = [](const std::string& rep) { ecrireFichier(rep + "/donnee", "pas un répertoire\n"); };
    struct {
        const char* nom;
        std::function<void(const std::string&)> avant;
        std::string entree, sortie, erreur;
    } cas[] = {
        {"absent, client", {}, "2\n", CHOIX_CLIENT, HORS + ABSENT + ABSENT + AUCUN},
        {"absent, responsable", {}, "1\nsecret\n", SANS_MDP, HORS},
        {"lien perdu, client", lienPerdu, "2\n", CHOIX_CLIENT, HORS + ABSENT + ABSENT + AUCUN},
        {"lien perdu, responsable", lienPerdu, "1\nsecret\n", SANS_MDP, HORS},
        {"fichier nomme donnee, client", fichier, "2\n", CHOIX_CLIENT, VERROU + PAS_REP + PAS_REP + AUCUN},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.sansDonnee = true;
        l.avant = c.avant;
        l.entree = c.entree;
        l.unSeulTube = true;  // l'avertissement suit le choix, dans l'ordre du dialogue
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << c.nom;
        std::string choix = c.entree[0] == '2' ? CHOIX_CLIENT : CHOIX_RESP;
        EXPECT_TEXTE(r.sortie, choix + c.erreur + c.sortie.substr(choix.size())) << c.nom;
    }
}

// Une boutique où ce compte ne peut pas écrire (donnee/ en 0555) : le lancement le dit dès le
// choix fait, une fois, dans l'ordre du dialogue, et continue.
TEST(Demarrage, BoutiqueOuCeCompteNePeutPasEcrire) {
    for (std::string entree : {"2\n", "1\n"}) {
        Lancement l;
        l.donnee = boutique();
        l.avant = [](const std::string& rep) {
            donnerANobody(rep + "/donnee");
            ASSERT_EQ(chmod((rep + "/donnee").c_str(), 0555), 0);
        };
        l.sansPrivileges = true;
        l.entree = entree;
        l.unSeulTube = true;
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << entree;
        EXPECT_TEXTE(r.sortie, (entree == "2\n" ? CHOIX_CLIENT + nonAccessible() + INVITE_NUM
                                                : CHOIX_RESP + nonAccessible() + INVITE_MDP) +
                                   FIN_ENTREE)
            << entree;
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

// La ligne de commande : une seule demande (--help, --version, --verifier, ou --sauvegarder
// et --restaurer avec leur argument) ; toute autre est refusée (statut 2) en nommant le premier
// mot qui n'est ni une option ni l'argument d'une option, ou le premier après la première
// demande complète ; une option sans son argument le dit ; sans argument, le dialogue.
TEST(Demarrage, LigneDeCommande) {
    const std::string AIDE =
        "Usage : magasin [--help | --version | --verifier | --sauvegarder REPERTOIRE | --restaurer SAUVEGARDE]\n"
        "Console de vente et de gestion d'une petite boutique : interface responsable et interface client.\n"
        "Lancez magasin depuis le répertoire de la boutique : il lit et écrit donnee/ dans le répertoire de travail.\n"
        "  --verifier                 dit ce qui, dans donnee/, perdrait ou bloquerait des données ; n'écrit rien\n"
        "  --sauvegarder REPERTOIRE   copie la boutique, sous son verrou, dans REPERTOIRE/donnee-AAAA-MM-JJ-HHMMSS\n"
        "  --restaurer SAUVEGARDE     remet une sauvegarde en place, l'état d'avant sauvegardé à côté\n"
        "Voir aussi : man magasin\n";
    auto manque = [](const std::string& option) {
        return "magasin : l'option « " + option + " » attend un argument ; voir « magasin --help ».\n";
    };
    auto inconnu = [](const std::string& arg) {
        return "magasin : argument inconnu « " + arg + " » ; voir « magasin --help ».\n";
    };
    struct {
        std::vector<std::string> arguments;
        std::string sortie, erreur;
        int statut;
    } cas[] = {
        {{}, CHOIX + INVITE_CHOIX, FIN_ENTREE, 0},
        {{"--help"}, AIDE, "", 0},
        {{"--version"}, "magasin " MAGASIN_VERSION "\nLicence MIT.\n", "", 0},
        {{"-h"}, "", inconnu("-h"), 2},
        {{"--help", "x"}, "", inconnu("x"), 2},
        {{"--help", "--version"}, "", inconnu("--version"), 2},
        {{"--help", "--version", "foo"}, "", inconnu("foo"), 2},
        {{"--version", "--version", "--help"}, "", inconnu("--version"), 2},
        {{"x", "--help"}, "", inconnu("x"), 2},
        {{"--verifier", "x"}, "", inconnu("x"), 2},
        {{"--sauvegarder"}, "", manque("--sauvegarder"), 2},
        {{"--help", "--restaurer"}, "", manque("--restaurer"), 2},
        {{"--sauvegarder", "d", "--help"}, "", inconnu("--help"), 2},
        {{"--verifier", "--sauvegarder", "d"}, "", inconnu("--sauvegarder"), 2},
        {{"--restaurer", "d", "x"}, "", inconnu("x"), 2},
        // L'argument d'une option n'est jamais lu comme une option : « --help » est ici un répertoire.
        {{"--sauvegarder", "--help"}, "", "magasin : --help n'est pas un répertoire existant\n", 1},
        {{""}, "", inconnu(""), 2},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.donnee = boutique();
        l.arguments = c.arguments;
        Resultat r = lancer(l);
        std::string nom = c.arguments.empty() ? "(aucun)" : c.arguments[0];
        EXPECT_EQ(r.statut, c.statut) << nom;
        EXPECT_TEXTE(r.sortie, c.sortie) << nom;
        EXPECT_TEXTE(r.erreur, c.erreur) << nom;
        EXPECT_FICHIERS(r.fichiers, attendu(boutique(), {})) << nom;
    }
}

// L'aide ou la version qui ne peut pas s'écrire (une sortie pleine, un tube sans lecteur) :
// le statut 1, et l'erreur le dit.
TEST(Demarrage, AideQuiNePeutPasSEcrire) {
    struct {
        const char* nom;
        void (*sortie)();
        std::string texte;
    } cas[] = {
        {"/dev/full",
         [] {
             int fd = open("/dev/full", O_WRONLY);
             if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
         },
         "No space left on device"},
        {"tube sans lecteur",
         [] {
             int tube[2];
             if (pipe(tube) != 0 || dup2(tube[1], 1) < 0) _exit(126);
             close(tube[0]);
         },
         "Broken pipe"},
    };
    for (const auto& c : cas)
        for (std::string option : {"--help", "--version"}) {
            Lancement l;
            l.donnee = boutique();
            l.arguments = {option};
            l.dansEnfant = c.sortie;
            Resultat r = lancer(l);
            EXPECT_EQ(r.statut, 1) << c.nom << " " << option;
            EXPECT_TEXTE(r.erreur, "magasin : erreur d'écriture : " + c.texte + "\n") << c.nom << " " << option;
        }
}

// Le harnais : ce qu'un lancement laisse derrière lui (ici un « sleep » que la commande qui
// lance le programme met en arrière-plan) est tué à la fin du lancement, et le test échoue.
void lancerAvecUnSurvivant() {
    Lancement l;
    l.donnee = boutique();
    l.entree = "2\n";
    l.devant = {"sh", "-c", "sleep 30 </dev/null >/dev/null 2>&1 & exec \"$0\" \"$@\""};
    lancer(l);
}
TEST(Harnais, UnProcessusQuiSurvitAuLancementFaitEchouerLeTest) {
    EXPECT_NONFATAL_FAILURE(lancerAvecUnSurvivant(), "lui survivait");
}

}  // namespace
