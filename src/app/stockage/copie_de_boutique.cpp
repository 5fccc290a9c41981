// magasin --sauvegarder et --restaurer : la boutique copiée entière, sous son verrou, dans un
// répertoire neuf ; une sauvegarde remise en place d'un seul tenant, l'état d'avant sauvegardé
// à côté. Rien ne s'y fait sans le verrou, ni pendant qu'un journal est en attente : la copie
// d'une boutique mêlée n'est pas une sauvegarde.

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/nombres.hpp"
#include "app/stockage/depot.hpp"
#include "app/stockage/examen.hpp"
#include "app/stockage/fichiers_surs.hpp"
#include "app/stockage/mise_en_place.hpp"
#include "app/stockage/tables.hpp"

namespace {

const char* const DONNEE = "donnee";
const char* const MDP = "donnee/mdp.txt";
// Les quatre fichiers de la boutique, ceux qu'une sauvegarde copie et qu'une restauration remplace.
const char* const FICHIERS[] = {"donnee/articles.txt", "donnee/client.txt", "donnee/promotion.txt", MDP};
constexpr std::size_t PREFIXE = sizeof "donnee/" - 1;

// Un refus ou un échec : "magasin : <raison>" sur l'erreur standard, après ce que le verrou a
// retenu (la reprise), et le statut 1.
int refuser(std::string_view raison) {
    retenir<"magasin : %s\n">(PRISE, raison);
    return 1;
}

// Ce que la copie d'une boutique a fait, pour le retirer si elle échoue.
struct Copie {
    std::string repertoire;             // le répertoire neuf, tel qu'il sera dit
    std::vector<std::string> fichiers;  // ce qui y a été copié
    bool fait = false;
    ~Copie() {
        if (fait) return;
        for (const std::string& f : fichiers) supprimer(f.c_str());
        if (!repertoire.empty()) retirerRepertoire(repertoire.c_str());
    }
};

// "donnee-AAAA-MM-JJ-HHMMSS" à l'heure locale, puis "-2", "-3" ... pour la n-ième tentative.
std::string nomDatee(const std::tm& t, int n) {
    char texte[64];
    char* p = texte;
    auto nombre = [&p](int v, int chiffres) {
        char c[16];
        char* f = std::to_chars(c, c + sizeof c, v).ptr;
        for (long i = f - c; i < chiffres; ++i) *p++ = '0';
        for (char* q = c; q < f; ++q) *p++ = *q;
    };
    const char* debut = "donnee-";
    while (*debut) *p++ = *debut++;
    nombre(t.tm_year + 1900, 4);
    *p++ = '-';
    nombre(t.tm_mon + 1, 2);
    *p++ = '-';
    nombre(t.tm_mday, 2);
    *p++ = '-';
    nombre(t.tm_hour, 2);
    nombre(t.tm_min, 2);
    nombre(t.tm_sec, 2);
    if (n > 1) {
        *p++ = '-';
        nombre(n, 1);
    }
    return std::string(texte, p);
}

// Un fichier de donnee/ qui est là sans être un fichier ordinaire (un lien, un répertoire, un
// tube) : son chemin, ou nullptr.
const char* fichierQuiNEnEstPas() {
    for (const char* f : FICHIERS) {
        Etiquette e;
        if (regarder(f, e) == 0 && !e.ordinaire) return f;
    }
    return nullptr;
}

// Copie un fichier de donnee/ dans le répertoire de la copie, s'il est là ; 0, ou l'erreur.
int copierFichier(Copie& c, const char* source) {
    SourceFichier s;
    int e = ouvrirDonnee(s, source);
    if (e == ENOENT) return 0;
    if (e != 0) return e;
    std::string cible = c.repertoire + "/" + (source + PREFIXE);
    if (cible.size() + sizeof ".tmp" > TAILLE_CHEMIN) e = ENAMETOOLONG;
    if (e == 0) e = copierVers(s, cible.c_str());
    fermerDonnee(s);
    if (e == 0) c.fichiers.push_back(cible);
    return e;
}

// La boutique copiée dans un répertoire neuf de 'repertoire', sous le verrou déjà pris : les
// quatre fichiers qui sont là et chaque copie de secours qui est un fichier ordinaire, chacun
// par son temporaire, avec ses droits et son propriétaire ; puis le répertoire neuf et
// 'repertoire' sur le disque. 'nom' reçoit son chemin ('repertoire' tel que donné) ; rien ne
// reste d'une copie qui échoue. 0, ou l'erreur (et 'raison').
int copierLaBoutique(const char* repertoire, std::string& nom, std::string& raison) {
    std::time_t maintenant = std::time(nullptr);
    std::tm t{};
    localtime_r(&maintenant, &t);
    std::string base = repertoire;
    if (base.empty() || base.back() != '/') base += '/';
    Copie c;
    mode_t droits = 0700;
    droitsDuRepertoire(DONNEE, droits);
    int e = EEXIST;
    for (int n = 1; e == EEXIST && n < 1000; ++n) {
        c.repertoire = base + nomDatee(t, n);
        e = creerRepertoire(c.repertoire.c_str());
    }
    if (e != 0) {
        c.repertoire.clear();
        ajouter<"le répertoire de la sauvegarde n'a pas pu être créé dans %s (%s)">(
            raison, std::string_view(repertoire), texteErreur(e));
        return e;
    }
    for (const char* f : FICHIERS)
        if (e == 0 && (e = copierFichier(c, f)) != 0)
            ajouter<"%s n'a pas pu être copié (%s)">(raison, std::string_view(f), texteErreur(e));
    for (const FormatTable* f : LES_TABLES)
        for (int k = 0; k <= 9 && e == 0; ++k) {
            char copie[TAILLE_CHEMIN];
            Etiquette x;
            if (nomCopie(copie, f->chemin, k) != 0 || regarder(copie, x) != 0 || !x.ordinaire) continue;
            if ((e = copierFichier(c, copie)) != 0)
                ajouter<"%s n'a pas pu être copié (%s)">(raison, std::string_view(copie), texteErreur(e));
        }
    if (e == 0 && (e = synchroniserRepertoire(-1, c.repertoire.c_str())) != 0)
        ajouter<"la sauvegarde n'a pas pu être mise sur le disque (%s)">(raison, texteErreur(e));
    if (e == 0 && (e = changerDroits(c.repertoire.c_str(), droits)) != 0)
        ajouter<"les droits de la sauvegarde n'ont pas pu être posés (%s)">(raison, texteErreur(e));
    if (e != 0) return e;
    synchroniserRepertoire(-1, repertoire);
    c.fait = true;
    nom = c.repertoire;
    return 0;
}

// Un répertoire existant, hors de donnee/ : son chemin réel n'est ni celui de donnee/ ni en dessous.
int repertoireHorsDeLaBoutique(const char* repertoire, std::string& raison) {
    std::string reel, donnee;
    if (estRepertoire(repertoire) != 0 || cheminReel(repertoire, reel) != 0) {
        ajouter<"%s n'est pas un répertoire existant">(raison, std::string_view(repertoire));
        return 1;
    }
    if (int e = cheminReel(DONNEE, donnee)) {
        ajouter<"pas de répertoire donnee/ dans le répertoire de travail (%s)">(raison, texteErreur(e));
        return 1;
    }
    if (reel == donnee || reel.compare(0, donnee.size() + 1, donnee + "/") == 0) {
        ajouter<"%s est dans donnee/ : une sauvegarde se range hors de la boutique">(raison,
                                                                                     std::string_view(repertoire));
        return 1;
    }
    return 0;
}

// Sous le verrou, la reprise faite : rien ne se copie ni ne se remplace sans lui, ni pendant
// qu'un journal est en attente.
int refusDuVerrou(const VerrouDonnee& verrou, std::string_view action) {
    std::string raison;
    if (!verrou.tenu())
        ajouter<"donnee/ ne peut pas être verrouillé : %s n'est pas faite">(raison, action);
    else if (verrou.journalEnAttente())
        ajouter<
            "une sauvegarde interrompue d'un lancement précédent est en attente (voir « man magasin ») : %s "
            "n'est pas faite">(raison, action);
    return raison.empty() ? 0 : refuser(raison);
}

// Un fichier d'une sauvegarde, lu une fois : ses octets, ou absent. Ils sont effacés de la
// mémoire ensuite : mdp.txt en est un.
struct FichierLu {
    bool present = false;
    std::string octets;
    ~FichierLu() { explicit_bzero(octets.data(), octets.size()); }
};

// Lit un fichier de la sauvegarde (un fichier ordinaire, jamais à travers un lien) ; 0, ou 1
// avec la raison du refus.
int lireDeLaSauvegarde(const std::string& chemin, std::uint64_t tailleMax, FichierLu& lu, std::string& raison) {
    SourceFichier s;
    int e = ouvrirDonnee(s, chemin.c_str(), tailleMax);
    if (e == ENOENT) return 0;
    if (e == 0 && s.coupe) e = EFBIG;
    if (e == 0) e = lireTout(s, lu.octets);
    fermerDonnee(s);
    if (e == 0) {
        lu.present = true;
        return 0;
    }
    std::string_view nom(chemin);
    if (e == ELOOP || e == EISDIR || e == EINVAL)
        ajouter<"%s n'est pas un fichier ordinaire">(raison, nom);
    else if (e == EFBIG)
        ajouter<"%s fait plus d'un Mio">(raison, nom);
    else
        ajouter<"%s ne peut pas être lu (%s)">(raison, nom, texteErreur(e));
    return 1;
}

// Une table de la sauvegarde qui se chargerait en entier, sans clé qui revienne.
int verifierTable(const FormatTable& f, const std::string& chemin, const FichierLu& lu, std::string& raison) {
    Examen x;
    examinerOctets(f, lu.octets, x);
    int premier = 0, repetee = cleRepetee(x.lignes, 0, premier);
    if (!x.complet)
        ajouter<"%s, ligne %d : la lecture s'arrête (%s), la table ne se chargerait pas en entier">(
            raison, std::string_view(chemin), x.ligneArret, std::string_view(raisonDeLArret(f, x)));
    else if (repetee >= 0)
        ajouter<"%s, ligne %d : %s revient (déjà ligne %d)">(
            raison, std::string_view(chemin), x.ligneDe[static_cast<std::size_t>(repetee)],
            std::string_view(cleDite(f, x.lignes.champ[0][repetee])), x.ligneDe[static_cast<std::size_t>(premier)]);
    return raison.empty() ? 0 : 1;
}

// Le mot de passe d'une sauvegarde, utilisable par la connexion.
bool motDePasseUtilisable(const FichierLu& lu) {
    SourceOctets s(lu.octets.data(), lu.octets.size());
    s.sauterMarque();
    char mot[TAILLE_MOT_DE_PASSE];
    std::size_t longueur = 0;
    int decalage = 0;
    bool ok = lireMotDePasse(s, mot, sizeof mot, longueur, decalage);
    explicit_bzero(mot, sizeof mot);
    explicit_bzero(s.tampon, sizeof s.tampon);
    return ok;
}

// Le répertoire qui contient la sauvegarde : son chemin tel que donné, sans son dernier
// composant (ni les '/' qui le suivent), ou "." quand il ne reste rien.
std::string parentDe(std::string chemin) {
    while (chemin.size() > 1 && chemin.back() == '/') chemin.pop_back();
    std::size_t barre = chemin.rfind('/');
    if (barre == std::string::npos) return ".";
    chemin.resize(barre);
    while (chemin.size() > 1 && chemin.back() == '/') chemin.pop_back();
    return chemin.empty() ? "/" : chemin;
}

// Les trois tables remplacées ensemble par les octets lus, comme un quitter les remplace
// (journal, ordre, droits et propriétaire de ce qu'elles remplacent) ; 0, ou 1 avec la raison.
int remplacerLesTables(const VerrouDonnee& verrou, const FichierLu (&tables)[PARTIES_DE_TABLES], std::string& raison) {
    Temporaire temporaires[PARTIES_DE_TABLES];
    Pret prets[PARTIES_DE_TABLES];
    for (int i = 0; i < PARTIES_DE_TABLES; ++i) {
        const char* chemin = LES_TABLES[i]->chemin;
        Etiquette e;
        bool existe = regarder(chemin, e) == 0 && e.ordinaire;
        const std::string& octets = tables[i].octets;
        if (int r = preparerTemporaire(temporaires[i], chemin, octets.data(), octets.size(), existe ? e.droits : 0666,
                                       existe ? Droits::Exacts : Droits::MoinsLeUmask)) {
            for (int k = 0; k < i; ++k) abandonnerTemporaire(temporaires[k]);
            ajouter<"%s n'a pas pu être écrit (%s) : la boutique reste telle qu'elle était">(
                raison, std::string_view(chemin), texteErreur(r));
            return 1;
        }
        prets[i] = {chemin, &temporaires[i]};
    }
    int erreurs[PARTIES_DE_TABLES] = {};
    if (int e = mettreEnPlace(verrou, prets, PARTIES_DE_TABLES, erreurs)) {
        ajouter<"le journal n'a pas pu être écrit (%s) : la boutique reste telle qu'elle était">(raison,
                                                                                                 texteErreur(e));
        return 1;
    }
    for (int i = 0; i < PARTIES_DE_TABLES; ++i)
        if (erreurs[i] != 0 && raison.empty())
            ajouter<
                "%s n'a pas pu être remplacé (%s) : son temporaire attend le prochain lancement, qui le mettra en "
                "place">(raison, std::string_view(LES_TABLES[i]->chemin), texteErreur(erreurs[i]));
    return raison.empty() ? 0 : 1;
}

}  // namespace

