# Thin wrapper over CMake presets; see README.md.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
FUZZ_SECONDS ?= 60
# FUZZ_RUNS=N runs each fuzz target N times instead of FUZZ_SECONDS seconds.
FUZZ_RUNS ?=

.PHONY: setup build run test asan bench fuzz format clean

setup:
	@scripts/setup

build: setup
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

run: build
	cd data && ../$(BUILD_DIR)/src/qxdesign

test: build
	ctest --preset $(PRESET)

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default
	bench/run_all

fuzz:
	@QX_SETUP_FUZZ=1 scripts/setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	tests/fuzz/run_all $(if $(FUZZ_RUNS),--runs $(FUZZ_RUNS),$(FUZZ_SECONDS))

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf build
