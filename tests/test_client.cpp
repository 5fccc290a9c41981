// Console client : session, panier et cagnotte, récapitulatif, paiement.

#include <gtest/gtest.h>

#include "boutique.hpp"
#include "comparer.hpp"
#include "textes.hpp"

namespace {

// Client 7, sans budget, véhicule de 100 l et 100 kg.
const std::string DEBUT = "2\n7\n0\n100\n100\n";
// Constants at namespace scope in one source file are initialised from top to bottom, so a text
// built from others must stay below them. Moving this line above DEBUT's neighbours is harmless,
// but moving SUITE_DANS_BUDGET above DEDUIRE would concatenate a string that is not constructed
// yet.
const std::string SORTIE_DEBUT = CHOIX_CLIENT + SESSION_SANS_BUDGET + MENU_CLIENT;
// Printed when the session is left with 9. A run whose input simply stops gets FIN_ENTREE on the
// error stream instead, as in the case that ends inside the yes/no answer.
const std::string AU_REVOIR = "Au revoir !\n";

const std::string REF = "Entrez la référence de l'article : ";
const std::string QTE = "Entrez la quantité : ";
const std::string REF_SUPPR = "Entrez la référence de l'article à supprimer : ";
// Ends with a space and no line break because the message doubles as the new prompt: after an
// unknown reference the program reads again without printing REF a second time. That is why the
// case typing 5 then 1 expects a single REF on the output.
const std::string ERREUR_REF =
    ROUGE + "ERREUR : Article non trouvé. Veuillez entrer une référence valide :" + FINC + " ";
// Same principle for a reference missing from the basket. Typing 9 then 1 at choice 5 yields one
// REF, this message on the error stream, then QTE.
const std::string ERREUR_REF_PANIER =
    ROUGE + "ERREUR : Article non trouvé dans le panier. Veuillez entrer une référence valide :" + FINC + " ";
// A removal is followed by a fresh recap, whereas MODIFIE and REINITIALISE lead straight back to
// the menu, so expected outputs must add RECAP_TETE and the totals after this one alone.
const std::string SUPPRIME = VERT + "Article supprimé du panier avec succès." + FINC + "\n";
const std::string MODIFIE = VERT + "Quantité modifiée avec succès." + FINC + "\n";
const std::string REINITIALISE = VERT + "Le panier a été réinitialisé avec succès." + FINC + "\n";
const std::string PANIER_VIDE = ROUGE + "ERREUR : Le panier est vide." + FINC + "\n";

// Columns are reference, quantity, unit weight, unit volume, unit price, then the same three
// multiplied by the quantity: 2 x 1.50 = 3.00 kg, 2 x 2.00 = 4.00 l, 2 x 3.46 = 6.92 euros. Tabs
// and the space after each one count, since the comparison is byte for byte.
const std::string L1x2 = "1\t 2\t 1.50\t 2.00\t 3.46\t 3.00\t 4.00\t 6.92\n";
const std::string L1x3 = "1\t 3\t 1.50\t 2.00\t 3.46\t 4.50\t 6.00\t 10.38\n";
const std::string L2x1 = "2\t 1\t 0.50\t 1.00\t 10.00\t 0.50\t 1.00\t 10.00\n";

// Takes text already formatted to two decimals, so a case can state results such as -0.00 exactly.
// Volume comes before load here, the reverse of the article lines where weight comes first;
// swapping the last two arguments still compiles. The balance already includes the credit of 10 %:
// 12.50 + 0.692 is shown as 13.19.
std::string totaux(const std::string& montant, const std::string& cagnotte, const std::string& volume,
                   const std::string& charge) {
    return "Prix total à payer: " + montant + " euros\nCagnotte totale : " + cagnotte +
           " euros\nVolume utilise : " + volume + " litres\nCharge Actuelle: " + charge + " kg\n";
}

// Each reference in refs carries its own trailing space, including the last, and a reference added
// twice appears twice: "1 2 1 ".
std::string contenu(const std::string& refs) { return "Contenu du panier : " + refs + "\n"; }

// The expected client.txt after a session of client 7: the balance varies, the line of client 8
// stays as it started. The third field is the card status, 0 for a usable card and 1 for a
// suspended one.
std::string clients(const std::string& cagnotte7) { return "7 " + cagnotte7 + " 0\n8 0.00 1\n"; }

// One parameterised suite serves all the tables below; each INSTANTIATE_TEST_SUITE_P adds its own
// group of Cas to the same test body. A new dialogue needs a new Cas, not a new test, and each
// group needs a distinct prefix.
class Client : public testing::TestWithParam<Cas> {};
TEST_P(Client, Dialogue) { verifierCas(GetParam()); }

// Choices used here: 2 lists, 3 adds, 1 recaps, 4 removes, 5 changes a quantity, 6 empties, 9
// leaves. In the case with two lines of reference 1, the first goes from 2 to 5 and is then
// removed; the x3 line must survive, with 30.38 - 10.00 = 20.38 euros for the rest. On an empty
// basket, 4 prints a recap besides its error, 5 gives the error alone, and 6 still reports
// success.
INSTANTIATE_TEST_SUITE_P(
    Session, Client,
    testing::Values(
        Cas{"choix refuses au menu", boutique(), DEBUT + "8\n-1\n10\nabc\n0\n9\n",
            SORTIE_DEBUT + MENU_CLIENT + AU_REVOIR,
            ERREUR_MENU_CLIENT + ERREUR_MENU_CLIENT + ERREUR_MENU_CLIENT + ERREUR_MENU_CLIENT},
        Cas{"numero absent puis budget refuse", boutique(), "2\n5\n-1\n7\n2\nx\n1\n0\n-3\nabc\n50\n100\n100\n9\n",
            CHOIX_CLIENT + SESSION_AVEC_BUDGET + MENU_CLIENT + AU_REVOIR,
            ERREUR_NUM + ERREUR_INT + ERREUR_OUI_NON + ERREUR_OUI_NON + ERREUR_BUDGET + ERREUR_BUDGET + ERREUR_BUDGET},
        Cas{"budget tape sur la ligne de la question", boutique(), "2\n7\n1 50\n100 100\n9\n",
            CHOIX_CLIENT + SESSION_AVEC_BUDGET + MENU_CLIENT + AU_REVOIR, ""},
        Cas{"fin dans la reponse oui non", boutique(), "2\n7\nabc", CHOIX_CLIENT + INVITE_NUM + QUESTION_BUDGET,
            ERREUR_OUI_NON + FIN_ENTREE},
        Cas{"liste ajout recapitulatif et cagnotte sauvee",
            boutique(),
            DEBUT + "2\n3\n5\n1\n2\n1\n9\n",
            SORTIE_DEBUT + LISTE_TETE +
                "\t 1\t\t  1.50\t\t  2.00\t\t  3.46\n\n\t 2\t\t  0.50\t\t  1.00\t\t  10.00\n\n" + MENU_CLIENT + REF +
                QTE + contenu("1 ") + RECAP_TETE + L1x2 + totaux("6.92", "13.19", "4.00", "3.00") + MENU_CLIENT +
                RECAP_TETE + L1x2 + totaux("6.92", "13.19", "4.00", "3.00") + MENU_CLIENT + AU_REVOIR,
            ERREUR_REF,
            {{"client.txt", clients("13.19")}}},
        // Ajout, changement et retrait agissent sur la première ligne d'une référence ;
        // la cagnotte suit chaque changement et revient au départ.
        Cas{"panier a deux lignes de meme reference",
            boutique(),
            DEBUT + "3\n1\n2\n3\n2\n1\n3\n1\n3\n5\n9\n1\n5\n4\n1\n6\n1\n9\n",
            SORTIE_DEBUT +                                                                                 //
                REF + QTE + contenu("1 ") + RECAP_TETE + L1x2 + totaux("6.92", "13.19", "4.00", "3.00") +  //
                MENU_CLIENT + REF + QTE + contenu("1 2 ") + RECAP_TETE + L1x2 + L2x1 +
                totaux("16.92", "14.19", "5.00", "3.50") +  //
                MENU_CLIENT + REF + QTE + contenu("1 2 1 ") + RECAP_TETE + L1x2 + L2x1 + L1x3 +
                totaux("27.30", "15.23", "11.00", "8.00") +  //
                MENU_CLIENT + REF + QTE + MODIFIE +          //
                MENU_CLIENT + REF_SUPPR + SUPPRIME + RECAP_TETE + L2x1 + L1x3 +
                totaux("20.38", "14.54", "7.00", "5.00") +  //
                MENU_CLIENT + REINITIALISE +                //
                MENU_CLIENT + RECAP_TETE + totaux("0.00", "12.50", "0.00", "0.00") + MENU_CLIENT + AU_REVOIR,
            ERREUR_REF_PANIER,
            {{"client.txt", clients("12.50")}}},
        Cas{"quantite zero et changement vers zero",
            boutique(),
            DEBUT + "3\n2\n0\n3\n1\n2\n5\n1\n0\n1\n9\n",
            SORTIE_DEBUT + REF + QTE + contenu("2 ") + RECAP_TETE +
                "2\t 0\t 0.50\t 1.00\t 10.00\t 0.00\t 0.00\t 0.00\n" + totaux("0.00", "12.50", "0.00", "0.00") +
                MENU_CLIENT + REF + QTE + contenu("2 1 ") + RECAP_TETE +
                "2\t 0\t 0.50\t 1.00\t 10.00\t 0.00\t 0.00\t 0.00\n" + L1x2 + totaux("6.92", "13.19", "4.00", "3.00") +
                MENU_CLIENT + REF + QTE + MODIFIE + MENU_CLIENT + RECAP_TETE +
                "2\t 0\t 0.50\t 1.00\t 10.00\t 0.00\t 0.00\t 0.00\n" +
                "1\t 0\t 1.50\t 2.00\t 3.46\t 0.00\t 0.00\t 0.00\n" + totaux("0.00", "12.50", "0.00", "0.00") +
                MENU_CLIENT + AU_REVOIR,
            "",
            {{"client.txt", clients("12.50")}}},
        Cas{"panier vide et catalogue vide", boutiqueAvec("articles.txt", ""), DEBUT + "4\n5\n6\n3\n9\n",
            SORTIE_DEBUT + RECAP_TETE + totaux("0.00", "12.50", "0.00", "0.00") + MENU_CLIENT + MENU_CLIENT +
                REINITIALISE + MENU_CLIENT + MENU_CLIENT + AU_REVOIR,
            PANIER_VIDE + PANIER_VIDE + ROUGE + "ERREUR : Aucun article dans le magasin pour l'instant." + FINC + "\n"},
        Cas{"aucun client", boutiqueAvec("client.txt", ""), "2\n7\n", CHOIX_CLIENT,
            ROUGE + "ERREUR : Aucun client enregistré, impossible d'ouvrir une session." + FINC + "\n"},
        Cas{"fichier client absent", boutiqueSans("client.txt"), "2\n7\n", CHOIX_CLIENT,
            "fopen: No such file or directory\n" + ROUGE +
                "ERREUR : Aucun client enregistré, impossible d'ouvrir une session." + FINC + "\n"}),
    NOM_DU_CAS);

// Limites du véhicule et budget, dans le récapitulatif.
const std::string CHARGE_3 = "Dépassement de la charge autorisée de 3.00 kg.\n";
// The figure in these warnings is the excess over the limit, not the limit: 4.00 litres in a
// vehicle of 0 litres gives 4.00.
const std::string VOLUME_4 = "Dépassement du volume autorisé de 4.00 litres.\n";
// 6.92 euros for a budget of 5 leaves an excess of 1.92.
const std::string BUDGET_192 = "Dépassement du budget autorisé de 1.92 euros.\n";

// The first case sets a budget of 5 and zero for both vehicle limits, which fixes the order of the
// warnings: load, volume, budget. The second sets each limit to the exact total, 6.92 euros, 4 l
// and 3 kg, and expects no warning, so the comparison must stay strict.
INSTANTIATE_TEST_SUITE_P(
    Recapitulatif, Client,
    testing::Values(Cas{"trois depassements",
                        boutique(),
                        "2\n7\n1\n5\n0\n0\n3\n1\n2\n9\n",
                        CHOIX_CLIENT + SESSION_AVEC_BUDGET + MENU_CLIENT + REF + QTE + contenu("1 ") + RECAP_TETE +
                            L1x2 + totaux("6.92", "13.19", "4.00", "3.00") + "Attention : \n" + CHARGE_3 + VOLUME_4 +
                            BUDGET_192 + MENU_CLIENT + AU_REVOIR,
                        "",
                        {{"client.txt", clients("13.19")}}},
                    Cas{"totaux egaux aux limites",
                        boutique(),
                        "2\n7\n1\n6.92\n4\n3\n3\n1\n2\n9\n",
                        CHOIX_CLIENT + SESSION_AVEC_BUDGET + MENU_CLIENT + REF + QTE + contenu("1 ") + RECAP_TETE +
                            L1x2 + totaux("6.92", "13.19", "4.00", "3.00") + MENU_CLIENT + AU_REVOIR,
                        "",
                        {{"client.txt", clients("13.19")}}}),
    NOM_DU_CAS);

// Le paiement, une ligne par façon de finir.
const std::string DEDUIRE = "Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour Non) : ";
// Asked again after an amount below the required minimum, so a case with two refusals contains it
// three times.
const std::string MONTANT = "Entrez le montant à déduire de votre cagnotte : ";
// Within the budget, the payment goes through even when the deduction is refused for lack of
// funds: 13.2 typed against 13.192 gives INSUFFISANTE, then this line, with the balance untouched.
const std::string EFFECTUE = "Payement effectué.\n";
// Over the budget, the same refusal ends here instead, because without the deduction the purchase
// cannot be covered.
const std::string NON_EFFECTUE = "Payement non effectué.\n";
// Asked when the vehicle is overloaded, in place of the deduction question, including for a
// suspended card. Answering 1 returns to the menu with nothing more printed; answering 0 prints
// NON_EFFECTUE first.
const std::string REVENIR =
    "Vous ne pourrez pas payer. De plus vous ne pourrez pas utiliser votre cagnotte car votre coffre est plein.\n"
    "Voulez vous revenir en arrière pour modifier votre panier ? (1 pour Oui, 0 pour Non) : ";
// The space after the line break is part of the expected bytes on the error stream; trimming it
// makes the comparison fail.
const std::string INSUFFISANTE =
    ROUGE + "ERREUR : Cagnotte insuffisante. Impossible de déduire la cagnotte." + FINC + "\n ";

// An empty budget means the client declared none, and the budget line then disappears. The balance
// is left out on purpose: its line is printed for a card of status 0 but not for status 1 or 2, so
// the caller appends it where it applies.
std::string totauxPaiement(const std::string& montant, const std::string& budget, const std::string& volume,
                           const std::string& charge) {
    return "Prix total à payer: " + montant + " euros\n" + (budget.empty() ? "" : "Budget : " + budget + " euros\n") +
           "Volume utilise : " + volume + " litres\nCharge Actuelle: " + charge + " kg\n";
}
// Takes the balance left after the deduction, not the amount deducted: 10 taken from 13.19 is
// written deduit("3.19").
std::string deduit(const std::string& reste) {
    return VERT + "Montant déduit de la cagnotte avec succès." + FINC + "\nIl vous reste " + reste +
           " euros dans votre cagnotte.\n";
}

// Client, budget ("" : aucun), volume, charge, puis des ajouts au panier.
struct Achat {
    // Stops just after the 7 that opens the payment, so the answers to the payment questions can
    // be appended directly. Tests that do not pay cut the last two characters, the 7 and its line
    // break.
    std::string entree;
    // Stops at the menu shown before that 7 is read; what the payment prints is for the caller to
    // add.
    std::string sortie;
};
// Builds the input and the expected output side by side, so that both stay in step. Each pair
// holds "reference quantity" and the full recap expected after that addition, without its heading.
// The recap must list the whole basket so far, not just the new line. An empty list is valid and
// goes straight to payment.
Achat achat(const std::string& client, const std::string& budget, const std::string& volume, const std::string& charge,
            const std::vector<std::pair<std::string, std::string>>& recaps) {
    Achat a;
    // The answers follow the order of the questions: console 2, client number, yes or no for a
    // budget, the budget if there is one, then volume before load.
    a.entree = "2\n" + client + "\n" + (budget.empty() ? "0\n" : "1\n" + budget + "\n") + volume + "\n" + charge + "\n";
    a.sortie = CHOIX_CLIENT + (budget.empty() ? SESSION_SANS_BUDGET : SESSION_AVEC_BUDGET) + MENU_CLIENT;
    std::string refs;
    // For "1 2" the input gains 3, 1 and 2 on separate lines, refs gains "1 ", and the output
    // gains the two prompts, the contents, the recap and the next menu.
    for (const auto& [ajout, recap] : recaps) {
        std::string lignes = ajout;
        // The pair must contain a space: without one, find returns npos and the index falls
        // outside the string.
        lignes[lignes.find(' ')] = '\n';  // verifInt jette le reste de la ligne
        a.entree += "3\n" + lignes + "\n";
        refs += ajout.substr(0, ajout.find(' ')) + " ";
        a.sortie += REF + QTE + contenu(refs) + RECAP_TETE + recap + MENU_CLIENT;
    }
    a.entree += "7\n";
    return a;
}

// 1 x 2 : 6.92 €, 4 l, 3 kg. 2 x 3 : 30 €, 3 l, 1.5 kg.
const std::string R1x2_7 = L1x2 + totaux("6.92", "13.19", "4.00", "3.00");
// Client 8 starts at 0.00 and is credited with 0.692 although the card is suspended: the status
// blocks spending the balance, not earning it.
const std::string R1x2_8 = L1x2 + totaux("6.92", "0.69", "4.00", "3.00");
// Three of article 2 cost 30.00 euros, which credits 3.00 and takes client 7 from 12.50 to 15.50,
// the balance used in the cases over budget.
const std::string L2x3 = "2\t 3\t 0.50\t 1.00\t 10.00\t 1.50\t 3.00\t 30.00\n";

// The answers slot in between the 7 ending the purchase and the final 9, and suite is what the
// payment prints up to, but not including, the menu that follows. The basket starts from the
// standard shop, and both balances are checked in client.txt; a purchase by client 8 must
// therefore pass 12.50 for client 7 and its own balance last.
Cas paiement(const std::string& nom, const Achat& a, const std::string& reponses, const std::string& suite,
             const std::string& erreur, const std::string& cagnotte7, const std::string& cagnotte8 = "0.00") {
    return Cas{nom,
               boutique(),
               a.entree + reponses + "9\n",
               a.sortie + suite + MENU_CLIENT + AU_REVOIR,
               erreur,
               {{"client.txt", "7 " + cagnotte7 + " 0\n8 " + cagnotte8 + " 1\n"}}};
}

// A load limit of 0 kg makes the 3.00 kg of the basket exceed it by 3.00, while the volume stays
// well within 100 l.
const Achat SURCHARGE = achat("7", "", "100", "0", {{"1 2", R1x2_7 + "Attention : \n" + CHARGE_3}});
// 30.00 euros for a budget of 20 leaves an excess of 10.00, which the balance of 15.50 can cover,
// so the payment offers a deduction.
const Achat HORS_BUDGET_20 = achat("7", "20", "100", "100",
                                   {{"2 3", L2x3 + totaux("30.00", "15.50", "3.00", "1.50") + "Attention : \n" +
                                                "Dépassement du budget autorisé de 10.00 euros.\n"}});
// Common start of the cases over budget, up to the deduction question; each case adds its own
// answers and ending.
const std::string SUITE_HORS_BUDGET_20 = totauxPaiement("30.00", "20.00", "3.00", "1.50") +
                                         "Cagnotte totale : 15.50 euros\nAttention : Dépassement du budget autorisé de "
                                         "10.00 euros.\nVous ne pourrez pas payer, mais vous avez suffisamment dans "
                                         "votre cagnotte pour déduire le prix.\n" +
                                         DEDUIRE;
// No budget and ample limits: the deduction is optional here, and no minimum applies to it.
const Achat DANS_BUDGET = achat("7", "", "100", "100", {{"1 2", R1x2_7}});
const std::string SUITE_DANS_BUDGET =
    totauxPaiement("6.92", "", "4.00", "3.00") + "Cagnotte totale : 13.19 euros\n" + DEDUIRE;

// The same deduction obeys two regimes. Over the budget it must cover the excess: for an excess of
// 10.00, the amounts 5 and 0 are refused and 10 leaves 15.50 - 10 = 5.50. Within the budget, zero
// is accepted, and so is more than the price: 10 on a basket of 6.92 leaves 3.19. When the excess
// is beyond the balance, 20.00 against 15.50, no question is asked and the payment fails at once.
INSTANTIATE_TEST_SUITE_P(
    Paiement, Client,
    testing::Values(
        paiement("vehicule surcharge puis retour", SURCHARGE, "1\n",
                 totauxPaiement("6.92", "", "4.00", "3.00") + "Attention : " + CHARGE_3 + REVENIR, "", "13.19"),
        paiement("vehicule surcharge sans retour", SURCHARGE, "2\n0\n",
                 totauxPaiement("6.92", "", "4.00", "3.00") + "Attention : " + CHARGE_3 + REVENIR + NON_EFFECTUE,
                 ERREUR_OUI_NON, "13.19"),
        paiement("carte suspendue hors budget",
                 achat("8", "5", "100", "100", {{"1 2", R1x2_8 + "Attention : \n" + BUDGET_192}}), "",
                 totauxPaiement("6.92", "5.00", "4.00", "3.00") + "Attention : " + BUDGET_192 +
                     "Vous ne pourrez pas payer. De plus vous ne pourrez pas utiliser votre cagnotte car votre carte "
                     "est suspendu.\n" +
                     NON_EFFECTUE,
                 "", "12.50", "0.69"),
        paiement("carte suspendue dans le budget", achat("8", "", "100", "100", {{"1 2", R1x2_8}}), "",
                 totauxPaiement("6.92", "", "4.00", "3.00") +
                     "Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n" + EFFECTUE,
                 "", "12.50", "0.69"),
        paiement("carte suspendue et vehicule surcharge",
                 achat("8", "", "100", "0", {{"1 2", R1x2_8 + "Attention : \n" + CHARGE_3}}), "0\n",
                 totauxPaiement("6.92", "", "4.00", "3.00") + "Attention : " + CHARGE_3 + REVENIR + NON_EFFECTUE, "",
                 "12.50", "0.69"),
        paiement("hors budget au dela de la cagnotte",
                 achat("7", "10", "100", "100",
                       {{"2 3", L2x3 + totaux("30.00", "15.50", "3.00", "1.50") + "Attention : \n" +
                                    "Dépassement du budget autorisé de 20.00 euros.\n"}}),
                 "",
                 totauxPaiement("30.00", "10.00", "3.00", "1.50") +
                     "Cagnotte totale : 15.50 euros\nAttention : Dépassement du budget autorisé de 20.00 euros.\n"
                     "Vous ne pourrez pas payer. De plus vous n'avez pas assez dans votre cagnotte pour la déduire et "
                     "payer\n" +
                     NON_EFFECTUE,
                 "", "15.50"),
        paiement("hors budget sans deduction", HORS_BUDGET_20, "0\n", SUITE_HORS_BUDGET_20 + NON_EFFECTUE, "", "15.50"),
        paiement("hors budget deduction avec minimum", HORS_BUDGET_20, "1\n5\n0\n10\n",
                 SUITE_HORS_BUDGET_20 + MONTANT + "Montant minimum à déduire pour payer : 10.00\n" + MONTANT +
                     "Montant minimum à déduire pour payer : 10.00\n" + MONTANT + deduit("5.50") + EFFECTUE,
                 ROUGE + "ERREUR : Vous devez déduire suffisamment pour payer l'intégralité du montant dû." + FINC +
                     "\n" + ROUGE + "ERREUR : Vous devez déduire suffisamment pour payer l'intégralité du montant dû." +
                     FINC + "\n",
                 "5.50"),
        paiement("hors budget deduction au dela de la cagnotte", HORS_BUDGET_20, "1\n20\n",
                 SUITE_HORS_BUDGET_20 + MONTANT + NON_EFFECTUE, INSUFFISANTE, "15.50"),
        paiement("dans le budget sans deduction", DANS_BUDGET, "0\n", SUITE_DANS_BUDGET + EFFECTUE, "", "13.19"),
        paiement("dans le budget deduction", DANS_BUDGET, "1\n10\n",
                 SUITE_DANS_BUDGET + MONTANT + deduit("3.19") + EFFECTUE, "", "3.19"),
        // Payer ne vide pas le panier : le même repasse à la caisse, avec la cagnotte que le premier
        // paiement a laissée, sans second crédit.
        paiement("le meme panier paye deux fois", DANS_BUDGET, "1\n1\n7\n1\n1\n",
                 SUITE_DANS_BUDGET + MONTANT + deduit("12.19") + EFFECTUE + MENU_CLIENT +
                     totauxPaiement("6.92", "", "4.00", "3.00") + "Cagnotte totale : 12.19 euros\n" + DEDUIRE +
                     MONTANT + deduit("11.19") + EFFECTUE,
                 "", "11.19"),
        paiement("dans le budget deduction de zero", DANS_BUDGET, "1\n0\n",
                 SUITE_DANS_BUDGET + MONTANT + deduit("13.19") + EFFECTUE, "", "13.19"),
        paiement("dans le budget deduction trop forte", DANS_BUDGET, "1\n13.2\n",
                 SUITE_DANS_BUDGET + MONTANT + EFFECTUE, INSUFFISANTE, "13.19"),
        paiement("panier vide", achat("7", "", "0", "0", {}), "1\n12.5\n",
                 totauxPaiement("0.00", "", "0.00", "0.00") + "Cagnotte totale : 12.50 euros\n" + DEDUIRE + MONTANT +
                     deduit("0.00") + EFFECTUE,
                 "", "0.00"),
        paiement("limites egales sans avertissement", achat("7", "6.92", "4", "3", {{"1 2", R1x2_7}}), "0\n",
                 totauxPaiement("6.92", "6.92", "4.00", "3.00") + "Cagnotte totale : 13.19 euros\n" + DEDUIRE +
                     EFFECTUE,
                 "", "13.19"),
        // 12 kg puis 3 kg contre 10 kg : un avertissement par ligne, avec l'excès courant.
        paiement("avertissements a chaque ligne",
                 achat("7", "", "100", "10",
                       {{"1 8", "1\t 8\t 1.50\t 2.00\t 3.46\t 12.00\t 16.00\t 27.68\n" +
                                    totaux("27.68", "15.27", "16.00", "12.00") + "Attention : \n" +
                                    "Dépassement de la charge autorisée de 2.00 kg.\n"},
                        {"2 6",
                         "1\t 8\t 1.50\t 2.00\t 3.46\t 12.00\t 16.00\t 27.68\n"
                         "2\t 6\t 0.50\t 1.00\t 10.00\t 3.00\t 6.00\t 60.00\n" +
                             totaux("87.68", "21.27", "22.00", "15.00") + "Attention : \n" +
                             "Dépassement de la charge autorisée de 5.00 kg.\n"}}),
                 "1\n",
                 totauxPaiement("87.68", "", "22.00", "15.00") +
                     "Attention : Dépassement de la charge autorisée de 2.00 kg.\n"
                     "Dépassement de la charge autorisée de 5.00 kg.\n" +
                     REVENIR,
                 "", "21.27")),
    NOM_DU_CAS);

// Un client 9 à la cagnotte vide, des articles à petits prix.
const std::string CLIENTS_9 = "7 12.50 0\n8 0.00 1\n9 0.00 0\n";
// Fields are reference, weight, volume and price. A credit of 10 % on 0.05 is 0.005, right on the
// boundary between a displayed 0.00 and 0.01, which makes the result depend on the precision of
// the calculation.
const std::string PETITS_PRIX = "5 1 1 0.05\n6 1 1 0.13\n";
const std::string L5 = "5\t 1\t 1.00\t 1.00\t 0.05\t 1.00\t 1.00\t 0.05\n";
// Credits 0.013, shown as 0.01. Removing the line leaves a tiny negative remainder, and its sign
// must appear both on screen and in client.txt as -0.00.
const std::string L6 = "6\t 1\t 1.00\t 1.00\t 0.13\t 1.00\t 1.00\t 0.13\n";

// Les 10 % de la cagnotte se calculent en double : en float, le crédit de 0.05 €
// donnerait 0.01, et le retrait de la ligne à 0.13 € laisserait 0.00 au lieu de -0.00.
INSTANTIATE_TEST_SUITE_P(
    Precision, Client,
    testing::Values(Cas{"credit de 10 pour cent en double",
                        boutiqueAvec("articles.txt", PETITS_PRIX, "client.txt", CLIENTS_9),
                        "2\n9\n0\n100\n100\n3\n5\n1\n9\n",
                        CHOIX_CLIENT + SESSION_SANS_BUDGET + MENU_CLIENT + REF + QTE + contenu("5 ") + RECAP_TETE + L5 +
                            totaux("0.05", "0.00", "1.00", "1.00") + MENU_CLIENT + AU_REVOIR,
                        "",
                        {{"client.txt", "7 12.50 0\n8 0.00 1\n9 0.00 0\n"}}},
                    Cas{"debit de 10 pour cent en double",
                        boutiqueAvec("articles.txt", PETITS_PRIX, "client.txt", CLIENTS_9),
                        "2\n9\n0\n100\n100\n3\n6\n1\n4\n6\n9\n",
                        CHOIX_CLIENT + SESSION_SANS_BUDGET + MENU_CLIENT + REF + QTE + contenu("6 ") + RECAP_TETE + L6 +
                            totaux("0.13", "0.01", "1.00", "1.00") + MENU_CLIENT + REF_SUPPR + SUPPRIME + RECAP_TETE +
                            totaux("0.00", "-0.00", "0.00", "0.00") + MENU_CLIENT + AU_REVOIR,
                        "",
                        {{"client.txt", "7 12.50 0\n8 0.00 1\n9 -0.00 0\n"}}}),
    NOM_DU_CAS);

// Seuils de la caisse.
const std::string BUDGET_15_50 = "Dépassement du budget autorisé de 15.50 euros.\n";
// An excess equal to the balance, 30.00 - 14.50 = 15.50, still gets the offer to deduct, so that
// comparison includes equality. A budget of 1e39 exceeds the largest float, about 3.4e38; it
// becomes infinite, is displayed as inf and triggers no warning.
INSTANTIATE_TEST_SUITE_P(
    Seuils, Client,
    testing::Values(
        // 30 € pour un budget de 14.50 : l'excès égale tout juste la cagnotte de 15.50.
        paiement("exces egal a la cagnotte",
                 achat("7", "14.5", "100", "100",
                       {{"2 3", L2x3 + totaux("30.00", "15.50", "3.00", "1.50") + "Attention : \n" + BUDGET_15_50}}),
                 "0\n",
                 totauxPaiement("30.00", "14.50", "3.00", "1.50") +
                     "Cagnotte totale : 15.50 euros\nAttention : " + BUDGET_15_50 +
                     "Vous ne pourrez pas payer, mais vous avez suffisamment dans votre cagnotte pour déduire le "
                     "prix.\n" +
                     DEDUIRE + NON_EFFECTUE,
                 "", "15.50"),
        paiement("budget au dela des float", achat("7", "1e39", "100", "100", {{"1 2", R1x2_7}}), "0\n",
                 totauxPaiement("6.92", "inf", "4.00", "3.00") + "Cagnotte totale : 13.19 euros\n" + DEDUIRE + EFFECTUE,
                 "", "13.19"),
        // Un statut 2 (fichier retouché) : ni suspendu ni actif, pas de ligne de cagnotte.
        [] {
            // The case is written out by hand because paiement() starts from the standard shop and
            // expects clients 7 and 8. Client 9 starts at 5.00 and gains 0.692, hence 5.69. The
            // deduction question is still asked, and the 0 answers it.
            Achat a = achat("9", "", "100", "100", {{"1 2", L1x2 + totaux("6.92", "5.69", "4.00", "3.00")}});
            return Cas{
                "statut 2 sans ligne de cagnotte",
                boutiqueAvec("client.txt", "7 12.50 0\n9 5.00 2\n"),
                a.entree + "0\n9\n",
                a.sortie + totauxPaiement("6.92", "", "4.00", "3.00") + DEDUIRE + EFFECTUE + MENU_CLIENT + AU_REVOIR,
                "",
                {{"client.txt", "7 12.50 0\n9 5.69 2\n"}}};
        }()),
    NOM_DU_CAS);

// Fills the basket to its limit of 100 lines and checks that the next addition is refused without
// disturbing the session or the balance.
TEST(Panier, PleinACentLignes) {
    Achat a = achat("7", "", "100", "100", {});
    // Drops the final "7\n", so the additions begin from the client menu.
    std::string entree = a.entree.substr(0, a.entree.size() - 2);  // sans le paiement
    std::string sortie = a.sortie, refs, lignes;
    // A quantity of zero still takes up a line but adds nothing to the totals, so the balance
    // stays at 12.50 throughout. The recap is reprinted in full after each addition, which is why
    // lignes and refs keep growing: the last one shows 100 lines.
    for (int i = 0; i < 100; ++i) {
        entree += "3\n1\n0\n";
        refs += "1 ";
        lignes += "1\t 0\t 1.50\t 2.00\t 3.46\t 0.00\t 0.00\t 0.00\n";
        sortie +=
            REF + QTE + contenu(refs) + RECAP_TETE + lignes + totaux("0.00", "12.50", "0.00", "0.00") + MENU_CLIENT;
    }
    // The 101st attempt is refused as soon as 3 is chosen, before any reference is requested. The
    // input thus goes directly from 3 to 9, and the output holds just one more menu.
    verifierCas(Cas{"panier plein",
                    boutique(),
                    entree + "3\n9\n",
                    sortie + MENU_CLIENT + AU_REVOIR,
                    ROUGE + "ERREUR : Le panier est plein." + FINC + "\n",
                    {{"client.txt", CLIENTS}}});
}

}  // namespace

