#pragma once
// Les textes du dialogue qu'attendent les tests de bout en bout.

#include <string>

// ANSI terminal sequences: 31 switches the text to red, 32 to green, and 0 restores the default.
// They are real bytes in the output, so an expected text without them differs from a coloured one
// even if both look alike on screen.
inline const std::string ROUGE = "\x1b[31m";
inline const std::string VERT = "\x1b[32m";
inline const std::string FINC = "\x1b[0m";

// The space before the first newline and the padding after 'Client' are part of the expected text.
inline const std::string CHOIX =
    "Choix de l'interface: \n"
    "1. Interface 'responsable': Pour les responsables\n"
    "2. Interface 'Client'     : Pour les clients\n";
inline const std::string INVITE_CHOIX = "Vous choisissez l'interface n°: ";
// Unlike the other input errors below, this one has no colour codes.
inline const std::string ERREUR_CHOIX = "ERREUR : Veuillez entrer un choix valide (1 ou 2) : ";
// The confirmation follows the prompt on the same line: the typed answer and its Enter key belong
// to the input, so no newline appears between them here.
inline const std::string CHOIX_CLIENT = CHOIX + INVITE_CHOIX + "Vous avez choisi l'interface client.\n";
inline const std::string CHOIX_RESP = CHOIX + INVITE_CHOIX + "Vous avez choisi l'interface responsable.\n";

// Ends with a newline because no answer follows, whereas the input errors end with a space and
// leave the cursor ready for another try.
inline const std::string FIN_ENTREE = ROUGE + "ERREUR : Fin de l'entrée, arrêt sans sauvegarde." + FINC + "\n";
// The reset comes before the final space, so that space is outside the red part.
inline const std::string ERREUR_INT =
    ROUGE + "ERREUR : Veuillez entrer une valeur valide (entier positif) :" + FINC + " ";
inline const std::string ERREUR_FLOAT =
    ROUGE + "ERREUR : Veuillez entrer une valeur valide (valeur positive) :" + FINC + " ";

// Console client
inline const std::string INVITE_NUM = "Veuillez saisir votre numéro de client : ";
inline const std::string ERREUR_NUM = ROUGE + "ERREUR : Veuillez entrer un numéro de client valide :" + FINC + " ";
inline const std::string QUESTION_BUDGET =
    "Voulez-vous définir un budget à ne pas dépasser ? (1 pour Oui, 0 pour Non) : ";
inline const std::string ERREUR_OUI_NON = ROUGE + "ERREUR : Veuillez entrer 1 pour Oui ou 0 pour Non :" + FINC + " ";
inline const std::string INVITE_BUDGET = "Entrez le budget à ne pas dépasser : ";
inline const std::string ERREUR_BUDGET =
    ROUGE + "ERREUR : Veuillez entrer un budget valide (nombre positif) :" + FINC + " ";
inline const std::string INVITE_VOLUME = "Veuillez saisir la taille disponible du véhicule (en litres) : ";
inline const std::string INVITE_CHARGE = "Veuillez saisir la charge maximale autorisée (en kg) : ";
// Identification, pas de budget, véhicule : les invites dans l'ordre.
inline const std::string SESSION_SANS_BUDGET = INVITE_NUM + QUESTION_BUDGET + INVITE_VOLUME + INVITE_CHARGE;
// Answering 1 to the budget question inserts one more prompt, between the question and the volume.
// The rest matches the session without a budget.
inline const std::string SESSION_AVEC_BUDGET =
    INVITE_NUM + QUESTION_BUDGET + INVITE_BUDGET + INVITE_VOLUME + INVITE_CHARGE;

// Tabs and spaces are mixed unevenly to align the right border, as in entry 1 with its "\t \t", so
// reformatting a row changes the expected bytes. The numbering goes from 7 to 9, with no entry 8.
inline const std::string MENU_CLIENT =
    "\n"
    "+-------------+\n"
    "|| Bonjour ! ||\n"
    "+-------------+\n"
    "\n"
    "+----------------------------------------------------------------+\n"
    "|| Que voulez-vous faire ?\t\t\t\t\t||\n"
    "||\t1 : Afficher le récapitulatif du panier.\t \t||\n"
    "||\t2 : Afficher les articles disponibles.\t\t\t||\n"
    "||\t3 : Ajouter un article au panier.   \t\t\t||\n"
    "||\t4 : Supprimer un article du panier. \t\t\t||\n"
    "||\t5 : Modifier la quantité d'un article du panier. \t||\n"
    "||\t6 : Réinitialiser le panier.\t\t\t\t||\n"
    "||\t7 : Passer au payement.\t\t\t\t\t||\n"
    "||\t9 : Quitter.\t\t\t\t\t\t||\n"
    "+----------------------------------------------------------------+\n"
    "Vous choisissez: ";
inline const std::string ERREUR_MENU_CLIENT = ROUGE + "ERREUR : Veuillez entrer un choix valide :" + FINC + " ";

// Column headings only; a test has to append the expected rows itself.
inline const std::string RECAP_TETE = "Récap :\nRéf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot\n";
inline const std::string LISTE_TETE = "\t Liste des articles\n\n\t Ref\t\t Poids\t\t Volume\t\t Prix\n";

// Console responsable
inline const std::string INVITE_MDP = "Entrer le mot de passe responsable : ";
inline const std::string BIENVENUE =
    "+--------------------------------------------+\n"
    "|| Mot de passe correct, bienvenue patron ! ||\n"
    "+--------------------------------------------+\n";
inline const std::string REFUS =
    "+--------------------------------------------------+\n"
    "|| \tMot de passe incorrect, Au revoir ! \t||\n"
    "+--------------------------------------------------+\n";
