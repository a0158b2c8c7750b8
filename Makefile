# Thin wrapper over CMake presets. `make run` and `make test` are the two commands a new user needs.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: deps run build test test-tsan check format bench balance scorecard fuzz fuzz-build fuzz-keep crashtest soak clean install uninstall web web-serve test-web deb test-package screenshots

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

# The test programs that run the game's threads (the background writer and the saves, the art
# drawn on every core, the mixer fed by the sound card's thread), under ThreadSanitizer. CI runs
# it after `make test`.
TSAN_PROGRAMS = test_platform_storage test_content_art test_platform_audio
test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	@set -e; for t in $(TSAN_PROGRAMS); do echo "== $$t under ThreadSanitizer"; \
	  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 XDG_CACHE_HOME=$(CURDIR)/build/tsan/test-cache \
	  build/tsan/$$t --gtest_brief=1; done

# The static checks, all three must pass: every C++ file laid out as .clang-format says,
# clang-tidy (.clang-tidy: bugprone, performance, the analyzer) clean over the desktop build's
# sources, tests, benchmarks and tools, and the include-direction test over src/layers.txt.
# `make format` rewrites the files in place.
CXX_FILES = $(shell git ls-files '*.cpp' '*.hpp' '*.h' '*.c')
check: deps
	@tools/deps.sh clang-format clang-tidy desktop-file-utils appstream
	cmake --preset release
	@echo "== desktop entry and metainfo"
	@desktop-file-validate dist/*.desktop
	@appstreamcli validate --no-net --explain build/release/*.metainfo.xml
	@echo "== layout (.clang-format)"
	@clang-format --dry-run -Werror $(CXX_FILES)
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target test_layers
	@echo "== include direction"
	@./build/release/test_layers --gtest_brief=1
	@echo "== clang-tidy"
	@run-clang-tidy -p build/release -j $(JOBS) -quiet '$(CURDIR)/(src|tests|bench|tools)/' > build/release/tidy.log 2>&1 \
	  || { grep -E '(warning|error): ' build/release/tidy.log | sort -u; echo "clang-tidy: see build/release/tidy.log"; exit 1; }
	@echo "clang-tidy: clean"

format:
	@tools/deps.sh clang-format
	clang-format -i $(CXX_FILES)

# Every benchmark, then the scorecard of the performance goals.
bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target stardrift_bench
	./build/release/bench/stardrift_bench

# The campaign balance report: the autopilot plays the 60 levels from a fresh save (in scratch
# folders), once for each of 5 seeds, as each skill model (casual, steady, expert) on Normal and
# the casual one on Relaxed, up to 6 attempts a level; one JSON, its chart (a curve per model) and the printed tables
# (build/balance/balance.json). Not part of `make test`. BALANCE_ARGS="--levels 1-10 --runs 3"
# plays less, BALANCE_PILOTS=expert one model.
BALANCE_ARGS ?= --runs 5 --attempts 6
BALANCE_PILOTS ?= casual steady expert casual/relaxed
empty :=
space := $(empty) $(empty)
comma := ,
balance: build
	@mkdir -p build/balance
	./build/release/stardrift --balance $(BALANCE_ARGS) --pilot $(subst $(space),$(comma),$(strip $(BALANCE_PILOTS))) \
	  --report build/balance/balance.json

# Only the benchmarks the scorecard reads (a few minutes), then the scorecard.
SCORECARD_BENCHES = BM_LevelHeaviest|BM_LevelAllocations|BM_BulletStress|BM_SoaBulletKernel|BM_WindowHeaviestCpu|BM_WindowRealBullets/bullets:3000|BM_WindowLevelFirstFrame|BM_LaunchCold|BM_LaunchWarm|BM_IdleCpu
scorecard: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target stardrift_bench
	./build/release/bench/stardrift_bench --benchmark_filter='$(SCORECARD_BENCHES)'

# The kill test (tools/crashtest.cpp): the release game is killed CRASH_KILLS times over a
# scripted journey (win, purchase, pause, loss), a third of the kills inside its writes and a
# third between a win and its popup; after each kill the data folder must hold whole files, each
# the state before or after one change, and the two must agree about every won level.
CRASH_KILLS ?= 1000
crashtest: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target stardrift stardrift_crashtest
	./build/release/stardrift_crashtest --game build/release/stardrift --work build/crashtest \
	  --kills $(CRASH_KILLS) --jobs $(JOBS)

# The soak (tools/soak.cpp), under AddressSanitizer and UBSan: the autopilot plays the campaign
# (SOAK_LEVELS, through the map and the shop) and, at the same time in a second process,
# SOAK_FRAMES frames of endless mode (432000: two hours of game time), headless at full speed.
# Each prints its entity and pool peaks (per level, per ten minutes of endless), the peak
# memory and the median and worst frame, and fails on a sanitizer report, a leak, a figure that
# keeps growing, or a frame slower than ten times the median. Reports in build/soak/. Not part
# of `make test` (about half an hour: the endless part is the longer). SOAK_DIFFICULTY=hard
# plays both parts at that difficulty.
SOAK_LEVELS ?= 1-60
SOAK_FRAMES ?= 432000
SOAK_SEED ?= 1
SOAK_PILOT ?= expert
SOAK_DIFFICULTY ?= normal
SOAK_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0
soak: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS) --target stardrift_soak
	@mkdir -p build/soak
	@$(SOAK_ENV) build/asan/stardrift_soak campaign --levels $(SOAK_LEVELS) --seed $(SOAK_SEED) --pilot $(SOAK_PILOT) \
	  --difficulty $(SOAK_DIFFICULTY) --report build/soak/campaign.json >build/soak/campaign.log 2>&1 & c=$$!; \
	$(SOAK_ENV) build/asan/stardrift_soak endless --frames $(SOAK_FRAMES) --seed $(SOAK_SEED) --pilot $(SOAK_PILOT) \
	  --difficulty $(SOAK_DIFFICULTY) --report build/soak/endless.json >build/soak/endless.log 2>&1; e=$$?; \
	wait $$c; c=$$?; cat build/soak/campaign.log build/soak/endless.log; \
	echo "soak: campaign exit $$c, endless exit $$e"; test $$c -eq 0 -a $$e -eq 0

# libFuzzer targets for the readers of outside input, under AddressSanitizer and
# UndefinedBehaviorSanitizer (tools/fuzz.sh runs one). Each runs from its seeds, its kept corpus
# (fuzz/corpus/<target>/) and its regressions, for FUZZ_SECONDS, or for FUZZ_RUNS executions
# when that is given (then with no time limit unless FUZZ_SECONDS is given too); FUZZ_JOBS
# targets run at once, one process each. What a run finds goes to build/fuzz/corpus/<target>/,
# its output to build/fuzz/<target>.log, and one summary line a target (executions, cov, ft,
# exec/s) is printed. A crash, leak, sanitizer report, slow input (FUZZ_TIMEOUT s) or single
# allocation above FUZZ_MALLOC_MB (far more than any input of a few kilobytes asks for) fails
# `make fuzz` and leaves its input in build/fuzz/ (copy it to fuzz/regressions/<target>/, where
# the tests replay it). `make fuzz-keep` merges what the runs found into fuzz/corpus/
# (minimised: only inputs that add coverage are kept).
# Targets that need more of the engine (preferences, input scripts, replay files) link the
# libraries built by clang with the fuzzer's instrumentation in build/fuzz/lib.
# A nightly-sized run: make fuzz FUZZ_RUNS=10000000 FUZZ_JOBS=6
FUZZ_RUNS ?=
FUZZ_SECONDS ?= $(if $(FUZZ_RUNS),0,60)
FUZZ_JOBS ?= 1
FUZZ_MALLOC_MB ?= 32
FUZZ_RSS_MB ?= 2048
FUZZ_TIMEOUT ?= 10
FUZZ_CXX ?= clang++
FUZZ_FLAGS = -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
	-Isrc -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL \
	-DSTARDRIFT_VERSION=\"$$(sed -n 's/^project(stardrift VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)\"
FUZZ_TARGETS = list_file prefs level_script tuning_text input_script replay_file song_text
FUZZ_SRC_list_file = src/platform/storage/nrbf.cpp
FUZZ_SRC_level_script = src/play/level_script.cpp src/platform/storage/resources.cpp src/platform/storage/files.cpp \
	src/platform/storage/folders.cpp
FUZZ_SRC_tuning_text = src/platform/formats/tuning_text.cpp src/platform/formats/tuning_ranges.cpp
FUZZ_SRC_song_text = src/platform/music/score.cpp src/platform/music/music.cpp src/platform/synth/synth.cpp \
	$(FUZZ_SRC_tuning_text)
# Every floor's library (one a folder of src/, see src/layers.txt), linked as a group.
FUZZ_LIB = -Wl,--start-group build/fuzz/lib/libstardrift_*.a -Wl,--end-group
FUZZ_SRC_input_script = $(FUZZ_LIB) -lbox2d $$(pkg-config --libs sdl2 SDL2_ttf libpng)
FUZZ_SRC_replay_file = $(FUZZ_SRC_input_script)
FUZZ_SRC_prefs = $(FUZZ_SRC_input_script)

fuzz-build:
	@tools/deps.sh clang libclang-rt-14-dev
	@mkdir -p build/fuzz
	cmake -S . -B build/fuzz/lib -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
	  "-DCMAKE_CXX_FLAGS=-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
	cmake --build build/fuzz/lib -j $(JOBS) --target stardrift_launch stardrift_sdl
	@set -e; for t in $(FUZZ_TARGETS); do \
	  case $$t in \
	    list_file) src="$(FUZZ_SRC_list_file)";; \
	    prefs) src="$(FUZZ_SRC_prefs)";; \
	    level_script) src="$(FUZZ_SRC_level_script)";; \
	    tuning_text) src="$(FUZZ_SRC_tuning_text)";; \
	    song_text) src="$(FUZZ_SRC_song_text)";; \
	    input_script) src="$(FUZZ_SRC_input_script)";; \
	    replay_file) src="$(FUZZ_SRC_replay_file)";; \
	  esac; \
	  echo "== building $$t"; \
	  $(FUZZ_CXX) $(FUZZ_FLAGS) fuzz/$${t}_fuzz.cpp $$src -o build/fuzz/$${t}_fuzz; \
	done

fuzz: fuzz-build
	@printf '%s\n' $(FUZZ_TARGETS) | FUZZ_RUNS="$(FUZZ_RUNS)" FUZZ_SECONDS="$(FUZZ_SECONDS)" \
	  FUZZ_MALLOC_MB="$(FUZZ_MALLOC_MB)" FUZZ_RSS_MB="$(FUZZ_RSS_MB)" FUZZ_TIMEOUT="$(FUZZ_TIMEOUT)" \
	  xargs -P $(FUZZ_JOBS) -n 1 tools/fuzz.sh

fuzz-keep: fuzz-build
	@set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p fuzz/corpus/$$t build/fuzz/corpus/$$t; \
	  build/fuzz/$${t}_fuzz -merge=1 -use_counters=0 -max_len=1024 fuzz/corpus/$$t build/fuzz/corpus/$$t; \
	done

# Installs into DESTDIR/PREFIX (default /usr/local): bin/stardrift, share/stardrift/ (the assets),
# the desktop entry, the metainfo, the icons, the manual page and share/doc/stardrift/. It builds
# what is not built yet but installs nothing on the system: the packages it needs are set up by
# `make build`, `make run` or `make test` (tools/deps.sh). `make uninstall` with the same PREFIX
# and DESTDIR removes exactly what it installed.
install:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

uninstall:
	@tools/uninstall.sh build/release "$(PREFIX)" "$(DESTDIR)"

# The Debian package, build/deb/stardrift_<version>_<arch>.deb: a release build of its own in a
# distribution's games layout (/usr/games/stardrift, /usr/share/games/stardrift/, the fonts
# links to fonts-dejavu-core's), packed by CPack; only the game, its icons and its manual page
# are built. `make test-package` builds it,
# runs lintian on it (no errors allowed), unpacks it into a scratch folder (dpkg -x: a test does
# not install into the system), starts the unpacked game headless from its usr/games and checks
# its files; CI runs it.
DEB_CONFIGURE = -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
	-DSTARDRIFT_DATADIR=share/games/stardrift -DSTARDRIFT_DEBIAN=ON -DSTARDRIFT_SYSTEM_FONTS=ON \
	-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
deb: deps
	cmake -S . -B build/deb $(DEB_CONFIGURE) >/dev/null
	cmake --build build/deb -j $(JOBS) --target stardrift stardrift_icon_png stardrift_manual stardrift_debian_changelog
	cd build/deb && cpack -G DEB

test-package: deb
	@tools/deps.sh lintian desktop-file-utils appstream
	tools/package_test.sh build/deb

# The metainfo's screenshots (dist/screenshots/), made by the game itself from a fresh data
# folder; they are published under the project's page (CMakeLists.txt, STARDRIFT_HOMEPAGE).
screenshots: build
	@tools/screenshots.sh build/release/stardrift dist/screenshots

# The browser build (web/CMakeLists.txt with cmake/wasm32-wasi.cmake): build/web/ holds the page,
# its host script, the WASI shim from npm, the module and the packed assets. `make web-serve`
# serves it on every address of this machine (a phone on the same network can play it);
# `make test-web` plays it in headless chromium with a phone's viewport and touch.
WEB_PORT ?= 8000
web:
	@tools/web_deps.sh
	cmake -S web -B build/web-build -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/wasm32-wasi.cmake \
	  -DBOX2D_SOURCE_DIR=$(CURDIR)/build/web-src/box2d-2.4.1 >/dev/null
	cmake --build build/web-build -j $(JOBS)
	@mkdir -p build/web/wasi
	cp web/index.html web/host.js web/storage.js web/art-worker.js build/web/
	cp web/node_modules/@bjorn3/browser_wasi_shim/dist/*.js build/web/wasi/
	cp build/web-build/stardrift.wasm build/web/
	tools/web_pack.py assets build/web/assets.pack
	@echo "build/web/: module $$(stat -c %s build/web/stardrift.wasm) bytes, assets $$(stat -c %s build/web/assets.pack) bytes"

web-serve: web
	@echo "Serving build/web/ on port $(WEB_PORT): http://localhost:$(WEB_PORT)/"
	@for a in $$(hostname -I 2>/dev/null); do case $$a in *:*) ;; *) echo "  on this network: http://$$a:$(WEB_PORT)/";; esac; done
	cd build/web && python3 -m http.server $(WEB_PORT) --bind 0.0.0.0

test-web: web
	@tools/web_deps.sh --browser
	node web/test-web.mjs build/web build/web-test

clean:
	rm -rf build
