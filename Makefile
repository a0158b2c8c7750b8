# Thin wrapper over CMake presets. `make run` and `make test` are the two commands a new user needs.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: deps run build test bench fuzz clean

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

clean:
	rm -rf build
