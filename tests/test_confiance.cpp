// La confiance d'un compte à l'autre et d'un lancement à l'autre : ce qu'un lancement
// écrit garde le propriétaire de ce qu'il remplace, une copie n'est jamais plus ouverte
// que sa source, une table géante n'est lue qu'en partie, une entrée non bloquante
// attend l'utilisateur, un donnee/ qu'on ne peut verrouiller est signalé.

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "boutique.hpp"
#include "comparer.hpp"
#include "textes.hpp"

namespace {

constexpr uid_t NOBODY = 65534;
const std::string QUITTER = "1\nsecret\n14\n";
const std::string ACHAT = ACHAT_DU_CLIENT;
const std::string APRES_ACHAT = "7 13.19 0\n8 0.00 1\n";

bool rootEtNobody() { return geteuid() == 0 && getpwuid(NOBODY) != nullptr; }

std::string nonCopie(const std::string& fichier) {
    return "Attention : le fichier donnee/" + fichier +
           " n'a pas été lu en entier et n'a pas pu être copié, il ne sera pas remplacé.\n";
}
std::string nonLu(const std::string& fichier) {
    return ROUGE + "ERREUR : Le fichier donnee/" + fichier + " n'a pas pu être lu, il n'est pas remplacé." + FINC +
           "\n";
}

// Une boutique ouverte comme le README le dit : mdp.txt en 0600.
void poserBoutiquePrivee(const std::string& rep, const std::vector<Fichier>& fichiers) {
    poserBoutique(rep, fichiers, 0600);
}

struct stat etatDe(const std::string& chemin) {
    struct stat st {};
    lstat(chemin.c_str(), &st);
    return st;
}

// Un lancement de root (l'administrateur, par sudo) sur la boutique d'un compte ordinaire
// lui laisse ses fichiers : le compte s'y connecte et sauve ensuite sans erreur.
TEST(Proprietaires, UnLancementDeRootLaisseSesFichiersALaBoutique) {
    if (!rootEtNobody()) SAUTER("il faut root");
    RepertoireTemporaire rep;
    poserBoutiquePrivee(rep.chemin, boutiqueAvec("client.txt", CLIENTS + "x\n"));  // lu en partie : une copie
    donnerANobody(rep.chemin + "/donnee");
    Lancement l;
    l.repertoire = rep.chemin;
    l.entree = "1\nsecret\n3\n42\n13\n1\nabc\nabc\n1\n14\n";  // un client, un mot de passe, le quitter
    Resultat r = lancer(l);
    ASSERT_EQ(r.statut, 0) << r.erreur;
    for (const char* nom : {"articles.txt", "client.txt", "promotion.txt", "mdp.txt", "client.txt.bak"}) {
        struct stat st = etatDe(rep.chemin + "/donnee/" + nom);
        EXPECT_EQ(st.st_uid, NOBODY) << nom;
        EXPECT_EQ(st.st_gid, NOBODY) << nom;
    }
    EXPECT_EQ(etatDe(rep.chemin + "/donnee/mdp.txt").st_mode & 07777, 0600u);

    Lancement n;
    n.repertoire = rep.chemin;
    n.sansPrivileges = true;
    n.entree = "1\nabc\n3\n43\n14\n";
    Resultat rn = lancer(n);
    EXPECT_TEXTE(rn.erreur, "");
    EXPECT_FINIT_PAR(rn.sortie, QUITTER_RESP);
    EXPECT_EQ(lireFichier(rep.chemin + "/donnee/client.txt"), CLIENTS + "42 0.00 0\n43 0.00 0\n");
}

// Le journal d'un quitter de root, tué avant ses renommages, appartient lui aussi à la boutique.
TEST(Proprietaires, LeJournalDUnQuitterDeRoot) {
    if (!rootEtNobody()) SAUTER("il faut root");
    SAUTER_SANS_STRACE();
    RepertoireTemporaire rep;
    poserBoutiquePrivee(rep.chemin, boutique());
    donnerANobody(rep.chemin + "/donnee");
    Lancement l;
    l.repertoire = rep.chemin;
    l.entree = QUITTER;
    // Le premier renommage met le journal en place ; le second, celui du catalogue, n'a pas lieu.
    l.devant = sousStrace({"-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:signal=SIGKILL:when=2"});
    Resultat r = lancer(l);
    ASSERT_EQ(r.signal, SIGKILL);
    struct stat st = etatDe(rep.chemin + "/donnee/sauvegarde.journal");
    EXPECT_EQ(st.st_uid, NOBODY);
    EXPECT_EQ(st.st_gid, NOBODY);
    for (const char* nom : {"articles.txt.tmp", "client.txt.tmp", "promotion.txt.tmp"})
        EXPECT_EQ(etatDe(rep.chemin + "/donnee/" + nom).st_uid, NOBODY) << nom;
}

// donnee qui est un lien vers le répertoire de la boutique : une table que le quitter crée
// prend le propriétaire du répertoire, pas celui du lien.
TEST(Proprietaires, DonneeQuiEstUnLienDonneCeluiDuRepertoire) {
    if (!rootEtNobody()) SAUTER("il faut root");
    RepertoireTemporaire rep;
    poserBoutiquePrivee(rep.chemin, boutiqueSans("promotion.txt"));
    donnerANobody(rep.chemin + "/donnee");
    ASSERT_EQ(rename((rep.chemin + "/donnee").c_str(), (rep.chemin + "/boutique").c_str()), 0);
    ASSERT_EQ(symlink("boutique", (rep.chemin + "/donnee").c_str()), 0);  // le lien est à root
    Lancement l;
    l.repertoire = rep.chemin;
    l.entree = QUITTER;
    Resultat r = lancer(l);
    ASSERT_EQ(r.statut, 0) << r.erreur;
    struct stat st = etatDe(rep.chemin + "/boutique/promotion.txt");
    EXPECT_EQ(st.st_uid, NOBODY);
    EXPECT_EQ(st.st_gid, NOBODY);
}

// Le propriétaire d'un fichier mis en place vient de ce qui se trouve à son nom tel que lstat
// le voit : un lien posé au nom du journal, vers un fichier d'un autre compte, ne donne pas le
// nouveau journal à ce compte ; il prend celui de donnee/.
TEST(Proprietaires, LienAuNomDuJournalNeDonnePasSonProprietaire) {
    if (!rootEtNobody()) SAUTER("il faut root");
    SAUTER_SANS_STRACE();
    RepertoireTemporaire rep;
    poserBoutiquePrivee(rep.chemin, boutique());
    donnerANobody(rep.chemin + "/donnee");
    ecrireFichier(rep.chemin + "/autre-compte", "client.txt\n");
    ASSERT_EQ(chown((rep.chemin + "/autre-compte").c_str(), 1234, 1234), 0);
    ASSERT_EQ(symlink("../autre-compte", (rep.chemin + "/donnee/sauvegarde.journal").c_str()), 0);
    Lancement l;
    l.repertoire = rep.chemin;
    l.entree = QUITTER;
    // Le premier renommage met le journal en place ; le second n'a pas lieu.
    l.devant = sousStrace({"-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:signal=SIGKILL:when=2"});
    ASSERT_EQ(lancer(l).signal, SIGKILL);
    struct stat st = etatDe(rep.chemin + "/donnee/sauvegarde.journal");
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, NOBODY);
    EXPECT_EQ(st.st_gid, NOBODY);
}

