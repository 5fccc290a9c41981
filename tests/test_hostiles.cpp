// Un donnee/ hostile : liens (perdus ou non), liens durs et tubes posés aux noms des copies et
// des temporaires ; tables et mot de passe qui sont des liens (jamais suivis), des répertoires,
// des tubes ; droits retirés ; marque d'ordre UTF-8. Rien hors de donnee/ ne change, rien ne
// bloque, aucune ligne lisible n'est perdue.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "boutique.hpp"
#include "comparer.hpp"
#include "textes.hpp"

namespace {

const std::string QUITTER = "1\nsecret\n14\n";
const std::string DEHORS = "hors de donnee, ne pas toucher\n";
const std::string CLIENT_LETTRE = "7 12.50 0\nx 1 0\n";
const std::string COPIE_CLIENTS_1 =
    "Attention : le fichier donnee/client.txt n'a pas été lu en entier, copie conservée dans "
    "donnee/client.txt.bak.1\n";

std::string nonLu(const std::string& fichier) {
    return ROUGE + "ERREUR : Le fichier donnee/" + fichier + " n'a pas pu être lu, il n'est pas remplacé." + FINC +
           "\n";
}

struct CasHostile {
    std::string nom;
    std::vector<Fichier> donnee;
    std::function<void(const std::string&)> avant;  // reçoit le répertoire de travail
    std::string sortie, erreur;
    Contenu attendus;         // donnee/ après le lancement
    std::string intact = {};  // un fichier que le lancement ne devait pas remplacer : même inode
    bool sansPrivileges = false;
    std::function<void(const std::string&)> apres = {};  // rend ce que avant a retiré, avant la comparaison
};
void PrintTo(const CasHostile& c, std::ostream* os) { *os << c.nom; }

// Le fichier "dehors.txt" voisin de donnee/ doit rester tel quel.
void poserDehors(const std::string& rep) { ecrireFichier(rep + "/dehors.txt", DEHORS); }
std::function<void(const std::string&)> lien(const std::string& nom, const std::string& cible) {
    return [=](const std::string& rep) {
        poserDehors(rep);
        ASSERT_EQ(symlink(cible.c_str(), (rep + "/donnee/" + nom).c_str()), 0);
    };
}
std::function<void(const std::string&)> lienDur(const std::string& nom) {
    return [=](const std::string& rep) {
        poserDehors(rep);
        ASSERT_EQ(link((rep + "/dehors.txt").c_str(), (rep + "/donnee/" + nom).c_str()), 0);
    };
}
std::function<void(const std::string&)> tube(const std::string& nom) {
    return [=](const std::string& rep) {
        poserDehors(rep);
        ASSERT_EQ(mkfifo((rep + "/donnee/" + nom).c_str(), 0644), 0);
    };
}
std::function<void(const std::string&)> repertoire(const std::string& nom) {
    return [=](const std::string& rep) {
        poserDehors(rep);
        ASSERT_EQ(mkdir((rep + "/donnee/" + nom).c_str(), 0755), 0);
    };
}
// donnee/ à nobody, puis un fichier aux droits donnés.
std::function<void(const std::string&)> droits(const std::string& nom, mode_t mode) {
    return [=](const std::string& rep) {
        poserDehors(rep);
        if (geteuid() == 0) {
            for (const auto& [f, contenu] : lireRepertoire(rep + "/donnee"))
                ASSERT_EQ(chown((rep + "/donnee/" + f).c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown((rep + "/donnee").c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(chmod((rep + "/donnee/" + nom).c_str(), mode), 0);
    };
}

// Le test reprend le droit de lire ce qu'il avait retiré, pour comparer ses octets.
std::function<void(const std::string&)> rendreLecture(const std::string& nom) {
    return [=](const std::string& rep) { chmod((rep + "/donnee/" + nom).c_str(), 0644); };
}

Contenu avec(std::vector<Fichier> depart, const std::vector<Fichier>& changes) { return attendu(depart, changes); }

class Hostile : public testing::TestWithParam<CasHostile> {};

// Ce que magasin --verifier annonce d'une boutique : les tables qui ne seront pas remplacées,
// les copies qui seront faites, un mot de passe inutilisable.
struct Annonce {
    std::set<std::string> nonRemplacees;
    std::map<std::string, std::string> copies;  // table -> copie
    bool sansConnexion = false;
};
Annonce lireAnnonce(const std::string& sortie) {
    Annonce a;
    std::istringstream lignes(sortie);
    for (std::string ligne; std::getline(lignes, ligne);) {
        std::string fichier = ligne.substr(0, ligne.find_first_of(" ,"));
        if (fichier.rfind("donnee/", 0) != 0) continue;
        fichier = fichier.substr(7);
        for (const char* refus : {"lien symbolique", "n'est pas un fichier ordinaire", "ne peut pas être lu",
                                  "plus d'un Mio", "ne sera pas remplacé", "lecture seule"})
            if (ligne.find(refus) != std::string::npos) a.nonRemplacees.insert(fichier);
        const std::string dans = "copié dans donnee/";
        std::size_t copie = ligne.find(dans);
        if (copie != std::string::npos)
            a.copies[fichier] = ligne.substr(copie + dans.size(), ligne.find(',', copie) - copie - dans.size());
        if (fichier == "mdp.txt" && ligne.find("connexion du responsable sera refusée") != std::string::npos)
            a.sansConnexion = true;
    }
    return a;
}

// --verifier sur la même boutique : il n'y change rien (octets, noms, inodes, droits), et ce
// qu'il annonce, le lancement qui suit le fait.
void verifierLAnnonce(const CasHostile& c, const Resultat& lancement) {
    auto avant = std::make_shared<Contenu>();
    auto droitsAvant = std::make_shared<std::map<std::string, unsigned>>();
    Lancement v;
    v.donnee = c.donnee;
    v.avant = [&c, avant, droitsAvant](const std::string& rep) {
        if (c.avant) c.avant(rep);
        *avant = lireRepertoire(rep + "/donnee");
        for (const auto& [nom, contenu] : *avant) {
            struct stat st {};
            if (lstat((rep + "/donnee/" + nom).c_str(), &st) == 0) (*droitsAvant)[nom] = st.st_mode & 07777;
        }
    };
    auto droitsApres = std::make_shared<std::map<std::string, unsigned>>();
    auto apres = std::make_shared<Contenu>();
    v.apres = [&c, droitsApres, apres](const std::string& rep) {
        *apres = lireRepertoire(rep + "/donnee");  // avant que le cas ne rende des droits
        for (const auto& [nom, contenu] : *apres) {
            struct stat st {};
            if (lstat((rep + "/donnee/" + nom).c_str(), &st) == 0) (*droitsApres)[nom] = st.st_mode & 07777;
        }
        if (c.apres) c.apres(rep);
    };
    v.sansPrivileges = c.sansPrivileges;
    v.arguments = {"--verifier"};
    Resultat r = lancer(v);
    EXPECT_TRUE(r.statut == 0 || r.statut == 1) << r.statut;
    EXPECT_TEXTE(r.erreur, "");
    EXPECT_FICHIERS(*apres, *avant);
    EXPECT_EQ(r.inodes, r.inodesAvant);
    EXPECT_EQ(*droitsApres, *droitsAvant);
    Annonce a = lireAnnonce(r.sortie);
    EXPECT_EQ(a.sansConnexion, lancement.sortie.find("Problème ouverture fichier !") != std::string::npos) << r.sortie;
    if (lancement.sortie.size() < 12 || lancement.sortie.compare(lancement.sortie.size() - 12, 12, "Au revoir !\n"))
        return;
    for (const char* table : {"articles.txt", "client.txt", "promotion.txt"}) {
        if (!lancement.inodesAvant.count(table)) continue;
        bool remplacee = lancement.inodes.at(table) != lancement.inodesAvant.at(table);
        EXPECT_EQ(remplacee, !a.nonRemplacees.count(table)) << table << "\n" << r.sortie;
    }
    for (const auto& [table, copie] : a.copies)
        EXPECT_TEXTE(lancement.fichiers.at(copie), avant->at(table)) << copie << "\n" << r.sortie;
}

TEST_P(Hostile, RienHorsDeDonneeRienDePerdu) {
    const CasHostile& c = GetParam();
    Lancement l;
    l.donnee = c.donnee;
    l.entree = QUITTER;
    l.avant = c.avant;
    l.apres = c.apres;
    l.sansPrivileges = c.sansPrivileges;
    Resultat r = lancer(l);
    EXPECT_FALSE(r.delaiDepasse);
    EXPECT_EQ(r.statut, 0);
    EXPECT_TEXTE(r.sortie, c.sortie);
    EXPECT_TEXTE(r.erreur, c.erreur);
    EXPECT_FICHIERS(r.fichiers, c.attendus);
    EXPECT_FICHIERS(r.voisins, (Contenu{{"dehors.txt", DEHORS}}));
    if (!c.intact.empty()) {
        EXPECT_EQ(r.inodes[c.intact], r.inodesAvant[c.intact]) << c.intact;
    }
    verifierLAnnonce(c, r);
}

const std::string QUITTE = ENTREE_RESP + QUITTER_RESP;
const std::string SANS_ARTICLES = ENTREE_RESP + quitterRespAvec(false, true, true);
const std::string SANS_CLIENTS = ENTREE_RESP + quitterRespAvec(true, false, true);
const std::string SANS_REDUCTIONS = ENTREE_RESP + quitterRespAvec(true, true, false);
const std::string MDP_KO = CHOIX_RESP + INVITE_MDP + "\t Problème ouverture fichier !\n";

INSTANTIATE_TEST_SUITE_P(
    Cas, Hostile,
    testing::Values(
        // Un lien posé à la place de la copie n'en est pas une : laissé tel quel, la copie va au numéro suivant.
        CasHostile{"lien a la place de la copie", boutiqueAvec("client.txt", CLIENT_LETTRE),
                   lien("client.txt.bak", "../dehors.txt"), QUITTE, COPIE_CLIENTS_1,
                   avec(boutique(), {{"client.txt", "7 12.50 0\n"},
                                     {"client.txt.bak", "<lien ../dehors.txt>"},
                                     {"client.txt.bak.1", CLIENT_LETTRE}})},
        // Un lien vers un fichier qui tient les mêmes octets n'est pas lu à travers : ce n'est pas une copie.
        CasHostile{"lien vers les memes octets a la place de la copie",
                   [] {
                       auto b = boutiqueAvec("client.txt", CLIENT_LETTRE);
                       b.push_back({"pareil.txt", CLIENT_LETTRE});
                       return b;
                   }(),
                   lien("client.txt.bak", "pareil.txt"), QUITTE, COPIE_CLIENTS_1,
                   avec(boutique(), {{"client.txt", "7 12.50 0\n"},
                                     {"pareil.txt", CLIENT_LETTRE},
                                     {"client.txt.bak", "<lien pareil.txt>"},
                                     {"client.txt.bak.1", CLIENT_LETTRE}})},
        // Un lien qui ne mène nulle part occupe le nom tout autant.
        CasHostile{"lien perdu a la place de la copie", boutiqueAvec("client.txt", CLIENT_LETTRE),
                   lien("client.txt.bak", "nulle-part"), QUITTE, COPIE_CLIENTS_1,
                   avec(boutique(), {{"client.txt", "7 12.50 0\n"},
                                     {"client.txt.bak", "<lien nulle-part>"},
                                     {"client.txt.bak.1", CLIENT_LETTRE}})},
        CasHostile{
            "lien dur a la place de la copie", boutiqueAvec("client.txt", CLIENT_LETTRE), lienDur("client.txt.bak"),
            QUITTE, COPIE_CLIENTS_1,
            avec(boutique(),
                 {{"client.txt", "7 12.50 0\n"}, {"client.txt.bak", DEHORS}, {"client.txt.bak.1", CLIENT_LETTRE}})},
        CasHostile{"lien a la place du temporaire", boutique(), lien("client.txt.tmp", "../dehors.txt"), QUITTE, "",
                   avec(boutique(), {})},
        CasHostile{"lien dur a la place du temporaire", boutique(), lienDur("articles.txt.tmp"), QUITTE, "",
                   avec(boutique(), {})},
        CasHostile{"tube a la place du temporaire", boutique(), tube("promotion.txt.tmp"), QUITTE, "",
                   avec(boutique(), {})},
        CasHostile{"articles vers /dev/zero", boutiqueSans("articles.txt"), lien("articles.txt", "/dev/zero"),
                   SANS_ARTICLES,
                   "fopen: Too many levels of symbolic links\n" + nonLu("articles.txt") + echecSauvegarde("articles"),
                   avec(boutiqueSans("articles.txt"), {{"articles.txt", "<lien /dev/zero>"}}), "articles.txt"},
        CasHostile{"articles est un repertoire", boutiqueSans("articles.txt"), repertoire("articles.txt"),
                   SANS_ARTICLES, "fopen: Is a directory\n" + nonLu("articles.txt") + echecSauvegarde("articles"),
                   avec(boutiqueSans("articles.txt"), {{"articles.txt", "<rep>"}}), "articles.txt"},
        CasHostile{"articles est un tube", boutiqueSans("articles.txt"), tube("articles.txt"), SANS_ARTICLES,
                   "fopen: Invalid argument\n" + nonLu("articles.txt") + echecSauvegarde("articles"),
                   avec(boutiqueSans("articles.txt"), {{"articles.txt", "<tube>"}}), "articles.txt"},
        CasHostile{"mdp est un repertoire", boutiqueSans("mdp.txt"), repertoire("mdp.txt"), MDP_KO, "",
                   avec(boutiqueSans("mdp.txt"), {{"mdp.txt", "<rep>"}})},
        CasHostile{"mdp est un tube", boutiqueSans("mdp.txt"), tube("mdp.txt"), MDP_KO, "",
                   avec(boutiqueSans("mdp.txt"), {{"mdp.txt", "<tube>"}})},
        CasHostile{"copie impossible d'un fichier lu en partie", boutiqueAvec("client.txt", CLIENT_LETTRE),
                   repertoire("client.txt.bak.tmp"), SANS_CLIENTS,
                   "Attention : le fichier donnee/client.txt n'a pas été lu en entier et n'a pas pu être copié, il ne "
                   "sera pas remplacé.\n" +
                       nonLu("client.txt") + echecSauvegarde("clients"),
                   avec(boutiqueAvec("client.txt", CLIENT_LETTRE), {{"client.txt.bak.tmp", "<rep>"}}), "client.txt"},
        CasHostile{"marque d'ordre en tete de chaque fichier",
                   {{"articles.txt", "\xEF\xBB\xBF" + ARTICLES},
                    {"client.txt", "\xEF\xBB\xBF" + CLIENTS},
                    {"promotion.txt",
                     "\xEF\xBB\xBF"
                     "1\t10\n"},
                    {"mdp.txt", "\xEF\xBB\xBF" + MDP}},
                   poserDehors,
                   QUITTE,
                   "",
                   avec(boutiqueAvec("promotion.txt", "1\t10\n"), {{"mdp.txt", "\xEF\xBB\xBF" + MDP}})},
        CasHostile{"marque d'ordre seule", boutiqueAvec("client.txt", "\xEF\xBB\xBF"), poserDehors, QUITTE, "",
                   avec(boutiqueAvec("client.txt", ""), {})},
        CasHostile{"fichier en lecture seule", boutique(), droits("client.txt", 0444), SANS_CLIENTS,
                   "fopen: Permission denied\n" + echecSauvegarde("clients"), avec(boutique(), {}), "client.txt", true},
        CasHostile{"fichier sans aucun droit", boutique(), droits("client.txt", 0000), SANS_CLIENTS,
                   "fopen: Permission denied\n" + nonLu("client.txt") + echecSauvegarde("clients"),
                   avec(boutique(), {}), "client.txt", true, rendreLecture("client.txt")}),
    NOM_DU_CAS);

}  // namespace

namespace {

// Un lien dur posé à la place de la copie, vers un fichier qui tient justement les octets à
// copier, n'est pas une copie : il reste tel quel, la copie va au numéro suivant.
TEST(Hostile, LienDurQuiTientLesMemesOctets) {
    Lancement l;
    l.donnee = boutiqueAvec("client.txt", CLIENT_LETTRE);
    l.avant = [](const std::string& rep) {
        ecrireFichier(rep + "/pareil.txt", CLIENT_LETTRE);
        ASSERT_EQ(link((rep + "/pareil.txt").c_str(), (rep + "/donnee/client.txt.bak").c_str()), 0);
    };
    l.entree = QUITTER;
    Resultat r = lancer(l);
    EXPECT_TEXTE(r.erreur, COPIE_CLIENTS_1);
    EXPECT_TEXTE(r.fichiers["client.txt.bak.1"], CLIENT_LETTRE);
    EXPECT_EQ(r.inodes["client.txt.bak"], r.inodesAvant["client.txt.bak"]);
}

// Un lien posé au nom du temporaire, et qui y reste (strace fait croire à la suppression
// réussie sans rien supprimer) : le temporaire n'est jamais ouvert à travers lui. Le
// quitter dit que le fichier existe (rien n'est enregistré, la session continue), ou sauve par
// un fichier neuf ; dehors.txt ne change pas.
TEST(Hostile, LienQuiResteAuNomDuTemporaire) {
    SAUTER_SANS_STRACE();
    Lancement l;
    l.donnee = boutique();
    l.avant = lien("client.txt.tmp", "../dehors.txt");
    l.entree = "2\n7\n0\n100\n100\n9\n";
    l.devant = sousStrace({"-o", "/dev/null", "-e", "trace=unlink", "-e", "inject=unlink:retval=0"});
    Resultat r = lancer(l);
    EXPECT_EQ(r.statut, 0);
    EXPECT_TRUE(r.erreur == "fopen: File exists\n" + echecSauvegarde("clients") + rienEnregistre(9) + FIN_ENTREE ||
                r.erreur == "")
        << r.erreur;
    EXPECT_FICHIERS(r.voisins, (Contenu{{"dehors.txt", DEHORS}}));
}

}  // namespace

namespace {

// Une table ou le mot de passe remplacé par un lien vers un fichier ordinaire, de la même
// forme, hors de donnee/ : le lien n'est jamais suivi. La table se charge vide, comme un
// fichier qui ne s'ouvre pas, avec son rapport ; elle n'est ni copiée ni remplacée, et le
// fichier visé reste tel quel. Le mot de passe n'est pas utilisable.
TEST(Hostile, LienVersUnFichierOrdinaireJamaisSuivi) {
    const std::string BOUCLE = "fopen: Too many levels of symbolic links\n";
    struct {
        const char* nom;
        std::string fichier, contenu, entree, sortie, erreur;
    } cas[] = {
        {"clients, console client", "client.txt", CLIENTS, "2\n7\n", CHOIX_CLIENT,
         BOUCLE + ROUGE + "ERREUR : Aucun client enregistré, impossible d'ouvrir une session." + FINC + "\n"},
        {"articles, listés puis quitter", "articles.txt", ARTICLES, "1\nsecret\n7\n14\n",
         ENTREE_RESP + LISTE_TETE + MENU_RESP + quitterRespAvec(false, true, true),
         BOUCLE + nonLu("articles.txt") + echecSauvegarde("articles")},
        {"promotions", "promotion.txt", "1\t10\n", QUITTER, SANS_REDUCTIONS,
         "Problème ouverture fichier" + nonLu("promotion.txt") + echecSauvegarde("réductions")},
        {"mot de passe", "mdp.txt", MDP, "1\nsecret\n", MDP_KO, ""},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.donnee = boutiqueSans(c.fichier);
        l.avant = [&](const std::string& rep) {
            ecrireFichier(rep + "/vise", c.contenu);
            ASSERT_EQ(symlink("../vise", (rep + "/donnee/" + c.fichier).c_str()), 0);
        };
        l.entree = c.entree;
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << c.nom;
        EXPECT_TEXTE(r.sortie, c.sortie) << c.nom;
        EXPECT_TEXTE(r.erreur, c.erreur) << c.nom;
        EXPECT_FICHIERS(r.fichiers, avec(boutiqueSans(c.fichier), {{c.fichier, "<lien ../vise>"}})) << c.nom;
        EXPECT_FICHIERS(r.voisins, (Contenu{{"vise", c.contenu}})) << c.nom;
    }
}

}  // namespace
