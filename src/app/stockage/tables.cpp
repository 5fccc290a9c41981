#include "app/stockage/tables.hpp"

#include <cerrno>
#include <cstring>

#include "app/nombres.hpp"
#include "app/stockage/fusion.hpp"
#include "app/stockage/mise_en_place.hpp"

namespace {

using V = VueInstantane;

void rapportChargement(const FormatTable& f, int errnum) {
    if (f.echecChargement)
        retenir<"%s">(PRISE, std::string_view(f.echecChargement));
    else
        retenir<"fopen: %s\n">(PRISE, texteErreur(errnum));
}

// Le rapport d'échec d'une sauvegarde, avec le texte système s'il en a un.
void rapportEchec(const FormatTable& f, int errnum) {
    if (f.echecSauvegarde)
        retenir<"%s">(f.partie, std::string_view(f.echecSauvegarde));
    else
        retenir<"fopen: %s\n">(f.partie, texteErreur(errnum));
}

// Garde les octets de 'source' dans la copie que choisirCopie donne. Elle est écrite à neuf
// dans tous les cas, pour prendre les droits et le propriétaire de sa source. Rend 0, EEXIST
// quand aucun nom n'est libre, ou l'erreur de l'écriture de la copie.
int garderCopie(const char* chemin, const SourceFichier& source, char (&nom)[TAILLE_CHEMIN]) {
    if (int e = choisirCopie(chemin, source, nom)) return e;
    if (int e = copierVers(source, nom)) return e;
    synchroniserDonnee();
    return 0;
}

// La version qu'un autre lancement a écrite, gardée dans une copie avant d'être remplacée.
// Sans copie, la table est laissée ; une copie qui n'a pas pu s'écrire est une écriture qui échoue.
bool conserverVersion(Sauvegarde& s, const SourceFichier& source) {
    const FormatTable& f = *s.format;
    char nom[TAILLE_CHEMIN];
    int e = source.coupe ? EFBIG : garderCopie(f.chemin, source, nom);
    if (e == 0) {
        retenir<"Attention : le fichier %s a été modifié par un autre lancement, sa version est conservée dans %s\n">(
            f.partie, std::string_view(f.chemin), std::string_view(nom));
        return true;
    }
    retenir<
        "Attention : le fichier %s a été modifié par un autre lancement et n'a pas pu être copié, il n'est "
        "pas remplacé.\n">(f.partie, std::string_view(f.chemin));
    s.echec = e == EFBIG || e == EEXIST ? Echec::Laissee : Echec::Ecriture;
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
    r.change = V::etat(inst) == EtatFichier::Absent || r.source.empreinte != V::empreinte(inst) ||
               r.source.lus != V::taille(inst);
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
    const Lignes& chargees = V::etat(inst) == EtatFichier::Absent ? vide : V::lignes(inst);
    if (V::etat(inst) != EtatFichier::Partiel && r.complet &&
        fusionner(chargees, miennes, r.maintenant, f.champs, f.additionne, s.ecrites)) {
        s.fusion = true;
        if (promotions && promotions->lues)
            appliquerPromotionsCroisees(
                s.ecrites, chargees, miennes, r.maintenant, CHAMP_PRIX,
                {*promotions->chargees, promotions->miennes, promotions->relues, CHAMP_POURCENTAGE});
        return true;
    }
    s.ecrites = miennes;
    return conserverVersion(s, r.source);
}

// Une réduction ne reste pas sur un article qu'une fusion a fait sortir du catalogue ; elle
// sera dite quand la table sera remplacée.
void ecarterSansArticle(Sauvegarde& s, const Sauvegarde* catalogue) {
    if (!catalogue || !catalogue->prete || !(catalogue->fusion || s.fusion)) return;
    s.nSansArticle = retirerSansArticle(s.ecrites, s.format->champs, catalogue->ecrites, s.sansArticle);
}

// Ce qu'une table remplacée dit de ce qu'elle est devenue : les réductions retirées, la fusion.
void direRemplacee(const Sauvegarde& s) {
    const FormatTable& f = *s.format;
    for (int i = 0; i < s.nSansArticle; ++i)
        retenir<"Attention : la réduction de l'article %d est retirée, l'article n'est plus au catalogue.\n">(
            f.partie, entierDe(s.sansArticle[static_cast<std::size_t>(i)]));
    if (s.fusion)
        retenir<
            "Attention : le fichier %s a été modifié par un autre lancement, ses changements et ceux de cette "
            "session ont été fusionnés.\n">(f.partie, std::string_view(f.chemin));
}

// La table qu'un journal en attente retient : dite, avec la cause quand il n'a pas pu être lu.
void direRetenue(const FormatTable& f, const Retenue& r) {
    if (r.illisible)
        retenir<
            "Attention : la sauvegarde interrompue d'un lancement précédent ne peut pas être lue (%s), %s n'est "
            "pas remplacé.\n">(f.partie, texteErreur(r.illisible), std::string_view(f.chemin));
    else
        retenir<
            "Attention : la sauvegarde interrompue d'un lancement précédent n'est pas terminée, %s n'est pas "
            "remplacé.\n">(f.partie, std::string_view(f.chemin));
}

// La sauvegarde n'est pas prête, pour cette raison.
bool echouer(Sauvegarde& s, Echec echec) {
    s.echec = echec;
    return false;
}

// Écrit les lignes dans le temporaire et les met sur le disque.
int ecrireTemporaireDe(Sauvegarde& s, mode_t mode, Droits droits) {
    std::string octets;
    s.format->ecrireLignes(octets, s.ecrites);
    return preparerTemporaire(s.temporaire, s.format->chemin, octets.data(), octets.size(), mode, droits);
}

}  // namespace

