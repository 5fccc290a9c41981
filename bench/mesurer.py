#!/usr/bin/env python3
"""Mesure de magasin sur la charge de référence : instructions (callgrind), temps médian
de 5 lancements, mémoire résidente maximale. Usage : mesurer.py MAGASIN LANCEUR GENERATEUR.
Chaque chiffre est imprimé à côté de son budget ; le code de retour est 1 si l'un déborde."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

OPERATIONS = 2000
BUDGET_MEMOIRE_KO = 2560  # 2,5 Mo
SESSIONS = [
    # nom, entrée, budget en instructions
    ("client", "client.in", 145_000_000),
    ("responsable", "manager.in", 210_000_000),
    # les deux démarrages : "2" puis la fin de l'entrée, et "1", un mauvais mot de passe, la fin
    ("démarrage", b"2", 250_000),
    ("refus", b"1\nfaux\n", 80_000),
]


def preparer(charge, lancement):
    """Un répertoire neuf à chaque lancement : les sessions modifient donnee/."""
    if os.path.exists(lancement):
        shutil.rmtree(lancement)
    os.makedirs(lancement)
    shutil.copytree(os.path.join(charge, "donnee"), os.path.join(lancement, "donnee"))


def entree(charge, fichier):
    if isinstance(fichier, bytes):
        return fichier  # l'entrée elle-même
    with open(os.path.join(charge, fichier), "rb") as f:
        return f.read()


def lancer(commande, donnees, repertoire):
    """Lance, attend, rend stderr ; stdout part dans /dev/null. Statut non nul : arrêt."""
    with tempfile.TemporaryFile() as erreurs, tempfile.TemporaryFile() as stdin:
        stdin.write(donnees)
        stdin.seek(0)
        statut = subprocess.call(commande, cwd=repertoire, stdin=stdin,
                                 stdout=subprocess.DEVNULL, stderr=erreurs)
        erreurs.seek(0)
        texte = erreurs.read().decode("utf-8", "replace")
    if statut != 0:
        sys.exit(f"échec de {' '.join(commande)} (statut {statut}) :\n{texte}")
    return texte


def instructions(magasin, charge, fichier, lancement):
    preparer(charge, lancement)
    sortie = os.path.join(lancement, "callgrind.out")
    commande = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={sortie}", magasin]
    texte = lancer(commande, entree(charge, fichier), lancement)
    trouve = re.search(r"Collected\s*:\s*(\d+)", texte)
    if not trouve:
        sys.exit("callgrind n'a rien compté :\n" + texte)
    return int(trouve.group(1))


def temps_et_memoire(lanceur, magasin, charge, fichier, lancement):
    """Médiane de 5 durées et pic de mémoire, tous deux relevés par le lanceur."""
    durees, pic = [], 0
    for _ in range(5):
        preparer(charge, lancement)
        releve = os.path.join(lancement, "..", "releve")
        lancer([lanceur, releve, magasin], entree(charge, fichier), lancement)
        with open(releve) as f:
            statut, memoire, ns = (int(x) for x in f.read().split())
        if statut != 0:
            sys.exit(f"magasin a fini avec le statut {statut}")
        durees.append(ns / 1e9)
        pic = max(pic, memoire)  # en kilo-octets sous Linux
    return statistics.median(durees), pic


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    magasin, lanceur = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    generateur = sys.argv[3]
    depasse = False
    with tempfile.TemporaryDirectory(prefix="magasin-bench-") as racine:
        charge = os.path.join(racine, "charge")
        subprocess.run([sys.executable, generateur, charge, str(OPERATIONS)], check=True)
        lancement = os.path.join(racine, "lancement")
        print(f"{'session':<12} {'instructions':>14} {'budget':>14} {'temps médian':>13} "
              f"{'mémoire max':>12} {'budget':>8}")
        for nom, fichier, budget in SESSIONS:
            n = instructions(magasin, charge, fichier, lancement)
            duree, pic = temps_et_memoire(lanceur, magasin, charge, fichier, lancement)
            ok = n <= budget and pic <= BUDGET_MEMOIRE_KO
            depasse |= not ok
            print(f"{nom:<12} {n:>14,} {budget:>14,} {duree * 1000:>10.1f} ms "
                  f"{pic:>9} Ko {BUDGET_MEMOIRE_KO:>5} Ko  {'ok' if ok else 'DÉPASSÉ'}")
    return 1 if depasse else 0


if __name__ == "__main__":
    sys.exit(main())
