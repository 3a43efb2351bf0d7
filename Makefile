# Thin wrapper around CMake; the build lives in build/.
BUILD ?= build
TYPE ?= RelWithDebInfo
JOBS ?= 2

.PHONY: all deps configure build run test clean bench

all: build

deps:
	@./tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./tools/run-app $(BUILD)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# Benchmarks: Release build in build-bench/, 100,000 files on the temporary disk.
bench:
	@./bench/run.sh