// Un compte qui ne peut pas donner un fichier à son propriétaire lui garde au moins son groupe
// (s'il en est membre), et sinon sauve tout de même : la boutique d'un groupe (root:1234 0660,
// donnee/ 0770) achetée par un membre du groupe, et une boutique de root ouverte à tous.
TEST(Proprietaires, GroupeGardeOuSauveQuandMeme) {
    if (!rootEtNobody()) SAUTER("il faut root");
    struct {
        const char* nom;
        gid_t groupe;
        mode_t donnee, tables;
        std::vector<unsigned> groupes;
        gid_t groupeApres;
    } cas[] = {
        {"membre du groupe de la boutique", 1234, 0770, 0660, {1234}, 1234},
        {"boutique de root ouverte a tous", 0, 0777, 0666, {}, NOBODY},
    };
    for (const auto& c : cas) {
        RepertoireTemporaire rep;
        poserBoutiquePrivee(rep.chemin, boutique());
        std::string donnee = rep.chemin + "/donnee";
        for (const auto& [nom, contenu] : lireRepertoire(donnee)) {
            ASSERT_EQ(chown((donnee + "/" + nom).c_str(), 0, c.groupe), 0);
            ASSERT_EQ(chmod((donnee + "/" + nom).c_str(), c.tables), 0);
        }
        ASSERT_EQ(chown(donnee.c_str(), 0, c.groupe), 0);
        ASSERT_EQ(chmod(donnee.c_str(), c.donnee), 0);
        Lancement l;
        l.repertoire = rep.chemin;
        l.sansPrivileges = true;
        l.groupes = c.groupes;
        l.entree = ACHAT;
        Resultat r = lancer(l);
        EXPECT_TEXTE(r.erreur, "") << c.nom;
        EXPECT_EQ(lireFichier(donnee + "/client.txt"), APRES_ACHAT) << c.nom;
        EXPECT_EQ(etatDe(donnee + "/client.txt").st_gid, c.groupeApres) << c.nom;
    }
}

