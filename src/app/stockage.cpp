#include "app/stockage.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/sortie.hpp"

namespace {

// Copie le fichier entier, tel quel, dans "chemin.bak".
bool copierSecours(std::FILE* source, const char* chemin, char (&secours)[256]) {
    if (std::snprintf(secours, sizeof secours, "%s.bak", chemin) >= static_cast<int>(sizeof secours))
        return false;
    if (std::fseek(source, 0, SEEK_SET) != 0) return false;
    std::FILE* copie = std::fopen(secours, "wb");
    if (!copie) return false;
    char tampon[1 << 14];
    bool ok = true;
    std::size_t n;
    while ((n = std::fread(tampon, 1, sizeof tampon, source)) > 0) {
        if (std::fwrite(tampon, 1, n, copie) != n) {
            ok = false;
            break;
        }
    }
    if (std::ferror(source)) ok = false;
    if (std::fclose(copie) != 0) ok = false;
    return ok;
}

}  // namespace

bool ouvrirChargement(Chargement& ch, const char* chemin) {
    ch.chemin = chemin;
    ch.source.f = std::fopen(chemin, "rb");
    ch.source.suivant = -2;
    return ch.source.f != nullptr;
}

bool resteALire(Chargement& ch) { return sauterBlancs(ch.source) == Lu::Ok; }

bool terminerChargement(Chargement& ch, bool lu_en_entier, bool apresTableauPlein) {
    std::FILE* f = ch.source.f;
    if (std::ferror(f)) {
        int cause = errno;
        std::fclose(f);
        errno = cause;
        return false;
    }
    char secours[256];
    if (!lu_en_entier && copierSecours(f, ch.chemin, secours)) {
        erreurf("%sAttention : le fichier %s n'a pas été lu en entier, copie conservée dans %s\n",
                apresTableauPlein ? "\n" : "", ch.chemin, secours);
    }
    std::fclose(f);
    return true;
}

bool commencerEcriture(Ecriture& e, const char* chemin, bool secret) {
    e.chemin = chemin;
    e.tampon.fd = -1;
    if (std::snprintf(e.temporaire, sizeof e.temporaire, "%s.tmp", chemin) >=
        static_cast<int>(sizeof e.temporaire)) {
        e.errnum = ENAMETOOLONG;
        return false;
    }
    struct stat ancien {};
    bool remplace = ::stat(chemin, &ancien) == 0;
    int fd = ::open(e.temporaire, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                    secret ? 0600 : 0666);
    if (fd < 0) {
        e.errnum = errno;
        return false;
    }
    mode_t droits = secret ? 0600 : (ancien.st_mode & 07777);
    if ((secret || remplace) && ::fchmod(fd, droits) != 0) {
        e.errnum = errno;
        ::close(fd);
        ::unlink(e.temporaire);
        return false;
    }
    e.tampon.fd = fd;
    e.tampon.taille = 0;
    e.tampon.errnum = 0;
    return true;
}

bool terminerEcriture(Ecriture& e) {
    bool ok = vider(e.tampon);
    if (!ok) e.errnum = e.tampon.errnum;
    if (ok && ::fsync(e.tampon.fd) != 0) {
        ok = false;
        e.errnum = errno;
    }
    if (::close(e.tampon.fd) != 0 && ok) {
        ok = false;
        e.errnum = errno;
    }
    e.tampon.fd = -1;
    if (ok && std::rename(e.temporaire, e.chemin) != 0) {
        ok = false;
        e.errnum = errno;
    }
    if (!ok) ::unlink(e.temporaire);
    return ok;
}
