#include "app/stockage/politique.hpp"

#include <cerrno>
#include <cstring>

#include "app/nombres.hpp"

namespace {

const char* const DONNEE = "donnee";
const char* const JOURNAL = "donnee/sauvegarde.journal";
constexpr std::size_t PREFIXE = sizeof "donnee/" - 1;
// Les seuls noms qu'un journal peut faire renommer : aucun chemin n'est fait de ses octets.
const char* const TABLES_DU_JOURNAL[] = {"articles.txt", "client.txt", "promotion.txt"};

// Une table de plus d'un Mio n'est pas de la boutique (100 lignes en font moins de 17 Ko) :
// elle n'est lue qu'en partie et jamais copiée.
constexpr std::uint64_t TAILLE_MAX = 1 << 20;

int fdVerrou = -1;
int profondeurVerrou = 0;
bool averti = false;  // le verrou impossible n'est dit qu'une fois par lancement
// La reprise de cette prise du verrou a lu le journal et a dû le garder (un temporaire
// qu'elle n'a pas pu mettre en place) : la prochaine sauvegarde de tables le retire.
bool journalGarde = false;

// Ce qu'un fichier mis à ce nom reçoit : le propriétaire du fichier ordinaire qui s'y
// trouve (jamais celui de la cible d'un lien), sinon celui de donnee/.
Proprietaire proprietairePour(const char* chemin) {
    Proprietaire p;
    if (proprietaireDe(chemin, true, p) != 0) proprietaireDe(DONNEE, false, p);
    return p;
}

void rapportChargement(const FormatTable& f, int errnum) {
    if (f.echecChargement)
        erreur<"%s">(std::string_view(f.echecChargement));
    else
        erreurSysteme("fopen", errnum);
}

// Le rapport d'échec d'une sauvegarde, avec le texte système s'il en a un.
void rapportEchec(Sauvegarde& s, int errnum) {
    if (s.format->echecSauvegarde)
        ajouter<"%s">(s.messages, std::string_view(s.format->echecSauvegarde));
    else
        ajouter<"fopen: %s\n">(s.messages, texteErreur(errnum));
}

// Lit les groupes de champs jusqu'au premier incomplet ou à la capacité.
void lireLignes(SourceFichier& s, const FormatTable& f, int capacite, Lignes& l, bool& complet, bool& plein) {
    l.n = 0;
    complet = plein = false;
    for (;;) {
        if (sauterBlancs(s) != Lu::Ok) {
            complet = true;
            return;
        }
        if (!f.pleinApresLecture && l.n == capacite) return;
        std::uint32_t champs[CHAMPS_MAX] = {};
        for (int j = 0; j < f.champs; ++j) {
            bool lu;
            if (f.reels & (1u << j)) {
                float v = 0;
                lu = lireReel(s, v, true) == Lu::Ok;
                champs[j] = bitsDe(v);
            } else {
                int v = 0;
                lu = lireEntier(s, v) == Lu::Ok;
                champs[j] = bitsDe(v);
            }
            if (!lu) return;
        }
        if (l.n == capacite) {
            plein = true;
            return;
        }
        for (int j = 0; j < f.champs; ++j) l.champ[j][l.n] = champs[j];
        ++l.n;
    }
}

// Le nom de la k-ième copie de secours : X.bak, puis X.bak.1 ... X.bak.9.
int nomCopie(char (&nom)[TAILLE_CHEMIN], const char* chemin, int k) {
    char suffixe[] = ".bak.0";
    suffixe[5] = static_cast<char>('0' + k);
    if (k == 0) suffixe[4] = '\0';
    return nommer(nom, chemin, suffixe);
}

// Garde les octets de 'source' dans la première copie libre, ou qui les tient déjà, de
// X.bak, X.bak.1 ... X.bak.9 ; son nom dans 'nom'. Elle est écrite à neuf dans tous les
// cas, pour prendre les droits et le propriétaire de sa source ; une copie qui tient
// d'autres octets, ou un lien posé à son nom, est laissée telle quelle.
bool garderCopie(const char* chemin, const SourceFichier& source, char (&nom)[TAILLE_CHEMIN]) {
    for (int k = 0; k <= 9; ++k) {
        if (nomCopie(nom, chemin, k) != 0) return false;
        bool egal = false;
        if (estLibre(nom) != 0 && !(memeContenu(nom, source, egal) == 0 && egal)) continue;
        if (copierVers(source, nom) != 0) return false;
        synchroniserRepertoire(fdVerrou, DONNEE);
        return true;
    }
    return false;
}

// La version qu'un autre lancement a écrite, gardée dans une copie avant d'être remplacée.
bool conserverVersion(Sauvegarde& s, const SourceFichier& source) {
    const char* chemin = s.format->chemin;
    char nom[TAILLE_CHEMIN];
    if (!source.coupe && garderCopie(chemin, source, nom)) {
        ajouter<"Attention : le fichier %s a été modifié par un autre lancement, sa version est conservée dans %s\n">(
            s.messages, std::string_view(chemin), std::string_view(nom));
        return true;
    }
    ajouter<
        "Attention : le fichier %s a été modifié par un autre lancement et n'a pas pu être copié, il n'est "
        "pas remplacé.\n">(s.messages, std::string_view(chemin));
    return false;
}

// Le fichier relu sous le verrou au moment de sauver.
struct Relecture {
    SourceFichier source;
    bool present = false;
    bool change = false;   // pas celui du chargement
    bool complet = false;  // lu en entier (s'il a changé)
    Lignes maintenant;     // ses lignes (s'il a changé)
    ~Relecture() { fermerDonnee(source); }
};

// Relu en entier pour l'empreinte ; ses lignes ne sont lues de nouveau que s'il a changé.
// Devenu plus grand que la taille maximale, il n'est pas lu : il a changé, et ne se fusionne pas.
int relire(const FormatTable& f, const Instantane& inst, Relecture& r) {
    int e = ouvrirDonnee(r.source, f.chemin, TAILLE_MAX);
    if (e == ENOENT) return 0;
    if (e != 0) return e;
    r.present = true;
    if (r.source.coupe) {
        r.change = true;
        return 0;
    }
    if ((e = lireReste(r.source)) != 0) return e;
    r.change = inst.etat == Etat::Absent || r.source.empreinte != inst.empreinte || r.source.lus != inst.taille;
    if (!r.change) return 0;
    if ((e = rembobiner(r.source)) != 0) return e;
    bool plein = false;
    lireLignes(r.source, f, CAPACITE, r.maintenant, r.complet, plein);
    return r.source.errnum;
}

// Ce que le fichier relu fait de la table à écrire : fusion, ou copie de sa version.
bool deciderContenu(Sauvegarde& s, const Lignes& miennes, const Instantane& inst, const Relecture& r,
                    const PromotionsVues* promotions) {
    s.ecrites = miennes;
    if (!r.change) return true;
    static const Lignes vide;
    const FormatTable& f = *s.format;
    const Lignes& chargees = inst.etat == Etat::Absent ? vide : inst.lignes;
    if (inst.etat != Etat::Partiel && r.complet &&
        fusionner(chargees, miennes, r.maintenant, f.champs, f.cagnotte, s.ecrites)) {
        s.fusion = true;
        if (promotions && promotions->lues)
            appliquerPromotionsCroisees(
                s.ecrites, chargees, miennes, r.maintenant, promotions->prix,
                {*promotions->chargees, promotions->miennes, promotions->relues, promotions->pourcentage});
        return true;
    }
    s.ecrites = miennes;
    return conserverVersion(s, r.source);
}

// Une réduction ne reste pas sur un article qu'une fusion a fait sortir du catalogue.
void ecarterSansArticle(Sauvegarde& s, const Sauvegarde* catalogue) {
    if (!catalogue || !catalogue->prete || !(catalogue->fusion || s.fusion)) return;
    std::array<std::uint32_t, CAPACITE> retirees{};
    int n = retirerSansArticle(s.ecrites, s.format->champs, catalogue->ecrites, retirees);
    for (int i = 0; i < n; ++i)
        ajouter<"Attention : la réduction de l'article %d est retirée, l'article n'est plus au catalogue.\n">(
            s.messages, entierDe(retirees[static_cast<std::size_t>(i)]));
}

// Le temporaire de la cible, créé à neuf, écrit et sur le disque ; supprimé en cas d'échec.
int preparerTemporaire(Temporaire& t, const char* cible, const char* octets, std::size_t n, mode_t droits,
                       bool imposer) {
    int e = creerTemporaire(t, cible, droits, imposer, proprietairePour(cible));
    if (e == 0) e = ecrireTemporaire(t, octets, n);
    if (e == 0) e = finirTemporaire(t);
    if (e != 0) abandonnerTemporaire(t);
    return e;
}

// La cible remplacée d'un coup par ces octets, puis le répertoire synchronisé.
int remplacerPar(const char* cible, const char* octets, std::size_t n, mode_t droits, bool imposer) {
    Temporaire t;
    int e = preparerTemporaire(t, cible, octets, n, droits, imposer);
    if (e == 0) e = installerTemporaire(t, cible);
    if (e == 0) synchroniserRepertoire(fdVerrou, DONNEE);
    return e;
}

// Écrit les lignes dans le temporaire et les met sur le disque.
int ecrireTemporaireDe(Sauvegarde& s, mode_t droits, bool imposer) {
    char octets[LIGNE_MAX * CAPACITE];
    Tampon contenu{octets, sizeof octets};
    for (int i = 0; i < s.ecrites.n; ++i) s.format->ecrireLigne(contenu, s.ecrites, i);
    return preparerTemporaire(s.temporaire, s.format->chemin, octets, contenu.taille, droits, imposer);
}

bool validerSauvegarde(Sauvegarde& s) {
    bool ok = s.prete;
    if (ok) {
        if (int e = installerTemporaire(s.temporaire, s.format->chemin)) {
            rapportEchec(s, e);
            ok = false;
        }
    }
    if (ok && s.fusion)
        ajouter<
            "Attention : le fichier %s a été modifié par un autre lancement, ses changements et ceux de cette "
            "session ont été fusionnés.\n">(s.messages, std::string_view(s.format->chemin));
    erreurTexte(s.messages);
    s.messages.clear();
    s.prete = false;
    return ok;
}

// Le journal du quitter : le nom de chaque table prête, dans l'ordre des renommages.
// Faux, sans rien dire, s'il n'a pas pu être mis en place.
bool ecrireJournal(Sauvegarde* const* s, int n) {
    char octets[64];
    Tampon contenu{octets, sizeof octets};
    for (int i = 0; i < n; ++i)
        if (s[i]->prete) ajouter<"%s\n">(contenu, std::string_view(s[i]->format->chemin + PREFIXE));
    return remplacerPar(JOURNAL, octets, contenu.taille, 0666, false) == 0;
}

// Le nom de table que tient exactement la ligne, ou nullptr.
const char* tableNommee(const char* ligne, std::size_t longueur) {
    for (const char* nom : TABLES_DU_JOURNAL)
        if (std::strlen(nom) == longueur && std::memcmp(nom, ligne, longueur) == 0) return nom;
    return nullptr;
}

// Le temporaire listé qui ne peut pas être mis en place : sa table reste telle quelle.
void direNonRemplacee(std::string_view table, int errnum) {
    std::string_view cause =
        errnum == EINVAL ? std::string_view("n'est pas un fichier ordinaire") : texteErreur(errnum);
    erreur<"Attention : la sauvegarde interrompue d'un lancement précédent n'a pas pu remplacer %s : %s.\n">(table,
                                                                                                             cause);
}

// Met le temporaire d'une table listée à sa place : 0 fait, ENOENT s'il n'y est plus (la
// table est déjà en place), EINVAL s'il n'est pas un fichier ordinaire sans autre lien (un
// lien dur posé là deviendrait la table), ou l'erreur du renommage.
int remettreEnPlace(const char* table) {
    char temporaire[TAILLE_CHEMIN];
    if (int e = nommer(temporaire, table, ".tmp")) return e;
    bool seul = false;
    if (int e = estFichierSeul(temporaire, seul)) return e;
    return seul ? renommer(temporaire, table) : EINVAL;
}

// Un quitter tué après la mise en place de son journal : ses temporaires encore là
// sont renommés sur leurs tables, dans l'ordre du journal, puis le journal est retiré.
// Un temporaire qui ne peut pas être mis en place est dit, et le journal gardé pour un
// lancement qui le pourra. Un journal qui n'est pas un fichier ordinaire, ou illisible,
// reste tel quel.
void terminerQuitterInterrompu() {
    constexpr std::size_t LU_MAX = 4096;
    char octets[LU_MAX];
    std::size_t n = 0;
    if (lireDebut(JOURNAL, octets, sizeof octets, n) != 0) return;
    int remplacees = 0;
    bool toutesEnPlace = true;
    for (std::size_t debut = 0; debut < n;) {
        const void* nl = std::memchr(octets + debut, '\n', n - debut);
        std::size_t fin = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - octets) : n;
        // Sans saut de ligne, la dernière ligne ne compte que si le fichier s'arrête avant la coupe.
        const char* nom = nl || n < LU_MAX ? tableNommee(octets + debut, fin - debut) : nullptr;
        char table[TAILLE_CHEMIN];
        if (nom && nommer(table, "donnee/", nom) == 0) {
            int e = remettreEnPlace(table);
            if (e == 0) {
                ++remplacees;
            } else if (e != ENOENT) {
                toutesEnPlace = false;
                direNonRemplacee(table, e);
            }
        }
        debut = fin + 1;
    }
    if (remplacees > 0) synchroniserRepertoire(fdVerrou, DONNEE);
    if (!toutesEnPlace) {
        journalGarde = true;
        return;
    }
    supprimer(JOURNAL);
    synchroniserRepertoire(fdVerrou, DONNEE);
    if (remplacees > 0) erreur<"Attention : la sauvegarde interrompue d'un lancement précédent a été terminée.\n">();
}

}  // namespace