// Ce que nobody peut lire d'après les droits et le propriétaire.
bool lisibleParNobody(const struct stat& st) {
    return (st.st_uid == NOBODY && (st.st_mode & S_IRUSR)) || (st.st_gid == NOBODY && (st.st_mode & S_IRGRP)) ||
           (st.st_mode & S_IROTH);
}

// Le compte de la boutique remplace sa table des clients par un lien vers un fichier que seul
// root lit, puis attend qu'un lancement de root passe, de l'une ou l'autre console : le lien
// n'est pas suivi (la table se charge comme un fichier illisible), rien n'est copié ni
// remplacé, le fichier visé reste tel quel, et aucun fichier de donnee/ que nobody peut lire
// n'en tient les octets.
TEST(Copies, RienDuSecretPourNobody) {
    if (!rootEtNobody()) SAUTER("il faut root");
    const std::string secret = "4242 1234.56 0\n7 99.99 0\n";
    const std::string boucle = "fopen: Too many levels of symbolic links\n";
    struct {
        const char* nom;
        std::string entree, erreur;
    } cas[] = {
        {"client", "2\n4242\n0\n100\n100\n9\n",
         boucle + ROUGE + "ERREUR : Aucun client enregistré, impossible d'ouvrir une session." + FINC + "\n"},
        {"responsable", QUITTER, boucle + nonLu("client.txt") + echecSauvegarde("clients")},
    };
    for (const auto& c : cas) {
        RepertoireTemporaire rep;
        poserBoutiquePrivee(rep.chemin, boutique());
        std::string donnee = rep.chemin + "/donnee", vise = rep.chemin + "/secret-root";
        ecrireFichier(vise, secret);
        chmod(vise.c_str(), 0600);
        unlink((donnee + "/client.txt").c_str());
        ASSERT_EQ(symlink(vise.c_str(), (donnee + "/client.txt").c_str()), 0);
        donnerANobody(donnee);
        Lancement l;
        l.repertoire = rep.chemin;
        l.entree = c.entree;
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0) << c.nom;
        EXPECT_TEXTE(r.erreur, c.erreur) << c.nom;
        Contenu fichiers = lireRepertoire(donnee);
        EXPECT_FICHIERS(fichiers, attendu(boutiqueAvec("client.txt", "<lien " + vise + ">"), {})) << c.nom;
        for (const auto& [nom, contenu] : fichiers) {
            struct stat st = etatDe(donnee + "/" + nom);
            if (S_ISREG(st.st_mode) && lisibleParNobody(st)) {
                EXPECT_EQ(contenu.find("1234.56"), std::string::npos) << c.nom << " : " << nom;
            }
        }
        EXPECT_EQ(lireFichier(vise), secret) << c.nom;
        EXPECT_EQ(etatDe(vise).st_mode & 07777, 0600u) << c.nom;
    }
}