// Numbers do not carry over from the client menu: 9 deletes an article here but quits there, and
// quitting here is 14.
inline const std::string MENU_RESP =
    "\n"
    "+-------------+\n"
    "|| Bonjour ! ||\n"
    "+-------------+\n"
    "\n"
    "+----------------------------------------------------------------+\n"
    "|| Que voulez-vous faire ?\t\t\t\t\t||\n"
    "|| \t\t - Clients -\t\t\t\t\t||\n"
    "||\t\t\t\t\t\t\t\t||\n"
    "||\t1 : Afficher un client\t\t\t\t\t||\n"
    "||\t2 : Afficher les clients\t\t\t\t||\n"
    "||\t3 : Ajouter un client\t\t\t\t\t||\n"
    "||\t4 : Supprimer un client\t\t\t\t\t||\n"
    "||\t5 : Modifier le statut du client\t\t\t||\n"
    "||\t\t\t\t\t\t\t\t||\n"
    "|| \t\t - Articles -\t\t\t\t\t||\n"
    "||\t\t\t\t\t\t\t\t||\n"
    "||\t6 : Afficher un article\t\t\t\t\t||\n"
    "||\t7 : Afficher les articles\t\t\t\t||\n"
    "||\t8 : Ajouter un article\t\t\t\t\t||\n"
    "||\t9 : Supprimer un article\t\t\t\t||\n"
    "||\t10 : Modifier un article\t\t\t\t||\n"
    "||\t\t\t\t\t\t\t\t||\n"
    "|| \t\t - Réductions -\t\t\t\t\t||\n"
    "||\t\t\t\t\t\t\t\t||\n"
    "||\t11 : Ajouter réduction\t\t\t\t\t||\n"
    "||\t12 : Supprimer réduction\t\t\t\t||\n"
    "||\t\t\t\t\t\t\t\t||\n"
    "|| \t\t - Autres -\t\t\t\t\t||\n"
    "||\t\t\t\t\t\t\t\t||\n"
    "||\t13 : Modifier le mot de passe\t\t\t\t||\n"
    "||\t14 : Quittez.\t\t\t\t\t\t||\n"
    "+----------------------------------------------------------------+\n"
    "Vous choisissez: ";
// Same text as quitterRespAvec(true, true, true), but written out separately, so a change of
// wording has to be made in both places.
inline const std::string QUITTER_RESP =
    "Sauvegarde des articles effectuée.\n"
    "Sauvegarde des clients effectuée.\n"
    "Sauvegarde des réductions effectuée.\n"
    "Au revoir !\n";
// The table name is inserted as is after "des ", so it must be a plural such as "articles".
inline std::string echecSauvegarde(const std::string& table) {
    return ROUGE + "ERREUR : Sauvegarde des " + table + " non effectuée." + FINC + "\n";
}
// Ce que le quitter écrit sur la sortie quand certaines sauvegardes échouent (faux : échouée).
inline std::string quitterRespAvec(bool articles, bool clients, bool reductions) {
    // The std::string around the first choice is required: each conditional yields a plain
    // character pointer, and two pointers cannot be added. With (true, false, true) the result is
    // the articles line, the réductions line, then the farewell, which stays even when all three
    // are false.
    return std::string(articles ? "Sauvegarde des articles effectuée.\n" : "") +
           (clients ? "Sauvegarde des clients effectuée.\n" : "") +
           (reductions ? "Sauvegarde des réductions effectuée.\n" : "") + "Au revoir !\n";
}
// Et sur l'erreur, après les rapports des sauvegardes.
inline std::string echecsQuitterResp(bool articles, bool clients, bool reductions) {
    // Takes the same flags in the same order as quitterRespAvec, but writes a line for each false
    // one. With (true, false, true) only the clients error appears, and three true values give an
    // empty string. No wrapper is needed here, since echecSauvegarde already makes each
    // conditional a std::string.
    return (articles ? "" : echecSauvegarde("articles")) + (clients ? "" : echecSauvegarde("clients")) +
           (reductions ? "" : echecSauvegarde("réductions"));
}
// Choix 1, connexion acceptée, premier menu.
inline const std::string ENTREE_RESP = CHOIX_RESP + INVITE_MDP + BIENVENUE + MENU_RESP;

// Un quitter qui n'a rien pu enregistrer : la session continue, avec le choix qui quitte.
inline std::string rienEnregistre(int choix) {
    return ROUGE +
           "ERREUR : rien n'a été enregistré, la session continue : libérez de la place ou rendez donnee/ accessible "
           "en écriture, puis quittez de nouveau (choix " +
           std::to_string(choix) + ") ; Ctrl-C abandonne la session." + FINC + "\n";
}
// Et quand seul un journal en attente a retenu les tables.
inline std::string rienEnregistreJournal(int choix) {
    return ROUGE +
           "ERREUR : rien n'a été enregistré, la session continue : une sauvegarde interrompue d'un lancement "
           "précédent doit d'abord être terminée (voir « man magasin »), puis quittez de nouveau (choix " +
           std::to_string(choix) + ") ; Ctrl-C abandonne la session." + FINC + "\n";
}
// Une table qu'un journal en attente retient ; 'cause' : le texte de l'erreur qui l'a rendu illisible.
inline std::string retenuePar(const std::string& table, const std::string& cause = "") {
    return "Attention : la sauvegarde interrompue d'un lancement précédent " +
           (cause.empty() ? std::string("n'est pas terminée") : "ne peut pas être lue (" + cause + ")") + ", donnee/" +
           table + " n'est pas remplacé.\n";
}
// Au démarrage, un donnee/ où ce compte ne peut pas écrire.
inline std::string nonAccessible(const std::string& cause = "Permission denied") {
    return "Attention : donnee/ n'est pas accessible en écriture (" + cause +
           ") : les changements de cette session ne pourront pas être enregistrés.\n";
}