namespace {

// Les avertissements tiennent tous, quels que soient leur nombre et les montants.
TEST(Avertissements, TousImprimesMemeEnorme) {
    // Written with all its digits because the program prints it in full with two decimals, a far
    // longer text than ordinary amounts. Subtracting the budget of 1 changes nothing at this size
    // in float, so the excess over the budget is displayed as the same number.
    const std::string max = "340282346638528859811704183484516925440";      // le plus grand float
    const std::string KITTY = "34028234663852885981170418348451692544.00";  // 12.5 + 10 % du plus grand
    Achat a = achat("7", "1", "0", "0",
                    {{"9 1", "9\t 1\t " + max + ".00\t " + max + ".00\t " + max + ".00\t " + max + ".00\t " + max +
                                 ".00\t " + max + ".00\n" + totaux(max + ".00", KITTY, max + ".00", max + ".00") +
                                 "Attention : \nDépassement de la charge autorisée de " + max +
                                 ".00 kg.\nDépassement du volume autorisé de " + max +
                                 ".00 litres.\nDépassement du budget autorisé de " + max + ".00 euros.\n"}});
    // Checks the recap alone: the payment choice is cut off and replaced by 9. The huge balance
    // must also be written in full to client.txt.
    verifierCas(Cas{"montants enormes",
                    boutiqueAvec("articles.txt", "9 " + max + " " + max + " " + max + "\n"),
                    a.entree.substr(0, a.entree.size() - 2) + "9\n",
                    a.sortie + AU_REVOIR,
                    "",
                    {{"client.txt", "7 " + KITTY + " 0\n8 0.00 1\n"}}});

    // Quatre lignes au-delà des trois limites : douze avertissements au paiement.
    std::vector<std::pair<std::string, std::string>> ajouts;
    // Inside this test, the variable attendu hides the harness function of the same name.
    std::string lignes, attendu;
    // The payment warns once per basket line with the running excess. Each line adds 3 kg, 4 l and
    // 6.92 euros against limits of 0, 0 and 1 euro, so the budget figures are 6.92 - 1 = 5.92,
    // then 13.84 - 1 = 12.84, and so on.
    const char* charges[] = {"3.00", "6.00", "9.00", "12.00"};
    const char* volumes[] = {"4.00", "8.00", "12.00", "16.00"};
    const char* budgets[] = {"5.92", "12.84", "19.76", "26.68"};
    for (int i = 0; i < 4; ++i)
        attendu += std::string("Dépassement de la charge autorisée de ") + charges[i] +
                   " kg.\nDépassement du volume autorisé de " + volumes[i] +
                   " litres.\nDépassement du budget autorisé de " + budgets[i] + " euros.\n";
    Lancement l;
    l.donnee = boutique();
    // Budget 1, both vehicle limits at 0, four additions of 1 x 2, then payment and a return to
    // the menu. There is no closing 9, so the program meets the end of its input at that menu,
    // which explains FIN_ENTREE on the error stream.
    l.entree = "2\n7\n1\n1\n0\n0\n" + std::string("3\n1\n2\n3\n1\n2\n3\n1\n2\n3\n1\n2\n7\n1\n");
    Resultat r = lancer(l);
    EXPECT_TEXTE(r.erreur, FIN_ENTREE);
    // Comparing the end of the output is enough: it starts at the payment's first warning, so a
    // missing or truncated one among the twelve would show.
    std::string fin = "Attention : " + attendu + REVENIR + MENU_CLIENT;
    EXPECT_FINIT_PAR(r.sortie, fin);
}

// Ce que le responsable met au catalogue, la console client le vend au lancement suivant.
TEST(DeuxConsoles, LeClientAchteCeQueLeResponsableAjoute) {
    Lancement resp;
    resp.donnee = boutique();
    // Choice 8 creates article 30 with weight 2, volume 3 and price 4.5; choice 3 creates client
    // 40. The second run relies on both.
    resp.entree = "1\nsecret\n8\n30\n2\n3\n4.5\n3\n40\n14\n";
    Resultat r1 = lancer(resp);
    ASSERT_TEXTE(r1.erreur, "");
    Lancement client;
    // Each launch gets a new temporary directory, so the files left by the first must be handed
    // over explicitly. This suits a donnee/ made of ordinary files: a subdirectory or link would
    // arrive as its descriptive text.
    for (const auto& [nom, contenu] : r1.fichiers) client.donnee.push_back({nom, contenu});
    client.entree = "2\n40\n0\n100\n100\n3\n30\n2\n9\n";
    Resultat r2 = lancer(client);
    EXPECT_TEXTE(r2.erreur, "");
    // Two of article 30 give 4.00 kg, 6.00 l and 9.00 euros, which proves that the fields kept
    // their order from one console to the other.
    EXPECT_NE(r2.sortie.find("30\t 2\t 2.00\t 3.00\t 4.50\t 4.00\t 6.00\t 9.00\n"), std::string::npos);
    // The new client starts at zero and earns 10 % of 9.00, hence 0.90. If client.txt were
    // missing, the index would create an empty entry and the comparison would fail.
    EXPECT_TEXTE(r2.fichiers["client.txt"], "7 12.50 0\n8 0.00 1\n40 0.90 0\n");
}

// Le minimum à déduire, comparé tel qu'il s'affiche. 10.10 pour un budget de 10.00 : l'excès
// vaut 0.1000004 en float et s'affiche 0.10 ; 10.00 pour un budget de 6.734 : 3.266, affiché 3.27.
const std::string ARTICLE_3 = "\t 3\t  1.00\t 1.00\t 10.10\n";
const std::string L3x1 = "3\t 1\t 1.00\t 1.00\t 10.10\t 1.00\t 1.00\t 10.10\n";
// Goes to the error stream, while the reminder of the minimum amount goes to the output; a refused
// amount therefore needs both texts in the case.
const std::string ERREUR_MINIMUM =
    ROUGE + "ERREUR : Vous devez déduire suffisamment pour payer l'intégralité du montant dû." + FINC + "\n";
const std::string PEUT_DEDUIRE =
    "Vous ne pourrez pas payer, mais vous avez suffisamment dans votre cagnotte pour déduire le prix.\n";

// Le client 7 (cagnotte de départ 'cagnotte7') achète une ligne hors budget puis paie avec 'reponses'.
Cas auMinimum(const std::string& nom, const std::string& cagnotte7, const std::string& budget, const std::string& ajout,
              const std::string& recap, const std::string& reponses, const std::string& suite,
              const std::string& erreur, const std::string& cagnotteFinale) {
    // A single addition, whose recap must already contain the budget warning. The starting balance
    // may have three decimals, which lets a case separate the stored value from the displayed one.
    Achat a = achat("7", budget, "100", "100", {{ajout, recap}});
    return Cas{nom,
               boutiqueAvec("articles.txt", ARTICLES + ARTICLE_3, "client.txt", "7 " + cagnotte7 + " 0\n8 0.00 1\n"),
               a.entree + reponses + "9\n",
               a.sortie + suite + MENU_CLIENT + AU_REVOIR,
               erreur,
               {{"client.txt", "7 " + cagnotteFinale + " 0\n8 0.00 1\n"}}};
}
const std::string DEPASSE_010 = "Dépassement du budget autorisé de 0.10 euros.\n";
// 12.503 plus 1.010 of credit makes 13.513, displayed as 13.51.
const std::string RECAP_010 = L3x1 + totaux("10.10", "13.51", "1.00", "1.00") + "Attention : \n" + DEPASSE_010;
const std::string SUITE_010 = totauxPaiement("10.10", "10.00", "1.00", "1.00") +
                              "Cagnotte totale : 13.51 euros\nAttention : " + DEPASSE_010 + PEUT_DEDUIRE + DEDUIRE;
const std::string DEPASSE_327 = "Dépassement du budget autorisé de 3.27 euros.\n";
// The balance shown is a parameter, but 2.268 + 1 = 3.268 and 2.27 + 1 = 3.27 both display 3.27.
// The two cases therefore print the same recap and differ only at the payment.
std::string recap327(const std::string& cagnotte) {
    return L2x1 + totaux("10.00", cagnotte, "1.00", "0.50") + "Attention : \n" + DEPASSE_327;
}
// The budget of 6.734 is displayed as 6.73, while the excess is calculated from the unrounded
// value: 3.266, shown as 3.27. Subtracting the displayed figures would give the same text here but
// not the same stored excess.
std::string totaux327(const std::string& cagnotte) {
    return totauxPaiement("10.00", "6.73", "1.00", "0.50") + "Cagnotte totale : " + cagnotte +
           " euros\nAttention : " + DEPASSE_327;
}

// The minimum is judged at two decimals so that typing the amount shown is always enough: 0.10 is
// accepted although the float excess is slightly larger, and leaves 13.513 - 0.10 = 13.413. At
// 0.09 the amount is refused and asked again. The last two cases apply the same rule to the
// balance itself: 3.268 falls short of 3.27, whereas 3.27 covers it and ends at 0.00.
INSTANTIATE_TEST_SUITE_P(
    Minimum, Client,
    testing::Values(
        auMinimum("minimum tape exactement", "12.503", "10", "3 1", RECAP_010, "1\n0.10\n",
                  SUITE_010 + MONTANT + deduit("13.41") + EFFECTUE, "", "13.41"),
        auMinimum("un centime de moins refuse", "12.503", "10", "3 1", RECAP_010, "1\n0.09\n0.1\n",
                  SUITE_010 + MONTANT + "Montant minimum à déduire pour payer : 0.10\n" + MONTANT + deduit("13.41") +
                      EFFECTUE,
                  ERREUR_MINIMUM, "13.41"),
        // 0.0951 s'affiche 0.10 : accepté, et déduit tel qu'il a été tapé (13.513 - 0.0951 = 13.4179).
        auMinimum("montant qui s'affiche comme le minimum", "12.503", "10", "3 1", RECAP_010, "1\n0.0951\n",
                  SUITE_010 + MONTANT + deduit("13.42") + EFFECTUE, "", "13.42"),
        // Une cagnotte de 3.268 couvre l'excès (3.266) mais pas le minimum affiché (3.27).
        auMinimum("cagnotte entre l'exces et le minimum affiche", "2.268", "6.734", "2 1", recap327("3.27"), "",
                  totaux327("3.27") +
                      "Vous ne pourrez pas payer. De plus vous n'avez pas assez dans votre cagnotte pour la déduire "
                      "et payer\n" +
                      NON_EFFECTUE,
                  "", "3.27"),
        auMinimum("cagnotte egale au minimum affiche", "2.27", "6.734", "2 1", recap327("3.27"), "1\n3.27\n",
                  totaux327("3.27") + PEUT_DEDUIRE + DEDUIRE + MONTANT + deduit("0.00") + EFFECTUE, "", "0.00")),
    NOM_DU_CAS);

}  // namespace