int choisirCopie(const char* chemin, const SourceFichier& source, char (&nom)[TAILLE_CHEMIN]) {
    for (int k = 0; k <= 9; ++k) {
        if (int e = nomCopie(nom, chemin, k)) return e;
        bool egal = false;
        if (estLibre(nom) == 0 || (memeContenu(nom, source, egal) == 0 && egal)) return 0;
    }
    return EEXIST;
}

int nomCopie(char (&nom)[TAILLE_CHEMIN], const char* chemin, int k) {
    char suffixe[] = ".bak.0";
    suffixe[5] = static_cast<char>('0' + k);
    if (k == 0) suffixe[4] = '\0';
    return nommer(nom, chemin, suffixe);
}

int chargerTable(const FormatTable& f, int tPhysique, Instantane& inst) {
    Lignes& lignes = V::lignes(inst);
    lignes.n = 0;
    V::empreinte(inst) = V::taille(inst) = 0;
    SourceFichier s;
    if (int e = ouvrirDonnee(s, f.chemin, TAILLE_MAX)) {
        V::etat(inst) = e == ENOENT ? EtatFichier::Absent : EtatFichier::Illisible;
        rapportChargement(f, e);
        return -1;
    }
    bool complet = false, plein = false;
    lireLignes(s, f, borneLignes(tPhysique), lignes, complet, plein);
    if (plein) retenir<"Tableau plein">(PRISE);
    // L'empreinte porte sur tout le fichier, même ce qu'une lecture en partie n'a pas lu.
    if (int e = lireReste(s)) {
        fermerDonnee(s);
        V::etat(inst) = EtatFichier::Illisible;
        lignes.n = 0;
        rapportChargement(f, e);
        return -1;
    }
    V::empreinte(inst) = s.empreinte;
    V::taille(inst) = s.lus;
    V::etat(inst) = EtatFichier::Complet;
    if (!complet || s.coupe) {
        // Lu en partie : le fichier entier est gardé, pour que la sauvegarde ne perde rien ;
        // un fichier trop grand ne l'est jamais.
        char secours[TAILLE_CHEMIN];
        if (!s.coupe && garderCopie(f.chemin, s, secours) == 0) {
            retenir<"%sAttention : le fichier %s n'a pas été lu en entier, copie conservée dans %s\n">(
                PRISE, std::string_view(plein ? "\n" : ""), std::string_view(f.chemin), std::string_view(secours));
            V::etat(inst) = EtatFichier::Partiel;
        } else {
            retenir<
                "%sAttention : le fichier %s n'a pas été lu en entier et n'a pas pu être copié, il ne sera pas "
                "remplacé.\n">(PRISE, std::string_view(plein ? "\n" : ""), std::string_view(f.chemin));
            V::etat(inst) = EtatFichier::NonCopie;
        }
    }
    fermerDonnee(s);
    return lignes.n;
}

