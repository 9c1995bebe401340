# The two front doors: `make play` and `make test`. Both set the machine up first.
PRESET ?= $(if $(CI),asan,debug)
JOBS ?= $(shell nproc)
BUILD = build/$(PRESET)
WERROR = $(if $(CI),-DSWITCHBACK_WERROR=ON,)

.PHONY: setup build test play bench release clean web serve-web bench-web

# The browser build: Debian's Emscripten into build/web, the page in build/web/dist.
WEB = build/web
PORT ?= 8080
# Its JavaScript optimiser needs Debian's node modules. Its library cache ships prebuilt and frozen
# (read-only use), so any user can build.
WEB_ENV = NODE_PATH=/usr/share/nodejs

setup:
	@scripts/setup

build: setup
	@cmake --preset $(PRESET) $(WERROR) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build web
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

play: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS) --target switchback
	@build/release/switchback $(ARGS)

bench: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS)
	@for b in build/release/bench_*; do tests/with_display.sh $$b; done

clean:
	rm -rf build

web: setup
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@$(WEB_ENV) cmake --build $(WEB) -j $(JOBS) -- --no-print-directory
	@echo "web: the page is in $(WEB)/dist"

serve-web: web
	@node web/serve.js $(WEB)/dist $(PORT)

bench-web: web
	@node tests/web/page_bench.js $(WEB)/dist
