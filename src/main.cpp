#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <string_view>

#include "app/interface/interface_client.hpp"
#include "app/interface/interface_resp.hpp"
#include "app/saisie.hpp"
#include "app/sortie.hpp"
#include "app/stockage/depot.hpp"

// Demande l'interface voulue jusqu'à obtenir 1 ou 2.
int choixInterface() {
    ecrire<
        "Choix de l'interface: \n"
        "1. Interface 'responsable': Pour les responsables\n"
        "2. Interface 'Client'     : Pour les clients\n">();
    int choix = 0;
    for (;;) {
        ecrire<"Vous choisissez l'interface n°: ">();
        if (lireInt(choix) && choix >= 1 && choix <= 2) break;
        ecrire<"ERREUR : Veuillez entrer un choix valide (1 ou 2) : ">();
        viderLigne();
    }
    if (choix == 1)
        ecrire<"Vous avez choisi l'interface responsable.\n">();
    else
        ecrire<"Vous avez choisi l'interface client.\n">();
    return choix;
}

// Avant tout dialogue : une entrée ou une sortie standard fermée reçoit /dev/null,
// pour qu'aucun fichier de donnee/ ne prenne sa place et ne reçoive le dialogue ;
// un tube sans lecteur ou une limite de taille fait échouer l'écriture au lieu de
// tuer la session avec ses changements.
static void preparerDemarrage() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) < 0) _exit(1);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

namespace {

constexpr std::string_view AIDE = "--help", VERSION = "--version";

// Ce que demande la ligne de commande : le dialogue (sans argument), l'aide, la version, ou
// rien de connu ; 'inconnu' reçoit alors l'argument à nommer : le premier qui n'est pas un mot
// accepté, ou le second quand tous le sont.
enum class Demande { Dialogue, Aide, Version, Inconnue };
bool motAccepte(std::string_view a) { return a == AIDE || a == VERSION; }
Demande lireLigneDeCommande(int argc, char** argv, std::string_view& inconnu) {
    if (argc <= 1) return Demande::Dialogue;
    std::string_view premier = argv[1];
    if (argc == 2 && motAccepte(premier)) return premier == AIDE ? Demande::Aide : Demande::Version;
    int nomme = 2;
    for (int i = argc - 1; i >= 1; --i)
        if (!motAccepte(argv[i])) nomme = i;
    inconnu = argv[nomme];
    return Demande::Inconnue;
}

// Un texte qui est toute la réponse (l'aide, la version) : le statut 0 une fois écrit, 1 s'il
// n'a pas pu l'être (une sortie pleine, un tube fermé), en le disant.
int finirTexte() {
    int e = viderSortieFinale();
    if (e == 0) return 0;
    erreur<"magasin : erreur d'écriture : %s\n">(texteErreur(e));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    preparerDemarrage();
    std::string_view inconnu;
    switch (lireLigneDeCommande(argc, argv, inconnu)) {
        case Demande::Dialogue: break;
        case Demande::Aide:
            ecrire<
                "Usage : magasin [--help | --version]\n"
                "Console de vente et de gestion d'une petite boutique : interface responsable et interface client.\n"
                "Lancez magasin depuis le répertoire de la boutique : il lit et écrit donnee/ dans le répertoire de "
                "travail.\n"
                "Voir aussi : man magasin\n">();
            return finirTexte();
        case Demande::Version: ecrire<"magasin " MAGASIN_VERSION "\nLicence MIT.\n">(); return finirTexte();
        case Demande::Inconnue:
            erreur<"magasin : argument inconnu « %s » ; voir « magasin --help ».\n">(inconnu);
            return 2;
    }
    int choix = choixInterface();
    avertirSiHorsBoutique();
    if (choix == 1) {
        if (affichageConnexion() == 0) global_resp();
    } else {
        global_client();
    }
    viderSortie();
    return 0;
}
