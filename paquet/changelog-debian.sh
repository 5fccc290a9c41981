#!/usr/bin/env bash
# Le journal des changements au format de Debian (debian/changelog), tiré de CHANGELOG.md :
# une entrée par version, ses lignes sous leur rubrique (« Ajouté : ... »), coupées à 79
# colonnes, datées du jour de la version à minuit UTC.
# Usage : paquet/changelog-debian.sh CHANGELOG.md
set -euo pipefail
RESPONSABLE="Équipe magasin <equipe@magasin.example>"
LC_ALL=C awk -v responsable="$RESPONSABLE" '
function couper(texte, premier, suite,    mots, n, i, ligne, largeur) {
    n = split(texte, mots, " ")
    ligne = premier
    for (i = 1; i <= n; i++) {
        if (ligne != premier && ligne != suite && length(ligne " " mots[i]) > 79) {
            print ligne
            ligne = suite mots[i]
        } else if (ligne == premier || ligne == suite) {
            ligne = ligne mots[i]
        } else {
            ligne = ligne " " mots[i]
        }
    }
    if (ligne != premier && ligne != suite) print ligne
}
function finir() {
    if (version == "") return
    print ""
    commande = "date -u -R -d " date
    commande | getline jour
    close(commande)
    print " -- " responsable "  " jour
    print ""
}
/^## \[[0-9.]+\] - [0-9-]+/ {
    finir()
    version = $2
    gsub(/[\[\]]/, "", version)
    date = $4
    print "magasin (" version ") unstable; urgency=medium"
    print ""
    next
}
/^### / { rubrique = substr($0, 5); next }
/^- / && version != "" { couper(rubrique " : " substr($0, 3), "  * ", "    "); next }
END { finir() }
' "$1"