// Une table creuse de 2 Gio : seul son premier Mio est lu, rien n'est copié, le
// démarrage et le quitter sont immédiats, et elle n'est pas remplacée.
TEST(Tailles, TableGeanteCreuse) {
    Lancement l;
    l.donnee = boutiqueSans("articles.txt");
    l.avant = [](const std::string& rep) {
        int fd = open((rep + "/donnee/articles.txt").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 2LL << 30), 0);
        close(fd);
    };
    l.entree = QUITTER;
    l.delai = 5;
    Resultat r = lancer(l);
    EXPECT_FALSE(r.delaiDepasse);
    EXPECT_EQ(r.statut, 0);
    EXPECT_TEXTE(r.erreur, nonCopie("articles.txt") + nonLu("articles.txt") + echecSauvegarde("articles"));
    EXPECT_FICHIERS(r.fichiers, attendu(boutiqueSans("articles.txt"), {{"articles.txt", "<2147483648 octets>"}}));
}

// Un Mio tout juste est lu en entier ; un octet de plus, et le dernier nombre, qui finit
// pile à la limite, n'est pas lu : sa ligne, incomplète, est laissée, jamais raccourcie.
TEST(Tailles, UnMioLuEnEntierUnOctetDePlusCoupe) {
    const std::string debut = "1 0.50 0\n2 0.50 0\n", fin = "3 0.50 0";
    const std::string unMio = debut + std::string((1 << 20) - debut.size() - fin.size(), ' ') + fin;
    const std::string LISTE = "\t Liste des clients\n\t NumClient\t Cagnotte\t Etat\n";
    const std::string DEUX = "\t 1\t\t 0.50\t\t 0\n\n\t 2\t\t 0.50\t\t 0\n\n";
    struct {
        const char* nom;
        std::string contenu, lignes, erreur, sauve;
    } cas[] = {
        {"un Mio", unMio, DEUX + "\t 3\t\t 0.50\t\t 0\n\n", "", debut + "3 0.50 0\n"},
        {"un octet de plus", unMio + "\n", DEUX,
         nonCopie("client.txt") + nonLu("client.txt") + echecSauvegarde("clients"), unMio + "\n"},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.donnee = boutiqueAvec("client.txt", c.contenu);
        l.entree = "1\nsecret\n2\n14\n";
        Resultat r = lancer(l);
        EXPECT_NE(r.sortie.find(LISTE + c.lignes + "\t Fin de la liste !\n"), std::string::npos) << c.nom;
        EXPECT_TEXTE(r.erreur, c.erreur) << c.nom;
        EXPECT_TRUE(r.fichiers["client.txt"] == c.sauve) << c.nom;
    }
}

// Une entrée standard non bloquante (qu'un programme voisin a laissée ainsi) : une pause
// de l'utilisateur n'est pas la fin de l'entrée, et l'attente ne coûte rien.
TEST(Entree, PauseSurUneEntreeNonBloquante) {
    auto session = [](bool nonBloquante) {
        RepertoireTemporaire rep;
        poserBoutiquePrivee(rep.chemin, boutique());
        Processus p(rep.chemin, {.entreeNonBloquante = nonBloquante});
        p.ecrire("2\n7\n0\n100\n100\n");
        EXPECT_TRUE(p.attendreSortie("Vous choisissez: "));
        if (nonBloquante) usleep(300000);
        p.ecrire("3\n1\n2\n9\n");
        Resultat r = p.finir();
        r.fichiers = lireRepertoire(rep.chemin + "/donnee");
        return r;
    };
    Resultat reference = session(false), r = session(true);
    EXPECT_EQ(r.statut, 0);
    EXPECT_TEXTE(r.erreur, "");
    EXPECT_TEXTE(r.sortie, reference.sortie);
    EXPECT_TEXTE(r.fichiers["client.txt"], APRES_ACHAT);
    EXPECT_LT(r.cpu, reference.cpu + 0.05) << "la pause a coûté du temps de calcul";
}

