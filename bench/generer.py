#!/usr/bin/env python3
"""La charge de make bench : une boutique pleine (100 articles, 90 clients) et, pour chaque
console, une session de N opérations. Tout est tiré d'un générateur à graine fixe : les
mêmes N donnent les mêmes octets, d'une machine et d'un lancement à l'autre.

    generer.py DIR [N]   (N = 20000 par défaut)

Écrit DIR/donnee/ (les quatre fichiers), DIR/client.in et DIR/manager.in."""
import os
import random
import sys

GRAINE = 42
REFERENCES = [1000 + 7 * i for i in range(100)]


def ecrire(chemin, texte):
    with open(chemin, "w") as f:
        f.write(texte)


def boutique(alea):
    """Les quatre fichiers de donnee/ : nom -> texte."""
    articles = "".join("\t %d\t  %.2f\t %.2f\t %.2f\n" % (ref, alea.uniform(0.1, 20), alea.uniform(0.1, 30),
                                                        alea.uniform(0.5, 99)) for ref in REFERENCES)
    # Un client sur dix a sa carte suspendue.
    clients = "".join("%d %.2f %d\n" % (n + 1, alea.uniform(0, 50), 1 if n % 10 == 9 else 0) for n in range(90))
    return {"articles.txt": articles, "client.txt": clients, "promotion.txt": "", "mdp.txt": "vhfuhw 3"}


def session_client(alea, operations):
    """Le client 5, un budget de 500, un véhicule de 800 l et 600 kg, puis un cycle de dix
    opérations : trois ajouts (tant que le panier a moins de 95 lignes), le récapitulatif,
    le catalogue, le paiement (refusé ou non), la remise à zéro du panier, et des choix 0."""
    r = ["2", "5", "1", "500", "800", "600"]
    lignes = 0
    for i in range(operations):
        k = i % 10
        if k in (0, 1, 2) and lignes < 95:
            reference = alea.choice(REFERENCES)
            r += ["3", str(reference), str(alea.randint(1, 4))]
            lignes += 1
        elif k == 3:
            r.append("1")
        elif k == 4:
            r.append("2")
        elif k == 6:
            r += ["7", "0"]  # une question de la caisse, ou un choix 0 sans effet
        elif k == 7 and lignes > 0:
            r.append("6")
            lignes = 0
        else:
            r.append("0")
    return r + ["9"]


def session_responsable(alea, operations):
    """La connexion, puis un cycle de huit opérations : les deux listes, un article et un
    client montrés, un client ouvert puis fermé, une promotion créée puis retirée."""
    r = ["1", "secret"]
    suivant = 5000
    for i in range(operations):
        k = i % 8
        if k == 0:
            r.append("7")
        elif k == 1:
            r.append("2")
        elif k == 2:
            r += ["6", str(alea.choice(REFERENCES))]
        elif k == 3:
            r += ["1", str(alea.randint(1, 100))]
        elif k == 4:
            r += ["3", str(suivant)]
            suivant += 1
        elif k == 5:
            r += ["4", str(suivant - 1), "1"]
        elif k == 6:
            r += ["11", str(REFERENCES[i % 100]), "10"]
        else:
            r += ["12", str(REFERENCES[(i - 1) % 100])]
    return r + ["14"]


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    dossier = sys.argv[1]
    operations = int(sys.argv[2]) if len(sys.argv) == 3 else 20000
    alea = random.Random(GRAINE)
    donnee = os.path.join(dossier, "donnee")
    os.makedirs(donnee, exist_ok=True)
    for nom, texte in boutique(alea).items():
        ecrire(os.path.join(donnee, nom), texte)
    ecrire(os.path.join(dossier, "client.in"), "\n".join(session_client(alea, operations)) + "\n")
    ecrire(os.path.join(dossier, "manager.in"), "\n".join(session_responsable(alea, operations)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
