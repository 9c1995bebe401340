# The two front doors: `make play` and `make test`. Both set the machine up first.
PRESET ?= $(if $(CI),asan,debug)
JOBS ?= $(shell nproc)
BUILD = build/$(PRESET)
WERROR = $(if $(CI),-DSWITCHBACK_WERROR=ON,)

FUZZ_SECONDS ?= 30

.PHONY: setup build test tsan play bench fuzz soak load-test release clean web serve-web bench-web install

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
	@if [ -n "$(CI)" ]; then $(MAKE) --no-print-directory tsan; fi

# The tests labelled threaded (adverts' callback thread, analytics' worker, games side by side)
# under ThreadSanitizer; only their program is built.
tsan: setup
	@cmake --preset tsan >/dev/null
	@cmake --build build/tsan -j $(JOBS) --target switchback_threaded_tests
	@ctest --preset tsan -j $(JOBS)

play: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS) --target switchback
	@build/release/switchback $(ARGS)

bench: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS)
	@for b in build/release/bench_*; do tests/with_display.sh $$b; done

# Every fuzz target, built with clang's libFuzzer, for FUZZ_SECONDS each.
fuzz: setup
	@cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@for t in build/fuzz/fuzz_*; do [ -x "$$t" ] || continue; echo "== $$t"; \
	  tools/fuzz.sh $$t --seconds $(FUZZ_SECONDS) >$$t.log 2>&1 || { tail -n 40 $$t.log; exit 1; }; \
	  grep -E '^(Done|stat::number_of_executed_units)' $$t.log; done

# A long autoplay run with retries (SOAK_FRAMES, default a million): resident memory as it goes.
SOAK_FRAMES ?= 1000000
soak: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS) --target switchback
	@tools/soak.sh build/release/switchback $(SOAK_FRAMES)

# The leaderboard server under load on loopback: SUBMISSIONS=10000 by default. With CLUSTER=1,
# three servers on a scratch PostgreSQL, one killed every ten seconds (SUBMISSIONS=20000 by default).
load-test: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS) --target switchback switchback-replayer switchback-server sb_server_load sb_cluster_load
ifeq ($(CLUSTER),1)
	@tools/cluster_load_test.sh build/release $(or $(SUBMISSIONS),20000) $(or $(WORKERS),2)
else
	@tools/server_load_test.sh build/release $(or $(SUBMISSIONS),$(if $(filter 1,$(ATTACK)),1000,10000)) $(or $(WORKERS),$(shell nproc)) $(or $(ATTACK),0)
endif

# The release build installed under PREFIX: bin/switchback, bin/switchback-server, share/switchback.
PREFIX ?= /usr/local
install: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS)
	@cmake --install build/release --prefix $(PREFIX)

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
