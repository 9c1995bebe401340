# The two front doors: `make play` and `make test`. Both set the machine up first.
PRESET ?= $(if $(CI),asan,debug)
JOBS ?= $(shell nproc)
BUILD = build/$(PRESET)
WERROR = $(if $(CI),-DSWITCHBACK_WERROR=ON,)

.PHONY: setup build test play bench release clean web serve-web bench-web

# The browser build: Debian's Emscripten into build/web, the page in build/web/dist.
WEB = build/web
PORT ?= 8080
# Its JavaScript optimiser needs Debian's node modules; its library cache must be writable.
WEB_ENV = NODE_PATH=/usr/share/nodejs \
  EM_CACHE=$(if $(shell test -w /usr/share/emscripten/cache && echo y),/usr/share/emscripten/cache,$(CURDIR)/build/emcache)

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
	@if [ ! -w /usr/share/emscripten/cache ] && [ ! -d build/emcache ]; then \
	  mkdir -p build && cp -r /usr/share/emscripten/cache build/emcache; fi
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@$(WEB_ENV) cmake --build $(WEB) -j $(JOBS) -- --no-print-directory
	@echo "web: the page is in $(WEB)/dist"

serve-web: web
	@node web/serve.js $(WEB)/dist $(PORT)

bench-web: web
	@node tests/web/page_bench.js $(WEB)/dist
