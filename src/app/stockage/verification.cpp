// magasin --verifier : ce que le prochain lancement fera de chaque fichier de donnee/, dit avant
// d'ouvrir la boutique. Rien n'est écrit nulle part (ni copie, ni temporaire, ni journal) et
// aucun quitter n'est repris : le verrou est pris seulement pour ne pas lire la moitié d'un
// quitter en cours. Les fichiers sont lus par les chargeurs du programme, avec ses règles.

#include <cerrno>
#include <cstring>
#include <string>

#include "app/stockage/depot.hpp"
#include "app/stockage/examen.hpp"
#include "app/stockage/fichiers_surs.hpp"
#include "app/stockage/fusion.hpp"
#include "app/stockage/mise_en_place.hpp"
#include "app/stockage/tables.hpp"

namespace {

// Builds a diagnosis of the data directory by running one examination after another, each adding
// its findings to a shared Constats that prints them at once and counts them. The journal is
// judged first, because its verdict decides which file each table is read from and how leftover
// temporaries are described. Each table is then opened, parsed into an Examen and checked for
// repeated keys, then for its own value rules; the promotions are compared with the catalogue
// examined before them. Password file, journal, temporaries and backup copies follow. The final
// counts become the exit status.
const char* const DONNEE = "donnee";

// Les constats, dits au fil de l'examen, et leur compte.
struct Constats {
    // Only the first of these counts affects the status returned at the end; the second appears in
    // the summary.
    int problemes = 0, remarques = 0;

