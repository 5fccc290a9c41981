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

// Ce que demande la ligne de commande.
enum class Demande { Dialogue, Aide, Version, Verifier, Sauvegarder, Restaurer, Inconnue, ArgumentManquant };
struct Option {
    std::string_view mot;
    Demande demande;
    bool argument;  // elle prend toujours le mot suivant, qui n'est jamais lu comme une option
};
constexpr Option OPTIONS[] = {{"--help", Demande::Aide, false},
                              {"--version", Demande::Version, false},
                              {"--verifier", Demande::Verifier, false},
                              {"--sauvegarder", Demande::Sauvegarder, true},
                              {"--restaurer", Demande::Restaurer, true}};

// La demande, et son argument ; ou le mot à nommer : le premier qui n'est ni une option ni
// l'argument d'une option, ou, quand tous le sont, le premier après la première demande
// complète ; ou l'option à laquelle il manque son argument.
struct LigneDeCommande {
    Demande demande = Demande::Dialogue;
    const char* argument = nullptr;
    std::string_view nomme;
};
LigneDeCommande lireLigneDeCommande(int argc, char** argv) {
    LigneDeCommande premiere;
    int demandes = 0, apresLaPremiere = argc;
    for (int i = 1; i < argc; ++i) {
        const Option* o = nullptr;
        for (const Option& option : OPTIONS)
            if (option.mot == argv[i]) o = &option;
        if (!o) return {Demande::Inconnue, nullptr, argv[i]};
        if (o->argument && i + 1 >= argc) return {Demande::ArgumentManquant, nullptr, argv[i]};
        const char* argument = o->argument ? argv[++i] : nullptr;
        if (++demandes == 1) {
            premiere = {o->demande, argument, {}};
            apresLaPremiere = i + 1;
        }
    }
    if (demandes <= 1) return premiere;
    return {Demande::Inconnue, nullptr, argv[apresLaPremiere]};
}

// Un texte qui est toute la réponse (l'aide, la version) : le statut 0 une fois écrit, 1 s'il
// n'a pas pu l'être (une sortie pleine, un tube fermé), en le disant.
int finirTexte() {
    int e = viderSortieFinale();
    if (e == 0) return 0;
    erreur<"magasin : erreur d'écriture : %s\n">(texteErreur(e));
    return 1;
}

// Le statut d'un outil du propriétaire, 1 aussi quand ce qu'il dit n'a pas pu s'écrire.
int finirOutil(int statut) { return finirTexte() != 0 ? 1 : statut; }

}  // namespace

int main(int argc, char** argv) {
    preparerDemarrage();
    LigneDeCommande ligne = lireLigneDeCommande(argc, argv);
    switch (ligne.demande) {
        case Demande::Dialogue: break;
        case Demande::Aide:
            ecrire<
                "Usage : magasin [--help | --version | --verifier | --sauvegarder REPERTOIRE | --restaurer "
                "SAUVEGARDE]\n"
                "Console de vente et de gestion d'une petite boutique : interface responsable et interface client.\n"
                "Lancez magasin depuis le répertoire de la boutique : il lit et écrit donnee/ dans le répertoire de "
                "travail.\n"
                "  --verifier                 dit ce qui, dans donnee/, perdrait ou bloquerait des données ; n'écrit "
                "rien\n"
                "  --sauvegarder REPERTOIRE   copie la boutique, sous son verrou, dans "
                "REPERTOIRE/donnee-AAAA-MM-JJ-HHMMSS\n"
                "  --restaurer SAUVEGARDE     remet une sauvegarde en place, l'état d'avant sauvegardé à côté\n"
                "Voir aussi : man magasin\n">();
            return finirTexte();
        case Demande::Version: ecrire<"magasin " MAGASIN_VERSION "\nLicence MIT.\n">(); return finirTexte();
        case Demande::Verifier: return finirOutil(verifierBoutique());
        case Demande::Sauvegarder: return finirOutil(sauvegarderBoutique(ligne.argument));
        case Demande::Restaurer: return finirOutil(restaurerBoutique(ligne.argument));
        case Demande::Inconnue:
            erreur<"magasin : argument inconnu « %s » ; voir « magasin --help ».\n">(ligne.nomme);
            return 2;
        case Demande::ArgumentManquant:
            erreur<"magasin : l'option « %s » attend un argument ; voir « magasin --help ».\n">(ligne.nomme);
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
