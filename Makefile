# Front door: every target installs what is missing first.
.PHONY: deps play test bench fuzz soak crash-test release debug clean web web-deps web-serve web-test

BENCH_ARGS ?=
PLAY_ARGS ?=
JOBS ?= $(shell nproc)
SOAK_GAMES ?= 1000
CRASH_KILLS ?= 1000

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

# The game under Xvfb, driven by script: each figure beside its budget.
MEASURE_ARGS ?=
measure: release
	python3 scripts/measure --build build/release $(MEASURE_ARGS)

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	bash scripts/run-fuzzers 60

# Long checks outside `make test` (which runs a short form of each).
soak: debug release
	bash scripts/soak $(SOAK_GAMES)

crash-test: debug
	bash scripts/crash-test $(CRASH_KILLS)

# The browser build (build/web). Its libraries are built once from Debian's
# sources (scripts/build-web-deps); its resources come from the release build.
WEB_PORT ?= 8080

web-deps:
	@JOBS=$(JOBS) bash scripts/build-web-deps

web: release web-deps
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

web-serve: web
	node web/serve.mjs build/web $(WEB_PORT)

# Debian's chromium driven by puppeteer-core; not part of `make test`.
web-test: web
	cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
	node tests/web/web-test.mjs

clean:
	rm -rf build
