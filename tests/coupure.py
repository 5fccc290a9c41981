#!/usr/bin/env python3
"""Coupures de courant : chaque état que donnee/ peut garder après une coupure, à chaque appel.

Les appels système d'une session (strace) sont rejoués sur un modèle de disque POSIX strict :
seul un fsync d'un fichier met ses octets sur le disque, seul un fsync de donnee/ y met ses noms ;
des octets pas encore sur le disque peuvent manquer, y être entiers, coupés au milieu ou remplis
de zéros ; un renommage est atomique ; les opérations sur un même nom gardent leur ordre, et
tout sous-ensemble du reste peut avoir été écrit. Sur chaque état, le démarrage suivant de chaque
console doit trouver les tables toutes anciennes ou toutes nouvelles (comparées à cette console
démarrée sur chaque version validée), mdp.txt ancien ou nouveau, aucune ligne perdue, aucun
« terminée » qui ne l'est pas, et finir.

    coupure.py MAGASIN
"""

import concurrent.futures
import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile

TABLES = ("articles.txt", "client.txt", "promotion.txt")


def constantesDeLaBoutique():
    """Les chaînes de tests/boutique.hpp (inline const std::string NOM = "..." ...;), que les
    tests C++ partagent : la boutique de départ et ses sessions types."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "boutique.hpp"), encoding="utf-8") as f:
        texte = f.read()
    echappements = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
    constantes = {}
    for nom, litteraux in re.findall(r'inline const std::string (\w+) =((?:\s*"(?:[^"\\]|\\.)*")+);', texte):
        morceaux = re.findall(r'"((?:[^"\\]|\\.)*)"', litteraux)
        constantes[nom] = re.sub(r"\\(.)", lambda m: echappements[m.group(1)], "".join(morceaux))
    return constantes


BOUTIQUE_HPP = constantesDeLaBoutique()
BOUTIQUE = {"articles.txt": BOUTIQUE_HPP["ARTICLES"], "client.txt": BOUTIQUE_HPP["CLIENTS"],
            "promotion.txt": BOUTIQUE_HPP["PROMOTIONS"], "mdp.txt": BOUTIQUE_HPP["MDP"]}
CLIENTS = BOUTIQUE_HPP["CLIENTS"]
TERMINEE = "a été terminée"
# Le démarrage suivant de chaque console : elle charge, puis l'entrée finit.
DEMARRAGES = {"client": "2\n", "responsable": "1\nsecret\n"}
QUITTER = BOUTIQUE_HPP["QUITTER_TROIS_TABLES"]  # un client, un article, une promotion
ACHAT = BOUTIQUE_HPP["ACHAT_DU_CLIENT"]

MAGASIN = ""


def sauter(raison):
    print("Pannes.CoupureDeCourant sauté : " + raison)
    sys.exit(77)


def environnement(sousStrace):
    env = dict(os.environ)
    if sousStrace:
        env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"  # LeakSanitizer ne va pas sous ptrace
    return env


def poser(rep, fichiers):
    """Un répertoire de travail dont donnee/ tient ces fichiers (nom -> octets)."""
    donnee = os.path.join(rep, "donnee")
    os.makedirs(donnee, exist_ok=True)
    for nom, octets in fichiers.items():
        with open(os.path.join(donnee, nom), "wb") as f:
            f.write(octets)


def lire(rep):
    donnee = os.path.join(rep, "donnee")
    contenu = {}
    for nom in sorted(os.listdir(donnee)):
        chemin = os.path.join(donnee, nom)
        if os.path.isfile(chemin) and not os.path.islink(chemin):
            with open(chemin, "rb") as f:
                contenu[nom] = f.read()
        else:
            contenu[nom] = b"<autre>"
    return contenu


def lancer(rep, entree, devant=(), delai=10):
    """Le programme dans rep : (statut, erreur) ; statut None s'il n'a pas fini à temps."""
    try:
        p = subprocess.run(list(devant) + [MAGASIN], cwd=rep, input=entree.encode(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, env=environnement(bool(devant)), timeout=delai)
        return p.returncode, p.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired:
        return None, ""


def octets(d):
    return {nom: (v.encode() if isinstance(v, str) else v) for nom, v in d.items()}


# --- les appels tracés ---------------------------------------------------------------------------

APPELS = "openat,write,fsync,fdatasync,close,rename,renameat,renameat2,unlink,unlinkat"
CHAINE = re.compile(r'"((?:\\x[0-9a-f]{2})*)"')
# Avec -f, strace met le numéro du processus devant chaque appel, suivi d'un ou deux blancs.
LIGNE = re.compile(r"^(?:\d+\s+)?(\w+)\((.*)\)\s+= (-?\d+)")


def chaine(hexa):
    return bytes(int(hexa[i + 2:i + 4], 16) for i in range(0, len(hexa), 4))


def appels(trace):
    """(nom, chaînes, arguments, résultat) de chaque appel réussi."""
    for ligne in trace.splitlines():
        m = LIGNE.match(ligne)
        if not m or int(m.group(3)) < 0:
            continue
        arguments = m.group(2)
        chaines = [chaine(c) for c in CHAINE.findall(arguments)]
        yield m.group(1), chaines, arguments, int(m.group(3))


def tracer(rep, entree, pendant=None, injection=()):
    """Lance la session sous strace ; 'pendant' agit sur donnee/ quand le menu du responsable
    est affiché (un autre lancement sauve) ; 'injection', des options de strace qui font
    échouer un appel. Rend la trace."""
    with tempfile.TemporaryDirectory() as t:
        fichier = os.path.join(t, "appels")
        devant = ["strace", "-f", "-qq", "-xx", "-s", "1048576", "-e", "trace=" + APPELS, "-o", fichier]
        devant += list(injection)
        if pendant is None:
            statut, erreur = lancer(rep, entree, devant)
        else:
            p = subprocess.Popen(devant + [MAGASIN], cwd=rep, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env=environnement(True))
            premier, suite = entree.split("|", 1)
            p.stdin.write(premier.encode())
            p.stdin.flush()
            vu = b""
            while b"Vous choisissez: " not in vu:
                morceau = p.stdout.read1(65536)
                if not morceau:
                    break
                vu += morceau
            pendant(os.path.join(rep, "donnee"))
            _, erreur = p.communicate(suite.encode(), timeout=30)
            statut, erreur = p.returncode, erreur.decode(errors="replace")
        assert statut is not None and statut >= 0, "la session tracée n'a pas fini : " + erreur
        with open(fichier) as f:
            return f.read()


# --- le modèle du disque -------------------------------------------------------------------------

class Inode:
    def __init__(self, contenu=b""):
        self.contenu = contenu  # ce que le cache tient
        self.disque = contenu   # ce qu'un fsync a mis sur le disque


def etats(depart, trace):
    """Chaque état de donnee/ qu'une coupure après un appel de la trace peut laisser."""
    inodes = {nom: Inode(v) for nom, v in depart.items()}
    noms = dict(inodes)          # le répertoire tel que le cache le voit : nom -> inode
    noms_disque = dict(inodes)   # tel que le disque le tient
    en_attente = []              # opérations de noms depuis le dernier fsync de donnee/
    ouverts = {}                 # descripteur -> inode, ou "donnee"
    vus = set()

    def nom_de(chemin):
        chemin = chemin.decode()
        return chemin[len("donnee/"):] if chemin.startswith("donnee/") else None

    def appliquer(repertoire, op):
        genre, a, b, inode = op
        if genre == "lier":
            repertoire[a] = inode
        elif genre == "renommer":
            if a in repertoire:
                repertoire[b] = repertoire.pop(a)
        elif genre == "retirer":
            repertoire.pop(a, None)

    def photographier():
        # Les sous-ensembles des opérations en attente qui gardent l'ordre de chaque nom.
        n = len(en_attente)
        for choix in itertools.product((False, True), repeat=n):
            valide = True
            for i, pris in enumerate(choix):
                if not pris:
                    continue
                noms_i = {en_attente[i][1], en_attente[i][2]} - {None}
                for j in range(i):
                    if not choix[j] and noms_i & ({en_attente[j][1], en_attente[j][2]} - {None}):
                        valide = False
            if not valide:
                continue
            rep = dict(noms_disque)
            for i, pris in enumerate(choix):
                if pris:
                    appliquer(rep, en_attente[i])
            # Les octets de chaque fichier qui n'ont pas atteint le disque.
            variantes = []
            for nom, inode in sorted(rep.items()):
                if inode.contenu == inode.disque:
                    variantes.append([(nom, inode.contenu)])
                else:
                    c = inode.contenu
                    possibles = {inode.disque, c, c[:len(c) // 2], b"\0" * len(c)}
                    variantes.append([(nom, v) for v in sorted(possibles)])
            for combinaison in itertools.product(*variantes):
                cle = tuple(combinaison)
                if cle not in vus:
                    vus.add(cle)
                    yield dict(combinaison)

    yield from photographier()
    for genre, chaines, arguments, resultat in appels(trace):
        premier = arguments.split(",")[0].strip()
        if genre == "openat" and chaines:
            if chaines[0] == b"donnee":
                ouverts[resultat] = "donnee"
                continue
            nom = nom_de(chaines[0])
            if nom is None:
                continue
            if "O_CREAT" in arguments and ("O_EXCL" in arguments or nom not in noms):
                inode = Inode()
                noms[nom] = inode
                en_attente.append(("lier", nom, None, inode))
            else:
                inode = noms.get(nom)
                if inode is not None and "O_TRUNC" in arguments:
                    inode.contenu = b""
            ouverts[resultat] = inode
        elif genre == "write" and chaines and isinstance(ouverts.get(int(premier)), Inode):
            ouverts[int(premier)].contenu += chaines[0][:resultat]
        elif genre in ("fsync", "fdatasync"):
            cible = ouverts.get(int(premier))
            if cible == "donnee":
                for op in en_attente:
                    appliquer(noms_disque, op)
                en_attente.clear()
            elif isinstance(cible, Inode):
                cible.disque = cible.contenu
        elif genre == "close":
            ouverts.pop(int(premier), None)
        elif genre.startswith("rename") and len(chaines) == 2:
            a, b = nom_de(chaines[0]), nom_de(chaines[1])
            if a is None or b is None or a not in noms:
                continue
            noms[b] = noms.pop(a)
            en_attente.append(("renommer", a, b, None))
        elif genre.startswith("unlink") and chaines:
            nom = nom_de(chaines[0])
            if nom in noms:
                del noms[nom]
                en_attente.append(("retirer", nom, None, None))
        else:
            continue
        yield from photographier()


# --- les sessions --------------------------------------------------------------------------------

def tue(depart, entree, appel, n):
    """donnee/ laissé par la session tuée (SIGKILL) au n-ième appel donné."""
    with tempfile.TemporaryDirectory(dir=RACINE) as rep:
        poser(rep, depart)
        devant = ["strace", "-qq", "-o", "/dev/null", "-e", "trace=" + appel, "-e",
                  "inject=%s:signal=SIGKILL:when=%d" % (appel, n)]
        statut, _ = lancer(rep, entree, devant)
        assert statut == -9, "la session n'a pas été tuée"
        return lire(rep)


def disquePleinA(depart, entree, nom):
    """Les options de strace qui font échouer d'ENOSPC, une fois, la première écriture de la
    session dans donnee/<nom> : son rang parmi toutes ses écritures, lu sur une trace sans panne."""
    with tempfile.TemporaryDirectory(dir=RACINE) as rep:
        poser(rep, depart)
        trace = tracer(rep, entree)
    ecritures, descripteur = 0, None
    for ligne in trace.splitlines():
        m = LIGNE.match(ligne)
        if not m:
            continue
        genre, arguments, resultat = m.group(1), m.group(2), int(m.group(3))
        chaines = [chaine(c) for c in CHAINE.findall(arguments)]
        if genre == "openat" and chaines and chaines[0] == ("donnee/" + nom).encode() and resultat >= 0:
            descripteur = resultat
        elif genre == "write":
            ecritures += 1
            if descripteur is not None and int(arguments.split(",")[0]) == descripteur:
                return ["-e", "inject=write:error=ENOSPC:when=%d" % ecritures]
    raise AssertionError("aucune écriture dans donnee/" + nom)


def autreLancement(donnee):
    """Ce qu'un autre lancement a sauvé pendant la session : un client de plus."""
    with open(os.path.join(donnee, "client.txt"), "ab") as f:
        f.write(b"5 1.00 0\n")


def sessions():
    boutique = octets(BOUTIQUE)
    partiel = dict(boutique, **{"client.txt": (CLIENTS + "x\n").encode()})
    # Le nom, donnee/ au départ, l'entrée ('|' : un autre lancement sauve là), ce qu'il fait, les
    # tables lues en partie, dont aucune ligne ne doit se perdre, et l'appel qui échoue.
    yield "quitter des trois tables", boutique, QUITTER, None, (), ()
    yield "achat d'un client", boutique, ACHAT, None, (), ()
    yield "changement du mot de passe", boutique, "1\nsecret\n13\n1\nabc\nabc\n1\n", None, (), ()
    yield "quitter apres un chargement en partie", partiel, "1\nsecret\n3\n42\n14\n", None, ("client.txt",), ()
    yield "quitter qui fusionne avec un autre lancement", boutique, "1\nsecret\n|3\n42\n8\n3\n1\n1\n1\n14\n", \
        autreLancement, (), ()
    yield "demarrage apres un quitter tue a son premier renommage de table", \
        tue(boutique, QUITTER, "rename", 2), "2\n", None, (), ()
    # Tué au fsync de donnee/ qui précède son journal : trois temporaires, pas de journal.
    yield "quitter sur les temporaires d'un quitter tue avant son journal", \
        tue(boutique, QUITTER, "fsync", 4), "1\nsecret\n3\n77\n14\n", None, (), ()
    # Le disque plein au second temporaire : rien n'est remplacé, puis le quitter suivant sauve.
    yield "quitter refuse par le disque plein, puis quitter de nouveau", boutique, QUITTER + "14\n", None, (), \
        disquePleinA(boutique, QUITTER + "14\n", "client.txt.tmp")


def demarrer(fichiers):
    """Le démarrage suivant de chaque console sur ces fichiers : (statut, erreur, donnee/ après)."""
    resultats = {}
    with tempfile.TemporaryDirectory(dir=RACINE) as rep:
        for console, entree in DEMARRAGES.items():
            if os.path.isdir(os.path.join(rep, "donnee")):
                shutil.rmtree(os.path.join(rep, "donnee"))
            poser(rep, fichiers)
            statut, erreur = lancer(rep, entree)
            resultats[console] = (statut, erreur, lire(rep) if statut is not None else {})
    return resultats


def tables(contenu):
    return tuple(contenu.get(nom) for nom in TABLES)


def verifier(references, avant, fini, garder, etat):
    """Les défauts de l'état : une liste vide s'il est sain."""
    defauts = []
    for console, (statut, erreur, apres) in demarrer(etat).items():
        ici = console + " : "
        if statut is None:
            defauts.append(ici + "ne finit pas")
            continue
        versions = {v: tables(r[console][2]) for v, r in references.items()}
        if tables(apres) not in versions.values():
            defauts.append(ici + "tables mêlées " + repr(tables(apres)))
        if TERMINEE in erreur and tables(apres) != versions["nouvelle"]:
            defauts.append(ici + "« terminée » sur des tables qui ne sont pas les nouvelles")
        if apres.get("mdp.txt") not in (avant.get("mdp.txt"), fini.get("mdp.txt")):
            defauts.append(ici + "mdp.txt abîmé " + repr(apres.get("mdp.txt")))
        # Aucune ligne perdue : une table lue en partie n'est remplacée que copiée entière.
        for nom in garder:
            copies = [v for n, v in apres.items() if n.startswith(nom + ".bak")]
            if apres.get(nom) != avant[nom] and avant[nom] not in copies:
                defauts.append(ici + nom + " remplacé sans sa copie entière")
    return defauts


def main():
    global MAGASIN, RACINE
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    MAGASIN = os.path.abspath(sys.argv[1])
    if shutil.which("strace") is None or subprocess.run(["strace", "-V"], capture_output=True).returncode != 0:
        sauter("strace absent")
    RACINE = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    echecs = 0
    total = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as ouvriers:
        for nom, depart, entree, pendant, garder, injection in sessions():
            with tempfile.TemporaryDirectory(dir=RACINE) as rep:
                poser(rep, depart)
                trace = tracer(rep, entree, pendant, injection)
                fini = lire(rep)
            # La version d'avant : celle qu'un autre lancement a laissée, le cas échéant.
            avant = dict(depart)
            if pendant is not None:
                with tempfile.TemporaryDirectory(dir=RACINE) as rep:
                    poser(rep, depart)
                    pendant(os.path.join(rep, "donnee"))
                    avant = lire(rep)
            # L'appel qui échoue ne change pas ce que la session finit par sauver : le quitter
            # refusé n'a rien écrit, celui qui suit sauve ce qu'un quitter sans panne aurait sauvé.
            if injection:
                with tempfile.TemporaryDirectory(dir=RACINE) as rep:
                    poser(rep, depart)
                    tracer(rep, entree, pendant)
                    if tables(lire(rep)) != tables(fini):
                        print("%s : la session ne finit pas par les tables d'un quitter sans panne" % nom)
                        echecs += 1
            # Une trace dont aucun appel ne se lit ne vérifierait rien.
            assert next(appels(trace), None) is not None, nom + " : aucun appel lu dans la trace (sa forme a changé ?)"
            liste = list(etats(avant, trace))
            total += len(liste)
            references = {"ancienne": demarrer(avant), "nouvelle": demarrer(fini)}
            futurs = [ouvriers.submit(verifier, references, avant, fini, garder, e) for e in liste]
            mauvais = 0
            for e, f in zip(liste, futurs):
                defauts = f.result()
                if defauts:
                    mauvais += 1
                    if mauvais <= 3:
                        print("%s : état %r\n    %s" % (nom, {n: v[:60] for n, v in e.items()}, "\n    ".join(defauts)))
            print("%s : %d états, %d fautifs" % (nom, len(liste), mauvais))
            echecs += mauvais
    print("%d états en tout, %d fautifs" % (total, echecs))
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
