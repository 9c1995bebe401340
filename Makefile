# The two front doors: `make play` and `make test`. Both set the machine up first.
PRESET ?= $(if $(CI),asan,debug)
JOBS ?= $(shell nproc)
BUILD = build/$(PRESET)
WERROR = $(if $(CI),-DSWITCHBACK_WERROR=ON,)

.PHONY: setup build test play bench load-test release clean

setup:
	@scripts/setup

build: setup
	@cmake --preset $(PRESET) $(WERROR) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

play: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS) --target switchback
	@build/release/switchback $(ARGS)

bench: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS)
	@for b in build/release/bench_*; do tests/with_display.sh $$b; done

# The leaderboard server under load on loopback: SUBMISSIONS=10000 by default.
load-test: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS) --target switchback switchback-server sb_server_load
	@tools/server_load_test.sh build/release $(or $(SUBMISSIONS),10000)

clean:
	rm -rf build
