# Thin wrapper over CMake presets. `make run` and `make test` are the two commands a new user needs.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: deps run build test bench balance fuzz clean install uninstall

deps:
	@tools/deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	./build/release/stardrift $(ARGS)

test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target stardrift_bench
	./build/release/bench/stardrift_bench

# The campaign balance report: the autopilot plays the 60 levels from a fresh save (in scratch
# folders), once for each of 5 seeds; the JSON, its chart and the printed table. Not part of
# `make test`. BALANCE_ARGS="--levels 1-10 --runs 3" plays less.
BALANCE_ARGS ?= --runs 5
balance: build
	@mkdir -p build/balance
	./build/release/stardrift --balance $(BALANCE_ARGS) --report build/balance/balance.json

# libFuzzer targets for the readers of outside input, under AddressSanitizer and
# UndefinedBehaviorSanitizer. Each runs for FUZZ_SECONDS; a crash stops `make fuzz` and leaves
# its input in build/fuzz/ (copy it to fuzz/regressions/<target>/, where the tests replay it).
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= clang++
FUZZ_FLAGS = -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
	-Isrc -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL
FUZZ_TARGETS = list_file prefs level_script
FUZZ_SRC_list_file = src/platform/storage/nrbf.cpp
FUZZ_SRC_prefs = src/platform/storage/prefs.cpp src/platform/storage/files.cpp
FUZZ_SRC_level_script = src/play/level_script.cpp src/platform/storage/resources.cpp src/platform/storage/files.cpp
FUZZ_SEEDS_list_file = tests/storage/nrbf
FUZZ_SEEDS_prefs = fuzz/seeds/prefs
FUZZ_SEEDS_level_script = assets/levels

fuzz:
	@tools/deps.sh clang libclang-rt-14-dev
	@mkdir -p build/fuzz
	@set -e; for t in $(FUZZ_TARGETS); do \
	  case $$t in \
	    list_file) src="$(FUZZ_SRC_list_file)"; seeds="$(FUZZ_SEEDS_list_file)";; \
	    prefs) src="$(FUZZ_SRC_prefs)"; seeds="$(FUZZ_SEEDS_prefs)";; \
	    level_script) src="$(FUZZ_SRC_level_script)"; seeds="$(FUZZ_SEEDS_level_script)";; \
	  esac; \
	  echo "== building $$t"; \
	  $(FUZZ_CXX) $(FUZZ_FLAGS) fuzz/$${t}_fuzz.cpp $$src -o build/fuzz/$${t}_fuzz; \
	  mkdir -p build/fuzz/corpus/$$t; \
	  echo "== fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  build/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build/fuzz/$$t- build/fuzz/corpus/$$t $$seeds fuzz/regressions/$$t; \
	done

# Installs into DESTDIR/PREFIX (default /usr/local): bin/stardrift, share/stardrift/ (the assets),
# the desktop entry and the icon. `make uninstall` with the same PREFIX and DESTDIR removes them.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

uninstall: build
	@tools/uninstall.sh build/release "$(PREFIX)" "$(DESTDIR)"

clean:
	rm -rf build
