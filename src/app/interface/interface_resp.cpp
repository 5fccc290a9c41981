/*
 * Runs the manager's console: a one-shot password check, a menu loop, and the screens that show or
 * edit articles, clients and promotions. Each table is a set of parallel columns sharing one row
 * count, so a row is an index valid in all its columns. global_resp owns these tables, loads them
 * once, then hands them by reference to the screen chosen in menu_resp until quitterResp reports
 * that the session may end. Both full listings keep a copy of their last output and replay it
 * while their table stays bit-for-bit identical. Screens that need an existing row look it up by
 * number and ask again, or give up, when it is absent.
 */
#include "app/interface/interface_resp.hpp"

#include <cstring>
#include <string_view>

#include "app/core_logic/responsable.hpp"
#include "app/saisie.hpp"
#include "app/sortie.hpp"
#include "app/stockage/depot.hpp"

namespace {

// Réponse 1 (oui) ou 0 (non), redemandée sans limite.
int lireOuiNonResponsable() {
    // Left unset on purpose of the loop below: the || chain reads choix only after lireInt has
    // returned true, so a failed read never compares an uninitialised value.
    int choix;
    while (!lireInt(choix) || choix < 0 || choix > 1) {
        erreur<rouge("ERREUR : Veuillez entrer un choix valide ! : ")>();
        // Drops the rest of the refused line, so that what is left of it is not taken as the next
        // answer.
        viderLigne();
    }
    return choix;
}

// Un client existant, redemandé avec le message d'erreur propre à l'écran.
int lireClientExistant(const ColInt& tNumClient, int tLogique, int& numC, bool rappelerNumero) {
    // numC is also an output: on return it holds the accepted number, which suppressionClient
    // prints after the row is gone.
    verifInt(numC);
    int rang;
    // The loop ends only on a number present in the table, so an empty table would keep it asking
    // forever. Both callers therefore return early when tLogique <= 0.
    while ((rang = trouver_index_client(numC, tNumClient, tLogique)) < 0) {
        if (rappelerNumero)
            erreur<rouge("ERREUR : Client %d non trouvé. Veuillez entrer un numéro valide :") + " ">(numC);
        else
            erreur<rouge("ERREUR : Client non trouvé. Veuillez entrer un numéro valide :") + " ">();
        verifInt(numC);
    }
    return rang;
}

// Vrai si au moins un article du catalogue n'a pas encore de promotion.
bool articlePromouvable(const ColInt& tRef, int tLogArticle, const ColInt& tRefReduc, int tLogReduc) {
    // Stops at the first article whose reference is missing from the promotions. With articles 10,
    // 20 and promotions on 10 only, i = 1 gives true; with both promoted, or with an empty
    // catalogue, the result is false.
    for (int i = 0; i < tLogArticle; ++i)
        if (trouver_index_article(tRef[i], tRefReduc, tLogReduc) < 0) return true;
    return false;
}

// La ligne de fin d'une sauvegarde : sur la sortie si elle a eu lieu, en erreur sinon.
void direSauvegarde(bool faite, std::string_view table) {
    if (faite)
        ecrire<"Sauvegarde des %s effectuée.\n">(table);
    else
        erreur<rouge("ERREUR : Sauvegarde des %s non effectuée.") + "\n">(table);
}

// Les trois tables sauvées ensemble, puis les lignes de fin, dans l'ordre des tables ; vrai
// si la session s'arrête. Quand rien n'a pu être enregistré, elle continue, et le dit.
bool quitterResp(const TablesResp& tables) {
    // The save is attempted before anything is announced, and each table has its own flag, so one
    // may be reported as saved while another is reported as not.
    SauvegardesResp faites = sauverTablesResp(tables);
    direSauvegarde(faites.articles, "articles");
    direSauvegarde(faites.clients, "clients");
    direSauvegarde(faites.reductions, "réductions");
    // 14 is the menu entry that quits; it is only quoted in the message telling the user how to
    // try again, and must follow the menu if the entries are renumbered.
    return finirQuitter(faites.issue, 14);
}

// Le menu entier, tel qu'il s'affiche, et son invite : un seul bloc constant.
constexpr Format ESPACE_MENU("||\t\t\t\t\t\t\t\t||\n");
// The numbers in this text are tied to two other places: the upper bound tested in menu_resp and
// the cases of the switch in global_resp. Adding an entry means changing all three.
constexpr auto MENU_RESP = BONJOUR + BORD_MENU +
                           "|| Que voulez-vous faire ?\t\t\t\t\t||\n"
                           "|| \t\t - Clients -\t\t\t\t\t||\n" +
                           ESPACE_MENU +
                           "||\t1 : Afficher un client\t\t\t\t\t||\n"
                           "||\t2 : Afficher les clients\t\t\t\t||\n"
                           "||\t3 : Ajouter un client\t\t\t\t\t||\n"
                           "||\t4 : Supprimer un client\t\t\t\t\t||\n"
                           "||\t5 : Modifier le statut du client\t\t\t||\n" +
                           ESPACE_MENU + "|| \t\t - Articles -\t\t\t\t\t||\n" + ESPACE_MENU +
                           "||\t6 : Afficher un article\t\t\t\t\t||\n"
                           "||\t7 : Afficher les articles\t\t\t\t||\n"
                           "||\t8 : Ajouter un article\t\t\t\t\t||\n"
                           "||\t9 : Supprimer un article\t\t\t\t||\n"
                           "||\t10 : Modifier un article\t\t\t\t||\n" +
                           ESPACE_MENU + "|| \t\t - Réductions -\t\t\t\t\t||\n" + ESPACE_MENU +
                           "||\t11 : Ajouter réduction\t\t\t\t\t||\n"
                           "||\t12 : Supprimer réduction\t\t\t\t||\n" +
                           ESPACE_MENU + "|| \t\t - Autres -\t\t\t\t\t||\n" + ESPACE_MENU +
                           "||\t13 : Modifier le mot de passe\t\t\t\t||\n"
                           "||\t14 : Quittez.\t\t\t\t\t\t||\n" +
                           BORD_MENU + "Vous choisissez: ";

}  // namespace

