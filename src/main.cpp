#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include "app/interface/interface_client.hpp"
#include "app/interface/interface_resp.hpp"
#include "app/saisie.hpp"
#include "app/sortie.hpp"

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

int main() {
    preparerDemarrage();
    if (choixInterface() == 1) {
        if (affichageConnexion() == 0) global_resp();
    } else {
        global_client();
    }
    viderSortie();
    return 0;
}
