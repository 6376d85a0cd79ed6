# Front door: every target installs what is missing first.
.PHONY: deps play test bench fuzz soak crash-test release debug clean web web-res web-deps web-serve web-test scores scores-load install deb deb-test screenshots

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

# The scores server on SQLite at 127.0.0.1:8090, with the browser build when there is one.
SCORES_LISTEN ?= 127.0.0.1:8090
SCORES_DATA ?= build/scores-data
SCORES_ARGS ?=
scores: release
	./build/release/tintara-scores --listen $(SCORES_LISTEN) --data $(SCORES_DATA) \
	  $(if $(wildcard build/web/index.html),--web build/web) $(SCORES_ARGS)

# Load test against servers it starts (outside `make test`); see scripts/scores-load.
LOAD_ARGS ?=
scores-load: release
	python3 scripts/scores-load $(LOAD_ARGS)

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

# Only the generated resources of the native build go into the page.
web-res: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target assets

web: web-res web-deps
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# SCORES=1: the scores server serves the page and its API on one origin.
web-serve: web
ifeq ($(SCORES),1)
	./build/release/tintara-scores --listen 127.0.0.1:$(WEB_PORT) --data $(SCORES_DATA) --web build/web $(SCORES_ARGS)
else
	node web/serve.mjs build/web $(WEB_PORT)
endif

# Debian's chromium driven by puppeteer-core; not part of `make test`.
# The native game draws the reference screenshots.
web-test: web
	cmake --build --preset release -j $(JOBS) --target tintara tintara-scores-fake
	cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
	node tests/web/web-test.mjs

# The release build installed under PREFIX (DESTDIR, when given, is put before it).
PREFIX ?= /usr/local
install: release
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

# The .deb (CPack), built in build/deb with Debian's own flags (dpkg-buildflags with
# every hardening option, -O2), into build/deb/deb/, with lintian's findings. The flags
# are read when build/deb is first configured: `rm -rf build/deb` after changing them.
deb: deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" cmake --preset deb >/dev/null
	cmake --build --preset deb -j $(JOBS)
	rm -f build/deb/deb/*.deb
	cd build/deb && cpack -G DEB --config CPackConfig.cmake
	lintian --info build/deb/deb/*.deb || true

# The .deb unpacked into a throwaway root and started from there (not part of make test).
deb-test: deb release
	bash tests/packaging/deb-test build/deb/deb

# The README's screenshots (packaging/screenshots/), made headless by script.
screenshots: release
	bash scripts/screenshots build/release/tintara packaging/screenshots

clean:
	rm -rf build
