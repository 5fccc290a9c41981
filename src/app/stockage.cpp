/*
 * Loads number tables from files and saves them by filling a temporary file, forcing it to disk
 * and renaming it over the old one. A load leaves rows, hash, size and state in an Instantane.
 * preparerSauvegarde rereads the file and compares it with that to see whether another run has
 * written since, then merges or sets the other version aside before writing the temporary that
 * validerSauvegarde renames. Neither takes the lock, so the caller must hold it across both, or
 * another run could write between the reread and the rename. The lock's descriptor and depth are
 * plain process-wide globals.
 */
#include "app/stockage.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

// Relative path, so it is resolved against the current working directory.
const char* const DONNEE = "donnee";

// Stays -1 while the lock is not held, including when the directory could not be opened or locked;
// the depth below still counts in that case.
int fdVerrou = -1;
int profondeurVerrou = 0;

// Dit le rapport d'échec d'une sauvegarde, avec le texte système s'il en a un.
void rapportEchec(Sauvegarde& s, int errnum) {
    // The fixed text goes through "%s" so that a percent sign in it is printed and not read as a
    // format. errnum matters only when the format has no text of its own.
    if (s.format->echecSauvegarde)
        ajouterf(s.messages, "%s", s.format->echecSauvegarde);
    else
        ajouterf(s.messages, "fopen: %s\n", std::strerror(errnum));
}

// snprintf returns the length the full name needs, so a result of 256 or more means it was cut.
// With ".tmp", a path of 251 characters fits (255 plus the terminator) and one of 252 is refused.
bool nomDerive(char (&dest)[256], const char* chemin, const char* suffixe) {
    return std::snprintf(dest, sizeof dest, "%s%s", chemin, suffixe) < static_cast<int>(sizeof dest);
}

// Crée le temporaire à neuf : ce qu'un lancement tué ou un tiers a laissé à
// ce nom (lien, tube, fichier) est d'abord supprimé, jamais suivi.
int creerTemporaire(const char* temporaire, mode_t droits, bool imposerDroits, int& errnum) {
    if (::unlink(temporaire) != 0 && errno != ENOENT) {
        errnum = errno;
        return -1;
    }
    // O_EXCL makes the open fail if something reappears at this name after the unlink, so the
    // descriptor returned always belongs to a file created here.
    int fd = ::open(temporaire, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, droits);
    if (fd < 0) {
        errnum = errno;
        return -1;
    }
    // The mode given to open is reduced by the umask (0666 under umask 022 becomes 0644), so exact
    // permissions need this second step. errno is saved first because close and unlink may change
    // it.
    if (imposerDroits && ::fchmod(fd, droits) != 0) {
        errnum = errno;
        ::close(fd);
        ::unlink(temporaire);
        return -1;
    }
    return fd;
}

// Vide le tampon sur le temporaire, fsync, ferme ; supprime le temporaire en cas d'échec.
bool finirTemporaire(Tampon& t, const char* temporaire, int& errnum) {
    // The first failure is the one reported: later steps still run but do not overwrite errnum.
    // The descriptor is closed on success and failure alike, so the caller must not close it
    // again.
    bool ok = vider(t);
    if (!ok) errnum = t.errnum;
    // The data has to be on disk before the rename; otherwise a crash could leave the final name
    // pointing at an empty or partial file.
    if (ok && ::fsync(t.fd) != 0) {
        ok = false;
        errnum = errno;
    }
    if (::close(t.fd) != 0 && ok) {
        ok = false;
        errnum = errno;
    }
    t.fd = -1;
    if (!ok) ::unlink(temporaire);
    return ok;
}

// rename swaps the name in one step, so a reader sees the old file or the new one, never a
// mixture. On failure the target is untouched and the temporary is removed.
bool renommer(const char* temporaire, const char* chemin, int& errnum) {
    if (std::rename(temporaire, chemin) == 0) return true;
    errnum = errno;
    ::unlink(temporaire);
    return false;
}