VerrouDonnee::VerrouDonnee() {
    if (profondeurVerrou++ > 0) return;
    journalGarde = false;
    // Sans verrou, le lancement continue comme avant, et ne reprend jamais un quitter :
    // un autre lancement peut être en train de le faire.
    if (int e = prendreVerrou(DONNEE, fdVerrou)) {
        if (e != ENOENT && !averti)
            erreur<
                "Attention : donnee/ ne peut pas être verrouillé, un autre lancement pourrait perdre des "
                "changements.\n">();
        averti = true;
        return;
    }
    differerErreurs(true);
    terminerQuitterInterrompu();
}

VerrouDonnee::~VerrouDonnee() {
    if (--profondeurVerrou > 0) return;
    if (fdVerrou < 0) return;
    rendreVerrou(fdVerrou);
    differerErreurs(false);
}

int chargerTable(const FormatTable& f, int tPhysique, Instantane& inst) {
    inst.lignes.n = 0;
    inst.empreinte = inst.taille = 0;
    SourceFichier s;
    if (int e = ouvrirDonnee(s, f.chemin, TAILLE_MAX)) {
        inst.etat = e == ENOENT ? Etat::Absent : Etat::Illisible;
        rapportChargement(f, e);
        return -1;
    }
    bool complet = false, plein = false;
    lireLignes(s, f, borneLignes(tPhysique), inst.lignes, complet, plein);
    if (plein) erreur<"Tableau plein">();
    // L'empreinte porte sur tout le fichier, même ce qu'une lecture en partie n'a pas lu.
    if (int e = lireReste(s)) {
        fermerDonnee(s);
        inst.etat = Etat::Illisible;
        inst.lignes.n = 0;
        rapportChargement(f, e);
        return -1;
    }
    inst.empreinte = s.empreinte;
    inst.taille = s.lus;
    inst.etat = Etat::Entier;
    if (!complet || s.coupe) {
        // Lu en partie : le fichier entier est gardé, pour que la sauvegarde ne perde rien ;
        // un fichier trop grand ne l'est jamais.
        char secours[TAILLE_CHEMIN];
        if (!s.coupe && garderCopie(f.chemin, s, secours)) {
            erreur<"%sAttention : le fichier %s n'a pas été lu en entier, copie conservée dans %s\n">(
                std::string_view(plein ? "\n" : ""), std::string_view(f.chemin), std::string_view(secours));
            inst.etat = Etat::Partiel;
        } else {
            erreur<
                "%sAttention : le fichier %s n'a pas été lu en entier et n'a pas pu être copié, il ne sera pas "
                "remplacé.\n">(std::string_view(plein ? "\n" : ""), std::string_view(f.chemin));
            inst.etat = Etat::NonCopie;
        }
    }
    fermerDonnee(s);
    return inst.lignes.n;
}