// Formats the whole list anew and prints the heading even when there are no rows. The overload
// with a souvenir calls this one whenever it cannot replay.
void affichArticles(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                    int tLogique) {
    // The heading and line formats used here are the same constants that placeDe adds up. Any
    // other text printed by this function would have to be counted there too, or the reserved room
    // would no longer be an upper bound.
    ecrire<TETE_ARTICLES>();
    for (int i = 0; i < tLogique; ++i) ecrire<LIGNE_ARTICLE>(tRef[i], tPoids[i], tVol[i], tPrix[i]);
}

void affichArticles(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                    int tLogique, SouvenirCatalogue& souvenir) {
    // The counts are compared first, then the used cells of each column as raw bytes: with 3
    // articles, 12 bytes per column. Since bits are compared and not values, a price going from
    // 0.0 to -0.0 causes a new formatting.
    if (souvenir.tableInchangee(tLogique, tRef, tPoids, tVol, tPrix)) {
        ecrireOctets(souvenir.texte());
        return;
    }
    // Room for the longest possible list is asked for before formatting: for 3 articles, three
    // times the longest line plus the heading. debut marks where the list begins, so that
    // sortieGardee can give back exactly this text afterwards.
    std::size_t debut = commencerSortieGardee(placeDe<LIGNE_ARTICLE, TETE_ARTICLES>(tLogique));
    affichArticles(tRef, tPoids, tVol, tPrix, tLogique);
    // Must come right after the list, before any other output, or that output would be remembered
    // as part of it. The columns are copied along with the text, to serve as the reference for the
    // next comparison.
    souvenir.garder(sortieGardee(debut), tLogique, tRef, tPoids, tVol, tPrix);
}

