# EBBMARK: every target sets up what it needs, so each works on a fresh Debian 12 machine.

BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: build run test install package clean

# Which of tools/bootstrap's sets of packages a target needs: running needs no test tools,
# so a build for running alone leaves the tests out of a build directory made for it.
PACKAGE_SET = run
TESTING = $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DBUILD_TESTING=OFF)
test: PACKAGE_SET = test
test: TESTING = -DBUILD_TESTING=ON
package: PACKAGE_SET = package

build:
	tools/bootstrap $(PACKAGE_SET)
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TESTING) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	tools/run $(BUILD_DIR)/ebbmark

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# DESTDIR, when given, is put before the prefix (staged installs).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package of the build (hardened like every build), installed under /usr, in
# $(BUILD_DIR): ebbmark_<version>-<revision>_<arch>.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The whole suite again under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
# Every report ends the process with status 86, which no test expects, so it fails the test;
# only leaks inside third-party libraries are suppressed (tools/lsan.supp).
.PHONY: test-sanitize
SANITIZE_DIR ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all
SANITIZE_ENV = \
	ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=86:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp

test-sanitize:
	tools/bootstrap test
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEBBMARK_WERROR=ON \
		-DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" \
		-DCMAKE_MODULE_LINKER_FLAGS="$(SANITIZE_FLAGS)" $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure --no-tests=error -j $(JOBS)

# The libFuzzer targets of fuzz/, built with clang under the same sanitizers, each run for
# FUZZ_SECONDS from its seed corpus; any crash or sanitizer report stops with the input kept.
.PHONY: fuzz
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_entry fuzz_profile fuzz_cli fuzz_harmonics

fuzz:
	tools/bootstrap fuzz
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DEBBMARK_WERROR=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ_TARGETS)
	for target in $(FUZZ_TARGETS); do fuzz/run $(FUZZ_DIR) $$target $(FUZZ_SECONDS) || exit 1; done

# Benchmarks of drawing, model, the importer, the headless modes' start-up, the window's
# start-up, memory and idling, ending with one table of goals, each with its spread.
# IDLE_SECONDS is how long the idle windows are watched (ten minutes; less for a quick look),
# START_RUNS how often each window program is started, COMMAND_ROUNDS how many rounds of the
# headless modes are run.
.PHONY: bench
BENCH_DIR ?= build-bench
IDLE_SECONDS ?= 600
BENCH_TARGETS = ebbmark ebbmark_bench ebbmark_bare_window ebbmark_window_probe \
	ebbmark_bare_command ebbmark_command_probe ebbmark-import-stations

bench:
	tools/bootstrap bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEBBMARK_BENCHMARKS=ON \
		$(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) -j $(JOBS) --target $(BENCH_TARGETS)
	START_RUNS="$(START_RUNS)" COMMAND_ROUNDS="$(COMMAND_ROUNDS)" \
		bench/run $(BENCH_DIR) $(IDLE_SECONDS)

clean:
	rm -rf $(BUILD_DIR)