// Copie les 'taille' premiers octets de 'source' dans 'secours', par un temporaire
// puis un renommage : un lien posé à ce nom est remplacé, jamais suivi.
bool copierVers(int source, std::uint64_t taille, mode_t droitsSource, const char* secours) {
    char temporaire[256];
    if (!nomDerive(temporaire, secours, ".tmp")) return false;
    struct stat ancien {};
    // A regular file already at the backup name keeps its permissions; otherwise the copy takes
    // those of the source. lstat looks at a link itself, so a link there counts as not regular and
    // its target's mode is not used.
    mode_t droits = (::lstat(secours, &ancien) == 0 && S_ISREG(ancien.st_mode)) ? ancien.st_mode : droitsSource;
    // Drops the file type bits that st_mode also carries and keeps the permission bits, as open
    // and fchmod expect.
    droits &= 07777;
    int errnum = 0;
    int fd = creerTemporaire(temporaire, droits, true, errnum);
    if (fd < 0) return false;
    char octets[1 << 13];
    Tampon t{octets, sizeof octets, fd};
    char morceau[1 << 13];
    std::uint64_t fait = 0;
    while (fait < taille && t.errnum == 0) {
        std::size_t voulu = taille - fait < sizeof morceau ? static_cast<std::size_t>(taille - fait) : sizeof morceau;
        // pread takes its own offset, so the copy starts at byte 0 even when the stream reader has
        // already consumed the descriptor, and the reader's position does not move.
        ssize_t n = ::pread(source, morceau, voulu, static_cast<off_t>(fait));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) t.errnum = errno;
        if (n <= 0) break;
        ajouter(t, morceau, static_cast<std::size_t>(n));
        fait += static_cast<std::uint64_t>(n);
    }
    if (!finirTemporaire(t, temporaire, errnum) || !renommer(temporaire, secours, errnum)) return false;
    synchroniserDonnee();
    return true;
}