bool finirQuitter(IssueQuitter issue, int choixQuitter) {
    switch (issue) {
        case IssueQuitter::Fini: break;
        case IssueQuitter::EcritureImpossible:
            erreur<rouge("ERREUR : rien n'a été enregistré, la session continue : libérez de la place ou rendez "
                         "donnee/ accessible en écriture, puis quittez de nouveau (choix %d) ; Ctrl-C abandonne la "
                         "session.") +
                   "\n">(choixQuitter);
            return false;
        case IssueQuitter::JournalEnAttente:
            erreur<rouge("ERREUR : rien n'a été enregistré, la session continue : une sauvegarde interrompue d'un "
                         "lancement précédent doit d'abord être terminée (voir « man magasin »), puis quittez de "
                         "nouveau (choix %d) ; Ctrl-C abandonne la session.") +
                   "\n">(choixQuitter);
            return false;
    }
    // Reached only with Fini, since the two failure cases return false above. The goodbye is thus
    // printed only when the session really stops.
    ecrire<"Au revoir !\n">();
    return true;
}

int affichageConnexion() {
    ecrire<"Entrer le mot de passe responsable : ">();
    char mdpEnter[TAILLE_MDP + 1];
    std::size_t longueur = 0;
    // The length travels separately from the buffer, and decodageMDP receives both.
    lireLigneSecrete(mdpEnter, TAILLE_MDP, longueur);
    int verif = decodageMDP(mdpEnter, longueur);
    // The typed password is erased before the result is examined, so that all three return paths
    // leave with a cleared buffer. explicit_bzero is used because a plain memset on a buffer no
    // longer read may be optimised away.
    explicit_bzero(mdpEnter, sizeof mdpEnter);
    if (verif == 0) {
        ecrire<
            "+--------------------------------------------+\n"
            "|| Mot de passe correct, bienvenue patron ! ||\n"
            "+--------------------------------------------+\n">();
        return 0;
    }
    // Only -1 is told apart here; every other non-zero result falls through to the refusal and
    // becomes -2.
    if (verif == -1) {
        ecrire<"\t Problème ouverture fichier !\n">();
        return -1;
    }
    ecrire<
        "+--------------------------------------------------+\n"
        "|| \tMot de passe incorrect, Au revoir ! \t||\n"
        "+--------------------------------------------------+\n">();
    return -2;
}

void affiche_resp() { ecrire<MENU_RESP>(); }

void menu_resp(int& choix) {
    affiche_resp();
    // 0 passes this test although the menu does not list it; global_resp answers it with a message
    // and shows the menu again. Anything from 1 to 14 is a real entry.
    while (!lireInt(choix) || choix < 0 || choix > 14) {
        viderLigne();
        ecrire<"Veuillez entrer un choix valide : ">();
    }
}

