#pragma once
// Le prix réduit d'une promotion, et le prix rendu quand elle est retirée : les calculs de la
// console du responsable, que la fusion de deux catalogues refait quand l'un a promu (ou
// retiré la promotion d') un article dont l'autre changeait le prix.

// Le prix après une réduction de reduc %, chaque étape arrondie en float.
inline float prixReduit(float prix, float reduc) {
    float quotient = reduc / 100.0f;
    float facteur = 1.0f - quotient;
    return facteur * prix;
}

// Le prix d'avant une réduction de reduction % (inférieure à 100), calculé en double.
inline float prixRendu(float prixReduit, int reduction) {
    return static_cast<float>(static_cast<double>(prixReduit) / (1.0 - static_cast<double>(reduction) / 100.0));
}
