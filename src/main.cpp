#include "app/interface/interface_client.hpp"
#include "app/interface/interface_resp.hpp"
#include "app/saisie.hpp"
#include "app/sortie.hpp"

// Demande l'interface voulue jusqu'à obtenir 1 ou 2.
int choixInterface() {
    ecrire("Choix de l'interface: \n"
           "1. Interface 'responsable': Pour les responsables\n"
           "2. Interface 'Client'     : Pour les clients\n");
    int choix = 0;
    for (;;) {
        ecrire("Vous choisissez l'interface n°: ");
        if (lireInt(choix) && choix >= 1 && choix <= 2) break;
        ecrire("ERREUR : Veuillez entrer un choix valide (1 ou 2) : ");
        viderLigne();
    }
    ecrire(choix == 1 ? "Vous avez choisi l'interface responsable.\n" : "Vous avez choisi l'interface client.\n");
    return choix;
}

int main() {
    if (choixInterface() == 1) {
        if (affichageConnexion() == 0) global_resp();
    } else {
        global_client();
    }
    viderSortie();
    return 0;
}