// Vrai si 'nom' est un fichier ordinaire qui tient exactement ces octets de 'source'.
bool memeContenu(const char* nom, int source, std::uint64_t taille) {
    // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps the open from hanging on a pipe with no
    // writer; fstat then rejects what is not a regular file.
    int fd = ::open(nom, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool egal = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == taille;
    char a[1 << 12], b[1 << 12];
    for (std::uint64_t fait = 0; egal && fait < taille;) {
        std::size_t voulu = taille - fait < sizeof a ? static_cast<std::size_t>(taille - fait) : sizeof a;
        ssize_t n = ::pread(source, a, voulu, static_cast<off_t>(fait));
        ssize_t m = ::pread(fd, b, voulu, static_cast<off_t>(fait));
        // Requiring n > 0 ends the loop when either file turns out shorter than expected. Reads of
        // unequal length count as a difference, which at worst makes the caller try another name.
        egal = n > 0 && n == m && std::memcmp(a, b, static_cast<std::size_t>(n)) == 0;
        fait += static_cast<std::uint64_t>(n > 0 ? n : 0);
    }
    ::close(fd);
    return egal;
}

// La version qu'un autre lancement a écrite, gardée avant d'être remplacée :
// dans le premier de X.bak, X.bak.1 ... X.bak.9 libre ou qui la tient déjà.
bool conserverVersion(Sauvegarde& s, int source, std::uint64_t taille, mode_t droits) {
    // For example, if X.bak holds other bytes and X.bak.1 is free, the copy goes to X.bak.1. If
    // X.bak already holds the same bytes, nothing is written and that name is reported.
    for (int k = 0; k <= 9; ++k) {
        char nom[256];
        bool ok = k == 0 ? nomDerive(nom, s.chemin, ".bak")
                         : std::snprintf(nom, sizeof nom, "%s.bak.%d", s.chemin, k) < static_cast<int>(sizeof nom);
        if (!ok) break;
        struct stat st {};
        // lstat makes a dangling link count as taken. An error other than ENOENT also means not
        // free, so the name is compared and never written to.
        bool libre = ::lstat(nom, &st) != 0 && errno == ENOENT;
        if (libre ? copierVers(source, taille, droits, nom) : memeContenu(nom, source, taille)) {
            ajouterf(s.messages,
                     "Attention : le fichier %s a été modifié par un autre lancement, sa version est conservée "
                     "dans %s\n",
                     s.chemin, nom);
            return true;
        }
        // The copy to a free name has just failed, so the search stops here and the caller is told
        // not to replace the file.
        if (libre) break;
    }
    ajouterf(s.messages,
             "Attention : le fichier %s a été modifié par un autre lancement et n'a pas pu être copié, il n'est "
             "pas remplacé.\n",
             s.chemin);
    return false;
}

// Lit le reste (jusqu'à la taille d'ouverture) pour compléter l'empreinte ; faux si la lecture échoue.
bool finirEmpreinte(SourceFichier& s) {
    // The content of the buffer is thrown away, so this must come after the rows are parsed. After
    // a read error remplir has lowered limite to lus, so it returns false at once and errnum still
    // tells of the failure.
    while (s.remplir()) {
    }
    return s.errnum == 0;
}

// Lit les groupes de champs jusqu'au premier incomplet ou à la capacité.
void lireLignes(SourceFichier& s, const FormatTable& f, int capacite, Lignes& l, bool& complet, bool& plein) {
    // Three endings: complet when only blanks remain, plein when one more full row was read than
    // fits, and neither when a field is unreadable or the quiet limit is reached. A read error can
    // also look like the end, so callers check finirEmpreinte before trusting complet.
    l.n = 0;
    complet = plein = false;
    for (;;) {
        if (sauterBlancs(s) != Lu::Ok) {
            complet = true;
            return;
        }
        // Tested after the blanks are skipped: with a capacity of 100, a file of exactly 100 rows
        // and a final newline is still complete, while a 101st row leaves complet false.
        if (!f.pleinApresLecture && l.n == capacite) return;
        std::uint32_t champs[CHAMPS_MAX];
        for (int j = 0; j < f.champs; ++j) {
            bool lu;
            if (f.reels & (1u << j)) {
                float v;
                lu = lireReel(s, v, true) == Lu::Ok;
                champs[j] = bitsDe(v);
            } else {
                int v;
                lu = lireEntier(s, v) == Lu::Ok;
                champs[j] = bitsDe(v);
            }
            if (!lu) return;
        }
        if (l.n == capacite) {
            plein = true;
            return;
        }
        // A row is stored once all its fields have been read, so a broken row leaves no partial
        // values counted in l.
        for (int j = 0; j < f.champs; ++j) l.champ[j][l.n] = champs[j];
        ++l.n;
    }
}

void rapportChargement(const FormatTable& f, int errnum) {
    if (f.echecChargement)
        erreur(f.echecChargement);
    else
        erreurSysteme("fopen", errnum);
}

// Écrit chaque ligne avec le format du fichier, champ par champ.
void ecrireLignes(Tampon& t, const FormatTable& f, const Lignes& l) {
    // Walks the format once per row. With "%d %.2f\n" and the values 7 and 1.5 it writes "7", the
    // space, "1.50", then the newline. The format must hold at least f.champs conversions, each
    // exactly "%d" or "%.2f", because p advances by 2 or 4 characters.
    for (int i = 0; i < l.n; ++i) {
        const char* p = f.ligne;
        for (int j = 0; j < f.champs; ++j) {
            const char* pourcent = std::strchr(p, '%');
            ajouter(t, p, static_cast<std::size_t>(pourcent - p));
            if (pourcent[1] == 'd') {
                ajouterf(t, "%d", entierDe(l.champ[j][i]));
                p = pourcent + 2;
            } else {
                ajouterf(t, "%.2f", static_cast<double>(reelDe(l.champ[j][i])));
                p = pourcent + 4;
            }
        }
        ajouter(t, p, std::strlen(p));
    }
}

// Returns the first row with this key, which clesUniques relies on: for keys 5, 8, 5 the search
// from row 2 gives 0, which is below 2, so the key is a repeat.
int rangDe(const Lignes& l, std::uint32_t cle) {
    for (int i = 0; i < l.n; ++i)
        if (l.champ[0][i] == cle) return i;
    return -1;
}

bool clesUniques(const Lignes& l) {
    for (int i = 1; i < l.n; ++i)
        if (rangDe(l, l.champ[0][i]) < i) return false;
    return true;
}

bool ajouterLigne(Lignes& dest, const Lignes& source, int i, int champs) {
    if (dest.n == CAPACITE) return false;
    for (int j = 0; j < champs; ++j) dest.champ[j][dest.n] = source.champ[j][i];
    ++dest.n;
    return true;
}

}  // namespace