void relirePromotions(const FormatTable& f, const Instantane& inst, PromotionsVues& p) {
    p.lues = false;
    if (inst.etat != Etat::Entier && inst.etat != Etat::Absent) return;
    Relecture r;
    if (relire(f, inst, r) != 0 || (r.change && !r.complet)) return;
    if (!r.present)
        p.relues.n = 0;
    else
        p.relues = r.change ? r.maintenant : inst.lignes;
    p.chargees = &inst.lignes;
    p.lues = true;
}

bool preparerSauvegarde(Sauvegarde& s, const FormatTable& f, const Lignes& miennes, const Instantane& inst,
                        const Sauvegarde* catalogue, const PromotionsVues* promotions) {
    s.format = &f;
    s.prete = s.fusion = false;
    // Dans cet ordre : ce qui n'a pas pu être lu, le droit d'écrire, la relecture,
    // la fusion ou la copie, puis le temporaire, son écriture et son fsync.
    if (inst.etat == Etat::Illisible || inst.etat == Etat::NonCopie) {
        ajouter<rouge("ERREUR : Le fichier %s n'a pas pu être lu, il n'est pas remplacé.") + "\n">(
            s.messages, std::string_view(f.chemin));
        return false;
    }
    // Un fichier en lecture seule le reste.
    int e = peutEcrire(f.chemin);
    if (e != 0 && e != ENOENT) {
        rapportEchec(s, e);
        return false;
    }
    Relecture r;
    if ((e = relire(f, inst, r)) != 0) {
        rapportEchec(s, e);
        return false;
    }
    if (!deciderContenu(s, miennes, inst, r, promotions)) return false;
    ecarterSansArticle(s, catalogue);
    if ((e = ecrireTemporaireDe(s, r.present ? r.source.droits : 0666, r.present)) != 0) {
        rapportEchec(s, e);
        return false;
    }
    s.prete = true;
    return true;
}

