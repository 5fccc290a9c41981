#pragma once
// La mise en place des fichiers de donnee/ : le verrou et la reprise d'un quitter
// interrompu, les messages retenus sous le verrou, les temporaires écrits sur le disque et
// renommés, le journal qui met plusieurs tables en place ensemble, et chaque fsync du
// répertoire. Ce qu'une table devient (chargée, relue, fusionnée, copiée) est ailleurs.

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <string>

#include "app/sortie.hpp"
#include "app/stockage/fichiers_surs.hpp"

// Les parties des messages retenus, qui sortent dans cet ordre : ceux de la prise du verrou
// (la reprise, les chargements), puis ceux de chaque table d'une sauvegarde, dans l'ordre
// des tables.
constexpr int PRISE = -1;
constexpr int PARTIES_DE_TABLES = 3;

// Ce que le journal en attente de la prise en cours fait d'une table.
struct Retenue {
    bool retenue = false;  // ni la table ni son temporaire ne sont touchés
    int illisible = 0;     // le journal n'a pas pu être lu : l'erreur de sa lecture, 0 sinon
};

// Le gardien de donnee/ : verrou exclusif le temps de sa vie, la reprise faite, le journal en
// attente connu. Toute lecture ou écriture de tables se fait sous lui ; une prise imbriquée ne
// bloque jamais et ne reprend rien, elle voit ce qu'a vu la première. Prendre le verrou termine
// un quitter interrompu : les temporaires que son journal nomme sont renommés sur leurs
// tables, et la reprise le dit ; un journal qu'elle ne peut pas terminer reste en attente et
// retient ses tables (retient). Tant qu'il vit, les messages du stockage sont retenus
// (retenir) ; ils sortent dans leur ordre quand il est rendu : rien ne le garde pendant qu'un
// terminal ou un tube plein fait attendre.
// Qui prend le verrou : une console (la reprise faite, et un verrou impossible dit une fois),
// un outil du propriétaire (la reprise faite ; un verrou impossible est sa raison de refuser),
// ou un examen qui n'écrit rien (ni reprise, ni message).
enum class Prise { Console, Outil, Examen };
class VerrouDonnee {
public:
    explicit VerrouDonnee(Prise prise = Prise::Console);
    ~VerrouDonnee();
    VerrouDonnee(const VerrouDonnee&) = delete;
    VerrouDonnee& operator=(const VerrouDonnee&) = delete;

    // Ce que le journal en attente fait de la table (son chemin "donnee/...").
    Retenue retient(const char* table) const;
    // Un journal en attente occupe son nom : aucun quitter n'y pose le sien.
    bool journalEnAttente() const;
    // Le verrou est pris (faux : donnee/ n'a pas pu être ouvert ou verrouillé).
    bool tenu() const;

private:
    std::string prise_;  // les messages retenus par le premier gardien, qui les dit en partant
    std::array<std::string, PARTIES_DE_TABLES> tables_;
    friend std::string* retenus(int partie);
};

// Le texte retenu d'une partie, ou nullptr quand aucun gardien ne vit.
std::string* retenus(int partie);

// Un message du stockage : retenu dans sa partie tant qu'un gardien vit, dit aussitôt sinon.
template <Format F, class... A>
void retenir(int partie, const A&... a) {
    if (std::string* texte = retenus(partie))
        ajouter<F>(*texte, a...);
    else
        erreur<F>(a...);
}

// fsync de donnee/, par le descripteur du verrou s'il est tenu.
void synchroniserDonnee();

// Le temporaire de la cible, créé à neuf, écrit et sur le disque, avec le propriétaire de ce
// qu'il remplacera ; supprimé en cas d'échec.
int preparerTemporaire(Temporaire& t, const char* cible, const char* octets, std::size_t n, mode_t mode, Droits droits);
// La cible remplacée d'un coup par ces octets, puis donnee/ synchronisé.
int remplacerFichier(const char* cible, const char* octets, std::size_t n, mode_t mode, Droits droits);

// Le temporaire écrit et sur le disque d'une table (son chemin "donnee/...").
struct Pret {
    const char* table;
    Temporaire* temporaire;
};
// Met en place ensemble, dans leur ordre : dès deux, leurs noms sur le disque puis un journal
// qui les nomme ; les renommages ; donnee/ synchronisé ; le journal retiré. Rend 0, ou
// l'erreur qui a empêché d'écrire le journal (un journal en attente à sa place compris) :
// rien n'est alors renommé et chaque temporaire est supprimé. erreurs[i] reçoit 0, ou
// l'erreur du renommage de prets[i] ; son temporaire reste à sa place si le journal le nomme,
// pour la reprise, et il est supprimé sinon.
int mettreEnPlace(const VerrouDonnee& verrou, const Pret* prets, int n, int* erreurs);

// Ce qui se trouve au nom du journal, lu sans rien reprendre : rien, autre chose qu'un fichier
// ordinaire, un fichier illisible (l'erreur), ou un journal lu et les tables qu'il nomme.
struct JournalTrouve {
    enum class Genre { Absent, PasOrdinaire, Illisible, Lu };
    Genre genre = Genre::Absent;
    int erreur = 0;
    std::array<bool, PARTIES_DE_TABLES> nomme{};
};
JournalTrouve trouverJournal();
// Le chemin de la table de ce rang, celui des parties des messages : "donnee/articles.txt" ...
const char* cheminDeTable(int rang);

// Au démarrage d'une console, juste après le choix : si donnee/ n'existe pas dans le
// répertoire de travail (absent, ou un lien qui ne mène nulle part), ou si ce compte ne peut
// pas y écrire, le dire ; le lancement continue.
void avertirSiDonneeAbsent();
