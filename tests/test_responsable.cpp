// Console responsable : connexion, menu, clients, articles, promotions, mot de passe.

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "boutique.hpp"
#include "comparer.hpp"
#include "textes.hpp"

namespace {

// Les opérations, séparées par le menu, puis la sortie du choix 14.
std::string session(const std::vector<std::string>& operations) {
    // An empty operation still costs a menu: session({""}) gives ENTREE_RESP + MENU_RESP +
    // QUITTER_RESP, which is how a choice that writes nothing to standard output is expected.
    // session({}) gives ENTREE_RESP + QUITTER_RESP, a login followed at once by 14.
    std::string s = ENTREE_RESP;
    for (const auto& op : operations) s += op + MENU_RESP;
    return s + QUITTER_RESP;
}

// Input, not expected output: choice 1 at the first prompt, then the password the default shop
// accepts. Tests append menu choices to it, so it must end with a newline, or the next choice
// would join the password.
const std::string CONNEXION = "1\nsecret\n";
const std::string FICHIER_MDP_KO = "\t Problème ouverture fichier !\n";
// Asks again without redrawing the menu. It differs from the "choix valide !" message, which ends
// its line and is followed by a full MENU_RESP.
const std::string CHOIX_INVALIDE = "Veuillez entrer un choix valide : ";

// A Cas gives, in order, a name, the shop's files, the typed input, the expected standard output,
// the expected standard error and, where given, files expected to differ afterwards. Output and
// error are separate fields, so a message must be put in the stream the program writes it to.
class Responsable : public testing::TestWithParam<Cas> {};
TEST_P(Responsable, Dialogue) { verifierCas(GetParam()); }

// One attempt is given: after a refusal the rest of the input stays unread and the output stops at
// REFUS. The limit is 20 bytes: "abcdefghijklmnopqrst" matches the stored "bcdefghijklmnopqrstu
// 1", each letter moved by 1, while one more letter is refused. An unusable file wins over an
// overlong entry. A shift of -1 works too: "abc" matches "`ab", the backquote being the character
// just before 'a'. The choice line drops what follows the number, so in "1 secret" the password
// prompt meets the end of input.
INSTANTIATE_TEST_SUITE_P(
    Connexion, Responsable,
    testing::Values(
        Cas{"mot de passe juste puis fin", boutique(), "1\nsecret", ENTREE_RESP, FIN_ENTREE},
        Cas{"autre casse refusee", boutique(), "1\nSecret\n14\n", CHOIX_RESP + INVITE_MDP + REFUS, ""},
        Cas{"ligne vide refusee", boutique(), "1\n\nsecret\n", CHOIX_RESP + INVITE_MDP + REFUS, ""},
        Cas{"blanc dans le mot de passe", boutique(), "1\nsecret x\n", CHOIX_RESP + INVITE_MDP + REFUS, ""},
        Cas{"CR LF refuse", boutique(), "1\r\nsecret\r\n", CHOIX_RESP + INVITE_MDP + REFUS, ""},
        Cas{"reste de la ligne du choix jete", boutique(), "1 secret\n", CHOIX_RESP + INVITE_MDP, FIN_ENTREE},
        Cas{"fin avant le mot de passe", boutique(), "1\n", CHOIX_RESP + INVITE_MDP, FIN_ENTREE},
        Cas{"20 octets acceptes", boutiqueAvec("mdp.txt", "bcdefghijklmnopqrstu 1"), "1\nabcdefghijklmnopqrst\n",
            ENTREE_RESP, FIN_ENTREE},
        Cas{"21 octets refuses", boutiqueAvec("mdp.txt", "bcdefghijklmnopqrstu 1"), "1\nabcdefghijklmnopqrstu\n",
            CHOIX_RESP + INVITE_MDP + REFUS, ""},
        Cas{"fichier absent", boutiqueSans("mdp.txt"), "1\nsecret\n", CHOIX_RESP + INVITE_MDP + FICHIER_MDP_KO, ""},
        Cas{"mot enregistre trop long", boutiqueAvec("mdp.txt", "abcdefghijklmnopqrstu 0"), "1\nabc\n",
            CHOIX_RESP + INVITE_MDP + FICHIER_MDP_KO, ""},
        Cas{"decalage absent", boutiqueAvec("mdp.txt", "secret"), "1\nsecret\n",
            CHOIX_RESP + INVITE_MDP + FICHIER_MDP_KO, ""},
        Cas{"saisie trop longue et fichier inutilisable", boutiqueAvec("mdp.txt", "secret x"),
            "1\nabcdefghijklmnopqrstuvwxyz\n", CHOIX_RESP + INVITE_MDP + FICHIER_MDP_KO, ""},
        Cas{"decalage negatif d un fichier edite", boutiqueAvec("mdp.txt", "`ab -1"), "1\nabc\n14\n", session({}), ""}),
    NOM_DU_CAS);

const std::string CHERCHER_CLIENT = "Veuillez entrer le numéro du client à rechercher : ";
const std::string TETE_CLIENT = "\t NumClient\t Cagnotte\t Etat\n";
// Shared by deletion (choice 4) and the state change (choice 5). An unknown number does not print
// it again: the error text on standard error carries the new request, so it appears once per
// operation in the expected output.
const std::string NUM_CLIENT = "Entrez le numéro du client : ";
// Belongs in the expected standard error, unlike the question it repeats, which goes to standard
// output.
const std::string ERREUR_OUI_NON_RESP = ROUGE + "ERREUR : Veuillez entrer un choix valide ! : " + FINC;
const std::string SUPPRIMER_CLIENT = "Êtes-vous sur de vouloir supprimer ce client ? ( Oui = 1 / Non = 0 ) : ";
// Asked when the stored state is 0; answering 1 turns "7 12.50 0" into "7 12.50 1".
const std::string SUSPENDRE =
    "La cagnotte du client n'est pas suspendu, voulez-vous le suspendre ? ( Oui = 1 / Non = 0 ) : ";
std::string activer(int n) {
    // Expected for a nonzero state, not just 1: client 9, stored with state 2, gets this question,
    // and a yes writes state 0.
    return "La cagnotte du client " + std::to_string(n) +
           " est suspendue, voulez-vous l'activer à nouveau ? ( Oui = 1 / Non = 0 ) : ";
}
// Printed after a 0 answer to the reactivation question; the client keeps its state and the menu
// returns.
const std::string INCHANGE = "La cagnotte n'a pas été changé. Au revoir ! \n";
const std::string AUCUN_CLIENT = ROUGE + "ERREUR : Aucun client enregistré pour l'instant." + FINC + "\n";

// In the menu, 0 prints a message and redraws the menu, while 15, -1 and abc just ask again.
// Unlike the login choice, a menu choice leaves the rest of its line to the next question: "1 42"
// searches for client 42 directly. After a refused number the rest of the line is dropped: in "8
// 9", 8 already exists and 9 is not taken, so the 9 added comes from its own line after -2 is
// refused. Deletions cover the first and last rows, to check that the remaining rows keep their
// order and values.
INSTANTIATE_TEST_SUITE_P(
    MenuEtClients, Responsable,
    testing::Values(
        Cas{"choix refuses", boutique(), CONNEXION + "0\n15\n-1\nabc\n14\n",
            ENTREE_RESP + "Veuillez entrer un choix valide ! \n" + MENU_RESP + CHOIX_INVALIDE + CHOIX_INVALIDE +
                CHOIX_INVALIDE + QUITTER_RESP,
            ""},
        Cas{"1 42 sur une ligne puis 1 7", boutique(), CONNEXION + "1 42\n1 7\n14\n",
            session({CHERCHER_CLIENT + "\t Client introuvable\n",
                     CHERCHER_CLIENT + TETE_CLIENT + "\t 7\t\t 12.50\t\t 0\n\n"}),
            ""},
        Cas{"liste des clients", boutique(), CONNEXION + "2\n14\n",
            session({"\t Liste des clients\n" + TETE_CLIENT + "\t 7\t\t 12.50\t\t 0\n\n\t 8\t\t 0.00\t\t 1\n\n" +
                     "\t Fin de la liste !\n"}),
            ""},
        Cas{"liste vide", boutiqueAvec("client.txt", ""), CONNEXION + "2\n14\n",
            session({"\t Liste des clients\n" + TETE_CLIENT + "\t Fin de la liste !\n"}), ""},
        Cas{"ajout d un client existant puis nouveau",
            boutique(),
            CONNEXION + "3\n7\n8 9\n-2\n9\n14\n",
            session({"Veuillez entrer le numéro du nouveau client : "}),
            ROUGE + "ERREUR : Client déjà existant. Veuillez entrer un numéro valide :" + FINC + " " + ROUGE +
                "ERREUR : Client déjà existant. Veuillez entrer un numéro valide :" + FINC + " " + ERREUR_INT,
            {{"client.txt", CLIENTS + "9 0.00 0\n"}}},
        Cas{"suppression de la premiere ligne",
            boutiqueAvec("client.txt", "7 12.50 0\n8 0.00 1\n9 3.25 0\n"),
            CONNEXION + "4\n5\n7\n2\n-1\nabc\n1\n14\n",
            session({NUM_CLIENT + SUPPRIMER_CLIENT + VERT + "Le client 7 a été supprimé avec succès." + FINC + "\n"}),
            ROUGE + "ERREUR : Client 5 non trouvé. Veuillez entrer un numéro valide :" + FINC + " " +
                ERREUR_OUI_NON_RESP + ERREUR_OUI_NON_RESP + ERREUR_OUI_NON_RESP,
            {{"client.txt", "8 0.00 1\n9 3.25 0\n"}}},
        Cas{"suppression de la derniere ligne et refus",
            boutique(),
            CONNEXION + "4\n8\n0\n4\n8\n1\n14\n",
            session({NUM_CLIENT + SUPPRIMER_CLIENT + "\t Le client 8 n'a pas été supprimé.\n",
                     NUM_CLIENT + SUPPRIMER_CLIENT + VERT + "Le client 8 a été supprimé avec succès." + FINC + "\n"}),
            "",
            {{"client.txt", "7 12.50 0\n"}}},
        Cas{"statut suspendre reactiver refuser",
            boutiqueAvec("client.txt", "7 12.50 0\n8 0.00 1\n9 1.00 2\n"),
            CONNEXION + "5\n6\n7\n1\n5\n8\n1\n5\n9\n0\n5\n9\n1\n14\n",
            session({NUM_CLIENT + SUSPENDRE + "La cagnotte est maintenant suspendu\n",
                     NUM_CLIENT + activer(8) + "La cagnotte n'est plus suspendu\n", NUM_CLIENT + activer(9) + INCHANGE,
                     NUM_CLIENT + activer(9) + "La cagnotte n'est plus suspendu\n"}),
            ROUGE + "ERREUR : Client non trouvé. Veuillez entrer un numéro valide :" + FINC + " ",
            {{"client.txt", "7 12.50 1\n8 0.00 0\n9 1.00 0\n"}}},
        Cas{"sans client ni place", boutiqueAvec("client.txt", ""), CONNEXION + "4\n5\n14\n", session({"", ""}),
            AUCUN_CLIENT + AUCUN_CLIENT},
        Cas{"table des clients pleine", boutiqueAvec("client.txt", lignesClients(100)), CONNEXION + "3\n14\n",
            session({""}), ROUGE + "ERREUR : Tableau plein, impossible d'ajouter un client." + FINC + "\n"}),
    NOM_DU_CAS);

// The four prompts sit on one line because the input comes from the test and its newlines are not
// echoed. A refused reference is asked again through standard error, so this text stays the same
// for a duplicate.
const std::string AJOUT =
    "Entrez la ref du nouveau produit : Entrez le poids du nouveau produit : "
    "Entrez le volume du nouveau produit : Entrez le prix du nouveau produit : ";
// The four questions are asked before the reference is looked up: with the absent article 5 they
// still appear in full, and then "Article non trouvé" goes to standard error.
const std::string MODIFIER =
    "\t Quelle est la référence de l'article que vous voulez modifier ?\n"
    "\t Quel est le nouveau poids à entrer ?\n\t Quel est le nouveau volume à entrer ?\n"
    "\t Quel est le nouveau prix à entrer ?\n";
const std::string SUPPRIMER_ARTICLE = "Entrez la référence de l'article que vous voulez supprimer : ";
std::string articleSupprime(int ref) {
    // Built from the reference finally accepted: typing 5 and then 1 must name article 1.
    return VERT + "L'article " + std::to_string(ref) + " a été supprimé avec succès." + FINC + "\n";
}

// The file is rewritten in a fixed layout on quitting, even after a mere lookup: "12 1.5 2 3.456"
// comes back with tabs and two decimals, the price as 3.46. The capacity is 100 articles. From 99,
// adding reference 0 fills the table and adding 500 fails, but only after its four questions have
// been answered. Deleting 1, 3 and then 2 empties the catalogue, after which choice 9 writes just
// an error and choice 7 prints the bare heading.
INSTANTIATE_TEST_SUITE_P(
    Articles, Responsable,
    testing::Values(
        Cas{"fiche d un article",
            boutiqueAvec("articles.txt", "12 1.5 2 3.456\n"),
            CONNEXION + "6\n12\n6\n13\n14\n",
            session({"Entrez la référence de l'article à rechercher : \t Ref\t\t Poids\t\t Volume\t\t Prix\n"
                     "\t 12\t\t 1.50\t\t 2.00\t\t  3.46\n\n",
                     "Entrez la référence de l'article à rechercher : \t Article introuvable\n"}),
            "",
            {{"articles.txt", "\t 12\t  1.50\t 2.00\t 3.46\n"}}},
        Cas{"ajout refuse un doublon puis liste",
            boutique(),
            CONNEXION + "8\n1\n3\n-0\n2\n3.456\n7\n14\n",
            session({AJOUT, LISTE_TETE + "\t 1\t\t  1.50\t\t  2.00\t\t  3.46\n\n\t 2\t\t  0.50\t\t  1.00\t\t  10.00\n\n"
                                         "\t 3\t\t  -0.00\t\t  2.00\t\t  3.46\n\n"}),
            ROUGE + "ERREUR : Article déjà présent. Veuillez entrer une référence valide :" + FINC + " ",
            {{"articles.txt", ARTICLES + "\t 3\t  -0.00\t 2.00\t 3.46\n"}}},
        // Sans fichier au départ : la ligne ajoutée est dans le fichier créé au quitter.
        Cas{"catalogue absent puis un article",
            boutiqueSans("articles.txt"),
            CONNEXION + "8\n5\n1\n2\n3\n14\n",
            session({AJOUT}),
            "fopen: No such file or directory\n",
            {{"articles.txt", "\t 5\t  1.00\t 2.00\t 3.00\n"}}},
        Cas{"clients absents puis un client",
            boutiqueSans("client.txt"),
            CONNEXION + "3\n42\n14\n",
            session({"Veuillez entrer le numéro du nouveau client : "}),
            "fopen: No such file or directory\n",
            {{"client.txt", "42 0.00 0\n"}}},
        Cas{"ajout a un catalogue plein", boutiqueAvec("articles.txt", lignesArticles(100)),
            CONNEXION + "8\n101\n1\n1\n1\n14\n", session({AJOUT}), "Tableau plein !"},
        Cas{"ajout au 99e article le remplit",
            boutiqueAvec("articles.txt", lignesArticles(99)),
            CONNEXION + "8\n0\n1\n1\n1\n8\n500\n1\n1\n1\n14\n",
            session({AJOUT, AJOUT}),
            "Tableau plein !",
            {{"articles.txt", lignesArticles(99) + "\t 0\t  1.00\t 1.00\t 1.00\n"}}},
        Cas{"suppression premiere puis derniere puis vide",
            boutiqueAvec("articles.txt", ARTICLES + "3 1 1 1\n"),
            CONNEXION + "9\n5\n1\n9\n3\n9\n2\n9\n7\n14\n",
            session({SUPPRIMER_ARTICLE + articleSupprime(1), SUPPRIMER_ARTICLE + articleSupprime(3),
                     SUPPRIMER_ARTICLE + articleSupprime(2), "", LISTE_TETE}),
            ROUGE + "ERREUR : Article inexistant. Veuillez entrer un numéro valide :" + FINC + " " + ROUGE +
                "ERREUR : Aucun article dans le magasin pour l'instant." + FINC,
            {{"articles.txt", ""}}},
        Cas{"modification absente puis presente",
            boutique(),
            CONNEXION + "10\n5\n1\n1\n1\n10\n2\n0.25\n0.5\n12\n14\n",
            session({MODIFIER, MODIFIER}),
            "\t Article non trouvé.\n",
            {{"articles.txt", "\t 1\t  1.50\t 2.00\t 3.46\n\t 2\t  0.25\t 0.50\t 12.00\n"}}}),
    NOM_DU_CAS);

// Round prices of 8, 10 and 10 make the discounts easy to check by hand. The layout differs on
// purpose from the one catalogue() builds, which is what the program writes back.
const std::string PROMO_ARTICLES = "1 1 1 8\n2 1 1 10\n3 1 1 10\n";
const std::string PROMO = "A quel article voulez-vous ajouter une promotion : Entrez le pourcentage pourcentage : ";
const std::string PROMO_OK = "\n\t" + VERT + "Modification réussi !" + FINC + "\n\n";
// Used once per removal: a reference without a promotion is refused with a message on the same
// line, and the next number typed is read without this text being repeated.
const std::string RETRAIT = "Entrez la référence de l'article auquel il faut supprimer la réduction : ";
const std::string RETRAIT_OK = "\n\t" + VERT + "Suppression réussi !" + FINC + "\n";
// Promotion errors are expected on standard output, whereas those for clients and articles go to
// standard error. It follows 100.5, -1 and abc; the bounds 0 and 100 are themselves accepted.
const std::string ERREUR_POURCENT = ROUGE + "ERREUR : Entrez un nombre correcte ! : " + FINC;
std::string catalogue(const std::string& p1, const std::string& p2, const std::string& p3) {
    // Prices are passed as text so that a test states the exact rounded digits, instead of
    // repeating the program's own calculation and its rounding.
    return "\t 1\t  1.00\t 1.00\t " + p1 + "\n\t 2\t  1.00\t 1.00\t " + p2 + "\n\t 3\t  1.00\t 1.00\t " + p3 + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Promotions, Responsable,
    testing::Values(
        Cas{"25 12.5 et 0.5",
            boutiqueAvec("articles.txt", PROMO_ARTICLES),
            CONNEXION + "11\n1\n25\n11\n2\n12.5\n11\n3\n0.5\n14\n",
            session({PROMO + PROMO_OK, PROMO + PROMO_OK, PROMO + PROMO_OK}),
            "",
            {{"articles.txt", catalogue("6.00", "8.75", "9.95")}, {"promotion.txt", "1\t25\n2\t12\n3\t0\n"}}},
        Cas{"retrait de la premiere de trois",
            boutiqueAvec("articles.txt", catalogue("6.00", "8.75", "9.95"), "promotion.txt", "1\t25\n2\t12\n3\t0\n"),
            CONNEXION + "12\n1\n12\n2\n12\n3\n14\n",
            session({RETRAIT + RETRAIT_OK, RETRAIT + RETRAIT_OK, RETRAIT + RETRAIT_OK}),
            "",
            {{"articles.txt", catalogue("8.00", "9.94", "9.95")}, {"promotion.txt", ""}}},
        Cas{"refus de reference et de pourcentage",
            boutiqueAvec("articles.txt", PROMO_ARTICLES),
            CONNEXION + "11\n5\n1\n100.5\n-1\nabc\n0\n11\n1\n2\n100\n14\n",
            session({"A quel article voulez-vous ajouter une promotion : " + ROUGE +
                         "ERREUR : Entrez une référence existante ! : " + FINC +
                         "Entrez le pourcentage pourcentage : " + ERREUR_POURCENT + ERREUR_POURCENT + ERREUR_POURCENT +
                         PROMO_OK,
                     "A quel article voulez-vous ajouter une promotion : " + ROUGE +
                         "ERREUR : Cet article est déjà en promotion ! : " + FINC +
                         "Entrez le pourcentage pourcentage : " + PROMO_OK}),
            "",
            {{"articles.txt", catalogue("8.00", "0.00", "10.00")}, {"promotion.txt", "1\t0\n2\t100\n"}}},
        Cas{"retrait d une promotion de 100",
            boutiqueAvec("articles.txt", catalogue("8.00", "0.00", "10.00"), "promotion.txt", "1\t0\n2\t100\n"),
            CONNEXION + "12\n5\n2\n14\n",
            session({RETRAIT + ROUGE + "ERREUR : Entrez une référence qui a une réduction ! : " + FINC + RETRAIT_OK +
                     ROUGE +
                     "ATTENTION : Le prix d'origine de l'article 2 ne peut pas être retrouvé, modifiez-le (choix 10)." +
                     FINC + "\n"}),
            "",
            {{"promotion.txt", "1\t0\n"}}},
        // Les promotions de l'article supprimé partent avec lui : l'article remis garde son prix.
        Cas{"promotions d un article supprime",
            boutiqueAvec("promotion.txt", "2\t25\n1\t10\n2\t30\n"),
            CONNEXION + "9\n2\n8\n2\n1\n1\n6\n12\n2\n1\n14\n",
            session({SUPPRIMER_ARTICLE + articleSupprime(2), AJOUT,
                     RETRAIT + ROUGE + "ERREUR : Entrez une référence qui a une réduction ! : " + FINC + RETRAIT_OK}),
            "",
            {{"articles.txt", "\t 1\t  1.50\t 2.00\t 3.84\n\t 2\t  1.00\t 1.00\t 6.00\n"}, {"promotion.txt", ""}}},
        Cas{"retrait d une promotion de 150 d un fichier retouche",
            boutiqueAvec("articles.txt", catalogue("8.00", "5.00", "10.00"), "promotion.txt", "2\t150\n"),
            CONNEXION + "12\n2\n14\n",
            session({RETRAIT + RETRAIT_OK + ROUGE +
                     "ATTENTION : Le prix d'origine de l'article 2 ne peut pas être retrouvé, modifiez-le (choix 10)." +
                     FINC + "\n"}),
            "",
            {{"promotion.txt", ""}}},
        // Le prix réduit se forme en float, étape par étape (en double : 0.05).
        Cas{"prix reduit en simple precision",
            boutiqueAvec("articles.txt", "5 1 1 0.05\n"),
            CONNEXION + "11\n5\n10\n14\n",
            session({PROMO + PROMO_OK}),
            "",
            {{"articles.txt", "\t 5\t  1.00\t 1.00\t 0.04\n"}, {"promotion.txt", "5\t10\n"}}},
        // Le prix rendu se calcule en double : en float, 0.01 à 3 % revient à 0.00999999978,
        // et la promotion suivante de 50 % donne 0.00.
        Cas{"prix rendu en double precision",
            boutiqueAvec("articles.txt", "5 1 1 0.01\n"),
            CONNEXION + "11\n5\n3\n12\n5\n11\n5\n50\n14\n",
            session({PROMO + PROMO_OK, RETRAIT + RETRAIT_OK, PROMO + PROMO_OK}),
            "",
            {{"articles.txt", "\t 5\t  1.00\t 1.00\t 0.01\n"}, {"promotion.txt", "5\t50\n"}}},
        Cas{"rien a promouvoir ni a retirer",
            boutiqueAvec("articles.txt", ""),
            CONNEXION + "11\n12\n14\n",
            session({"", ""}),
            ROUGE + "ERREUR : Aucun article ne peut recevoir de promotion." + FINC + "\n" + ROUGE +
                "ERREUR : Aucune réduction à supprimer." + FINC + "\n",
            {{"articles.txt", ""}}},
        Cas{"table des promotions pleine", boutiqueAvec("promotion.txt", lignesPromotions(100)), CONNEXION + "11\n14\n",
            session({""}), ROUGE + "ERREUR : Tableau pleins !\n " + FINC}),
    NOM_DU_CAS);

const std::string MDP_DEBUT =
    "\t /!/ Vous entrez dans le menu de modification du mot de passe /!/\n"
    "\t Êtes-vous sur de vouloir changer le mot de passe ?\n Si oui, entrez 1 et sinon entrez 0\n";
// The program stops after this text when the word exceeds 20 characters, without asking for the
// confirmation or the shift.
const std::string MDP_NOUVEAU =
    "Veuillez entrer le nouveau mot de passe.\n\n\tMAXIXMUM 20 CARACTERES ET SEULEMENT DES LETTRES\n\t";
const std::string MDP_ENCORE = "Veuillez entrer à nouveau le mot de passe.\n\t";
const std::string MDP_DECALAGE = "\t Veuillez entrer le nouveau décalage\n";
const std::string MDP_SUCCES = "\t" + VERT + "Mot de passe modifié avec succès!" + FINC + "\n";
// Covers both a differing confirmation and a failed write. The cause is told apart by the message
// on standard error, so tests must check both streams.
const std::string MDP_ECHEC = "\t/!/ Erreur lors du changement de mot de passe. /!/\n";
// The shift is asked even when the two words differ, since the comparison comes after the last
// question; failures therefore start with this full text as well. It must stay below its parts:
// globals of one source file are initialised from top to bottom, and joining strings not yet built
// would be undefined.
const std::string MDP_COMPLET = MDP_DEBUT + MDP_NOUVEAU + MDP_ENCORE + MDP_DECALAGE;

// Words are read up to a blank, so "abc abc" answers both the entry and its confirmation. After an
// overlong word the remaining "suite" goes to the menu, which refuses it as a choice. Letters wrap
// around the alphabet: a shift of 26 leaves "abc" as it is and 27 gives "bcd", while the number is
// stored as typed. With a shift of 3, a final capital T becomes W, so case is kept. The last case
// has no choice 14, which shows that mdp.txt is written at the change itself and not on quitting.
INSTANTIATE_TEST_SUITE_P(
    MotDePasse, Responsable,
    testing::Values(
        Cas{"quitter l ecran", boutique(), CONNEXION + "13\n2\n-1\nabc\n0\n14\n",
            session({MDP_DEBUT + "\t Vous quittez le menu de modification du mot de passe.\n"}),
            ROUGE + "ERREUR : /!/ Entrez une valeur valide : /!/ " + FINC + ROUGE +
                "ERREUR : /!/ Entrez une valeur valide : /!/ " + FINC + ROUGE +
                "ERREUR : /!/ Entrez une valeur valide : /!/ " + FINC},
        Cas{"20 caracteres et decalage 3",
            boutique(),
            CONNEXION + "13\n1\nabcdefghijklmnopqrsT\nabcdefghijklmnopqrsT\n3\n14\n",
            session({MDP_COMPLET + MDP_SUCCES}),
            "",
            {{"mdp.txt", "defghijklmnopqrstuvW 3"}}},
        Cas{"21 caracteres refuses", boutique(), CONNEXION + "13\n1\nabcdefghijklmnopqrstu suite\n14\n",
            ENTREE_RESP + MDP_DEBUT + MDP_NOUVEAU + "\t /!/ Mot de passe trop long /!/ \n" + MENU_RESP +
                CHOIX_INVALIDE + QUITTER_RESP,
            ""},
        Cas{"deux mots sur une ligne et decalage refuse",
            boutique(),
            CONNEXION + "13\n1\nabc abc\nx\n-1\n26\n14\n",
            session({MDP_COMPLET +
                     "\t Veuillez entrer un nombre valide : \t Veuillez entrer un nombre valide : " + MDP_SUCCES}),
            "",
            {{"mdp.txt", "abc 26"}}},
        Cas{"decalage 0 et 27",
            boutique(),
            CONNEXION + "13\n1\nZut!\nZut!\n0\n13\n1\nabc\nabc\n27\n14\n",
            session({MDP_COMPLET + MDP_SUCCES, MDP_COMPLET + MDP_SUCCES}),
            "",
            {{"mdp.txt", "bcd 27"}}},
        Cas{"confirmation differente", boutique(),
            CONNEXION + "13\n1\nabc\nabC\n1\n13\n1\nabc\nabcdefghijklmnopqrstuv\n1\n14\n",
            session({MDP_COMPLET + MDP_ECHEC, MDP_COMPLET + MDP_ECHEC}),
            "\tLes mot de passe ne sont pas identiques !\n\tLes mot de passe ne sont pas identiques !\n"},
        // Fin de l'entrée à chacune des quatre questions : arrêt aussitôt, mdp.txt intact.
        Cas{"fin a la question oui non", boutique(), CONNEXION + "13\n", ENTREE_RESP + MDP_DEBUT, FIN_ENTREE},
        Cas{"fin au nouveau mot", boutique(), CONNEXION + "13\n1\n", ENTREE_RESP + MDP_DEBUT + MDP_NOUVEAU, FIN_ENTREE},
        Cas{"fin a la confirmation", boutique(), CONNEXION + "13\n1\nabc\n",
            ENTREE_RESP + MDP_DEBUT + MDP_NOUVEAU + MDP_ENCORE, FIN_ENTREE},
        Cas{"fin au decalage", boutique(), CONNEXION + "13\n1\nabc\nabc\n", ENTREE_RESP + MDP_COMPLET, FIN_ENTREE},
        Cas{"changement garde malgre la fin de l entree",
            boutique(),
            CONNEXION + "3\n9\n13\n1\nabc\nabc\n1\n",
            ENTREE_RESP + "Veuillez entrer le numéro du nouveau client : " + MENU_RESP + MDP_COMPLET + MDP_SUCCES +
                MENU_RESP,
            FIN_ENTREE,
            {{"mdp.txt", "bcd 1"}}}),
    NOM_DU_CAS);

// Checks the whole round trip: the file written by one run must be readable by the login of the
// next, and must no longer accept the old password.
TEST(MotDePasse, LeNouveauOuvreLaConnexionSuivante) {
    Lancement change;
    change.donnee = boutique();
    change.entree = CONNEXION + "13\n1\nNouveau\nNouveau\n5\n14\n";
    Resultat r = lancer(change);
    // Each letter moves 5 places and wraps after z: N gives S, o gives t, u gives z, v gives a, e
    // gives j, a gives f. This stops the test on failure, since the later runs depend on the file.
    ASSERT_TEXTE(r.fichiers["mdp.txt"], "Stzajfz 5");
    EXPECT_EQ(r.droits["mdp.txt"], 0640u);  // l'ancien était en 0644 : rien pour les autres

    Lancement ancien, nouveau;
    // Both later shops start from exactly what the first run left on disk, not from a fresh
    // boutique(), so the new password reaches them through the files alone.
    for (const auto& [nom, contenu] : r.fichiers) ancien.donnee.push_back({nom, contenu});
    nouveau.donnee = ancien.donnee;
    // No further input is needed: the refusal ends the program before a menu appears.
    ancien.entree = CONNEXION;
    nouveau.entree = "1\nNouveau\n14\n";
    EXPECT_TEXTE(lancer(ancien).sortie, CHOIX_RESP + INVITE_MDP + REFUS);
    EXPECT_TEXTE(lancer(nouveau).sortie, session({}));
}

// Le nouveau mdp.txt garde les droits du propriétaire et du groupe de celui qu'il remplace
// (une boutique partagée par un groupe le reste après un changement), jamais ceux des autres ;
// sans ancien fichier, 0600.
TEST(MotDePasse, DroitsDuGroupeGardesJamaisCeuxDesAutres) {
    // The expected mode is the old one masked with 0660: 0644 becomes 0640 and 0777 becomes 0660,
    // losing the execute bits too. The first element must name std::pair, because the element type
    // of the list cannot be deduced from bare braces.
    for (auto [avant, apres] : {std::pair{0660u, 0660u}, {0644u, 0640u}, {0600u, 0600u}, {0777u, 0660u}}) {
        Lancement l;
        l.donnee = boutique();
        // The capture makes a copy under the same name because, before C++20, a lambda cannot
        // capture a structured binding directly. chmod sets the exact bits, whatever the umask of
        // the test run.
        l.avant = [avant = avant](const std::string& rep) { chmod((rep + "/donnee/mdp.txt").c_str(), avant); };
        l.entree = CONNEXION + "13\n1\nabc\nabc\n1\n";
        Resultat r = lancer(l);
        // std::oct makes a failure show the starting mode as it is written in the table.
        EXPECT_TEXTE(r.fichiers["mdp.txt"], "bcd 1") << std::oct << avant;
        EXPECT_EQ(r.droits["mdp.txt"], apres) << std::oct << avant;
    }
    // Retiré pendant la session, puis changé : un fichier neuf, en 0600.
    RepertoireTemporaire rep;
    poserBoutique(rep.chemin, boutique());
    // A live process is needed here, as the file has to disappear between the login and the
    // change; a run with its whole input given in advance offers no such moment.
    Processus p(rep.chemin);
    p.ecrire(CONNEXION);
    // Seeing the menu proves that the login has already read mdp.txt. Without this wait, the
    // removal could come first and the login would fail with the file error.
    ASSERT_TRUE(p.attendreSortie(MENU_RESP));
    ASSERT_EQ(unlink((rep.chemin + "/donnee/mdp.txt").c_str()), 0);
    p.ecrire("13\n1\nabc\nabc\n1\n");
    // Waits for the success message before ending the input, so the checks below look at a
    // completed change.
    ASSERT_TRUE(p.attendreSortie(MDP_SUCCES));
    Resultat r = p.finir();
    EXPECT_TEXTE(r.erreur, FIN_ENTREE);
    EXPECT_TEXTE(lireFichier(rep.chemin + "/donnee/mdp.txt"), "bcd 1");
    struct stat st {};
    ASSERT_EQ(stat((rep.chemin + "/donnee/mdp.txt").c_str(), &st), 0);
    // The mask keeps the permission and special bits and drops the file type, which st_mode also
    // holds. With no old file to take group rights from, the owner alone may read and write.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Un temporaire pris par un répertoire, ou un mdp.txt en lecture seule : l'ancien reste.
TEST(MotDePasse, EcritureImpossibleGardeLAncien) {
    struct {
        const char* nom;
        // Puts the obstacle in place; it receives the path of the shop's directory, under which
        // the data files sit in "donnee".
        std::function<void(const std::string&)> avant;
        // The full content expected afterwards. A directory is shown as "<rep>", so the first row
        // also checks that the obstacle itself is still there.
        Contenu fichiers;
        // Needed by the read-only row because root ignores permission bits and could write to a
        // 0444 file. The directory occupying the temporary name stops root as well, so that row
        // runs without it.
        bool sansPrivileges;
    } cas[] = {
        {"temporaire pris", [](const std::string& rep) { mkdir((rep + "/donnee/mdp.txt.tmp").c_str(), 0755); },
         attendu(boutique(), {{"mdp.txt.tmp", "<rep>"}}), false},
        {"lecture seule",
         [](const std::string& rep) {
             // When the tests run as root, the files are handed to an ordinary id; otherwise a
             // program without privileges could fail for lack of ownership instead of because of
             // the 0444 mode.
             if (geteuid() == 0) {
                 for (const auto& [nom, contenu] : lireRepertoire(rep + "/donnee"))
                     ASSERT_EQ(chown((rep + "/donnee/" + nom).c_str(), 65534, 65534), 0);
             }
             // The directory's owner can still create and rename files in it, and a rename does
             // not look at the mode of the file it replaces. The read-only mode of mdp.txt is thus
             // the obstacle being tested. Outside root the owner is set to the current user, which
             // changes nothing, and -1 leaves the group alone.
             ASSERT_EQ(chown((rep + "/donnee").c_str(), geteuid() == 0 ? 65534 : geteuid(), -1), 0);
             chmod((rep + "/donnee/mdp.txt").c_str(), 0444);
         },
         attendu(boutique(), {}), true},
    };
    for (const auto& c : cas) {
        Lancement l;
        l.donnee = boutique();
        // The final 14 checks that a failed write does not end the session: the menu comes back
        // and quitting works as usual.
        l.entree = CONNEXION + "13\n1\nabc\nabc\n1\n14\n";
        l.avant = c.avant;
        l.sansPrivileges = c.sansPrivileges;
        Resultat r = lancer(l);
        EXPECT_TEXTE(r.sortie, session({MDP_COMPLET + MDP_ECHEC})) << c.nom;
        EXPECT_TEXTE(r.erreur, "Erreur lors de l'ouverture du fichier.\n") << c.nom;
        EXPECT_FICHIERS(r.fichiers, c.fichiers) << c.nom;
        // Equal content is not enough: a file rewritten under a temporary name and renamed into
        // place would have a new inode. The same number shows that mdp.txt was never replaced.
        EXPECT_EQ(r.inodes["mdp.txt"], r.inodesAvant["mdp.txt"]) << c.nom;
    }
}

}  // namespace
