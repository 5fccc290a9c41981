#pragma once
// Le prix réduit d'une promotion : le calcul de la console du responsable, que la fusion
// de deux catalogues refait quand l'un a promu un article dont l'autre changeait le prix.

// Le prix après une réduction de reduc %, chaque étape arrondie en float.
inline float prixReduit(float prix, float reduc) {
    float quotient = reduc / 100.0f;
    float facteur = 1.0f - quotient;
    return facteur * prix;
}