// donnee/ qui ne peut pas être ouvert en lecture (0333), donc pas verrouillé : le lancement
// le dit une fois, continue sans verrou et ne reprend aucun quitter interrompu. Sans journal,
// il sauve ; un journal présent retient chaque table (un autre lancement est peut-être en
// train de le terminer) : rien n'est enregistré, la session continue.
TEST(Verrou, DonneeQuiNePeutPasEtreVerrouille) {
    const std::string VERROU =
        "Attention : donnee/ ne peut pas être verrouillé, un autre lancement pourrait perdre des changements.\n";
    for (bool journal : {false, true}) {
        Lancement l;
        l.donnee = boutique();
        if (journal)
            l.donnee.insert(l.donnee.end(), {{"sauvegarde.journal", "client.txt\n"}, {"client.txt.tmp", "5 1.00 0\n"}});
        l.avant = [](const std::string& rep) {
            donnerANobody(rep + "/donnee");
            ASSERT_EQ(chmod((rep + "/donnee").c_str(), 0333), 0);
        };
        l.apres = [](const std::string& rep) { chmod((rep + "/donnee").c_str(), 0755); };
        l.sansPrivileges = true;
        l.entree = ACHAT;
        Resultat r = lancer(l);
        EXPECT_EQ(r.statut, 0);
        if (!journal) {
            EXPECT_TEXTE(r.erreur, VERROU);
            EXPECT_FICHIERS(r.fichiers, attendu(boutique(), {{"client.txt", APRES_ACHAT}}));
            continue;
        }
        EXPECT_TEXTE(r.erreur, VERROU + retenuePar("client.txt") + echecSauvegarde("clients") +
                                   rienEnregistreJournal(9) + FIN_ENTREE);
        EXPECT_FICHIERS(r.fichiers, attendu(l.donnee, {}));
    }
}

// Les zones de /proc/PID/maps où le programme garde ses données : le tas, la pile, ses
// propres données modifiables et ce qui les prolonge (le .bss d'un programme lié
// statiquement). Pas toutes les zones : celles des bibliothèques n'en tiennent pas.
std::vector<std::pair<unsigned long, unsigned long>> zonesDesDonnees(pid_t pid) {
    std::vector<std::pair<unsigned long, unsigned long>> zones;
    std::istringstream lignes(lireFichier("/proc/" + std::to_string(pid) + "/maps"));
    std::string programme = MAGASIN;
    unsigned long finDuProgramme = 0;
    for (std::string ligne; std::getline(lignes, ligne);) {
        unsigned long debut = 0, fin = 0;
        char droits[5] = {};
        if (std::sscanf(ligne.c_str(), "%lx-%lx %4s", &debut, &fin, droits) != 3) continue;
        std::size_t p = ligne.find('/') != std::string::npos ? ligne.find('/') : ligne.find('[');
        std::string nom = p == std::string::npos ? "" : ligne.substr(p);
        bool aLui = nom == programme || nom == "[heap]" || nom == "[stack]" || (nom.empty() && debut == finDuProgramme);
        if (nom == programme) finDuProgramme = fin;
        if (aLui && droits[1] == 'w') zones.push_back({debut, fin});
    }
    return zones;
}

// Au menu, après la connexion, le mot de passe tapé n'est plus nulle part dans la mémoire du
// programme : ni dans le tampon de l'entrée, ni dans ceux de la comparaison.
TEST(Secrets, LeMotDePasseNeRestePasEnMemoire) {
#ifdef MAGASIN_SANITIZERS
    SAUTER("sous sanitizers, leur mémoire fantôme (des To) ne se parcourt pas");
#endif
    RepertoireTemporaire rep;
    poserBoutiquePrivee(rep.chemin, boutique());
    Processus p(rep.chemin);
    p.ecrire("1\nsecret\n");
    ASSERT_TRUE(p.attendreSortie("Vous choisissez: "));  // il attend la réponse
    int memoire = open(("/proc/" + std::to_string(p.pid) + "/mem").c_str(), O_RDONLY);
    ASSERT_GE(memoire, 0);
    auto zones = zonesDesDonnees(p.pid);
    ASSERT_GE(zones.size(), 3u);
    std::size_t lus = 0;
    for (const auto& [debut, fin] : zones) {
        std::string octets(fin - debut, '\0');
        ssize_t n = pread(memoire, octets.data(), octets.size(), static_cast<off_t>(debut));
        if (n <= 0) continue;
        octets.resize(static_cast<std::size_t>(n));
        lus += octets.size();
        // Le mot tapé, et le mot décalé de mdp.txt, qui avec son décalage le donne aussi.
        for (const char* trace : {"secret", "vhfuhw"})
            EXPECT_EQ(octets.find(trace), std::string::npos)
                << trace << " est resté à " << std::hex << debut + octets.find(trace);
    }
    close(memoire);
    EXPECT_GT(lus, 65536u);  // au moins le tampon de l'entrée a été lu
}

}  // namespace