void retirerJournalGarde() {
    if (!journalGarde) return;
    journalGarde = false;
    supprimer(JOURNAL);
    synchroniserRepertoire(fdVerrou, DONNEE);
}

void validerSauvegardes(Sauvegarde* const* s, int n, bool* faites) {
    int pretes = 0;
    for (int i = 0; i < n; ++i) pretes += s[i]->prete;
    // Les noms des temporaires sur le disque avant le journal qui les nomme : après une
    // coupure, un journal revenu trouve toujours ses temporaires, entiers.
    bool journal = false;
    if (pretes >= 2) {
        synchroniserRepertoire(fdVerrou, DONNEE);
        journal = ecrireJournal(s, n);
    }
    for (int i = 0; i < n; ++i) faites[i] = validerSauvegarde(*s[i]);
    synchroniserRepertoire(fdVerrou, DONNEE);
    if (journal) {
        // Retiré et le répertoire synchronisé : revenu après une coupure, il pourrait
        // nommer les temporaires inachevés d'un quitter suivant.
        supprimer(JOURNAL);
        synchroniserRepertoire(fdVerrou, DONNEE);
    }
}

void avertirSiDonneeAbsent() {
    if (existe(DONNEE) != ENOENT) return;
    erreur<
        "Attention : pas de répertoire donnee/ dans le répertoire de travail, rien ne pourra être enregistré ; "
        "lancez magasin depuis le répertoire de la boutique.\n">();
}

int remplacerFichierSecret(const char* chemin, const char* octets, std::size_t n) {
    VerrouDonnee verrou;
    int e = peutEcrire(chemin);
    if (e == ENOENT) e = 0;
    return e != 0 ? e : remplacerPar(chemin, octets, n, 0600, true);
}