// memcpy moves the bits without breaking the aliasing rules. It needs int and float to be 32 bits
// wide.
std::uint32_t bitsDe(int v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
std::uint32_t bitsDe(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
int entierDe(std::uint32_t b) {
    int v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}
float reelDe(std::uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

void verrouillerDonnee() {
    // The depth goes up even if the lock cannot be had, so each call needs its matching
    // deverrouillerDonnee.
    if (profondeurVerrou++ > 0) return;
    differerErreurs(true);
    fdVerrou = ::open(DONNEE, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdVerrou < 0) return;  // sans verrou, comme avant
    // Waits until the other holder lets go. The lock is advisory: it holds back only programs that
    // also call flock on this directory.
    while (::flock(fdVerrou, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fdVerrou);
        fdVerrou = -1;
        return;
    }
}

void deverrouillerDonnee() {
    // A release without a matching take is ignored, and an inner release only lowers the depth.
    if (profondeurVerrou == 0 || --profondeurVerrou > 0) return;
    // Closing the descriptor is what releases the flock. The held-back messages are let out
    // afterwards, once other runs can go on.
    if (fdVerrou >= 0) ::close(fdVerrou);
    fdVerrou = -1;
    differerErreurs(false);
}

void synchroniserDonnee() {
    // The lock descriptor is already open on the directory, so it is reused; without it the
    // directory is opened just for this call. Failures are ignored here.
    if (fdVerrou >= 0) {
        ::fsync(fdVerrou);
        return;
    }
    int fd = ::open(DONNEE, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool SourceFichier::remplir() {
    // Bytes appended after the opening are not read. A file of 5000 bytes comes in as 4096, then
    // 904, then false.
    if (limite <= lus) return false;
    std::uint64_t reste = limite - lus;
    std::size_t voulu = reste < sizeof tampon ? static_cast<std::size_t>(reste) : sizeof tampon;
    for (;;) {
        ssize_t n = ::read(fd, tampon, voulu);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) errnum = errno;
        if (n <= 0) {
            limite = lus;  // rien de plus à lire
            return false;
        }
        // Hashes the raw bytes as they arrive, before any parsing, so blanks and a leading byte
        // order mark count too. Any edit that changes them is meant to show up in the comparison
        // made when saving.
        for (ssize_t i = 0; i < n; ++i)
            empreinte = (empreinte ^ static_cast<unsigned char>(tampon[i])) * 0x100000001b3ULL;
        lus += static_cast<std::uint64_t>(n);
        pos = 0;
        fin = static_cast<std::size_t>(n);
        return true;
    }
}

bool ouvrirDonnee(SourceFichier& s, const char* chemin, std::uint64_t& taille) {
    // O_NONBLOCK lets a pipe be opened without waiting for a writer, so the type check below can
    // turn it away.
    s.fd = ::open(chemin, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (s.fd < 0) return false;
    struct stat st {};
    int cause = 0;
    if (::fstat(s.fd, &st) != 0)
        cause = errno;
    else if (S_ISDIR(st.st_mode))
        cause = EISDIR;
    else if (!S_ISREG(st.st_mode))
        cause = EINVAL;
    if (cause == 0) {
        taille = static_cast<std::uint64_t>(st.st_size);
        s.limite = taille;
        // Une marque d'ordre UTF-8, qu'ajoutent certains éditeurs, n'est pas une donnée.
        if (s.remplir() && s.fin >= 3 && std::memcmp(s.tampon, "\xEF\xBB\xBF", 3) == 0) s.pos = 3;
        cause = s.errnum;
    }
    if (cause != 0) {
        // The cause is put into errno after the close, since close may set errno itself.
        fermerDonnee(s);
        errno = cause;
        return false;
    }
    return true;
}

void fermerDonnee(SourceFichier& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

// Rows are parsed first, then the rest of the file is hashed, then a partly read file is copied;
// the descriptor stays open until the copy is done. A read error discards the rows already parsed,
// so the result is -1 with an empty table.
int chargerTable(const FormatTable& f, int tPhysique, Instantane& inst) {
    inst.lignes.n = 0;
    inst.empreinte = inst.taille = 0;
    SourceFichier s;
    std::uint64_t taille = 0;
    if (!ouvrirDonnee(s, f.chemin, taille)) {
        int cause = errno;
        inst.etat = cause == ENOENT ? Etat::Absent : Etat::Illisible;
        rapportChargement(f, cause);
        return -1;
    }
    int capacite = borneLignes(tPhysique);
    bool complet, plein;
    lireLignes(s, f, capacite, inst.lignes, complet, plein);
    if (plein) erreur("Tableau plein");
    if (!finirEmpreinte(s)) {
        int cause = s.errnum;
        fermerDonnee(s);
        inst.etat = Etat::Illisible;
        inst.lignes.n = 0;
        rapportChargement(f, cause);
        return -1;
    }
    inst.empreinte = s.empreinte;
    inst.taille = s.lus;
    inst.etat = Etat::Entier;
    if (!complet) {
        // Lu en partie : le fichier entier est gardé, pour que la sauvegarde ne perde rien.
        char secours[256];
        struct stat st {};
        bool copie = nomDerive(secours, f.chemin, ".bak") && ::fstat(s.fd, &st) == 0 &&
                     copierVers(s.fd, taille, st.st_mode, secours);
        if (copie) {
            erreurf("%sAttention : le fichier %s n'a pas été lu en entier, copie conservée dans %s\n",
                    plein ? "\n" : "", f.chemin, secours);
            inst.etat = Etat::Partiel;
        } else {
            erreurf(
                "%sAttention : le fichier %s n'a pas été lu en entier et n'a pas pu être copié, il ne sera pas "
                "remplacé.\n",
                plein ? "\n" : "", f.chemin);
            inst.etat = Etat::NonCopie;
        }
    }
    fermerDonnee(s);
    return inst.lignes.n;
}

bool fusionner(const Lignes& chargees, const Lignes& miennes, const Lignes& maintenant, int champs, int cagnotte,
               Lignes& resultat) {
    // A repeated key would make it unclear which rows match, so the merge is refused and the
    // caller falls back to keeping a copy.
    if (!clesUniques(chargees) || !clesUniques(miennes) || !clesUniques(maintenant)) return false;
    resultat.n = 0;
    // Rows keep the order of the reread file, and the ones added by this run follow. A row the
    // other run deleted stays deleted, even if this run changed it.
    for (int i = 0; i < maintenant.n; ++i) {
        std::uint32_t cle = maintenant.champ[0][i];
        int avant = rangDe(chargees, cle), mienne = rangDe(miennes, cle);
        if (avant >= 0 && mienne < 0) continue;  // retirée par ce lancement
        if (avant < 0 && mienne >= 0) continue;  // ajoutée des deux côtés : la nôtre suit
        if (!ajouterLigne(resultat, maintenant, i, champs)) return false;
        if (avant < 0) continue;
        int r = resultat.n - 1;
        for (int j = 1; j < champs; ++j) {
            std::uint32_t a = chargees.champ[j][avant], m = miennes.champ[j][mienne];
            // An unchanged field keeps the value just reread. The comparison is on bits, so it is
            // exact for floats too.
            if (a == m) continue;
            if (j == cagnotte) {
                // Applies this run's difference to the current value: loaded 10.00, ours 12.50,
                // now 11.00 gives 11.00 + 2.50 = 13.50, so both changes survive.
                double somme = static_cast<double>(reelDe(maintenant.champ[j][i])) +
                               (static_cast<double>(reelDe(m)) - static_cast<double>(reelDe(a)));
                resultat.champ[j][r] = bitsDe(static_cast<float>(somme));
            } else {
                resultat.champ[j][r] = m;
            }
        }
    }
    for (int i = 0; i < miennes.n; ++i)
        if (rangDe(chargees, miennes.champ[0][i]) < 0 && !ajouterLigne(resultat, miennes, i, champs)) return false;
    return true;
}

bool preparerSauvegarde(Sauvegarde& s, const FormatTable& f, const Lignes& miennes, const Instantane& inst) {
    s.chemin = f.chemin;
    s.format = &f;
    s.prete = s.fusion = false;
    if (inst.etat == Etat::Illisible || inst.etat == Etat::NonCopie) {
        ajouterf(s.messages, ROUGE "ERREUR : Le fichier %s n'a pas pu être lu, il n'est pas remplacé." FIN_COULEUR "\n",
                 f.chemin);
        return false;
    }
    if (!nomDerive(s.temporaire, f.chemin, ".tmp")) {
        rapportEchec(s, ENAMETOOLONG);
        return false;
    }
    // Un fichier en lecture seule le reste.
    struct stat st {};
    bool existe = ::stat(f.chemin, &st) == 0;
    // rename needs write permission on the directory, not on the file, so the file's own
    // permission is asked for here. AT_EACCESS tests the effective user, the one the writes will
    // use.
    if (existe && ::faccessat(AT_FDCWD, f.chemin, W_OK, AT_EACCESS) != 0) {
        rapportEchec(s, errno);
        return false;
    }
    // Relu sous le verrou : un autre lancement a-t-il sauvé depuis le chargement ?
    const Lignes* aEcrire = &miennes;
    Lignes vide, maintenant, fusion;
    SourceFichier relu;
    std::uint64_t taille = 0;
    if (ouvrirDonnee(relu, f.chemin, taille)) {
        bool complet, plein;
        lireLignes(relu, f, CAPACITE, maintenant, complet, plein);
        if (!finirEmpreinte(relu)) {
            int cause = relu.errnum;
            fermerDonnee(relu);
            rapportEchec(s, cause);
            return false;
        }
        // If there was no file at load time, its mere presence now is a change. Otherwise both
        // hash and length must match.
        bool change = inst.etat == Etat::Absent || relu.empreinte != inst.empreinte || relu.lus != inst.taille;
        if (change) {
            // With no file at load, the base is empty, so rows on both sides count as additions
            // and ours wins for a shared key.
            const Lignes& chargees = inst.etat == Etat::Absent ? vide : inst.lignes;
            if (inst.etat != Etat::Partiel && complet &&
                fusionner(chargees, miennes, maintenant, f.champs, f.cagnotte, fusion)) {
                aEcrire = &fusion;
                s.fusion = true;
            } else if (!conserverVersion(s, relu.fd, taille, st.st_mode)) {
                fermerDonnee(relu);
                return false;
            }
        }
        fermerDonnee(relu);
    } else if (errno != ENOENT) {
        rapportEchec(s, errno);
        return false;
    }
    int errnum = 0;
    // An existing file passes on its exact permissions; a new one gets 0666 reduced by the umask.
    int fd = creerTemporaire(s.temporaire, existe ? (st.st_mode & 07777) : 0666, existe, errnum);
    if (fd < 0) {
        rapportEchec(s, errnum);
        return false;
    }
    s.contenu.fd = fd;
    s.contenu.taille = 0;
    s.contenu.errnum = 0;
    ecrireLignes(s.contenu, f, *aEcrire);
    if (!finirTemporaire(s.contenu, s.temporaire, errnum)) {
        rapportEchec(s, errnum);
        return false;
    }
    s.prete = true;
    return true;
}

// Call it even when the preparation failed, since that is when its messages come out. The
// directory is not synced here, so the caller does that after its renames.
bool validerSauvegarde(Sauvegarde& s) {
    bool ok = s.prete;
    int errnum = 0;
    if (ok && !renommer(s.temporaire, s.chemin, errnum)) {
        rapportEchec(s, errnum);
        ok = false;
    }
    if (ok && s.fusion)
        ajouterf(s.messages,
                 "Attention : le fichier %s a été modifié par un autre lancement, ses changements et ceux de cette "
                 "session ont été fusionnés.\n",
                 s.chemin);
    erreurOctets(s.messages.octets, s.messages.taille);
    s.messages.taille = 0;
    s.prete = false;
    return ok;
}

bool remplacerFichierSecret(const char* chemin, const char* octets, std::size_t n) {
    verrouillerDonnee();
    char temporaire[256];
    int errnum = 0;
    bool ok = nomDerive(temporaire, chemin, ".tmp");
    if (!ok) errnum = ENAMETOOLONG;
    if (ok && ::access(chemin, F_OK) == 0 && ::faccessat(AT_FDCWD, chemin, W_OK, AT_EACCESS) != 0) {
        ok = false;
        errnum = errno;
    }
    // Forces 0600 whatever mode the old file had.
    int fd = ok ? creerTemporaire(temporaire, 0600, true, errnum) : -1;
    if (fd < 0) ok = false;
    if (ok) {
        char tampon[256];
        Tampon t{tampon, sizeof tampon, fd};
        ajouter(t, octets, n);
        ok = finirTemporaire(t, temporaire, errnum) && renommer(temporaire, chemin, errnum);
        // A plain memset on a buffer about to disappear could be optimised away; explicit_bzero is
        // not.
        explicit_bzero(tampon, sizeof tampon);
    }
    if (ok) synchroniserDonnee();
    deverrouillerDonnee();
    // Set last, because releasing the lock closes a descriptor and may change errno.
    if (!ok) errno = errnum;
    return ok;
}
