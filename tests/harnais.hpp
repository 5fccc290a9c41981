#pragma once
// Lance le magasin construit dans un répertoire temporaire neuf, avec des
// fichiers donnee/ donnés et une entrée scriptée par un tube, et rapporte
// sortie, erreur, statut et fichiers laissés dans donnee/.

#include <sys/types.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

struct Fichier {
    std::string nom;
    std::string contenu;
};

// Le contenu d'un répertoire : nom -> contenu ; un sous-répertoire vaut "<rep>", un lien
// symbolique "<lien cible>", un tube "<tube>", un fichier de plus de 16 Mio "<N octets>"
// (rien n'est suivi ni lu au-delà).
using Contenu = std::map<std::string, std::string>;

// Un lancement du programme. Le réglage par défaut est le cas ordinaire : une boutique, une
// entrée, rien d'autre ; chaque champ posé dit ce que le test change à ce cas. Un lancement
// qui agit dans le processus (avant exec, sous un autre compte, derrière une commande, sur un
// seul tube) passe par fork ; les autres par posix_spawn, plus léger sous les sanitizers.
struct Lancement {
    // La boutique.
    std::vector<Fichier> donnee;
    bool sansDonnee = false;  // pas de répertoire donnee/ du tout
    std::string repertoire;   // un répertoire de travail déjà prêt (donnee/ ignoré), gardé après
    std::function<void(const std::string&)> avant;  // prépare le répertoire (chemin absolu)
    std::function<void(const std::string&)> apres;  // après la fin du programme, avant de lire donnee/
    // Ce que le programme reçoit.
    std::string entree;
    std::vector<std::string> arguments;  // la ligne de commande après le nom du programme
    std::vector<std::string> devant;     // une commande qui lance le programme (strace ...)
    // Son processus.
    std::function<void()> dansEnfant;  // juste avant exec, dans le processus fils
    bool sansPrivileges = false;       // sous root : lancé en nobody, sur sa propre copie
    std::vector<unsigned> groupes;     // et, avec sansPrivileges, membre de ces groupes
    bool unSeulTube = false;           // l'erreur sur le tube de la sortie
    double retardLecture = 0;          // secondes avant de lire la sortie
    double delai = 10.0;               // secondes
};

struct Resultat {
    std::string sortie;
    std::string erreur;
    int statut = -1;  // statut de sortie, ou -1
    int signal = 0;   // signal qui a tué le programme, ou 0
    double cpu = 0;   // son temps de calcul, en secondes
    bool delaiDepasse = false;
    Contenu fichiers;                        // donnee/ après l'exécution
    Contenu voisins;                         // le répertoire de travail, hors donnee/ et la copie du programme
    std::map<std::string, unsigned> droits;  // et les droits de chaque fichier
    // Numéros d'inode de donnee/ avant et après : un fichier réécrit par
    // renommage change d'inode, un fichier laissé tel quel garde le sien.
    std::map<std::string, unsigned long> inodesAvant, inodes;
};

Resultat lancer(const Lancement& l);

// Sous root, quitte root (qui passe outre les droits) pour l'utilisateur nobody, membre des
// groupes donnés en plus du sien ; à appeler dans le fils, avant exec.
void quitterRoot(const std::vector<unsigned>& groupes = {});

// Le donnee/ donné et ses fichiers (liens compris, jamais suivis) à nobody, le compte d'un
// lancement sansPrivileges, quand le test est root ; sous un autre compte, ils sont déjà à lui.
void donnerANobody(const std::string& donnee);

// Comment un Processus est lancé.
struct OptionsProcessus {
    // Un descripteur donné au programme pour son erreur standard (le processus le prend et
    // le ferme chez lui), au lieu d'un tube lu par le test.
    int erreurImposee = -1;
    // Son entrée standard en O_NONBLOCK, comme un programme voisin l'aurait laissée.
    bool entreeNonBloquante = false;
    std::vector<std::string> devant = {};  // une commande qui lance le programme (strace ...)
};

// Un lancement dans un répertoire donné, dont on écrit l'entrée au fil du dialogue.
struct Processus {
    pid_t pid = -1;
    int entree = -1, sortie = -1, erreur = -1;
    std::string lueSortie, lueErreur;
    std::size_t vu = 0;  // ce que attendreSortie a déjà reconnu

    explicit Processus(const std::string& repertoire, const OptionsProcessus& options = {});
    ~Processus();
    Processus(const Processus&) = delete;
    Processus& operator=(const Processus&) = delete;

    void ecrire(const std::string& texte);
    // Lit jusqu'à voir 'texte' après ce qui a déjà été reconnu ; faux après 'delai' secondes.
    bool attendreSortie(const std::string& texte, double delai = 10.0);
    // Ferme l'entrée, lit tout, attend la fin : statut, signal, sortie et erreur.
    Resultat finir(double delai = 10.0);
};

// Le donnee/ d'une boutique dans le répertoire de travail 'rep' : ces fichiers, en 0644, sauf
// mdp.txt aux droits donnés.
void poserBoutique(const std::string& rep, const std::vector<Fichier>& fichiers, unsigned droitsMdp = 0644);

Contenu lireRepertoire(const std::string& chemin);
// Le contenu d'un fichier ; "<illisible : texte de l'erreur>" s'il ne peut pas être lu.
std::string lireFichier(const std::string& chemin);
void ecrireFichier(const std::string& chemin, const std::string& contenu);

// Le contenu attendu : les fichiers de départ, remplacés ou complétés par 'changes'.
Contenu attendu(const std::vector<Fichier>& depart, const std::vector<Fichier>& changes);

// Répertoire temporaire (sur /dev/shm si possible), supprimé à la destruction.
struct RepertoireTemporaire {
    std::string chemin;
    RepertoireTemporaire();
    ~RepertoireTemporaire();
    RepertoireTemporaire(const RepertoireTemporaire&) = delete;
    RepertoireTemporaire& operator=(const RepertoireTemporaire&) = delete;
};

// Un cas de bout en bout : fichiers de départ, entrée, sorties attendues, et
// les fichiers de donnee/ qui doivent avoir changé (les autres restent tels quels).
struct Cas {
    std::string nom;
    std::vector<Fichier> donnee;
    std::string entree;
    std::string sortie;
    std::string erreur;
    std::vector<Fichier> changes = {};
};

// GoogleTest nomme un cas par son nom plutôt que par ses octets.
inline void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

// Lance le cas et compare tout, octet pour octet.
void verifierCas(const Cas& c);