    // A line number of 0 or less means the finding concerns the whole file, so the line part is
    // left out.
    void dire(bool probleme, std::string_view chemin, int ligne, std::string_view texte) {
        if (ligne > 0)
            ecrire<"%s, ligne %d : %s\n">(chemin, ligne, texte);
        else
            ecrire<"%s : %s\n">(chemin, texte);
        // The conditional yields the member itself, not a copy, so the increment lands on the
        // chosen counter.
        ++(probleme ? problemes : remarques);
    }
    void probleme(std::string_view chemin, std::string_view texte, int ligne = 0) { dire(true, chemin, ligne, texte); }
    void remarque(std::string_view chemin, std::string_view texte, int ligne = 0) { dire(false, chemin, ligne, texte); }
};

// Ce que la prise du verrou du prochain lancement fera du journal, vu de ce compte.
struct Journal {
    JournalTrouve trouve;
    // True only when attente is empty, but the reverse does not hold: with no journal, or one that
    // is not an ordinary file, this stays false and attente is empty too.
    bool finissable = false;  // la reprise le terminera
    std::string attente;      // sinon, pourquoi il restera en attente ("" : pas de journal à terminer)
};

// Le journal que ce compte pourrait terminer : un fichier ordinaire qu'il lit, un donnee/ où il
// peut renommer, et chaque temporaire nommé absent ou fichier ordinaire sans autre lien.
Journal examinerJournal(bool verrouille) {
    Journal j;
    j.trouve = trouverJournal();
    const JournalTrouve& t = j.trouve;
    // Leaves finissable false and attente empty, so later steps see neither a resumption nor a
    // wait. The non-ordinary case is recognised again by its genre in examinerJournalTrouve.
    if (t.genre == JournalTrouve::Genre::Absent || t.genre == JournalTrouve::Genre::PasOrdinaire) return j;
    // The obstacles are tested from the broadest to the narrowest, and the first one found
    // supplies the only reason given. The temporaries are looked at only once the lock, the
    // journal's content and the directory have raised no objection.
    if (!verrouille) {
        j.attente = "sans verrou, un autre lancement est peut-être en train de la terminer";
        // The filled marks are read again when the held tables are listed and when their
        // temporaries are described.
        j.trouve.nomme.fill(true);  // elle retient alors les trois tables
    } else if (t.genre == JournalTrouve::Genre::Illisible) {
        ajouter<"elle ne peut pas être lue (%s)">(j.attente, texteErreur(t.erreur));
        j.trouve.nomme.fill(true);  // elle retient alors les trois tables
    } else if (int e = peutModifier(DONNEE)) {
        ajouter<"donnee/ n'est pas accessible en écriture (%s)">(j.attente, texteErreur(e));
    } else {
        // The test on attente ends the loop at the first unsuitable temporary, so a single name is
        // reported.
        for (int i = 0; i < PARTIES_DE_TABLES && j.attente.empty(); ++i) {
            char temporaire[TAILLE_CHEMIN];
            bool seul = false;
            if (!t.nomme[static_cast<std::size_t>(i)] || nommer(temporaire, cheminDeTable(i), ".tmp") != 0) continue;
            int e = estFichierSeul(temporaire, seul);
            // A missing temporary does not block the resumption. Another error, or a file that is
            // not alone under its name, does.
            if (e != ENOENT && (e != 0 || !seul))
                ajouter<"%s n'est pas un fichier ordinaire à un seul lien">(j.attente, std::string_view(temporaire));
        }
    }
    j.finissable = j.attente.empty();
    return j;
}

// Le fichier d'où la table de ce rang sera chargée : son temporaire, quand la reprise le met en place.
std::string sourceDeLaTable(int rang, const Journal& j) {
    std::string chemin = cheminDeTable(rang);
    Etiquette e;
    // All three conditions are needed: a journal that will be finished, this table named in it,
    // and a temporary present. Then "donnee/client.txt" becomes "donnee/client.txt.tmp"; otherwise
    // the table's own file is read.
    if (j.finissable && j.trouve.nomme[static_cast<std::size_t>(rang)] && regarder((chemin + ".tmp").c_str(), e) == 0)
        chemin += ".tmp";
    return chemin;
}

// Les lignes de la table, ou l'effet de ce qui empêche de les lire, comme le chargement le fera.
// Rend vrai si ses lignes ont été lues (en entier ou en partie).
bool examinerTable(Constats& c, const FormatTable& f, const std::string& source, Examen& x) {
    // Findings carry the table's own path even when the bytes come from its temporary, so the user
    // reads the name he knows.
    const std::string_view chemin = f.chemin;
    SourceFichier s;
    int e = ouvrirDonnee(s, source.c_str(), TAILLE_MAX);
    // Handled before the other errors because a missing file is only a remark, and there is
    // nothing to read or copy.
    if (e == ENOENT) {
        c.remarque(chemin, "absent : la table démarre vide, le prochain quitter le crée");
        return false;
    }
    const char* fin = " : la table démarre vide et le fichier n'est jamais remplacé";
    // Empty means no obstacle so far. The reading below depends on it, and an obstacle found at
    // opening or at reading leaves through the same exit.
    std::string texte;
    if (e == ELOOP)
        ajouter<"est un lien symbolique, qui n'est pas suivi%s">(texte, std::string_view(fin));
    else if (e == EISDIR || e == EINVAL)
        ajouter<"n'est pas un fichier ordinaire%s">(texte, std::string_view(fin));
    else if (e != 0)
        ajouter<"ne peut pas être lu (%s)%s">(texte, texteErreur(e), std::string_view(fin));
    else if (s.coupe)
        ajouter<"fait plus d'un Mio : il n'est lu qu'en partie, jamais copié ni remplacé">(texte);
    std::string octets;
    if (texte.empty() && (e = lireTout(s, octets)) != 0)
        ajouter<"ne peut pas être lu (%s)%s">(texte, texteErreur(e), std::string_view(fin));
    // No line has been examined at this point, so the false result makes the caller skip the key
    // and value checks for this table.
    if (!texte.empty()) {
        fermerDonnee(s);
        c.probleme(chemin, texte);
        return false;
    }
    examinerOctets(f, octets, x);
    if (x.marque) c.remarque(chemin, "commence par une marque d'ordre UTF-8 (d'un éditeur), qui est ignorée");
    // Skipped when the lines come from a temporary. Only EACCES counts here; another result of the
    // test raises no finding.
    if (source == f.chemin && peutEcrire(source.c_str()) == EACCES)
        c.probleme(chemin, "est en lecture seule pour ce compte : le prochain quitter ne le remplacera pas");
    // An incomplete reading still returns true: the lines before the stop are kept in x and go
    // through the later checks.
    if (!x.complet) {
        ajouter<"lecture arrêtée : %s ; les %d ligne(s) du fichier après elle ne seront pas chargées ; ">(
            texte, std::string_view(raisonDeLArret(f, x)), x.lignesApres);
        // Names the backup copy and the temporary it would be written through, for example X.bak
        // and X.bak.tmp. A directory standing at the second name prevents the copy even when the
        // first is available.
        char copie[TAILLE_CHEMIN], temporaire[TAILLE_CHEMIN];
        Etiquette t;
        // Needs the source still open, since the bytes are compared with the existing copies;
        // hence the closing only after this block.
        if (choisirCopie(f.chemin, s, copie) != 0)
            ajouter<"aucune des dix copies de secours n'est libre : le fichier ne sera pas remplacé">(texte);
        else if (nommer(temporaire, copie, ".tmp") == 0 && regarder(temporaire, t) == 0 && t.repertoire)
            ajouter<"sa copie ne pourra pas être faite (%s est un répertoire) : le fichier ne sera pas remplacé">(
                texte, std::string_view(temporaire));
        else
            ajouter<"le fichier entier sera d'abord copié dans %s, puis le prochain quitter l'écrira sans elles">(
                texte, std::string_view(copie));
        c.probleme(chemin, texte, x.ligneArret);
    }
    fermerDonnee(s);
    return true;
}

// Les clés qui reviennent : les deux lignes restent, seule la première sert, et aucune fusion
// avec un autre lancement ne se fera.
void examinerCles(Constats& c, const FormatTable& f, const Examen& x) {
    int premier = 0;
    // Each search restarts just after the last repeat, so every one gets its own finding: if rank
    // 2 repeats an earlier key, the next search begins at rank 3. A negative rank ends the loop.
    for (int i = cleRepetee(x.lignes, 0, premier); i >= 0; i = cleRepetee(x.lignes, i + 1, premier)) {
        std::string texte;
        ajouter<
            "%s revient (déjà ligne %d) : seule la première sert, et une fusion avec un autre lancement ne se "
            "fera pas">(texte, std::string_view(cleDite(f, x.lignes.champ[0][i])),
                        x.ligneDe[static_cast<std::size_t>(premier)]);
        // Ranks in the table are turned into line numbers of the file through ligneDe, because the
        // two need not match.
        c.probleme(f.chemin, texte, x.ligneDe[static_cast<std::size_t>(i)]);
    }
}

void examinerClients(Constats& c, const Examen& x) {
    for (int i = 0; i < x.lignes.n; ++i) {
        int ligne = x.ligneDe[static_cast<std::size_t>(i)];
        // The columns hold raw 32-bit patterns, so each field must be read back with its own type:
        // fields 0 and 2 as integers, field 1 as a real.
        int numero = entierDe(x.lignes.champ[0][i]), suspendu = entierDe(x.lignes.champ[2][i]);
        float cagnotte = reelDe(x.lignes.champ[1][i]);
        std::string texte;
        if (cagnotte < 0) {
            ajouter<"la cagnotte du client %d est négative (%.2f)">(texte, numero, cagnotte);
            c.remarque(CLIENTS.chemin, texte, ligne);
        }
        if (suspendu != 0 && suspendu != 1) {
            // One client can earn both remarks; without this the second would be appended to the
            // first.
            texte.clear();
            ajouter<"l'état %d du client %d n'est ni 0 (actif) ni 1 (suspendu) : sa carte compte comme active">(
                texte, suspendu, numero);
            c.remarque(CLIENTS.chemin, texte, ligne);
        }
    }
}

// A null catalogue means its lines could not be read. The search for the article is then skipped,
// as it would report every promotion, while the percentage is still checked.
void examinerPromotions(Constats& c, const Examen& x, const Examen* catalogue) {
    for (int i = 0; i < x.lignes.n; ++i) {
        int ligne = x.ligneDe[static_cast<std::size_t>(i)];
        int reference = entierDe(x.lignes.champ[0][i]), pourcentage = entierDe(x.lignes.champ[1][i]);
        std::string texte;
        if (catalogue && rangDe(catalogue->lignes, x.lignes.champ[0][i]) < 0) {
            ajouter<"la promotion de l'article %d n'a pas d'article au catalogue">(texte, reference);
            c.remarque(PROMOTIONS.chemin, texte, ligne);
        }
        // Both bounds are accepted: 0 and 100 pass, -1 and 101 are reported.
        if (pourcentage < 0 || pourcentage > 100) {
            texte.clear();
            ajouter<"le pourcentage %d de l'article %d est hors de 0 à 100">(texte, pourcentage, reference);
            c.remarque(PROMOTIONS.chemin, texte, ligne);
        }
    }
}

void examinerMotDePasse(Constats& c) {
    const char* const chemin = "donnee/mdp.txt";
    Etiquette e;
    // Looked at before reading so that an absent file gets its own message, apart from the many
    // reasons that make a present one unusable.
    if (regarder(chemin, e) == ENOENT) {
        c.probleme(chemin, "absent : la connexion du responsable sera refusée");
        return;
    }
    char mot[TAILLE_MOT_DE_PASSE];
    std::size_t longueur = 0;
    int decalage = 0;
    bool utilisable = lireMotDePasseEnregistre(mot, sizeof mot, longueur, decalage);
    // Only the verdict is needed, so the word is wiped at once, usable or not. A plain memset
    // could be dropped by the compiler, since the buffer is not read afterwards.
    explicit_bzero(mot, sizeof mot);
    if (!utilisable)
        c.probleme(chemin,
                   "inutilisable (un lien, pas un fichier ordinaire, illisible, ou sans mot suivi de son décalage) : "
                   "la connexion du responsable sera refusée");
    else if (e.droits & 0007)
        c.remarque(chemin, "lisible par les autres comptes : chmod o-rwx donnee/mdp.txt");
}

void examinerJournalTrouve(Constats& c, const Journal& j) {
    const char* const chemin = "donnee/sauvegarde.journal";
    std::string tables;
    // Joins the named tables with commas; the separator is empty while the list is empty.
    for (int i = 0; i < PARTIES_DE_TABLES; ++i)
        if (j.trouve.nomme[static_cast<std::size_t>(i)])
            ajouter<"%s%s">(tables, std::string_view(tables.empty() ? "" : ", "), std::string_view(cheminDeTable(i)));
    std::string texte;
    if (j.trouve.genre == JournalTrouve::Genre::PasOrdinaire) {
        c.remarque(chemin,
                   "n'est pas un fichier ordinaire : il est ignoré, et le prochain quitter du responsable "
                   "se fera sans journal");
    } else if (j.finissable) {
        ajouter<
            "un quitter interrompu sera terminé au prochain lancement (%s, vérifiés ci-dessus depuis leurs "
            "temporaires)">(texte, std::string_view(tables));
        c.remarque(chemin, texte);
    } else if (!j.attente.empty()) {
        ajouter<
            "sauvegarde interrompue en attente : %s ; le prochain quitter ne remplacera pas %s et n'enregistrera "
            "rien (voir « man magasin », SAUVEGARDE INTERROMPUE)">(texte, std::string_view(j.attente),
                                                                   std::string_view(tables));
        // A journal left waiting is a problem and sets the exit status, whereas one that will be
        // finished is only a remark. With no journal, neither branch speaks.
        c.probleme(chemin, texte);
    }
}

// Un temporaire laissé là : retiré par le prochain enregistrement de son fichier, sauf un
// répertoire, qui l'empêche.
void examinerTemporaire(Constats& c, const char* nom) {
    Etiquette e;
    // An absent name is the normal case and says nothing; neither does one that cannot be looked
    // at.
    if (regarder(nom, e) != 0) return;
    if (e.repertoire)
        c.probleme(nom,
                   "est un répertoire : le prochain enregistrement de ce fichier ne pourra pas le retirer, et "
                   "n'aura pas lieu");
    else
        c.remarque(nom, "laissé par un lancement interrompu : le prochain enregistrement de ce fichier le retire");
}

// Les temporaires laissés par un lancement interrompu, hors ceux que la reprise va mettre en
// place ; ceux des tables, de mdp.txt et du journal, puis ceux des copies de secours.
void examinerTemporaires(Constats& c, const Journal& j) {
    for (int i = 0; i < PARTIES_DE_TABLES; ++i) {
        char nom[TAILLE_CHEMIN];
        Etiquette e;
        if (nommer(nom, cheminDeTable(i), ".tmp") != 0 || regarder(nom, e) != 0) continue;
        bool nomme = j.trouve.nomme[static_cast<std::size_t>(i)];
        // Already read as the table's source, so it must not be announced here as a leftover to be
        // removed.
        if (nomme && j.finissable) continue;
        // Must come before the general case, whose message promises removal at the next save,
        // while a waiting journal holds this file.
        if (nomme && !j.attente.empty())
            c.remarque(nom, "retenu par la sauvegarde interrompue en attente, qui le nomme");
        else
            examinerTemporaire(c, nom);
    }
    examinerTemporaire(c, "donnee/mdp.txt.tmp");
    examinerTemporaire(c, "donnee/sauvegarde.journal.tmp");
    // Three tables with ten copy names each give thirty temporaries to look for.
    for (const FormatTable* f : LES_TABLES)
        for (int k = 0; k <= 9; ++k) {
            char copie[TAILLE_CHEMIN], nom[TAILLE_CHEMIN];
            if (nomCopie(copie, f->chemin, k) == 0 && nommer(nom, copie, ".tmp") == 0) examinerTemporaire(c, nom);
        }
}

void examinerCopies(Constats& c) {
    for (const FormatTable* f : LES_TABLES) {
        int presentes = 0;
        for (int k = 0; k <= 9; ++k) {
            char nom[TAILLE_CHEMIN];
            Etiquette e;
            // Adds 1 for each name that exists, whatever it designates, since a directory or a
            // link occupies the place as well.
            presentes += nomCopie(nom, f->chemin, k) == 0 && regarder(nom, e) == 0;
        }
        if (presentes == 0) continue;
        std::string chemin, texte;
        // The common prefix of the ten names; followed by the star in the messages, it covers
        // X.bak as well as X.bak.1 to X.bak.9.
        ajouter<"%s.bak">(chemin, std::string_view(f->chemin));
        // Ten is the full range of k from 0 to 9. At nine, one place is still free and the finding
        // remains a remark.
        if (presentes == 10) {
            ajouter<
                "les dix copies de secours sont prises : une table lue en partie, ou qu'un autre lancement a "
                "changée sans fusion possible, ne sera plus remplacée ; regardez-les puis retirez-les (rm "
                "%s*)">(texte, std::string_view(chemin));
            c.probleme(chemin, texte);
        } else {
            ajouter<
                "%d copie(s) de secours gardée(s) ; regardez-les, puis retirez celles dont vous n'avez plus "
                "besoin (rm %s*)">(texte, presentes, std::string_view(chemin));
            c.remarque(chemin, texte);
        }
    }
}

}  // namespace

