# Set-up, build and test on a Debian machine. `make run` and `make test` install what is missing.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD ?= build
SANBUILD ?= build-sanitize
WINBUILD ?= build-windows
FUZZBUILD ?= build-fuzz
# make fuzz: damaged copies of the example set through the console under the sanitizers.
FUZZ_CASES ?= 5000
FUZZ_SEED ?= 1
FUZZ_TIMEOUT ?= 20
FUZZ_JOBS ?= 3
# Above 0 where the GUI is built, or the native tests run, beside other work that should go first
# (make test).
GUI_NICENESS ?= 0
NATIVE_TEST_NICENESS ?= 0

# What quillon_console needs (make run), and what the tests, benchmarks, cross build and GUI tests add.
CONSOLE_PACKAGES := cmake make g++ libboost-dev libboost-program-options-dev
DEB_PACKAGES := $(CONSOLE_PACKAGES) libgtest-dev libgmock-dev \
                libbenchmark-dev g++-mingw-w64-x86-64-posix python3-periodictable python3-xraydb time \
                googletest wine wine64 xvfb xauth xdotool xinput x11-xserver-utils imagemagick locales \
                clang-tools-14
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps deps-console build test native-test sanitize fuzz check-windows windows-configure gui wine-prefix \
        gui-test gui-test-beside-native gui-bench gui-screenshot run format format-check clang-format-tool bench \
        bench-console clean

all: build

deps: PACKAGES = $(DEB_PACKAGES)
deps-console: PACKAGES = $(CONSOLE_PACKAGES)
deps deps-console:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# Configured again on every build, so that a build folder first made by `make run` (without the test
# libraries) gains the tests and benchmarks once they are installed.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The native build and its tests, the Windows tree, the Wine prefix and the graphical program's tests
# under Wine on a virtual display, each as soon as what it needs is there; each target's output is shown
# whole once it ends, and the status fails where any of them failed. The GUI build takes, at a lower
# priority, the processors that the native build's links leave idle; the native tests, which only keep
# processors busy, come below both the GUI build and the GUI tests, which wait on Wine's answers rather
# than on the processors: they run beside the native tests rather than after them.
test: deps
	@if command -v wine >/dev/null && command -v Xvfb >/dev/null; then \
	  $(MAKE) --no-print-directory -k -j 3 --output-sync=target native-test gui-test-beside-native \
	    GUI_NICENESS=10 NATIVE_TEST_NICENESS=15; \
	else \
	  $(MAKE) --no-print-directory native-test && \
	  echo "GUI tests skipped: wine or Xvfb is not installed (make deps installs them)"; \
	fi

# The native tests, after `make build`.
native-test: build
	@[ -x $(BUILD)/quillon_tests ] || { echo "quillon_tests was not built (GoogleTest not found)"; exit 1; }
	cd $(BUILD) && nice -n $(NATIVE_TEST_NICENESS) ctest --output-on-failure -j $(JOBS)

sanitize: deps
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON -DQUILLON_BENCH=OFF
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Thousands of damaged example sets, before a release. An optimised build with the sanitizers, so
# that a case takes about a second; a table of outcomes per file and kind of damage at the end.
fuzz: deps
	cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=ON -DQUILLON_BENCH=OFF
	cmake --build $(FUZZBUILD) -j $(JOBS) --target quillon_console quillon_data
	python3 tests/console/console_fuzz.py --console $(FUZZBUILD)/quillon_console --cases $(FUZZ_CASES) \
	  --seed $(FUZZ_SEED) --timeout $(FUZZ_TIMEOUT) --jobs $(FUZZ_JOBS) --table

# One Windows tree for the engine, quillon_gui and the GUI tests: the engine is cross-compiled once.
windows-configure: deps
	mkdir -p $(WINBUILD)/boost-include && ln -sfn /usr/include/boost $(WINBUILD)/boost-include/boost
	cmake -S . -B $(WINBUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DQUILLON_ENGINE_ONLY=OFF -DQUILLON_BOOST_INCLUDE=$(abspath $(WINBUILD))/boost-include

check-windows: windows-configure
	cmake --build $(WINBUILD) -j $(JOBS)

# The compilers' temporary files stay in the tree, out of the system's temporary folder.
gui: windows-configure
	mkdir -p $(WINBUILD)/tmp
	TMPDIR=$(abspath $(WINBUILD))/tmp nice -n $(GUI_NICENESS) cmake --build $(WINBUILD) -j $(JOBS) \
	  --target quillon_gui quillon_gui_tests window_probe quillon_codepage_tests

# The Wine prefix of the GUI tests, made once (about 30 s): tools/wine-xvfb.sh makes it on first use.
wine-prefix: deps
	tools/wine-xvfb.sh $(WINBUILD) true

# The GUI tests in shards that run at once, each in a virtual display and a Wine session of its own,
# and meanwhile the checks of the real program (tests/run_gui_tests.sh; QUILLON_GUI_TEST_SHARDS=N sets
# the number of shards). The comparison with the console's result files needs $(BUILD)/quillon_console
# (make test builds it).
RUN_GUI_TESTS = tools/wine-xvfb.sh $(WINBUILD) tests/run_gui_tests.sh $(WINBUILD) $(BUILD)
gui-test: gui
	$(RUN_GUI_TESTS)
# make test's: once the native build has made quillon_console for the comparison.
gui-test-beside-native: build gui wine-prefix
	$(RUN_GUI_TESTS)

# The GUI's responsiveness on the example: timer lateness while simulating, Stop latency, the time
# the spectrum view takes to draw each of its graphs.
gui-bench: gui
	tools/wine-xvfb.sh $(WINBUILD) bench/gui_responsiveness.sh $(WINBUILD)

# Pictures of the main window and of the spectrum view after a run of the example, for a human look:
# $(WINBUILD)/screenshots/*.png.
gui-screenshot: gui
	tools/wine-xvfb.sh $(WINBUILD) tools/gui-screenshot.sh $(WINBUILD)

# Only the console program and its data. The example runs on a copy next to the program (it reads its
# files relative to its own folder), with the fixed seed of the example's parameter file; the result
# files land in $(BUILD)/, and the headline figures are read back from them.
run: deps-console
	[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target quillon_console quillon_data
	rm -rf $(BUILD)/example && mkdir -p $(BUILD)/example
	cp examples/bulk_cu_20kev.* $(BUILD)/example/
	$(BUILD)/quillon_console example/bulk_cu_20kev.sim
	@examples/headline.sh $(BUILD)/bulk_cu_20kev
	@echo "Result files: $(abspath $(BUILD))/bulk_cu_20kev_* (debug log: $(abspath $(BUILD))/quillon_console_debuglog.txt)"

bench: build
	$(BUILD)/quillon_bench
	bench/console_bench.sh $(BUILD)

# The whole program on the example with 1000 electrons: electrons per second and peak memory.
bench-console: build
	bench/console_bench.sh $(BUILD)

FORMATTED = find $(wildcard src tests bench tools Quillon) \( -name '*.h' -o -name '*.cpp' \) -print0

clang-format-tool:
	@command -v clang-format >/dev/null || { $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq clang-format; }
format: clang-format-tool
	$(FORMATTED) | xargs -0 -r clang-format -i
# Fails, naming the places, when a file is not formatted as `make format` would write it.
format-check: clang-format-tool
	$(FORMATTED) | xargs -0 -r clang-format --dry-run -Werror

# The Wine prefix lives inside $(WINBUILD) and goes with it.
clean:
	rm -rf $(BUILD) $(SANBUILD) $(WINBUILD) $(FUZZBUILD)
