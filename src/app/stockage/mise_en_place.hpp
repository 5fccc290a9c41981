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

// Verrou exclusif de donnee/ le temps de la vie du gardien ; une prise imbriquée ne bloque
// jamais. Prendre le verrou peut terminer un quitter interrompu : les temporaires que son
// journal nomme sont renommés sur leurs tables, et la reprise le dit. Tant qu'il est tenu,
// les messages du stockage sont retenus (retenir) ; ils sortent dans leur ordre quand il
// est rendu : rien ne le garde pendant qu'un terminal ou un tube plein fait attendre.
// Les parties des messages retenus, qui sortent dans cet ordre : ceux de la prise du verrou
// (la reprise, les chargements), puis ceux de chaque table d'une sauvegarde, dans l'ordre
// des tables.
constexpr int PRISE = -1;
constexpr int PARTIES_DE_TABLES = 3;

class VerrouDonnee {
public:
    VerrouDonnee();
    ~VerrouDonnee();
    VerrouDonnee(const VerrouDonnee&) = delete;
    VerrouDonnee& operator=(const VerrouDonnee&) = delete;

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

// Au début d'une sauvegarde de tables, sous son verrou et avant tout temporaire : le journal
// que la reprise a dû garder est retiré (donnee/ synchronisé) ; laissé, il ferait mettre en
// place le temporaire d'une sauvegarde tuée à côté des anciennes tables.
void retirerJournalGarde();

// Le temporaire écrit et sur le disque d'une table (son chemin "donnee/...").
struct Pret {
    const char* table;
    Temporaire* temporaire;
};
// Met en place ensemble, dans leur ordre : dès deux, leurs noms sur le disque puis un journal
// qui les nomme ; les renommages ; donnee/ synchronisé ; le journal retiré. erreurs[i] reçoit
// 0, ou l'erreur du renommage de prets[i] (son temporaire est alors supprimé).
void mettreEnPlace(const Pret* prets, int n, int* erreurs);

// Au démarrage d'une console : si donnee/ n'existe pas dans le répertoire de travail (absent,
// ou un lien qui ne mène nulle part), le dire ; le lancement continue.
void avertirSiDonneeAbsent();
