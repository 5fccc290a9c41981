#pragma once
// La fusion à trois des tables de deux lancements, et ce qu'elle fait des promotions :
// de la logique pure, sans fichier ni message, que les tests essaient seule.

#include <array>
#include <cstdint>

#include "app/stockage/lignes.hpp"
#include "app/table.hpp"

// Rang de la première ligne qui porte la clé, ou -1.
int rangDe(const Lignes& l, std::uint32_t cle);

// Fusion à trois : 'maintenant' (le fichier relu) reçoit les changements de
// 'miennes' par rapport à 'chargees' ; le champ 'additionne' (ou -1) reçoit la
// variation plutôt que la valeur. Faux si une clé se répète dans l'une des trois
// ou si le résultat dépasse 100 lignes.
bool fusionner(const Lignes& chargees, const Lignes& miennes, const Lignes& maintenant, int champs, int additionne,
               Lignes& resultat);

// Retire de 'promotions' chaque ligne dont la référence manque à 'catalogue', dans
// l'ordre ; 'retirees' reçoit leurs références. Rend leur nombre.
int retirerSansArticle(Lignes& promotions, int champs, const Lignes& catalogue,
                       std::array<std::uint32_t, CAPACITE>& retirees);

// Les promotions des trois versions que voit le quitter du responsable : chargées par ce
// lancement, les siennes, et celles du fichier relu ; 'pourcentage' est leur champ.
struct PromotionsDesTrois {
    const Lignes& chargees;
    const Lignes& miennes;
    const Lignes& relues;
    int pourcentage;
};

// Après la fusion du catalogue ('resultat'), pour chaque article dont les deux lancements ont
// changé le prix, quand l'un d'eux a touché à sa promotion :
// - sans promotion au chargement, l'un l'a créée (une ligne chez lui) pendant que l'autre
//   changeait le prix sans le promouvoir : la promotion s'applique une fois au prix plein de
//   l'autre, prixReduit(P, pourcentage) ;
// - avec une promotion au chargement, l'un l'a retirée en laissant le prix que le retrait
//   rendait, pendant que l'autre changeait le prix en la gardant telle quelle : le prix de
//   l'autre est rendu comme le retrait le rend (à 100 % ou plus, il reste tel quel).
// Le champ 'prix' est celui du catalogue. Rend le nombre de prix repris.
int appliquerPromotionsCroisees(Lignes& resultat, const Lignes& chargees, const Lignes& miennes,
                                const Lignes& maintenant, int prix, const PromotionsDesTrois& p);
