# Raccourcis : make (construire), make run (démo), make test (tous les tests), make bench (mesures).
BUILD ?= build
GENERATEUR ?= ../shared/bench/gen_bench.py
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test bench clean

all: build

build:
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# La démo garde ses changements d'un lancement à l'autre : donnee/ n'est copiée qu'une fois.
run: build
	@mkdir -p $(BUILD)/demo
	@if [ ! -d $(BUILD)/demo/donnee ]; then cp -r exemple/donnee $(BUILD)/demo/donnee; fi
	cd $(BUILD)/demo && ../magasin

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Configuration de production, mesurée sur la charge de référence, chaque chiffre à côté de son budget.
bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMAGASIN_TESTS=OFF >/dev/null
	cmake --build build-release -j $(JOBS)
	python3 bench/mesurer.py build-release/magasin build-release/lanceur_mesure $(GENERATEUR)

clean:
	rm -rf $(BUILD) build-release build-san
