/*
 * Wraps the POSIX file calls so that failures come back as errno values and a file is replaced by
 * a rename rather than rewritten in place. Stream reading starts with ouvrirDonnee and advances
 * through remplir, which moves the descriptor, the count of bytes read and the hash together;
 * lireTout, copierVers and memeContenu read by position and leave that stream alone. Writing goes
 * through creerTemporaire, ecrireTemporaire and finirTemporaire, then a rename, with
 * abandonnerTemporaire as the way out.
 */
#include "app/stockage/fichiers_surs.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/nombres.hpp"

namespace {

// Le numéro de la dernière erreur, jamais 0 (un appel raté en pose toujours un).
int derniereErreur() { return errno != 0 ? errno : EIO; }

// write may accept fewer bytes than asked, so the loop resumes after the accepted part, and a
// signal only causes a retry.
int ecrireTout(int fd, const char* octets, std::size_t n) {
    while (n > 0) {
        ssize_t k = ::write(fd, octets, n);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return derniereErreur();
        // Zero bytes accepted for a non-empty request would otherwise loop for ever.
        if (k == 0) return EIO;
        octets += k;
        n -= static_cast<std::size_t>(k);
    }
    return 0;
}

// pread leaves the descriptor's offset where it was, so these reads can be mixed with remplir. The
// result may be shorter than n, which callers must handle.
ssize_t lireA(int fd, char* octets, std::size_t n, std::uint64_t position) {
    for (;;) {
        ssize_t k = ::pread(fd, octets, n, static_cast<off_t>(position));
        if (k >= 0 || errno != EINTR) return k;
    }
}

// L'empreinte d'un morceau lu, huit octets à la fois (FNV-1a sur des mots de 64 bits,
// brassé) ; les morceaux d'un fichier ordinaire tombent toujours aux mêmes places.
std::uint64_t hacherMorceau(std::uint64_t h, const char* octets, std::size_t n) {
    // The result depends on how the bytes are split: a 12-byte piece is hashed as one word and
    // four single bytes, but two 6-byte pieces as twelve single bytes. Two hashes can be compared
    // only if the files were read in the same pieces.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t mot;
        std::memcpy(&mot, octets + i, sizeof mot);
        h = (h ^ mot) * 0x100000001b3ULL;
        // Multiplication carries differences only towards the high bits; this folds them back into
        // the low half.
        h ^= h >> 32;
    }
    for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(octets[i])) * 0x100000001b3ULL;
    return h;
}

// Saute une marque d'ordre UTF-8 en tête : certains éditeurs l'ajoutent, ce n'est pas une donnée.
void sauterMarque(SourceFichier& s) {
    // remplir has already hashed the mark along with the rest; only the reading position skips it.
    // This must run at the start of the file, before anything is consumed, because it refills the
    // buffer.
    if (s.remplir() && s.fin >= 3 && std::memcmp(s.tampon, "\xEF\xBB\xBF", 3) == 0) s.pos = 3;
}

}  // namespace

bool SourceFichier::remplir() {
    // Also true after an end of file or a read error, since both bring limite down to lus: later
    // calls return false without reading again.
    if (limite <= lus) return false;
    std::uint64_t reste = limite - lus;
    std::size_t voulu = reste < sizeof tampon - 1 ? static_cast<std::size_t>(reste) : sizeof tampon - 1;
    for (;;) {
        ssize_t n = ::read(fd, tampon, voulu);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) errnum = derniereErreur();
        if (n <= 0) {
            limite = lus;  // rien de plus à lire
            return false;
        }
        if (hacher) empreinte = hacherMorceau(empreinte, tampon, static_cast<std::size_t>(n));
        lus += static_cast<std::uint64_t>(n);
        recu(static_cast<std::size_t>(n));
        return true;
    }
}

// Le rang qui suit le dernier blanc des 'limite' premiers octets, ou 0.
static int coupeAuDernierBlanc(int fd, std::uint64_t limite, std::uint64_t& coupe) {
    char morceau[1 << 12];
    // Walks backwards block by block, with coupe as the end of the part not yet examined. For a
    // limit of 10 whose last blank is at offset 6, i stops at 7 and coupe becomes 10 - (10 - 7) =
    // 7, so the blank itself is kept.
    for (coupe = limite; coupe > 0;) {
        std::size_t n = coupe < sizeof morceau ? static_cast<std::size_t>(coupe) : sizeof morceau;
        ssize_t k = lireA(fd, morceau, n, coupe - n);
        if (k < 0) return derniereErreur();
        // The offsets below assume a full block; a short read would put the cut in the wrong
        // place.
        if (static_cast<std::size_t>(k) != n) return EIO;
        for (std::size_t i = n; i > 0; --i)
            if (estBlanc(static_cast<unsigned char>(morceau[i - 1]))) {
                coupe -= n - i;
                return 0;
            }
        coupe -= n;
    }
    return 0;
}

