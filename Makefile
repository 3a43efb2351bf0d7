# Thin wrapper around CMake; the build lives in build/.
BUILD ?= build
TYPE ?= RelWithDebInfo
JOBS ?= 2
# ON makes any warning in the product code an error (CI).
WERROR ?= OFF

.PHONY: all deps configure build run package test test-sanitize fuzz clean bench

all: build

deps:
	@./tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) -DZELVANE_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the window and what it links: a first start need not wait for the tests.
# DIR: a folder to open, as `zelvane DIR` does.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zelvane
	@./tools/run-app $(BUILD) $(if $(DIR),"$(DIR)")

# The Debian package zelvane_<version>_<arch>.deb in $(BUILD) (CPack; see
# cmake/package.cmake); tools/check-package checks it.
package: build
	@cd $(BUILD) && cpack -G DEB

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer;
# Qt itself is not instrumented; leaks inside it would be suppressed by name
# in tools/lsan.supp.
SAN_BUILD ?= build-asan
test-sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZELVANE_SANITIZE=ON -DZELVANE_WERROR=$(WERROR) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=detect_leaks=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

# Bounded libFuzzer runs (needs clang); FUZZ_SECONDS per target.
fuzz: deps
	@./fuzz/run

clean:
	rm -rf $(BUILD) $(SAN_BUILD) build-fuzz

# Benchmarks: Release build in build-bench/, 100,000 files on the temporary disk.
bench:
	@./bench/run.sh