int sauvegarderBoutique(const char* repertoire) {
    std::string raison, nom;
    if (repertoireHorsDeLaBoutique(repertoire, raison) != 0) return refuser(raison);
    VerrouDonnee verrou(Prise::Outil);
    if (int r = refusDuVerrou(verrou, "la sauvegarde")) return r;
    if (const char* f = fichierQuiNEnEstPas()) {
        ajouter<"%s n'est pas un fichier ordinaire : la sauvegarde n'est pas faite">(raison, std::string_view(f));
        return refuser(raison);
    }
    if (copierLaBoutique(repertoire, nom, raison) != 0) return refuser(raison);
    ecrire<"Sauvegarde : %s\n">(std::string_view(nom));
    return 0;
}

int restaurerBoutique(const char* sauvegarde) {
    std::string raison, nom;
    if (estRepertoire(sauvegarde) != 0) {
        ajouter<"%s n'est pas un répertoire">(raison, std::string_view(sauvegarde));
        return refuser(raison);
    }
    // Les fichiers de la sauvegarde, lus une fois, et vérifiés sur ces octets-là.
    std::string base = sauvegarde;
    if (base.back() != '/') base += '/';
    FichierLu tables[PARTIES_DE_TABLES], mdp;
    for (int i = 0; i < PARTIES_DE_TABLES; ++i) {
        std::string chemin = base + (LES_TABLES[i]->chemin + PREFIXE);
        if (lireDeLaSauvegarde(chemin, TAILLE_MAX, tables[i], raison) != 0 ||
            verifierTable(*LES_TABLES[i], chemin, tables[i], raison) != 0) {
            raison += " : la restauration n'est pas faite";
            return refuser(raison);
        }
    }
    if (lireDeLaSauvegarde(base + "mdp.txt", TAILLE_MAX, mdp, raison) != 0) {
        raison += " : la restauration n'est pas faite";
        return refuser(raison);
    }
    if (mdp.present && !motDePasseUtilisable(mdp)) {
        ajouter<"%smdp.txt ne tient pas un mot de passe utilisable : la restauration n'est pas faite">(
            raison, std::string_view(base));
        return refuser(raison);
    }
    VerrouDonnee verrou(Prise::Outil);
    if (int r = refusDuVerrou(verrou, "la restauration")) return r;
    if (const char* f = fichierQuiNEnEstPas()) {
        ajouter<"%s n'est pas un fichier ordinaire ; retirez-le, puis relancez la restauration">(raison,
                                                                                                 std::string_view(f));
        return refuser(raison);
    }
    // L'état d'avant, sauvegardé à côté de la sauvegarde : une restauration se défait aussi.
    const std::string parent = parentDe(sauvegarde);
    if (copierLaBoutique(parent.c_str(), nom, raison) != 0) {
        raison = "la boutique n'a pas pu être sauvegardée avant d'être restaurée : " + raison;
        return refuser(raison);
    }
    if (remplacerLesTables(verrou, tables, raison) != 0) return refuser(raison);
    if (!mdp.present) {
        ecrire<"Restauration : %s ne tient pas de mdp.txt, le mot de passe de la boutique est gardé.\n">(
            std::string_view(sauvegarde));
    } else if (int e = remplacerMotDePasse(mdp.octets.data(), mdp.octets.size())) {
        ajouter<"donnee/mdp.txt n'a pas pu être remplacé (%s) ; les tables sont restaurées">(raison, texteErreur(e));
        return refuser(raison);
    }
    ecrire<"Restauration : la boutique reprend %s ; son état d'avant est dans %s\n">(std::string_view(sauvegarde),
                                                                                     std::string_view(nom));
    return 0;
}
