/*
 * Holds the standard output buffer and moves its bytes to the descriptor. Formatted text gathers
 * in the buffer and leaves through vider, which hands it to ecrireTout. A write error stays in
 * errnum and blocks further writes until viderSortie or viderSortieFinale clears it. Error
 * messages flush standard output first, so both streams keep their order.
 */
#include "app/sortie.hpp"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace {

char octetsSortie[1 << 16];

// Écrit tout sur le descripteur ; une erreur arrête ce vidage-ci (errnum la garde jusqu'au suivant).
void ecrireTout(Tampon& t, const char* octets, std::size_t n) {
    while (n > 0 && t.errnum == 0) {
        ssize_t k = ::write(t.fd, octets, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Sortie non bloquante pleine : attendre qu'elle se vide, puis reprendre.
                pollfd p{t.fd, POLLOUT, 0};
                // An interrupted poll also goes back to write, which asks again; any other poll
                // failure leaves its own errno to be recorded below.
                if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
            }
            t.errnum = errno;
            return;
        }
        octets += k;
        n -= static_cast<std::size_t>(k);
    }
}

char* poserMot(char* p, std::string_view mot) {
    std::memcpy(p, mot.data(), mot.size());
    return p + mot.size();
}

}  // namespace

namespace format_detail {

Tampon sortieStandard{octetsSortie, sizeof octetsSortie, STDOUT_FILENO};

char* poserReelLent(char* p, float x) {
    // Comparisons with a NaN are false, so its sign has to come from signbit.
    if (std::isnan(x)) return poserMot(p, std::signbit(x) ? "-nan" : "nan");
    if (std::isinf(x)) return poserMot(p, x < 0 ? "-inf" : "inf");
    return std::to_chars(p, p + LARGEUR_NOMBRE, static_cast<double>(x), std::chars_format::fixed, 2).ptr;
}

bool faireDeLaPlace(Tampon& t, std::size_t besoin) {
    // Without a descriptor nothing is emptied: the caller falls back to adding piece by piece,
    // where the excess is cut.
    if (t.fd < 0) return false;
    vider(t);
    return besoin <= t.capacite;
}

void ajouterOctets(Tampon& t, const char* octets, std::size_t n) {
    if (n > t.capacite - t.taille) {
        if (t.fd < 0) {
            n = t.capacite - t.taille;  // sans descripteur, ce qui dépasse est perdu
        } else {
            vider(t);
            // The buffer has just been emptied, so writing directly cannot overtake earlier text.
            if (n > t.capacite) {
                ecrireTout(t, octets, n);
                return;
            }
        }
    }
    if (n > 0) std::memcpy(t.octets + t.taille, octets, n);
    t.taille += n;
}

void erreurOctets(const char* octets, std::size_t n) {
    viderSortie();
    // The caller's bytes serve as an already full buffer, which vider only reads.
    Tampon t{const_cast<char*>(octets), n, STDERR_FILENO, n};
    vider(t);
}

}  // namespace format_detail

bool vider(Tampon& t) {
    if (t.fd >= 0) ecrireTout(t, t.octets, t.taille);
    // Reset even after a failure: unwritten bytes are dropped, so the room always comes back.
    t.taille = 0;
    return t.errnum == 0;
}

// Une sortie fermée ou pleine ne doit pas bloquer le dialogue : l'erreur est oubliée.
void viderSortie() {
    vider(format_detail::sortieStandard);
    format_detail::sortieStandard.errnum = 0;
}

int viderSortieFinale() {
    vider(format_detail::sortieStandard);
    int e = format_detail::sortieStandard.errnum;
    format_detail::sortieStandard.errnum = 0;
    return e;
}

void erreurTexte(std::string_view texte) { format_detail::erreurOctets(texte.data(), texte.size()); }

void ecrireOctets(std::string_view octets) {
    format_detail::ajouterOctets(format_detail::sortieStandard, octets.data(), octets.size());
}

std::size_t commencerSortieGardee(std::size_t besoin) {
    Tampon& t = format_detail::sortieStandard;
    if (besoin > t.capacite - t.taille) format_detail::faireDeLaPlace(t, besoin);
    // Read after the flush, which moves the start: with 65000 of 65536 bytes used, asking for 1000
    // empties the buffer and returns 0.
    return t.taille;
}

// The view points into the buffer itself, so use it before the next flush lets new text overwrite
// it.
std::string_view sortieGardee(std::size_t debut) {
    const Tampon& t = format_detail::sortieStandard;
    return {t.octets + debut, t.taille - debut};
}

std::string_view texteErreur(int errnum) { return std::strerror(errnum); }

void erreurSysteme(std::string_view etiquette, int errnum) { erreur<"%s: %s\n">(etiquette, texteErreur(errnum)); }
