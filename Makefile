# Front door: every target installs what is missing first.
.PHONY: deps play test bench fuzz release debug clean

BENCH_ARGS ?=
PLAY_ARGS ?=
JOBS ?= $(shell nproc)

deps:
	@bash scripts/install-deps

release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

play: release
	./build/release/tintara $(PLAY_ARGS)

test: debug
	ctest --preset debug -j $(JOBS)

bench: release
	./build/release/bench/tintara_bench $(BENCH_ARGS)

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	bash scripts/run-fuzzers 60

clean:
	rm -rf build