void global_resp() {
    int choix = 0;
    // Plain zero values, passed only to ajouterArticle as its last four arguments. Being const,
    // they are still zero at each new addition.
    const int ref = 0;
    const float poids = 0.0f, volume = 0.0f, prix = 0.0f;
    ColInt tRef{};
    ColFloat tPoids{}, tVol{}, tPrix{};
    ColInt tNumClient{}, tSus{};
    ColFloat tCagnotte{};
    ColInt tRefReduc{}, tReduc{};
    // The counts start at zero, so the tables are empty until chargerTablesResp has filled them.
    int tLogArticle = 0, tLogClient = 0, tLogReduc = 0;
    Instantane instArticles, instClients, instReduc;
    // Declared outside the loop so that a list remembered on one pass can be replayed on a later
    // one.
    SouvenirCatalogue listeArticles;
    SouvenirClients listeClients;
    // Groups each table's columns with its count and its Instantane. The same group is used for
    // loading here and for saving on quitting, so both work on the same three tables.
    const TablesResp tables{{tRef, tPoids, tVol, tPrix, tLogArticle, instArticles},
                            {tNumClient, tCagnotte, tSus, tLogClient, instClients},
                            {tRefReduc, tReduc, tLogReduc, instReduc}};
    chargerTablesResp(tables);

    for (;;) {
        menu_resp(choix);
        switch (choix) {
            case 0: ecrire<"Veuillez entrer un choix valide ! \n">(); break;
            case 1: affichUnClient(tNumClient, tCagnotte, tSus, tLogClient); break;
            case 2: affichClients(tNumClient, tCagnotte, tSus, tLogClient, listeClients); break;
            case 3: ajouterClient(tNumClient, tCagnotte, tSus, tLogClient); break;
            case 4: suppressionClient(tNumClient, tCagnotte, tSus, tLogClient); break;
            case 5: affichModifClient(tNumClient, tSus, tLogClient); break;
            case 6: affichUnArticle(tRef, tPoids, tVol, tPrix, tLogArticle); break;
            case 7: affichArticles(tRef, tPoids, tVol, tPrix, tLogArticle, listeArticles); break;
            case 8: ajouterArticle(tRef, tPoids, tVol, tPrix, tLogArticle, CAPACITE, ref, poids, volume, prix); break;
            // The promotions are passed along with the catalogue because an article's reference
            // may also appear in them.
            case 9: supprimerArticle(tRef, tPoids, tVol, tPrix, tLogArticle, tRefReduc, tReduc, tLogReduc); break;
            case 10: modifierArticle(tRef, tPoids, tVol, tPrix, tLogArticle); break;
            // tPrix is handed over as modifiable: creating a promotion rewrites the article's
            // price in the catalogue itself.
            case 11: creerReduc(tRefReduc, tReduc, tLogReduc, CAPACITE, tRef, tPrix, tLogArticle); break;
            case 12: suppressionReduc(tRefReduc, tReduc, tLogReduc, tRef, tPrix, tLogArticle); break;
            case 13: affichModifMDP(); break;
            default:
                // Since menu_resp lets through only 0 to 14, the default case is choice 14. A
                // false result leaves the tables in memory and returns to the menu, so quitting
                // can be tried again.
                if (quitterResp(tables)) return;
                break;
        }
    }
}

void affichUnClient(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogique) {
    ecrire<"Veuillez entrer le numéro du client à rechercher : ">();
    int numC = 0;
    verifInt(numC);
    int rang = trouver_index_client(numC, tNumClient, tLogique);
    // An unknown number ends the screen instead of asking again, which also makes an empty table
    // harmless here.
    if (rang < 0) {
        ecrire<"\t Client introuvable\n">();
        return;
    }
    ecrire<"\t NumClient\t Cagnotte\t Etat\n">();
    ecrire<"\t %d\t\t %.2f\t\t %d\n\n">(tNumClient[rang], tCagnotte[rang], tSus[rang]);
}

void affichClients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogique) {
    ecrire<TETE_CLIENTS>();
    for (int i = 0; i < tLogique; ++i) ecrire<LIGNE_CLIENT>(tNumClient[i], tCagnotte[i], tSus[i]);
    ecrire<FIN_CLIENTS>();
}

void affichClients(const ColInt& tNumClient, const ColFloat& tCagnotte, const ColInt& tSus, int tLogique,
                   SouvenirClients& souvenir) {
    // No screen has to signal a change: when affichModifClient flips a cell of tSus, for instance,
    // that column differs from its copy and the list is formatted again.
    if (souvenir.tableInchangee(tLogique, tNumClient, tCagnotte, tSus)) {
        ecrireOctets(souvenir.texte());
        return;
    }
    // The closing line is counted as well as the heading, because affichClients prints all three
    // formats.
    std::size_t debut = commencerSortieGardee(placeDe<LIGNE_CLIENT, TETE_CLIENTS, FIN_CLIENTS>(tLogique));
    affichClients(tNumClient, tCagnotte, tSus, tLogique);
    souvenir.garder(sortieGardee(debut), tLogique, tNumClient, tCagnotte, tSus);
}

