#!/usr/bin/env python3
"""Mesure de magasin sur la charge de référence : instructions (callgrind), temps médian
de 5 lancements, mémoire résidente maximale, et l'empreinte de ce que chaque session écrit.
Usage : mesurer.py [--enregistrer] MAGASIN LANCEUR GENERATEUR EMPREINTES.
Chaque chiffre est imprimé à côté de son budget ; le code de retour est 1 si l'un déborde
ou si une session n'écrit plus exactement les mêmes octets (sortie, erreur, fichiers de
donnee/) que ceux d'EMPREINTES. --enregistrer réécrit EMPREINTES au lieu de comparer."""
import hashlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

OPERATIONS = 2000
BUDGET_MEMOIRE_KO = 2560  # 2,5 Mo

# Une courte session du responsable qui change les trois tables (deux clients ouverts,
# deux promotions créées) ; le coût du quitter est celui de la session finie par 14
# moins celui de la même session finie par la fin de l'entrée.
COURTE = ("1 secret 7 2 6 1007 1 3 3 5000 11 1000 10 6 1014 1 4 7 2 6 1021 1 5 3 5001 11 1007 20 "
          "6 1028 1 6 7 2 6 1035 1 7").split()
COURTE_QUITTEE = ("\n".join(COURTE + ["14"]) + "\n").encode()
COURTE_INTERROMPUE = ("\n".join(COURTE) + "\n").encode()

SESSIONS = [
    # nom, entrée, budget en instructions
    ("client", "client.in", 4_500_000),
    ("responsable", "manager.in", 3_000_000),
    # les deux démarrages : "2" puis la fin de l'entrée, et "1", un mauvais mot de passe, la fin
    ("démarrage", b"2", 150_000),
    ("refus", b"1\nfaux\n", 80_000),
]
QUITTER = ("quitter", 150_000)
# Le programme est lancé avec un environnement vide : la libc liée statiquement parcourt
# l'environnement à son démarrage, à un coût qui dépend de la machine et non du programme.
ENVIRONNEMENT = {}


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


def lancer(commande, donnees, repertoire, sortie=subprocess.DEVNULL):
    """Lance, attend, rend stderr. Statut non nul : arrêt."""
    with tempfile.TemporaryFile() as erreurs, tempfile.TemporaryFile() as stdin:
        stdin.write(donnees)
        stdin.seek(0)
        statut = subprocess.call(commande, cwd=repertoire, stdin=stdin, stdout=sortie, stderr=erreurs,
                                 env=ENVIRONNEMENT)
        erreurs.seek(0)
        octets = erreurs.read()
    if statut != 0:
        sys.exit(f"échec de {' '.join(commande)} (statut {statut}) :\n{octets.decode('utf-8', 'replace')}")
    return octets


def instructions(magasin, charge, donnees, lancement):
    preparer(charge, lancement)
    sortie = os.path.join(lancement, "callgrind.out")
    commande = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={sortie}", magasin]
    texte = lancer(commande, donnees, lancement).decode("utf-8", "replace")
    trouve = re.search(r"Collected\s*:\s*(\d+)", texte)
    if not trouve:
        sys.exit("callgrind n'a rien compté :\n" + texte)
    return int(trouve.group(1))


def temps_et_memoire(lanceur, magasin, charge, donnees, lancement):
    """Médiane de 5 durées et pic de mémoire, tous deux relevés par le lanceur."""
    durees, pic = [], 0
    for _ in range(5):
        preparer(charge, lancement)
        releve = os.path.join(lancement, "..", "releve")
        lancer([lanceur, releve, magasin], donnees, lancement)
        with open(releve) as f:
            statut, memoire, ns = (int(x) for x in f.read().split())
        if statut != 0:
            sys.exit(f"magasin a fini avec le statut {statut}")
        durees.append(ns / 1e9)
        pic = max(pic, memoire)  # en kilo-octets sous Linux
    return statistics.median(durees), pic


