# Raccourcis de magasin ; make help les liste. Chaque cible publique porte au-dessus d'elle
# une ligne « #: » qui la dit en une phrase ; make help n'en montre pas d'autre.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Des options de configuration en plus, par exemple CMAKE_OPTIONS=-DMAGASIN_WERROR=ON.
CMAKE_OPTIONS ?=
# L'en-tête de GoogleTest précompilé ne vaut que sur peu de cœurs (tests/CMakeLists.txt) :
# décidé sur les cœurs que make peut prendre, ceux que nproc voit.
PRECOMPILES ?= $(shell [ $(JOBS) -le 8 ] && echo ON || echo OFF)
CONFIGURER = cmake -S . -B $(BUILD) -DMAGASIN_TESTS_PRECOMPILES=$(PRECOMPILES) $(CMAKE_OPTIONS)
# ctest échoue s'il ne trouve aucun test (GoogleTest absent, ou un -R qui ne prend rien).
CTEST = ctest --output-on-failure --no-tests=error -j $(JOBS)
# Après ctest sur l'arbre $(1) : chaque test qui s'est abstenu, avec sa raison (ctest ne dit
# que « Skipped ») ; le statut de ctest est gardé.
sautes = statut=$$?; if grep -qs ' sauté : ' $(1)/Testing/Temporary/LastTest.log; then \
	  echo "Tests qui se sont abstenus, et pourquoi :"; \
	  grep -h ' sauté : ' $(1)/Testing/Temporary/LastTest.log | sort -u | sed 's/^/  /'; fi; exit $$statut
MAKEFLAGS += --no-print-directory
SHELL = /bin/bash

.PHONY: all help build run test san couverture bench bench-empreintes fuzz paquet format format-verifier tidy clean

all: build

#: cette liste des cibles
help:
	@awk '/^#: / { phrase = substr($$0, 4); next } \
	  phrase != "" && /^[a-z][a-z -]*:/ { split($$0, c, ":"); printf "  make %-22s %s\n", c[1], phrase } \
	  { phrase = "" }' $(firstword $(MAKEFILE_LIST))

#: construit le programme et les tests dans build/
build:
	$(CONFIGURER) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Seul le programme est construit, sans bruit ; les erreurs de construction restent affichées.
# Dans l'arbre de make test quand il s'y configure (le make test qui suit n'a plus que les
# tests à construire) ; sans GoogleTest, dans son propre arbre, tests coupés.
# La démo garde ses changements d'un lancement à l'autre : donnee/ n'est copiée qu'une fois ;
# rm -rf $(BUILD)/demo la remet à neuf.
#: construit le programme et le lance sur la boutique de démonstration
run:
	@mkdir -p $(BUILD)
	@{ if $(CONFIGURER); then arbre=$(BUILD); \
	   else cmake --preset programme -B $(BUILD)/programme && arbre=$(BUILD)/programme; fi && \
	   cmake --build $$arbre -j $(JOBS) --target magasin && echo "$$arbre" >$(BUILD)/arbre-du-programme; } \
	  >$(BUILD)/construction.log 2>&1 || { cat $(BUILD)/construction.log; exit 1; }
	@mkdir -p $(BUILD)/demo
	@if [ ! -d $(BUILD)/demo/donnee ]; then cp -r exemple/demo/donnee $(BUILD)/demo/donnee; fi
	@cd $(BUILD)/demo && "$(CURDIR)/$$(cat ../arbre-du-programme)/magasin"

#: construit et passe tous les tests, puis dit ceux qui se sont abstenus et pourquoi
test: build
	@(cd $(BUILD) && $(CTEST)); $(call sautes,$(BUILD))

# Comme l'intégration continue, avec plus de sessions au hasard.
SAN_SESSIONS ?= 10000
#: les tests sous AddressSanitizer et UndefinedBehaviorSanitizer (build-san)
san:
	cmake --preset sanitizers -DMAGASIN_FUZZ_SESSIONS=$(SAN_SESSIONS) $(CMAKE_OPTIONS) >/dev/null
	cmake --build build-san -j $(JOBS)
	@ctest --preset sanitizers -j $(JOBS); $(call sautes,build-san)