void affichAjoutClient(const ColInt& tNumClient, int tLogique, int& numC) {
    ecrire<"Veuillez entrer le numéro du nouveau client : ">();
    verifInt(numC);
    // Only asks for the number and inserts nothing. It leaves the loop with a number absent from
    // the table, which keeps client numbers unique and lets a lookup by number designate a single
    // row.
    while (trouver_index_client(numC, tNumClient, tLogique) >= 0) {
        erreur<rouge("ERREUR : Client déjà existant. Veuillez entrer un numéro valide :") + " ">();
        verifInt(numC);
    }
}

void suppressionClient(ColInt& tNumClient, ColFloat& tCagnotte, ColInt& tSus, int& tLogique) {
    if (tLogique <= 0) {
        erreur<rouge("ERREUR : Aucun client enregistré pour l'instant.") + "\n">();
        return;
    }
    ecrire<"Entrez le numéro du client : ">();
    int numC = 0;
    int rang = lireClientExistant(tNumClient, tLogique, numC, true);
    ecrire<"Êtes-vous sur de vouloir supprimer ce client ? ( Oui = 1 / Non = 0 ) : ">();
    if (lireOuiNonResponsable() == 0) {
        ecrire<"\t Le client %d n'a pas été supprimé.\n">(numC);
        return;
    }
    // All three columns go through the same call with the shared count, so that the remaining rows
    // stay aligned from one column to the next.
    retirerLigne(rang, tLogique, tNumClient, tCagnotte, tSus);
    // Prints numC and not tNumClient[rang], because after the removal that cell no longer holds
    // the deleted client.
    ecrire<vert("Le client %d a été supprimé avec succès.") + "\n">(numC);
}

void affichModifClient(const ColInt& tNumClient, ColInt& tSus, int tLogique) {
    if (tLogique <= 0) {
        erreur<rouge("ERREUR : Aucun client enregistré pour l'instant.") + "\n">();
        return;
    }
    ecrire<"Entrez le numéro du client : ">();
    int numC = 0;
    int rang = lireClientExistant(tNumClient, tLogique, numC, false);
    // In tSus, 0 means an active cagnotte and 1 a suspended one. Each branch offers only the
    // opposite state and returns once it is set; answering 0 in either falls to the final message,
    // with the table untouched.
    if (tSus[rang] == 0) {
        ecrire<"La cagnotte du client n'est pas suspendu, voulez-vous le suspendre ? ( Oui = 1 / Non = 0 ) : ">();
        if (lireOuiNonResponsable() == 1) {
            tSus[rang] = 1;
            ecrire<"La cagnotte est maintenant suspendu\n">();
            return;
        }
    } else {
        ecrire<"La cagnotte du client %d est suspendue, voulez-vous l'activer à nouveau ? ( Oui = 1 / Non = 0 ) : ">(
            tNumClient[rang]);
        if (lireOuiNonResponsable() == 1) {
            tSus[rang] = 0;
            ecrire<"La cagnotte n'est plus suspendu\n">();
            return;
        }
    }
    ecrire<"La cagnotte n'a pas été changé. Au revoir ! \n">();
}

void affichUnArticle(const ColInt& tRef, const ColFloat& tPoids, const ColFloat& tVol, const ColFloat& tPrix,
                     int tLogique) {
    ecrire<"Entrez la référence de l'article à rechercher : ">();
    int ref = 0;
    verifInt(ref);
    int rang = trouver_index_article(ref, tRef, tLogique);
    if (rang < 0) {
        ecrire<"\t Article introuvable\n">();
        return;
    }
    ecrire<"\t Ref\t\t Poids\t\t Volume\t\t Prix\n">();
    ecrire<"\t %d\t\t %.2f\t\t %.2f\t\t  %.2f\n\n">(tRef[rang], tPoids[rang], tVol[rang], tPrix[rang]);
}