// Returns 1 as soon as one problem was found and 0 otherwise; main uses it as the exit status,
// unless the output itself could not be written. Without the directory, this is the only finding
// and no file is examined.
int verifierBoutique() {
    Constats c;
    if (int e = estRepertoire(DONNEE)) {
        std::string texte;
        ajouter<
            "introuvable dans le répertoire de travail (%s) : lancez magasin --verifier depuis le répertoire de "
            "la boutique">(texte, texteErreur(e));
        c.probleme("donnee/", texte);
    } else {
        // Does not stop the examination, because the files may still be readable.
        if (int e = peutModifier(DONNEE)) {
            std::string texte;
            ajouter<"n'est pas accessible en écriture (%s) : aucun changement ne pourra être enregistré">(
                texte, texteErreur(e));
            c.probleme("donnee/", texte);
        }
        // Lives until the end of this block, so every examination below runs under it. If it is
        // not obtained the examination goes on, and examinerJournal is told so.
        VerrouDonnee verrou(Prise::Examen);
        if (!verrou.tenu()) c.probleme("donnee/", "ne peut pas être verrouillé");
        // Must precede the tables: sourceDeLaTable relies on its verdict to choose between a file
        // and its temporary.
        Journal j = examinerJournal(verrou.tenu());
        Examen examens[PARTIES_DE_TABLES];
        bool lues[PARTIES_DE_TABLES] = {};
        for (int i = 0; i < PARTIES_DE_TABLES; ++i) {
            // The rank i has to designate the same table here, in cheminDeTable and in the
            // journal's marks, since it indexes all three.
            const FormatTable& f = *LES_TABLES[i];
            lues[i] = examinerTable(c, f, sourceDeLaTable(i, j), examens[i]);
            if (!lues[i]) continue;
            examinerCles(c, f, examens[i]);
            if (&f == &CLIENTS) examinerClients(c, examens[i]);
            // Relies on the catalogue being first in LES_TABLES: examens[0] and lues[0] are
            // settled before the promotions are reached.
            if (&f == &PROMOTIONS) examinerPromotions(c, examens[i], lues[0] ? &examens[0] : nullptr);
        }
        examinerMotDePasse(c);
        examinerJournalTrouve(c, j);
        examinerTemporaires(c, j);
        examinerCopies(c);
    }
    if (c.problemes + c.remarques == 0)
        ecrire<"donnee/ : rien à signaler.\n">();
    else
        ecrire<"donnee/ : %d problème(s), %d remarque(s).\n">(c.problemes, c.remarques);
    // Remarks alone leave the status at 0: three remarks and no problem give 0, one problem gives
    // 1.
    return c.problemes > 0 ? 1 : 0;
}