void relirePromotions(const Instantane& inst, PromotionsVues& p) {
    p.lues = false;
    if (V::etat(inst) != EtatFichier::Complet && V::etat(inst) != EtatFichier::Absent) return;
    Relecture r;
    if (relire(PROMOTIONS, inst, r) != 0 || (r.change && !r.complet)) return;
    if (!r.present)
        p.relues.n = 0;
    else
        p.relues = r.change ? r.maintenant : V::lignes(inst);
    p.chargees = &V::lignes(inst);
    p.lues = true;
}

bool preparerSauvegarde(Sauvegarde& s, const FormatTable& f, const Lignes& miennes, const Instantane& inst,
                        const Sauvegarde* catalogue, const PromotionsVues* promotions) {
    VerrouDonnee verrou;  // sous celui du quitter : la reprise faite, le journal en attente connu
    s.format = &f;
    s.prete = s.fusion = false;
    s.echec = Echec::Aucun;
    s.nSansArticle = 0;
    // Dans cet ordre : ce qui n'a pas pu être lu, le droit d'écrire, le journal en attente,
    // la relecture, la fusion ou la copie, puis le temporaire, son écriture et son fsync.
    if (V::etat(inst) == EtatFichier::Illisible || V::etat(inst) == EtatFichier::NonCopie) {
        retenir<rouge("ERREUR : Le fichier %s n'a pas pu être lu, il n'est pas remplacé.") + "\n">(
            f.partie, std::string_view(f.chemin));
        return echouer(s, Echec::Laissee);
    }
    // Un fichier en lecture seule le reste ; un système de fichiers en lecture seule n'écrit rien.
    int e = peutEcrire(f.chemin);
    if (e != 0 && e != ENOENT) {
        rapportEchec(f, e);
        return echouer(s, e == EROFS ? Echec::Ecriture : Echec::Laissee);
    }
    if (Retenue r = verrou.retient(f.chemin); r.retenue) {
        direRetenue(f, r);
        return echouer(s, Echec::Retenue);
    }
    Relecture r;
    if ((e = relire(f, inst, r)) != 0) {
        rapportEchec(f, e);
        return echouer(s, Echec::Laissee);
    }
    if (!deciderContenu(s, miennes, inst, r, promotions)) return false;
    ecarterSansArticle(s, catalogue);
    if (r.present)
        e = ecrireTemporaireDe(s, r.source.droits, Droits::Exacts);
    else
        e = ecrireTemporaireDe(s, 0666, Droits::MoinsLeUmask);
    if (e != 0) {
        rapportEchec(f, e);
        return echouer(s, Echec::Ecriture);
    }
    s.prete = true;
    return true;
}

IssueQuitter validerSauvegardes(Sauvegarde* const* s, int n, bool* faites) {
    constexpr int MAX = PARTIES_DE_TABLES;
    VerrouDonnee verrou;
    bool ecriture = false, retenue = false;
    for (int i = 0; i < n; ++i) {
        faites[i] = false;
        ecriture = ecriture || s[i]->echec == Echec::Ecriture;
        retenue = retenue || s[i]->echec == Echec::Retenue;
    }
    // Une écriture qui échoue n'en laisse passer aucune : rien n'est remplacé.
    if (ecriture || retenue) {
        for (int i = 0; i < n; ++i) {
            if (s[i]->prete) abandonnerTemporaire(s[i]->temporaire);
            s[i]->prete = false;
        }
        return ecriture ? IssueQuitter::EcritureImpossible : IssueQuitter::JournalEnAttente;
    }
    Pret prets[MAX] = {};
    int erreurs[MAX] = {}, rang[MAX];
    int k = 0;
    for (int i = 0; i < n && i < MAX; ++i) {
        rang[i] = s[i]->prete ? k : -1;
        if (s[i]->prete) prets[k++] = {s[i]->format->chemin, &s[i]->temporaire};
    }
    int journal = mettreEnPlace(verrou, prets, k, erreurs);
    for (int i = 0; i < n; ++i) {
        if (i >= MAX || rang[i] < 0) continue;
        s[i]->prete = false;
        if (journal != 0) continue;
        if (int e = erreurs[rang[i]]) {
            rapportEchec(*s[i]->format, e);
            continue;
        }
        faites[i] = true;
        direRemplacee(*s[i]);
    }
    return journal != 0 ? IssueQuitter::EcritureImpossible : IssueQuitter::Fini;
}