// Collects the four values into the caller's variables without touching the catalogue, whose tRef
// is const here. The reference is settled first, so a duplicate is refused before the other
// questions.
void affichAjoutArticle(int& ref, float& poids, float& volume, float& prix, const ColInt& tRef, int tLogArticle) {
    ecrire<"Entrez la ref du nouveau produit : ">();
    verifInt(ref);
    while (trouver_index_article(ref, tRef, tLogArticle) >= 0) {
        erreur<rouge("ERREUR : Article déjà présent. Veuillez entrer une référence valide :") + " ">();
        verifInt(ref);
    }
    ecrire<"Entrez le poids du nouveau produit : ">();
    verifFloat(poids);
    ecrire<"Entrez le volume du nouveau produit : ">();
    verifFloat(volume);
    ecrire<"Entrez le prix du nouveau produit : ">();
    verifFloat(prix);
}

// Asks for a reference until it is found, and leaves it in ref. The table is const, so the row
// itself must be removed by the caller, and it must not be empty, or no answer could end the loop.
void affichSupprimerArticle(int& ref, int tLogArticle, const ColInt& tRef) {
    ecrire<"Entrez la référence de l'article que vous voulez supprimer : ">();
    verifInt(ref);
    int rang;
    while ((rang = trouver_index_article(ref, tRef, tLogArticle)) < 0) {
        erreur<rouge("ERREUR : Article inexistant. Veuillez entrer un numéro valide :") + " ">();
        verifInt(ref);
    }
    ecrire<vert("L'article %d a été supprimé avec succès.") + "\n">(tRef[rang]);
}

// Gathers the reference and the new values without looking the reference up, as no table is passed
// in; checking that the article exists falls to the caller.
void affichModifierArticle(int& ref, float& poids, float& volume, float& prix) {
    ecrire<"\t Quelle est la référence de l'article que vous voulez modifier ?\n">();
    verifInt(ref);
    ecrire<"\t Quel est le nouveau poids à entrer ?\n">();
    verifFloat(poids);
    ecrire<"\t Quel est le nouveau volume à entrer ?\n">();
    verifFloat(volume);
    ecrire<"\t Quel est le nouveau prix à entrer ?\n">();
    verifFloat(prix);
}

void creerReduc(ColInt& tRefReduc, ColInt& tReduc, int& tLogReduc, int tPhysiqueReduc, const ColInt& tRef,
                ColFloat& tPrix, int tLogArticle) {
    // The new row is written at index tLogReduc, which is valid only while it is below the
    // physical size.
    if (tLogReduc >= tPhysiqueReduc) {
        erreur<rouge("ERREUR : Tableau pleins !\n ")>();
        return;
    }
    // Without this check, a catalogue that is empty or wholly on promotion would trap the user in
    // the loop below, where no reference could be accepted.
    if (!articlePromouvable(tRef, tLogArticle, tRefReduc, tLogReduc)) {
        erreur<rouge("ERREUR : Aucun article ne peut recevoir de promotion.") + "\n">();
        return;
    }
    ecrire<"A quel article voulez-vous ajouter une promotion : ">();
    int ref = 0;
    verifInt(ref);
    for (;;) {
        // A reference must be in the catalogue and not yet among the promotions. The second
        // condition prevents two promotions from being applied to the price of one article.
        if (trouver_index_article(ref, tRef, tLogArticle) < 0) {
            ecrire<rouge("ERREUR : Entrez une référence existante ! : ")>();
        } else if (trouver_index_article(ref, tRefReduc, tLogReduc) >= 0) {
            ecrire<rouge("ERREUR : Cet article est déjà en promotion ! : ")>();
        } else {
            break;
        }
        verifInt(ref);
    }
    ecrire<"Entrez le pourcentage pourcentage : ">();
    float reduc = 0;
    // Both ends are accepted: 0 and 100 pass, while -1 and 101 are asked again.
    while (!lireFloat(reduc) || reduc < 0 || reduc > 100) {
        ecrire<rouge("ERREUR : Entrez un nombre correcte ! : ")>();
        viderLigne();
    }
    // Cannot be negative: the loop above ends only with a reference found in this same tRef, which
    // has not changed since.
    int indexPrix = trouver_index_article(ref, tRef, tLogArticle);
    // The reduced price replaces the old one in the catalogue, so every later display shows it
    // without consulting the promotions.
    tPrix[indexPrix] = prixReduit(tPrix[indexPrix], reduc);
    tReduc[tLogReduc] = static_cast<int>(reduc);
    tRefReduc[tLogReduc] = ref;
    ecrire<"\n\t" + vert("Modification réussi !") + "\n\n">();
    // The count grows last, once both cells of the row are filled. With 3 promotions, the new one
    // goes to index 3 and the count becomes 4.
    ++tLogReduc;
}

