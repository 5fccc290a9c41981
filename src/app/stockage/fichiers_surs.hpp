#pragma once
// Les primitives des fichiers sûrs : tous les appels système du stockage, et eux seuls ;
// aucune n'écrit de message. Elles rendent 0 ou un numéro d'erreur (errno), sauf
// SourceFichier::remplir (vrai tant qu'il y a à lire, l'erreur dans errnum) et les trois
// fonctions sans résultat qui ferment, abandonnent ou rendent le verrou. Un fichier lu l'est avec son
// empreinte, sans sa marque d'ordre UTF-8 de tête, et coupé au dernier blanc de son
// premier Mio s'il est plus grand.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/nombres.hpp"

constexpr std::size_t TAILLE_CHEMIN = 4096;  // PATH_MAX

// Le propriétaire et le groupe qu'un fichier mis en place reçoit.
struct Proprietaire {
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
};

// Un fichier de données lu en flot : chaque octet lu passe dans l'empreinte (64 bits),
// rien n'est lu au-delà de la taille qu'il avait à l'ouverture.
struct SourceFichier : SourceTamponnee<SourceFichier, 1 << 12> {
    int fd = -1;
    std::uint64_t empreinte = 0xcbf29ce484222325ULL;
    std::uint64_t lus = 0;
    std::uint64_t limite = 0;   // rien au-delà n'est lu
    std::uint64_t taille = 0;   // la taille à l'ouverture
    mode_t droits = 0;          // ses droits à l'ouverture (fstat du descripteur)
    Proprietaire proprietaire;  // et son propriétaire
    bool coupe = false;         // plus grand que la taille maximale : lu en partie seulement
    bool hacher = true;
    int errnum = 0;  // erreur de lecture, 0 sinon
    bool remplir();
};

// Ouvre (O_NOFOLLOW|O_NONBLOCK|O_NOCTTY) un fichier qui doit être ordinaire : ELOOP pour
// un lien, jamais suivi, EISDIR pour un répertoire, EINVAL pour un autre type ; saute une
// marque d'ordre UTF-8 en tête.
// Plus grand que tailleMax, il n'est lu que jusqu'au dernier blanc de ses tailleMax
// premiers octets : un nombre coupé à la limite n'est jamais lu raccourci.
int ouvrirDonnee(SourceFichier& s, const char* chemin, std::uint64_t tailleMax = UINT64_MAX);
// Lit tout ce qui reste jusqu'à la limite, pour compléter l'empreinte.
int lireReste(SourceFichier& s);
// Les octets du fichier jusqu'à sa limite, lus d'un coup depuis le début (sa marque d'ordre
// comprise), sans toucher à la lecture en flot.
int lireTout(const SourceFichier& s, std::string& octets);
// Revient au début pour une nouvelle lecture, sans refaire l'empreinte.
int rembobiner(SourceFichier& s);
void fermerDonnee(SourceFichier& s);

// chemin suivi de suffixe dans dest ; ENAMETOOLONG s'il ne tient pas.
int nommer(char (&dest)[TAILLE_CHEMIN], const char* chemin, const char* suffixe);

// Le temporaire d'un fichier : son chemin suivi de ".tmp", créé à neuf.
struct Temporaire {
    char chemin[TAILLE_CHEMIN] = {};
    int fd = -1;
};
// Les droits d'un fichier créé : ceux donnés moins le umask, ou ceux donnés exactement.
enum class Droits { MoinsLeUmask, Exacts };
// Crée cible.tmp avec O_CREAT|O_EXCL|O_NOFOLLOW, jamais à travers ce qui occupe ce nom :
// un reste (lien, tube, fichier d'un lancement tué) n'est supprimé que sur EEXIST, et la
// création tentée une fois de plus. Il reçoit le propriétaire et le groupe donnés (le
// groupe seul si le compte ne peut pas donner le fichier ; rien si ni l'un ni l'autre),
// puis ses droits ; de ceux-ci, seuls comptent lire, écrire et exécuter (mode & 0777).
int creerTemporaire(Temporaire& t, const char* cible, mode_t mode, Droits droits, const Proprietaire& p);
int ecrireTemporaire(Temporaire& t, const char* octets, std::size_t n);
// fsync puis fermeture : le contenu est sur le disque.
int finirTemporaire(Temporaire& t);
// Renomme le temporaire sur la cible ; en cas d'échec, il est supprimé.
int installerTemporaire(Temporaire& t, const char* cible);
// Le même, mais un temporaire qui n'a pas pu être renommé reste à sa place.
int renommerTemporaire(Temporaire& t, const char* cible);
// Ferme et supprime le temporaire, s'il existe encore.
void abandonnerTemporaire(Temporaire& t);

