# Raccourcis : make (construire), make run (démo), make test (tous les tests), make bench (mesures), make fuzz (libFuzzer).
BUILD ?= build
GENERATEUR ?= ../shared/bench/gen_bench.py
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test bench fuzz clean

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

clean:
	rm -rf $(BUILD) build-release build-san build-fuzz
