// Deux lancements sur le même donnee/ : chacun garde les changements de l'autre.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "boutique.hpp"
#include "comparer.hpp"
#include "tables.hpp"
#include "textes.hpp"

namespace {

const std::string MENU = "Vous choisissez: ";
// Client 7 sans budget, un grand véhicule ; ajoute 2 articles 1 : cagnotte + 0.692.
const std::string CLIENT_ACHETE = "2\n7\n0\n100\n100\n3\n1\n2\n";
const std::string FUSION_CLIENTS =
    "Attention : le fichier donnee/client.txt a été modifié par un autre lancement, ses changements et ceux de "
    "cette session ont été fusionnés.\n";

struct Boutique {
    RepertoireTemporaire rep;
    explicit Boutique(const std::vector<Fichier>& fichiers = boutique()) { poserBoutique(rep.chemin, fichiers); }
    std::string fichier(const std::string& nom) const { return lireFichier(rep.chemin + "/donnee/" + nom); }
};

bool sansTemporaire(const Boutique& b) {
    for (const auto& [nom, contenu] : lireRepertoire(b.rep.chemin + "/donnee"))
        if (nom.find(".tmp") != std::string::npos) return false;
    return true;
}

// Le client ouvre sa session ; le responsable ouvre un compte et quitte ; le client
// paie en déduisant de sa cagnotte et quitte : le fichier garde les deux.
TEST(Concurrence, CompteOuvertPendantUneSessionClient) {
    Boutique b;
    Processus client(b.rep.chemin);
    client.ecrire("2\n");
    ASSERT_TRUE(client.attendreSortie(INVITE_NUM));  // ses tables sont chargées

    Processus resp(b.rep.chemin);
    resp.ecrire("1\nsecret\n3\n42\n14\n");
    Resultat r = resp.finir();
    EXPECT_EQ(r.statut, 0);
    EXPECT_TEXTE(r.erreur, "");
    EXPECT_EQ(b.fichier("client.txt"), CLIENTS + "42 0.00 0\n");

    client.ecrire("7\n0\n100\n100\n3\n1\n2\n7\n1\n5\n9\n");
    Resultat c = client.finir();
    EXPECT_EQ(c.statut, 0);
    EXPECT_NE(c.sortie.find("Il vous reste 8.19 euros dans votre cagnotte.\n"), std::string::npos) << c.sortie;
    EXPECT_TEXTE(c.erreur, FUSION_CLIENTS);
    EXPECT_EQ(b.fichier("client.txt"), "7 8.19 0\n8 0.00 1\n42 0.00 0\n");
    EXPECT_TRUE(sansTemporaire(b));
}

// Deux sessions du même client : les deux crédits de cagnotte sont dans le fichier.
TEST(Concurrence, DeuxSessionsDuMemeClient) {
    Boutique b;
    Processus premier(b.rep.chemin), second(b.rep.chemin);
    for (Processus* p : {&premier, &second}) {
        p->ecrire(CLIENT_ACHETE);
        ASSERT_TRUE(p->attendreSortie("Contenu du panier"));
    }
    premier.ecrire("9\n");
    EXPECT_TEXTE(premier.finir().erreur, "");
    second.ecrire("9\n");
    EXPECT_TEXTE(second.finir().erreur, FUSION_CLIENTS);
    EXPECT_EQ(b.fichier("client.txt"), "7 13.88 0\n8 0.00 1\n");
}

// Deux lancements qui quittent au même instant, 200 fois : tout fichier se relit
// en entier, porte les changements des deux, et aucun temporaire ne reste.
TEST(Concurrence, QuittentAuMemeInstant) {
    for (int tour = 0; tour < 200; ++tour) {
        bool deuxClients = tour % 2 == 1;
        Boutique b;
        Processus premier(b.rep.chemin), second(b.rep.chemin);
        premier.ecrire(CLIENT_ACHETE);
        if (deuxClients)
            second.ecrire(CLIENT_ACHETE);
        else
            second.ecrire("1\nsecret\n3\n" + std::to_string(100 + tour) + "\n");
        ASSERT_TRUE(premier.attendreSortie("Contenu du panier"));
        ASSERT_TRUE(second.attendreSortie(deuxClients ? "Contenu du panier" : "nouveau client : "));
        ASSERT_TRUE(second.attendreSortie(MENU));
        // Les deux réponses partent ensemble : le verrou seul décide de l'ordre.
        premier.ecrire("9\n");
        second.ecrire(deuxClients ? "9\n" : "14\n");
        Resultat r1 = premier.finir(), r2 = second.finir();
        ASSERT_EQ(r1.statut, 0) << r1.erreur;
        ASSERT_EQ(r2.statut, 0) << r2.erreur;
        std::string attendu =
            deuxClients ? "7 13.88 0\n8 0.00 1\n" : "7 13.19 0\n8 0.00 1\n" + std::to_string(100 + tour) + " 0.00 0\n";
        ASSERT_EQ(b.fichier("client.txt"), attendu) << "tour " << tour;
        for (const char* nom : {"articles.txt", "client.txt", "promotion.txt"})
            ASSERT_TRUE(lireTable(nom, b.fichier(nom)).lisible) << nom << ", tour " << tour;
        ASSERT_TRUE(sansTemporaire(b)) << "tour " << tour;
    }
}

// Le numéro de l'appel système où le processus attend (/proc/PID/syscall), ou -1.
long appelEnCours(pid_t pid) {
    std::string s = lireFichier("/proc/" + std::to_string(pid) + "/syscall");
    return s.empty() || s[0] < '0' || s[0] > '9' ? -1 : std::stol(s);
}

// Le processus lancé par 'parent' (strace lance le programme), ou -1.
pid_t filsDe(pid_t parent) {
    std::string s = lireFichier("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    return s.empty() ? -1 : static_cast<pid_t>(std::stol(s));
}

// Le verrou est exclusif : un lancement arrêté en plein quitter (SIGSTOP injecté à son
// premier renommage) le garde, et le quitter d'un autre attend dans flock ; repris, le
// premier finit, puis le second, dont la sauvegarde garde les changements du premier.
TEST(Concurrence, LeVerrouEstExclusif) {
    SAUTER_SANS_STRACE();
    Boutique b;
    Processus attend(b.rep.chemin);  // ses tables chargées avant que l'autre prenne le verrou
    attend.ecrire(CLIENT_ACHETE);
    ASSERT_TRUE(attend.attendreSortie("Contenu du panier"));
    Processus arrete(
        b.rep.chemin,
        {.devant = sousStrace({"-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:signal=SIGSTOP:when=1"})});
    arrete.ecrire("1\nsecret\n3\n42\n14\n");
    // Arrêté au renommage de son journal (avant ou juste après lui), le verrou tenu : le
    // journal, ou son temporaire, est là.
    std::string journal = b.rep.chemin + "/donnee/sauvegarde.journal";
    auto journalEcrit = [&] {
        return access(journal.c_str(), F_OK) == 0 || access((journal + ".tmp").c_str(), F_OK) == 0;
    };
    for (int i = 0; i < 500 && !journalEcrit(); ++i) usleep(10000);
    ASSERT_TRUE(journalEcrit()) << "le premier lancement ne s'est pas arrêté dans son quitter";
    pid_t programme = filsDe(arrete.pid);
    ASSERT_GT(programme, 0);
    attend.ecrire("9\n");
    bool dansFlock = false;
    for (int i = 0; i < 500 && !dansFlock; ++i) {
        usleep(10000);
        dansFlock = appelEnCours(attend.pid) == SYS_flock;
    }
    EXPECT_TRUE(dansFlock) << "le second quitter n'attend pas le verrou";
    kill(programme, SIGCONT);
    Resultat r1 = arrete.finir(), r2 = attend.finir();
    EXPECT_EQ(r1.statut, 0) << r1.erreur;
    EXPECT_EQ(r2.statut, 0) << r2.erreur;
    EXPECT_TEXTE(r2.erreur, FUSION_CLIENTS);
    EXPECT_EQ(b.fichier("client.txt"), "7 13.19 0\n8 0.00 1\n42 0.00 0\n");
}

// Ce qui se dit sous le verrou attend qu'il soit rendu : un lancement dont l'erreur
// standard est un tube plein que personne ne lit ne fait pas attendre les autres.
TEST(Concurrence, ErreurQuiBloqueNeGardePasLeVerrou) {
    Boutique b(boutiqueSans("promotion.txt"));  // son chargement le dit sur l'erreur standard
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    fcntl(tube[1], F_SETFL, O_NONBLOCK);
    const char plein[4096] = {};
    while (write(tube[1], plein, sizeof plein) > 0) {
    }
    fcntl(tube[1], F_SETFL, 0);
    Processus bloque(b.rep.chemin, {.erreurImposee = tube[1]});
    bloque.ecrire("1\nsecret\n");
    ASSERT_TRUE(bloque.attendreSortie("bienvenue patron"));
    Processus autre(b.rep.chemin);
    autre.ecrire("1\nsecret\n14\n");
    Resultat r = autre.finir(2.0);
    EXPECT_FALSE(r.delaiDepasse);
    EXPECT_EQ(r.statut, 0);
    EXPECT_TEXTE(r.erreur, "Problème ouverture fichier");
    close(tube[0]);
}

// Un fichier retouché pendant la session, entre le chargement et la sauvegarde, comme
// un autre lancement l'aurait sauvé.
struct CasRetouche {
    std::string nom;
    std::vector<Fichier> depart;
    std::function<void(const std::string&)> pendant;  // reçoit le chemin de donnee/
    std::string erreur;                               // toute l'erreur standard de la session
    std::vector<Fichier> attendus;                    // donnee/ entier à la fin
    std::string responsable = {};  // la session du responsable après sa connexion ; sinon le client 7 achète
};
void PrintTo(const CasRetouche& c, std::ostream* os) { *os << c.nom; }

const std::string EDITE = "7 1.00 0\n7 2.00 0\n";  // une clé répétée : pas de fusion
const std::string AUTRE = "autre copie\n";
const std::string APRES_ACHAT = "7 13.19 0\n8 0.00 1\n";
std::string conservee(const std::string& copie) {
    return "Attention : le fichier donnee/client.txt a été modifié par un autre lancement, sa version est conservée "
           "dans donnee/" +
           copie + "\n";
}
std::vector<Fichier> plus(std::vector<Fichier> v, const std::vector<Fichier>& autres) {
    v.insert(v.end(), autres.begin(), autres.end());
    return v;
}
// X.bak, puis X.bak.1 ... X.bak.(n-1), tenant d'autres octets.
std::vector<Fichier> copiesOccupees(int n = 10) {
    std::vector<Fichier> v = {{"client.txt.bak", AUTRE}};
    for (int k = 1; k < n; ++k) v.push_back({"client.txt.bak." + std::to_string(k), AUTRE});
    return v;
}
std::function<void(const std::string&)> remplacerClients(const std::string& contenu) {
    return [=](const std::string& donnee) { ecrireFichier(donnee + "/client.txt", contenu); };
}
// Ce que l'autre lancement a sauvé : chaque fichier donné est remplacé.
std::function<void(const std::string&)> sauveParLAutre(const std::vector<Fichier>& fichiers) {
    return [=](const std::string& donnee) {
        for (const auto& f : fichiers) ecrireFichier(donnee + "/" + f.nom, f.contenu);
    };
}
std::string fusionnes(const std::string& fichier) {
    return "Attention : le fichier donnee/" + fichier +
           " a été modifié par un autre lancement, ses changements et ceux de cette session ont été fusionnés.\n";
}
std::string sansArticle(int ref) {
    return "Attention : la réduction de l'article " + std::to_string(ref) +
           " est retirée, l'article n'est plus au catalogue.\n";
}
std::string nonLu(const std::string& fichier) {
    return ROUGE + "ERREUR : Le fichier donnee/" + fichier + " n'a pas pu être lu, il n'est pas remplacé." + FINC +
           "\n";
}
std::string luEnPartie(const std::string& fichier) {
    return "Attention : le fichier donnee/" + fichier + " n'a pas été lu en entier, copie conservée dans donnee/" +
           fichier + ".bak\n";
}
const std::string ARTICLE_1 = "\t 1\t  1.50\t 2.00\t 3.46\n";

class Retouche : public testing::TestWithParam<CasRetouche> {};

TEST_P(Retouche, PendantLaSession) {
    const CasRetouche& c = GetParam();
    Boutique b(c.depart);
    Processus p(b.rep.chemin);
    bool responsable = !c.responsable.empty();
    p.ecrire(responsable ? "1\nsecret\n" : "2\n");
    ASSERT_TRUE(p.attendreSortie(responsable ? MENU : INVITE_NUM));
    c.pendant(b.rep.chemin + "/donnee");
    p.ecrire(responsable ? c.responsable : "7\n0\n100\n100\n3\n1\n2\n9\n");
    Resultat r = p.finir();
    EXPECT_EQ(r.statut, 0);
    EXPECT_TEXTE(r.erreur, c.erreur);
    EXPECT_FICHIERS(lireRepertoire(b.rep.chemin + "/donnee"), attendu(c.attendus, {}));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Retouche,
    testing::Values(
        CasRetouche{"version gardee dans la copie", boutique(), remplacerClients(EDITE), conservee("client.txt.bak"),
                    plus(boutiqueAvec("client.txt", APRES_ACHAT), {{"client.txt.bak", EDITE}})},
        CasRetouche{
            "copie occupee : numero 1", plus(boutique(), {{"client.txt.bak", AUTRE}}), remplacerClients(EDITE),
            conservee("client.txt.bak.1"),
            plus(boutiqueAvec("client.txt", APRES_ACHAT), {{"client.txt.bak", AUTRE}, {"client.txt.bak.1", EDITE}})},
        CasRetouche{"copie qui tient deja ces octets", plus(boutique(), {{"client.txt.bak", EDITE}}),
                    remplacerClients(EDITE), conservee("client.txt.bak"),
                    plus(boutiqueAvec("client.txt", APRES_ACHAT), {{"client.txt.bak", EDITE}})},
        CasRetouche{
            "neuf copies occupees : la derniere", plus(boutique(), copiesOccupees(9)), remplacerClients(EDITE),
            conservee("client.txt.bak.9"),
            plus(boutiqueAvec("client.txt", APRES_ACHAT), plus(copiesOccupees(9), {{"client.txt.bak.9", EDITE}}))},
        CasRetouche{"dix copies occupees : pas remplace", plus(boutique(), copiesOccupees()), remplacerClients(EDITE),
                    "Attention : le fichier donnee/client.txt a été modifié par un autre lancement et n'a pas pu être "
                    "copié, il n'est pas remplacé.\n" +
                        echecSauvegarde("clients"),
                    plus(boutiqueAvec("client.txt", EDITE), copiesOccupees())},
        CasRetouche{"disparu pendant la session", boutique(),
                    [](const std::string& d) { unlink((d + "/client.txt").c_str()); }, "",
                    boutiqueAvec("client.txt", APRES_ACHAT)},
        CasRetouche{"devenu un repertoire", boutique(),
                    [](const std::string& d) {
                        unlink((d + "/client.txt").c_str());
                        mkdir((d + "/client.txt").c_str(), 0755);
                    },
                    "fopen: Is a directory\n" + echecSauvegarde("clients"), boutiqueAvec("client.txt", "<rep>")},
        CasRetouche{"absent au chargement, present a la sauvegarde", boutiqueSans("client.txt"),
                    remplacerClients("5 1.00 0\n"), "fopen: No such file or directory\n" + FUSION_CLIENTS,
                    boutiqueAvec("client.txt", "5 1.00 0\n42 0.00 0\n"), "3\n42\n14\n"},
        // Un fichier lu en partie, d'un côté ou de l'autre, n'est jamais fusionné : sa version va dans une copie.
        CasRetouche{"lu en partie au chargement", boutiqueAvec("client.txt", CLIENTS + "x\n"),
                    remplacerClients("7 20.00 0\n8 0.00 1\n"), luEnPartie("client.txt") + conservee("client.txt.bak.1"),
                    plus(boutiqueAvec("client.txt", APRES_ACHAT),
                         {{"client.txt.bak", CLIENTS + "x\n"}, {"client.txt.bak.1", "7 20.00 0\n8 0.00 1\n"}})},
        CasRetouche{"laisse lisible en partie par l'autre", boutique(), remplacerClients("7 20.00 0\nx\n"),
                    conservee("client.txt.bak"),
                    plus(boutiqueAvec("client.txt", APRES_ACHAT), {{"client.txt.bak", "7 20.00 0\nx\n"}})},
        CasRetouche{"laisse a plus de cent lignes par l'autre", boutique(), remplacerClients(lignesClients(101)),
                    conservee("client.txt.bak"),
                    plus(boutiqueAvec("client.txt", APRES_ACHAT), {{"client.txt.bak", lignesClients(101)}})},
        // 95 clients ; l'autre en ouvre cinq, ce lancement trois : la fusion en tiendrait 103. Elle
        // n'a pas lieu : la version de l'autre va dans la copie, la table de ce lancement est écrite.
        CasRetouche{"fusion qui depasserait cent lignes", boutiqueAvec("client.txt", lignesClients(95)),
                    remplacerClients(lignesClients(95) + "301 0.00 0\n302 0.00 0\n303 0.00 0\n304 0.00 0\n305 0.00 0\n"),
                    conservee("client.txt.bak"),
                    plus(boutiqueAvec("client.txt", lignesClients(95) + "201 0.00 0\n202 0.00 0\n203 0.00 0\n"),
                         {{"client.txt.bak", lignesClients(95) +
                                                 "301 0.00 0\n302 0.00 0\n303 0.00 0\n304 0.00 0\n305 0.00 0\n"}}),
                    "3\n201\n3\n202\n3\n203\n14\n"},
        // Les promotions lues en partie (copie gardée) : la fusion du catalogue se fait sans elles.
        CasRetouche{"promotions lues en partie, catalogue fusionne", boutiqueAvec("promotion.txt", "1\t25\nx\n"),
                    sauveParLAutre({{"articles.txt", "\t 1\t  1.50\t 2.00\t 4.00\n\t 2\t  0.50\t 1.00\t 10.00\n"}}),
                    luEnPartie("promotion.txt") + fusionnes("articles.txt"),
                    plus(boutiqueAvec("articles.txt", "\t 1\t  1.50\t 2.00\t 4.00\n\t 2\t  0.50\t 1.00\t 10.00\n",
                                      "client.txt", "7 12.50 1\n8 0.00 1\n"),
                         {{"promotion.txt", "1\t25\n"}, {"promotion.txt.bak", "1\t25\nx\n"}}),
                    "5\n7\n1\n14\n"},
        // Une promotion que la lecture en partie a cachée (2 à 20 %) : ce lancement promeut 2 à
        // 10 %, l'autre change son prix ; la promotion n'est pas refaite sur le prix de l'autre,
        // les promotions n'ayant pas été lues en entier : le prix de ce lancement reste.
        CasRetouche{"promotions lues en partie, promotion et prix changes",
                    boutiqueAvec("promotion.txt", "1\t25\nxx\n2\t20\n"),
                    sauveParLAutre({{"articles.txt", ARTICLE_1 + "\t 2\t  0.50\t 1.00\t 8.00\n"}}),
                    luEnPartie("promotion.txt") + fusionnes("articles.txt"),
                    plus(boutiqueAvec("articles.txt", ARTICLE_1 + "\t 2\t  0.50\t 1.00\t 9.00\n"),
                         {{"promotion.txt", "1\t25\n2\t10\n"}, {"promotion.txt.bak", "1\t25\nxx\n2\t20\n"}}),
                    "11\n2\n10\n14\n"},
        CasRetouche{"devenu plus grand qu'un Mio", boutique(), remplacerClients(CLIENTS + std::string(1 << 20, ' ')),
                    "Attention : le fichier donnee/client.txt a été modifié par un autre lancement et n'a pas pu être "
                    "copié, il n'est pas remplacé.\n" +
                        echecSauvegarde("clients"),
                    boutiqueAvec("client.txt", CLIENTS + std::string(1 << 20, ' '))},
        // Les deux autres tables fusionnent aussi : un prix changé ici remplace celui de l'autre.
        CasRetouche{"catalogue fusionne", boutique(),
                    sauveParLAutre({{"articles.txt", "\t 1\t  1.50\t 2.00\t 4.00\n\t 2\t  0.75\t 1.00\t 10.00\n"}}),
                    fusionnes("articles.txt"),
                    boutiqueAvec("articles.txt", "\t 1\t  1.50\t 2.00\t 5.00\n\t 2\t  0.75\t 1.00\t 10.00\n"),
                    "10\n1\n1.5\n2\n5\n14\n"},
        CasRetouche{"promotions fusionnees", boutique(),
                    sauveParLAutre({{"articles.txt", ARTICLE_1 + "\t 2\t  0.50\t 1.00\t 7.00\n"},
                                    {"promotion.txt", "2\t30\n"}}),
                    fusionnes("articles.txt") + fusionnes("promotion.txt"),
                    boutiqueAvec("articles.txt", "\t 1\t  1.50\t 2.00\t 1.73\n\t 2\t  0.50\t 1.00\t 7.00\n",
                                 "promotion.txt", "2\t30\n1\t50\n"),
                    "11\n1\n50\n14\n"},
        // Aucune réduction ne reste sur un article que l'un des deux a retiré.
        CasRetouche{"promu ici, retire par l'autre", boutique(), sauveParLAutre({{"articles.txt", ARTICLE_1}}),
                    fusionnes("articles.txt") + sansArticle(2), boutiqueAvec("articles.txt", ARTICLE_1),
                    "11\n2\n50\n14\n"},
        // Cent réductions sans article : cent messages, tous dits (plus que 8 Kio, jamais coupés).
        CasRetouche{"cent reductions sans article",
                    boutiqueAvec("articles.txt", lignesArticles(100), "promotion.txt", lignesPromotions(100)),
                    sauveParLAutre({{"articles.txt", ""}}),
                    [] {
                        std::string e = fusionnes("articles.txt");
                        for (int ref = 1; ref <= 100; ++ref) e += sansArticle(ref);
                        return e;
                    }(),
                    boutiqueAvec("articles.txt", "", "promotion.txt", ""), "14\n"},
        // Une retouche de même taille dans les derniers octets du fichier : l'empreinte la voit.
        CasRetouche{"retouche dans les derniers octets", boutique(), remplacerClients("7 12.50 0\n8 0.00 0\n"),
                    FUSION_CLIENTS, boutiqueAvec("client.txt", "7 13.19 0\n8 0.00 0\n")},
        CasRetouche{"marque d'ordre des deux cotes", boutiqueAvec("client.txt", "\xEF\xBB\xBF" + CLIENTS),
                    remplacerClients("\xEF\xBB\xBF" + CLIENTS + "5 1.00 0\n"), FUSION_CLIENTS,
                    boutiqueAvec("client.txt", APRES_ACHAT + "5 1.00 0\n")},
        // Le catalogue n'a pas changé sur le disque, mais les promotions, retouchées à la main,
        // y gagnent une réduction sur l'article que ce lancement retire.
        CasRetouche{"reduction ajoutee a la main sur un article retire ici", boutique(),
                    sauveParLAutre({{"promotion.txt", "2\t30\n"}}), sansArticle(2) + fusionnes("promotion.txt"),
                    boutiqueAvec("articles.txt", ARTICLE_1), "9\n2\n14\n"},
        // Un catalogue de plus d'un Mio n'est pas sauvé : les promotions fusionnées ne sont pas
        // comparées à un catalogue qui n'est pas écrit.
        CasRetouche{"catalogue de plus d'un Mio, promotions fusionnees",
                    boutiqueAvec("articles.txt", ARTICLES + std::string(1 << 20, ' '), "promotion.txt", "1\t10\n"),
                    sauveParLAutre({{"promotion.txt", "1\t10\n2\t30\n"}}),
                    "Attention : le fichier donnee/articles.txt n'a pas été lu en entier et n'a pas pu être copié, il "
                    "ne sera pas remplacé.\n" +
                        nonLu("articles.txt") + fusionnes("promotion.txt") + echecSauvegarde("articles"),
                    boutiqueAvec("articles.txt", ARTICLES + std::string(1 << 20, ' '), "promotion.txt",
                                 "1\t10\n2\t30\n"),
                    "14\n"},
        CasRetouche{"promu par l'autre, retire ici", boutique(),
                    sauveParLAutre({{"articles.txt", ARTICLE_1 + "\t 2\t  0.50\t 1.00\t 5.00\n"},
                                    {"promotion.txt", "2\t50\n"}}),
                    fusionnes("articles.txt") + sansArticle(2) + fusionnes("promotion.txt"),
                    boutiqueAvec("articles.txt", ARTICLE_1), "9\n2\n14\n"}),
    NOM_DU_CAS);

// Deux responsables ouvrent la boutique ; le premier fait 'premier' et quitte, puis le second
// fait 'second' et quitte. Rend l'erreur du second (celui qui fusionne).
std::string deuxResponsables(const Boutique& b, const std::string& premier, const std::string& second) {
    Processus deuxieme(b.rep.chemin);
    deuxieme.ecrire("1\nsecret\n");
    EXPECT_TRUE(deuxieme.attendreSortie(MENU));  // ses tables sont chargées
    Processus un(b.rep.chemin);
    un.ecrire("1\nsecret\n" + premier);
    Resultat r1 = un.finir();
    EXPECT_TEXTE(r1.erreur, "");
    deuxieme.ecrire(second);
    Resultat r2 = deuxieme.finir();
    EXPECT_EQ(r2.statut, 0);
    return r2.erreur;
}

// Deux responsables à la fois sur l'article 1 (3.46 €) : l'un le met en promotion, l'autre
// change son prix, dans un sens puis dans l'autre. La promotion s'applique une fois au dernier
// prix plein, quel que soit celui qui quitte le second : 12.70 à 15 % donne 10.80, comme la
// console le calcule en simple précision (10.79 en double). Témoins : l'autre n'a changé que
// le poids ; les deux ont promu (la règle de la fusion : la promotion de ce lancement).
TEST(Concurrence, PromotionEtPrixChangesParDeuxResponsables) {
    const std::string ARTICLE_2 = "\t 2\t  0.50\t 1.00\t 10.00\n";
    const std::string PROMU = "11\n1\n15\n14\n", PRIX = "10\n1\n1.5\n2\n12.70\n14\n";
    struct {
        const char* nom;
        std::string premier, second;  // après la connexion ; le premier quitte d'abord
        std::string articles, promotions, erreur;
    } cas[] = {
        {"promu ici, prix change par l'autre", PRIX, PROMU, "\t 1\t  1.50\t 2.00\t 10.80\n" + ARTICLE_2, "1\t15\n",
         fusionnes("articles.txt")},
        {"promu par l'autre, prix change ici", PROMU, PRIX, "\t 1\t  1.50\t 2.00\t 10.80\n" + ARTICLE_2, "1\t15\n",
         fusionnes("articles.txt") + fusionnes("promotion.txt")},
        // 12.5 % tapé : 3.03 ; la promotion refaite depuis la ligne (12 %) donnerait 3.04.
        {"temoin : l'autre n'a change que le poids", "10\n1\n4\n2\n3.46\n14\n", "11\n1\n12.5\n14\n",
         "\t 1\t  4.00\t 2.00\t 3.03\n" + ARTICLE_2, "1\t12\n", fusionnes("articles.txt")},
        {"temoin : promu des deux cotes", "11\n1\n50\n14\n", PROMU, "\t 1\t  1.50\t 2.00\t 2.94\n" + ARTICLE_2,
         "1\t15\n", fusionnes("articles.txt") + fusionnes("promotion.txt")},
        // Le dernier article du catalogue : 12.00 à 20 % donne 9.60.
        {"dernier article promu ici, prix change par l'autre", "10\n2\n0.5\n1\n12\n14\n", "11\n2\n20\n14\n",
         ARTICLE_1 + "\t 2\t  0.50\t 1.00\t 9.60\n", "2\t20\n", fusionnes("articles.txt")},
    };
    for (const auto& c : cas) {
        Boutique b;
        EXPECT_TEXTE(deuxResponsables(b, c.premier, c.second), c.erreur) << c.nom;
        EXPECT_TEXTE(b.fichier("articles.txt"), c.articles) << c.nom;
        EXPECT_TEXTE(b.fichier("promotion.txt"), c.promotions) << c.nom;
    }
}

// L'article 1 à 15.00 sous une promotion de 25 % : l'un retire la promotion (le prix revient à
// 20.00), l'autre change le prix (12.00, un prix promu) en la gardant. Dans les deux ordres,
// le prix fusionné est le sien rendu comme le retrait le rend, 16.00, sans promotion. Témoin :
// celui qui retire pose ensuite son propre prix (18.00) et quitte le second : son prix reste.
TEST(Concurrence, PromotionRetireeEtPrixChangeParDeuxResponsables) {
    const std::vector<Fichier> depart =
        boutiqueAvec("articles.txt", "\t 1\t  1.50\t 2.00\t 15.00\n", "promotion.txt", "1\t25\n");
    const std::string RETIRE = "12\n1\n14\n", PRIX = "10\n1\n1.5\n2\n12\n14\n";
    struct {
        const char* nom;
        std::string premier, second, articles, erreur;
    } cas[] = {
        {"retiree ici, prix change par l'autre", PRIX, RETIRE, "\t 1\t  1.50\t 2.00\t 16.00\n",
         fusionnes("articles.txt")},
        {"retiree par l'autre, prix change ici", RETIRE, PRIX, "\t 1\t  1.50\t 2.00\t 16.00\n",
         fusionnes("articles.txt") + fusionnes("promotion.txt")},
        {"temoin : un prix pose apres le retrait", PRIX, "12\n1\n10\n1\n1.5\n2\n18\n14\n",
         "\t 1\t  1.50\t 2.00\t 18.00\n", fusionnes("articles.txt")},
    };
    for (const auto& c : cas) {
        Boutique b(depart);
        EXPECT_TEXTE(deuxResponsables(b, c.premier, c.second), c.erreur) << c.nom;
        EXPECT_TEXTE(b.fichier("articles.txt"), c.articles) << c.nom;
        EXPECT_TEXTE(b.fichier("promotion.txt"), "") << c.nom;
    }
}

}  // namespace