int ouvrirDonnee(SourceFichier& s, const char* chemin, std::uint64_t tailleMax) {
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer. The type is then
    // checked on the descriptor, so the object tested is the one that will be read.
    s.fd = ::open(chemin, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (s.fd < 0) return derniereErreur();
    struct stat st {};
    int cause = 0;
    if (::fstat(s.fd, &st) != 0)
        cause = derniereErreur();
    else if (S_ISDIR(st.st_mode))
        cause = EISDIR;
    else if (!S_ISREG(st.st_mode))
        cause = EINVAL;
    if (cause == 0) {
        s.taille = s.limite = static_cast<std::uint64_t>(st.st_size);
        s.droits = st.st_mode & 07777;
        s.proprietaire = {st.st_uid, st.st_gid};
        s.coupe = s.taille > tailleMax;
        if (s.coupe) cause = coupeAuDernierBlanc(s.fd, tailleMax, s.limite);
    }
    // Looking for the mark makes the first read, so a read error can already appear here. On
    // failure the descriptor is closed and the caller has nothing to release.
    if (cause == 0) {
        sauterMarque(s);
        cause = s.errnum;
    }
    if (cause != 0) fermerDonnee(s);
    return cause;
}

int lireReste(SourceFichier& s) {
    // Only the effects of remplir count here, on lus and the hash; each buffer is overwritten by
    // the next.
    while (s.remplir()) {
    }
    return s.errnum;
}

int lireTout(const SourceFichier& s, std::string& octets) {
    octets.assign(static_cast<std::size_t>(s.limite), '\0');
    for (std::size_t fait = 0; fait < octets.size();) {
        ssize_t n = lireA(s.fd, octets.data() + fait, octets.size() - fait, fait);
        if (n < 0) return derniereErreur();
        if (n == 0) {
            octets.resize(fait);  // raccourci depuis l'ouverture
            break;
        }
        fait += static_cast<std::size_t>(n);
    }
    return 0;
}

int rembobiner(SourceFichier& s) {
    if (::lseek(s.fd, 0, SEEK_SET) != 0) return derniereErreur();
    // The second pass ends where the first one stopped. Unless lireReste has run before, that may
    // be short of the end of the file.
    s.limite = s.lus;
    s.lus = 0;
    s.recu(0);
    // The hash already covers the first pass; feeding it the same bytes again would change it.
    s.hacher = false;
    sauterMarque(s);
    return s.errnum;
}

void fermerDonnee(SourceFichier& s) {
    if (s.fd >= 0) ::close(s.fd);
    // With fd at -1 a second call does nothing, and cannot close a descriptor number reused in the
    // meantime.
    s.fd = -1;
}

int nommer(char (&dest)[TAILLE_CHEMIN], const char* chemin, const char* suffixe) {
    std::size_t a = std::strlen(chemin), b = std::strlen(suffixe);
    // Equality is refused too, to leave room for the final zero: 4095 characters fit, 4096 do not.
    if (a + b >= sizeof dest) return ENAMETOOLONG;
    std::memcpy(dest, chemin, a);
    std::memcpy(dest + a, suffixe, b + 1);
    return 0;
}

int creerTemporaire(Temporaire& t, const char* cible, mode_t mode, Droits droits, const Proprietaire& p) {
    if (int e = nommer(t.chemin, cible, ".tmp")) return e;
    mode &= 0777;  // ni set-user-ID, ni set-group-ID, ni sticky : seulement lire, écrire, exécuter
    const int drapeaux = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    t.fd = ::open(t.chemin, drapeaux, mode);
    if (t.fd < 0 && errno == EEXIST) {
        if (::unlink(t.chemin) != 0) return derniereErreur();
        t.fd = ::open(t.chemin, drapeaux, mode);
    }
    if (t.fd < 0) return derniereErreur();
    // Ce qui est mis en place appartient à qui l'avait : un lancement de root ne prend pas
    // la boutique à son compte. Un compte ordinaire ne peut donner que le groupe, s'il l'a.
    if (::fchown(t.fd, p.uid, p.gid) != 0) static_cast<void>(::fchown(t.fd, static_cast<uid_t>(-1), p.gid));
    // open has already taken the umask off the mode, so exact rights need a second call: 0664
    // under a umask of 022 is created as 0644 and set back to 0664 here.
    if (droits == Droits::Exacts && ::fchmod(t.fd, mode) != 0) {
        int e = derniereErreur();
        abandonnerTemporaire(t);
        return e;
    }
    return 0;
}

int ecrireTemporaire(Temporaire& t, const char* octets, std::size_t n) { return ecrireTout(t.fd, octets, n); }

int finirTemporaire(Temporaire& t) {
    // This has to come before the rename, or a power cut could leave the final name on incomplete
    // contents. The file is closed even if fsync fails, and the first error is the one returned.
    int e = ::fsync(t.fd) != 0 ? derniereErreur() : 0;
    if (::close(t.fd) != 0 && e == 0) e = derniereErreur();
    t.fd = -1;
    return e;
}

int renommerTemporaire(Temporaire& t, const char* cible) {
    if (std::rename(t.chemin, cible) != 0) return derniereErreur();
    // An empty path means there is no temporary left, so a later abandonnerTemporaire will not
    // delete a file created since under that name.
    t.chemin[0] = '\0';
    return 0;
}

int installerTemporaire(Temporaire& t, const char* cible) {
    int e = renommerTemporaire(t, cible);
    if (e != 0) abandonnerTemporaire(t);
    return e;
}

// Can be called at any stage after creation, and more than once, because both fields are reset to
// their empty values.
void abandonnerTemporaire(Temporaire& t) {
    if (t.fd >= 0) ::close(t.fd);
    t.fd = -1;
    if (t.chemin[0] != '\0') ::unlink(t.chemin);
    t.chemin[0] = '\0';
}

int copierVers(const SourceFichier& source, const char* copie) {
    Temporaire t;
    if (int e = creerTemporaire(t, copie, source.droits, Droits::Exacts, source.proprietaire)) return e;
    // Uses limite, not the size at opening, so a source cut at its maximum size is copied only up
    // to the cut. Reading starts at 0, so a leading mark is copied too.
    const std::uint64_t taille = source.limite;
    char morceau[1 << 13];
    int e = 0;
    for (std::uint64_t fait = 0; fait < taille && e == 0;) {
        std::size_t voulu = taille - fait < sizeof morceau ? static_cast<std::size_t>(taille - fait) : sizeof morceau;
        ssize_t n = lireA(source.fd, morceau, voulu, fait);
        if (n < 0) e = derniereErreur();
        if (n <= 0) break;
        e = ecrireTemporaire(t, morceau, static_cast<std::size_t>(n));
        fait += static_cast<std::uint64_t>(n);
    }
    if (e == 0) e = finirTemporaire(t);
    if (e == 0) return installerTemporaire(t, copie);
    abandonnerTemporaire(t);
    return e;
}

int memeContenu(const char* nom, const SourceFichier& source, bool& egal) {
    egal = false;
    const std::uint64_t taille = source.limite;
    int fd = ::open(nom, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return derniereErreur();
    struct stat st {};
    int e = ::fstat(fd, &st) != 0 ? derniereErreur() : 0;
    // A second hard link rules the file out, since a write through the other name would change it
    // as well. Comparing sizes first avoids reading files that cannot match; two empty files are
    // equal without entering the loop.
    egal = e == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && static_cast<std::uint64_t>(st.st_size) == taille;
    char a[1 << 12], b[1 << 12];
    for (std::uint64_t fait = 0; egal && fait < taille;) {
        std::size_t voulu = taille - fait < sizeof a ? static_cast<std::size_t>(taille - fait) : sizeof a;
        ssize_t n = lireA(source.fd, a, voulu, fait);
        ssize_t m = lireA(fd, b, voulu, fait);
        if (n < 0 || m < 0) e = derniereErreur();
        // Reads of different lengths, or an empty one, count as a difference, which also ends the
        // loop when no progress is possible.
        egal = n > 0 && n == m && std::memcmp(a, b, static_cast<std::size_t>(n)) == 0;
        fait += static_cast<std::uint64_t>(n > 0 ? n : 0);
    }
    ::close(fd);
    if (e != 0) egal = false;
    return e;
}

int estFichierSeul(const char* chemin, bool& seul) {
    seul = false;
    struct stat st {};
    if (::lstat(chemin, &st) != 0) return derniereErreur();
    seul = S_ISREG(st.st_mode) && st.st_nlink == 1;
    return 0;
}

int regarder(const char* chemin, Etiquette& e) {
    struct stat st {};
    if (::lstat(chemin, &st) != 0) return derniereErreur();
    e = {S_ISREG(st.st_mode), S_ISDIR(st.st_mode), st.st_mode & 07777, st.st_dev, st.st_ino};
    return 0;
}

int proprietaireDuRepertoire(const char* chemin, Proprietaire& p) {
    struct stat st {};
    if (::stat(chemin, &st) != 0) return derniereErreur();
    p = {st.st_uid, st.st_gid};
    return 0;
}

int proprietaireDuFichier(const char* chemin, Proprietaire& p) {
    struct stat st {};
    if (::lstat(chemin, &st) != 0) return derniereErreur();
    if (!S_ISREG(st.st_mode)) return EINVAL;
    p = {st.st_uid, st.st_gid};
    return 0;
}

int estRepertoire(const char* chemin) {
    struct stat st {};
    if (::stat(chemin, &st) != 0) return derniereErreur();
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int peutModifier(const char* repertoire) {
    return ::faccessat(AT_FDCWD, repertoire, W_OK | X_OK, AT_EACCESS) == 0 ? 0 : derniereErreur();
}

int estLibre(const char* chemin) {
    struct stat st {};
    // lstat sees the link itself, so a link that leads nowhere still occupies the name.
    if (::lstat(chemin, &st) == 0) return EEXIST;
    return errno == ENOENT ? 0 : derniereErreur();
}

int peutEcrire(const char* chemin) {
    return ::faccessat(AT_FDCWD, chemin, W_OK, AT_EACCESS) == 0 ? 0 : derniereErreur();
}

// An existing file at the new name is replaced in one step. Both paths must be on the same file
// system, otherwise rename gives EXDEV.
int renommer(const char* de, const char* vers) { return std::rename(de, vers) == 0 ? 0 : derniereErreur(); }

int supprimer(const char* chemin) { return ::unlink(chemin) == 0 ? 0 : derniereErreur(); }

int lireDebut(const char* chemin, char* octets, std::size_t capacite, std::size_t& n) {
    n = 0;
    int fd = ::open(chemin, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return derniereErreur();
    struct stat st {};
    int e = ::fstat(fd, &st) != 0 ? derniereErreur() : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    // Stops at the capacity or at the end of the file, and adds no final zero. A result of n equal
    // to capacite does not tell whether more follows, so a caller that must know has to ask for
    // one byte more than it accepts.
    while (e == 0 && n < capacite) {
        ssize_t k = ::read(fd, octets + n, capacite - n);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) e = derniereErreur();
        if (k <= 0) break;
        n += static_cast<std::size_t>(k);
    }
    ::close(fd);
    return e;
}

int cheminReel(const char* chemin, std::string& reel) {
    // Given a null buffer, realpath allocates the result, which is freed once copied.
    char* r = ::realpath(chemin, nullptr);
    if (!r) return derniereErreur();
    reel = r;
    std::free(r);
    return 0;
}

int creerRepertoire(const char* chemin) { return ::mkdir(chemin, 0700) == 0 ? 0 : derniereErreur(); }

int retirerRepertoire(const char* chemin) { return ::rmdir(chemin) == 0 ? 0 : derniereErreur(); }

int changerDroits(const char* chemin, mode_t droits) {
    // chmod follows links, so the rights changed are those of the target.
    return ::chmod(chemin, droits & 0777) == 0 ? 0 : derniereErreur();
}

int droitsDuRepertoire(const char* chemin, mode_t& droits) {
    struct stat st {};
    if (::stat(chemin, &st) != 0) return derniereErreur();
    droits = st.st_mode & 07777;
    return 0;
}

int prendreVerrou(const char* repertoire, int& fd) {
    fd = ::open(repertoire, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return derniereErreur();
    // Waits without a time limit while another holder keeps the lock. flock ties the lock to this
    // particular opening, so taking it twice in the same process would block on itself.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        // The error is saved before rendreVerrou, whose close could change errno.
        int e = derniereErreur();
        rendreVerrou(fd);
        return e;
    }
    return 0;
}

void rendreVerrou(int& fd) {
    // Closing the descriptor is what releases the lock.
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A rename survives a power cut for certain only once its directory is synchronised, so this comes
// after the renames. A descriptor passed in stays open, and with it the lock it may carry.
int synchroniserRepertoire(int fd, const char* chemin) {
    if (fd >= 0) return ::fsync(fd) == 0 ? 0 : derniereErreur();
    fd = ::open(chemin, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return derniereErreur();
    int e = ::fsync(fd) == 0 ? 0 : derniereErreur();
    ::close(fd);
    return e;
}