int affichSuprReduc(const ColInt& tRefReduc, int tLogReduc, int& indexReduc) {
    ecrire<"Entrez la référence de l'article auquel il faut supprimer la réduction : ">();
    int ref = 0;
    verifInt(ref);
    // The assignment inside the condition leaves the row of the accepted reference in indexReduc
    // for the caller. At least one promotion must exist, or the loop cannot end.
    while ((indexReduc = trouver_index_article(ref, tRefReduc, tLogReduc)) < 0) {
        ecrire<rouge("ERREUR : Entrez une référence qui a une réduction ! : ")>();
        verifInt(ref);
    }
    ecrire<"\n\t" + vert("Suppression réussi !") + "\n">();
    return ref;
}

void affichModifMDP() {
    ecrire<"\t /!/ Vous entrez dans le menu de modification du mot de passe /!/\n">();
    ecrire<"\t Êtes-vous sur de vouloir changer le mot de passe ?\n Si oui, entrez 1 et sinon entrez 0\n">();
    int choix;
    while (!lireInt(choix) || choix < 0 || choix > 1) {
        erreur<rouge("ERREUR : /!/ Entrez une valeur valide : /!/ ")>();
        viderLigne();
    }
    if (choix == 0) {
        ecrire<"\t Vous quittez le menu de modification du mot de passe.\n">();
        return;
    }
    ecrire<"Veuillez entrer le nouveau mot de passe.\n\n\tMAXIXMUM 20 CARACTERES ET SEULEMENT DES LETTRES\n\t">();
    char newMDP[TAILLE_MDP + 1];
    std::size_t longueur = 0;
    lireMotSecret(newMDP, TAILLE_MDP, longueur);
    // A length above TAILLE_MDP marks an entry that does not fit. It is refused before the
    // confirmation is asked for, and the buffer is erased on this early exit too.
    if (longueur > TAILLE_MDP) {
        explicit_bzero(newMDP, sizeof newMDP);
        ecrire<"\t /!/ Mot de passe trop long /!/ \n">();
        return;
    }
    ecrire<"Veuillez entrer à nouveau le mot de passe.\n\t">();
    char confirmMDP[TAILLE_MDP + 1];
    std::size_t longueurConfirm = 0;
    lireMotSecret(confirmMDP, TAILLE_MDP, longueurConfirm);
    ecrire<"\t Veuillez entrer le nouveau décalage\n">();
    int decalage;
    // 0 is accepted as a shift; only negative numbers and unreadable input are asked again.
    while (!lireInt(decalage) || decalage < 0) {
        ecrire<"\t Veuillez entrer un nombre valide : ">();
        viderLigne();
    }
    // The two entries are not compared here: both go to verifModifMDP with their lengths, and any
    // non-zero result is shown as one general failure.
    int resultat = verifModifMDP(newMDP, longueur, confirmMDP, longueurConfirm, decalage);
    // Both buffers are cleared as soon as their last use is over, before the outcome is tested, so
    // success and failure alike pass through here.
    explicit_bzero(newMDP, sizeof newMDP);
    explicit_bzero(confirmMDP, sizeof confirmMDP);
    if (resultat == 0)
        ecrire<"\t" + vert("Mot de passe modifié avec succès!") + "\n">();
    else
        ecrire<"\t/!/ Erreur lors du changement de mot de passe. /!/\n">();
}