# Les tests sur une construction instrumentée (--coverage), puis gcovr sur src/ : chiffres
# des lignes et des branches, et un rapport HTML. Sous root, des tests lancent le programme
# sous nobody : ses compteurs sont créés d'avance par un lancement, et ouverts à tous, pour
# qu'il puisse les écrire sans s'en plaindre sur son erreur standard, que les tests comparent.
# Le test qui borne la taille des fichiers à 200 octets ne peut pas les écrire : il est laissé.
COUVERTURE = $(BUILD)/couverture
#: la couverture de src/ par les tests (lignes, branches), rapport HTML sous build/couverture/rapport/
couverture:
	@command -v gcovr >/dev/null || { echo "make couverture : gcovr est introuvable (Debian : apt install gcovr)" >&2; exit 1; }
	cmake -S . -B $(COUVERTURE) -DCMAKE_BUILD_TYPE=Debug -DMAGASIN_STATIQUE=OFF -DCMAKE_CXX_FLAGS=--coverage \
	  $(CMAKE_OPTIONS) >/dev/null
	cmake --build $(COUVERTURE) -j $(JOBS)
	find $(COUVERTURE) -name '*.gcda' -delete
	cd $(COUVERTURE) && ./magasin </dev/null >/dev/null 2>&1; find . -name '*.gcda' -exec chmod a+rw {} +
	cd $(COUVERTURE) && $(CTEST) -E '^Pannes\.EcritureCoupeeParLaLimiteDeTaille$$' >tests.log 2>&1 || \
	  { tail -20 tests.log; exit 1; }
	@mkdir -p $(COUVERTURE)/rapport
	gcovr -r . --object-directory $(COUVERTURE) --exclude-directories '.*/CompilerIdCXX' --filter src/ --print-summary \
	  --html-details $(COUVERTURE)/rapport/index.html
	@echo "rapport : $(COUVERTURE)/rapport/index.html"

#: mesures de production (instructions, temps, mémoire) et leurs budgets
bench:
	@cmake --preset programme -B build-release >/dev/null && \
	cmake --build build-release -j $(JOBS) --target magasin lanceur_mesure >/dev/null && \
	python3 bench/mesurer.py build-release/magasin build-release/lanceur_mesure bench/generer.py bench/empreintes.txt

#: réenregistre dans bench/empreintes.txt les octets que chaque session écrit
bench-empreintes:
	@cmake --preset programme -B build-release >/dev/null && \
	cmake --build build-release -j $(JOBS) --target magasin lanceur_mesure >/dev/null && \
	python3 bench/mesurer.py --enregistrer build-release/magasin build-release/lanceur_mesure bench/generer.py \
	  bench/empreintes.txt

FUZZ_SECONDES ?= 60
#: les chargeurs sous libFuzzer (clang), une minute, à partir du corpus des tests
fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DMAGASIN_LIBFUZZER=ON \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=all" >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzz_chargeurs
	rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus
	build-fuzz/tests/fuzz_chargeurs -max_total_time=$(FUZZ_SECONDES) -max_len=8192 -artifact_prefix=build-fuzz/ \
	  build-fuzz/corpus tests/corpus/chargeurs >build-fuzz/fuzz.log 2>&1 || { tail -40 build-fuzz/fuzz.log; exit 1; }
	@grep -E '^#[0-9]+[[:space:]]+DONE' build-fuzz/fuzz.log

#: le paquet Debian natif et reproductible, build-paquet/magasin_*.deb
paquet:
	@paquet/construire.sh build-paquet

SOURCES = $(shell git ls-files '*.cpp' '*.hpp')
#: met les sources en forme (clang-format)
format:
	clang-format -i $(SOURCES)
#: échoue sur toute ligne que clang-format reprendrait
format-verifier:
	@clang-format --dry-run -Werror $(SOURCES)

#: l'analyse statique de src/ par clang-tidy (.clang-tidy)
tidy:
	$(CONFIGURER) >/dev/null
	@git ls-files 'src/*.cpp' | xargs -P $(JOBS) -n 1 clang-tidy -p $(BUILD) --quiet --warnings-as-errors='*' \
	  2>&1 | grep -v "warnings generated" ; test $${PIPESTATUS[1]} -eq 0

#: supprime les arbres de construction
clean:
	rm -rf $(BUILD) build-release build-san build-fuzz build-paquet