def empreinte(magasin, charge, donnees, lancement):
    """SHA-256 de la sortie, de l'erreur et de chaque fichier laissé dans donnee/."""
    preparer(charge, lancement)
    with tempfile.TemporaryFile() as sortie:
        erreur = lancer([magasin], donnees, lancement, sortie)
        sortie.seek(0)
        h = hashlib.sha256()
        for partie in (sortie.read(), erreur):
            h.update(len(partie).to_bytes(8, "little") + partie)
    donnee = os.path.join(lancement, "donnee")
    for nom in sorted(os.listdir(donnee)):
        with open(os.path.join(donnee, nom), "rb") as f:
            contenu = f.read()
        h.update(nom.encode() + b"\0" + len(contenu).to_bytes(8, "little") + contenu)
    return h.hexdigest()


def lire_empreintes(chemin):
    attendues = {}
    if os.path.exists(chemin):
        with open(chemin, encoding="utf-8") as f:
            for ligne in f:
                if ligne.strip() and not ligne.startswith("#"):
                    nom, valeur = ligne.split()
                    attendues[nom] = valeur
    return attendues


def main():
    arguments = sys.argv[1:]
    enregistrer = "--enregistrer" in arguments
    arguments = [a for a in arguments if a != "--enregistrer"]
    if len(arguments) != 4:
        sys.exit(__doc__)
    magasin, lanceur = os.path.abspath(arguments[0]), os.path.abspath(arguments[1])
    generateur, fichier_empreintes = arguments[2], arguments[3]
    depasse = False
    empreintes = {}
    with tempfile.TemporaryDirectory(prefix="magasin-bench-") as racine:
        charge = os.path.join(racine, "charge")
        subprocess.run([sys.executable, generateur, charge, str(OPERATIONS)], check=True)
        lancement = os.path.join(racine, "lancement")
        print(f"{'session':<12} {'instructions':>14} {'budget':>14} {'temps médian':>13} "
              f"{'mémoire max':>12} {'budget':>8}")
        for nom, fichier, budget in SESSIONS:
            donnees = entree(charge, fichier)
            n = instructions(magasin, charge, donnees, lancement)
            duree, pic = temps_et_memoire(lanceur, magasin, charge, donnees, lancement)
            empreintes[nom] = empreinte(magasin, charge, donnees, lancement)
            ok = n <= budget and pic <= BUDGET_MEMOIRE_KO
            depasse |= not ok
            print(f"{nom:<12} {n:>14,} {budget:>14,} {duree * 1000:>10.1f} ms "
                  f"{pic:>9} Ko {BUDGET_MEMOIRE_KO:>5} Ko  {'ok' if ok else 'DÉPASSÉ'}")
        nom, budget = QUITTER
        n = (instructions(magasin, charge, COURTE_QUITTEE, lancement) -
             instructions(magasin, charge, COURTE_INTERROMPUE, lancement))
        empreintes[nom] = empreinte(magasin, charge, COURTE_QUITTEE, lancement)
        empreintes["interrompue"] = empreinte(magasin, charge, COURTE_INTERROMPUE, lancement)
        ok = n <= budget
        depasse |= not ok
        print(f"{nom:<12} {n:>14,} {budget:>14,}   (20 opérations puis 14, moins la fin de l'entrée)"
              f"  {'ok' if ok else 'DÉPASSÉ'}")
    if enregistrer:
        with open(fichier_empreintes, "w", encoding="utf-8") as f:
            f.write("# SHA-256 de la sortie, de l'erreur et des fichiers de donnee/ de chaque session de\n"
                    "# make bench : tout changement d'un octet du dialogue ou des fichiers fait échouer.\n")
            for nom, valeur in empreintes.items():
                f.write(f"{nom} {valeur}\n")
        print(f"empreintes enregistrées dans {fichier_empreintes}")
        return 1 if depasse else 0
    attendues = lire_empreintes(fichier_empreintes)
    change = False
    for nom, valeur in empreintes.items():
        if attendues.get(nom) != valeur:
            print(f"{nom} : les octets écrits ont changé (empreinte {valeur[:16]}…, "
                  f"attendue {attendues.get(nom, 'aucune')[:16]}…)")
            depasse = True
            change = True
    if change:
        print("Si ce changement du dialogue ou des fichiers est voulu (et tous les tests passent), "
              "réenregistrez les empreintes : make bench-empreintes, et dites-le dans le commit.")
    if not depasse:
        print("empreintes : mêmes octets qu'enregistrés, pour chaque session")
    return 1 if depasse else 0


if __name__ == "__main__":
    sys.exit(main())
