# Raccourcis : make (construire), make run (démo), make test (tous les tests), make san (les tests
# sous sanitizers), make bench (mesures), make fuzz (libFuzzer), make paquet (paquet Debian),
# make format (mise en forme des sources), make tidy (analyse statique).
BUILD ?= build
GENERATEUR ?= ../shared/bench/gen_bench.py
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Des options de configuration en plus, par exemple CMAKE_OPTIONS=-DMAGASIN_WERROR=ON.
CMAKE_OPTIONS ?=
# ctest échoue s'il ne trouve aucun test (GoogleTest absent, ou un -R qui ne prend rien).
CTEST = ctest --output-on-failure --no-tests=error -j $(JOBS)
MAKEFLAGS += --no-print-directory
SHELL = /bin/bash

.PHONY: all build run test san bench bench-empreintes fuzz paquet format format-verifier tidy clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_OPTIONS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Seul le programme est construit, dans son propre arbre, tests coupés (GoogleTest n'y est pas
# nécessaire), sans bruit ; les erreurs de construction restent affichées.
# La démo garde ses changements d'un lancement à l'autre : donnee/ n'est copiée qu'une fois ;
# rm -rf $(BUILD)/demo la remet à neuf.
run:
	@mkdir -p $(BUILD)
	@{ cmake --preset programme -B $(BUILD)/programme && \
	   cmake --build $(BUILD)/programme -j $(JOBS) --target magasin; } >$(BUILD)/construction.log 2>&1 \
	  || { cat $(BUILD)/construction.log; exit 1; }
	@mkdir -p $(BUILD)/demo
	@if [ ! -d $(BUILD)/demo/donnee ]; then cp -r exemple/demo/donnee $(BUILD)/demo/donnee; fi
	@cd $(BUILD)/demo && ../programme/magasin

test: build
	cd $(BUILD) && $(CTEST)

# Les tests sous AddressSanitizer et UndefinedBehaviorSanitizer, comme l'intégration continue.
SAN_SESSIONS ?= 10000
san:
	cmake --preset sanitizers -DMAGASIN_FUZZ_SESSIONS=$(SAN_SESSIONS) $(CMAKE_OPTIONS) >/dev/null
	cmake --build build-san -j $(JOBS)
	ctest --preset sanitizers -j $(JOBS)

# Le générateur de charge est partagé, à côté du dépôt : sans lui, make bench le dit et
# s'abstient, sauf sous l'intégration continue (CI=true), où il est exigé.
# make bench-empreintes réenregistre les octets attendus de chaque session.
bench bench-empreintes:
	@if [ ! -f $(GENERATEUR) ]; then \
	  echo "make bench : le générateur de charge $(GENERATEUR) est absent (il se place à côté du dépôt)" >&2; \
	  [ "$(CI)" != true ]; exit; fi; \
	cmake --preset programme -B build-release >/dev/null && \
	cmake --build build-release -j $(JOBS) --target magasin lanceur_mesure >/dev/null && \
	python3 bench/mesurer.py $(if $(filter bench-empreintes,$@),--enregistrer) build-release/magasin \
	  build-release/lanceur_mesure $(GENERATEUR) bench/empreintes.txt

# Les chargeurs sous libFuzzer (clang), une minute, à partir du corpus des tests.
FUZZ_SECONDES ?= 60
fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DMAGASIN_LIBFUZZER=ON \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=all" >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzz_chargeurs
	rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus
	build-fuzz/tests/fuzz_chargeurs -max_total_time=$(FUZZ_SECONDES) -max_len=8192 -artifact_prefix=build-fuzz/ \
	  build-fuzz/corpus tests/corpus/chargeurs >build-fuzz/fuzz.log 2>&1 || { tail -40 build-fuzz/fuzz.log; exit 1; }
	@grep -E '^#[0-9]+[[:space:]]+DONE' build-fuzz/fuzz.log

# Le paquet Debian natif et reproductible : build-paquet/magasin_*.deb.
paquet:
	@paquet/construire.sh build-paquet

# Les sources mises en forme par clang-format ; make format-verifier échoue sur toute ligne à reprendre.
SOURCES = $(shell git ls-files '*.cpp' '*.hpp')
format:
	clang-format -i $(SOURCES)
format-verifier:
	@clang-format --dry-run -Werror $(SOURCES)

# L'analyse statique de src/ par clang-tidy (.clang-tidy), sur la base de compilation de $(BUILD).
tidy:
	cmake -S . -B $(BUILD) $(CMAKE_OPTIONS) >/dev/null
	@git ls-files 'src/*.cpp' | xargs -P $(JOBS) -n 1 clang-tidy -p $(BUILD) --quiet --warnings-as-errors='*' \
	  2>&1 | grep -v "warnings generated" ; test $${PIPESTATUS[1]} -eq 0

clean:
	rm -rf $(BUILD) build-release build-san build-fuzz build-paquet