// Copie les 'taille' premiers octets de 'source' dans 'copie', par son temporaire
// (écrit, sur le disque, puis renommé) : un lien posé à ce nom est remplacé, jamais suivi.
int copierVers(const SourceFichier& source, const char* copie);
// egal reçoit vrai si 'nom' est un fichier ordinaire, sans autre lien, qui tient exactement
// les octets de 'source' jusqu'à sa limite.
int memeContenu(const char* nom, const SourceFichier& source, bool& egal);

// seul reçoit vrai si le chemin (sans suivre de lien) est un fichier ordinaire qui n'a pas
// d'autre lien ; 0, ou l'erreur de lstat (ENOENT s'il n'existe pas).
int estFichierSeul(const char* chemin, bool& seul);
// Ce que lstat dit d'un chemin (un lien n'est pas suivi).
struct Etiquette {
    bool ordinaire = false;  // un fichier ordinaire
    bool repertoire = false;
    mode_t droits = 0;  // st_mode & 07777
    dev_t dev = 0;
    ino_t ino = 0;
};
int regarder(const char* chemin, Etiquette& e);
// Le propriétaire d'un répertoire, lien suivi : celui du répertoire lui-même.
int proprietaireDuRepertoire(const char* chemin, Proprietaire& p);
// Le même, d'un fichier ordinaire seulement : EINVAL pour tout autre chose, un lien compris.
int proprietaireDuFichier(const char* chemin, Proprietaire& p);
// 0 si le chemin mène à un répertoire (stat, qui suit les liens), ENOTDIR s'il mène à autre
// chose, ou l'erreur de stat (ENOENT pour rien, ou un lien qui ne mène nulle part).
int estRepertoire(const char* chemin);
// faccessat(W_OK|X_OK, AT_EACCESS) : ce compte peut y créer, renommer et retirer des fichiers.
int peutModifier(const char* repertoire);
// 0 si le nom est libre (ENOENT), EEXIST sinon, ou l'erreur de lstat.
int estLibre(const char* chemin);
// faccessat(W_OK, AT_EACCESS) : ce qu'une ouverture en écriture déciderait.
int peutEcrire(const char* chemin);
int renommer(const char* de, const char* vers);
int supprimer(const char* chemin);
// Les premiers octets d'un fichier ordinaire (O_NOFOLLOW : un lien n'est pas lu).
int lireDebut(const char* chemin, char* octets, std::size_t capacite, std::size_t& n);

// Le chemin réel (absolu, chaque lien résolu) d'un chemin qui existe.
int cheminReel(const char* chemin, std::string& reel);
// Un répertoire neuf, en 0700 (EEXIST s'il y a déjà quelque chose à ce nom).
int creerRepertoire(const char* chemin);
int retirerRepertoire(const char* chemin);
// chmod : les droits exacts (& 0777) d'un chemin.
int changerDroits(const char* chemin, mode_t droits);
// Les droits du répertoire (stat, lien suivi) : st_mode & 07777.
int droitsDuRepertoire(const char* chemin, mode_t& droits);

// Verrou exclusif (flock) sur un descripteur du répertoire ; fd reçoit -1 en cas d'échec.
int prendreVerrou(const char* repertoire, int& fd);
void rendreVerrou(int& fd);
// fsync du répertoire : par son descripteur s'il est ouvert, sinon par son chemin.
int synchroniserRepertoire(int fd, const char* chemin);
