#pragma once
// Les tests qui échouent ou s'abstiennent lisiblement. Les comparaisons de bout en bout : la première ligne qui
// diffère, trois lignes de contexte avant elle et son décalage en octets, les octets invisibles rendus visibles
// (tabulation, échappement, \r, blancs de fin de ligne entre « ») ; jamais les transcriptions entières.
//
//     EXPECT_TEXTE(r.sortie, attendue);
//     EXPECT_FINIT_PAR(r.sortie, "Au revoir !\n");
//     EXPECT_FICHIERS(r.fichiers, attendus);

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harnais.hpp"

testing::AssertionResult memeTexte(const char* exprObtenu, const char* exprAttendu, const std::string& obtenu,
                                   const std::string& attendu);
testing::AssertionResult memesFichiers(const char* exprObtenus, const char* exprAttendus, const Contenu& obtenus,
                                       const Contenu& attendus);

testing::AssertionResult finitPar(const char* exprObtenu, const char* exprFin, const std::string& obtenu,
                                  const std::string& fin);

#define EXPECT_TEXTE(obtenu, attendu) EXPECT_PRED_FORMAT2(memeTexte, obtenu, attendu)
#define EXPECT_FINIT_PAR(obtenu, fin) EXPECT_PRED_FORMAT2(finitPar, obtenu, fin)
#define ASSERT_TEXTE(obtenu, attendu) ASSERT_PRED_FORMAT2(memeTexte, obtenu, attendu)
#define EXPECT_FICHIERS(obtenus, attendus) EXPECT_PRED_FORMAT2(memesFichiers, obtenus, attendus)

// Le nom complet du test en cours, tel que ctest -R le prend.
std::string nomDuTest();
// S'abstenir, en disant qui et pourquoi (la liste des tests sautés le montre).
#define SAUTER(raison) GTEST_SKIP() << nomDuTest() << " sauté : " << raison
// Les tests de pannes injectées (strace -e inject) s'abstiennent sans strace.
#define SAUTER_SANS_STRACE() \
    if (!straceDisponible()) SAUTER("strace absent")

bool straceDisponible();
// La commande qui lance le programme sous strace avec ces options (LeakSanitizer ne
// fonctionne pas sous ptrace : seule la recherche de fuites est coupée).
std::vector<std::string> sousStrace(const std::vector<std::string>& options);
