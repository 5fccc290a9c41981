# Raccourcis : make (construire), make run (démo), make test (tous les tests).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test clean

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

clean:
	rm -rf $(BUILD)
