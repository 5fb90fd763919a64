# Everyday commands. `make run` and `make test` install what is missing first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
# ccache, when the machine has it, lets build folders share what they compiled.
CCACHE_LAUNCHERS = $(if $(shell command -v ccache),\
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: setup setup-program program build run test screenshots icons install clean

setup:
	./scripts/setup

setup-program:
	./scripts/setup program

# The program and its modules alone, from only the packages they need: what
# `make run` builds. A build folder configured for everything stays so.
program: setup-program
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLINKLOOM_PROGRAM_ONLY=ON \
	    $(CCACHE_LAUNCHERS); \
	fi
	cmake --build $(BUILD) --target linkloom

# Everything: the program, the tests, the fuzz targets, the benchmarks, the
# man page and what the package needs.
build: setup
	@if [ ! -f $(BUILD)/build.ninja ] || \
	    grep -q '^LINKLOOM_PROGRAM_ONLY:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLINKLOOM_PROGRAM_ONLY=OFF \
	    $(CCACHE_LAUNCHERS); \
	fi
	cmake --build $(BUILD)

run: program
	mkdir -p $(BUILD)/sample
	$(BUILD)/linkloom generate examples/favorites -o $(BUILD)/sample/links.htm

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j2

# `linkloom generate` measured against the I/O floor, on the command line and
# through the window, and the micro-benchmarks (README, Performance). Takes a
# few minutes; ends non-zero when a target is not met.
.PHONY: bench
bench: build
	cmake --build $(BUILD) --target bench

# The whole project built with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own folder, and its tests run there; the first report fails the test.
# Left out are the tests of what browsers and lintian make of the output
# (labels browser and package): the code they run is the generation's, which
# the unit, command-line, fault and watch tests run under the sanitizers too.
.PHONY: sanitize fuzz
SANITIZE_BUILD ?= build-sanitize
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:print_stacktrace=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
sanitize: setup
	@if [ ! -f $(SANITIZE_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLINKLOOM_SANITIZE=ON; \
	fi
	cmake --build $(SANITIZE_BUILD)
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j2 \
	  -LE 'browser|package'

# The generation's tests built with ThreadSanitizer in their own folder: the
# read, walk, render and window layers' unit tests, the fault tests and the
# command line's tests of generate, export and watch (not check, not the
# Qt window). The first report of a race or a deadlock fails the test.
.PHONY: tsan
TSAN_BUILD ?= build-tsan
TSAN_TARGETS = read_tests walk_tests render_tests generation_tests fault_tests cli_tests watch_tests
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# CTest runs only what TSAN_TARGETS built: the tests of a target not built
# carry no label. install_tests (label watch) needs the whole build.
TSAN_LABELS = 'unit|cli|fault|watch'
TSAN_EXCLUDE = '^Check|^install_tests$$|TheWindowModuleLoads'
tsan: setup
	@if [ ! -f $(TSAN_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLINKLOOM_TSAN=ON \
	    $(CCACHE_LAUNCHERS); \
	fi
	cmake --build $(TSAN_BUILD) --target $(TSAN_TARGETS)
	$(TSAN_ENV) ctest --test-dir $(TSAN_BUILD) --output-on-failure -j2 \
	  -L $(TSAN_LABELS) -E $(TSAN_EXCLUDE)

# The fuzz targets (fuzz/), built with clang and libFuzzer, each run for
# FUZZ_SECONDS on a copy of its seed corpus.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = shortcut_fuzzer page_fuzzer store_fuzzer
fuzz: setup
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DLINKLOOM_FUZZ=ON; \
	fi
	cmake --build $(FUZZ_BUILD) --target $(FUZZ_TARGETS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The three tabs of the window at a first start, to docs/tab-*.png, and the
# sample's modern page at phone and desktop widths, light and dark, to docs/modern-*.png.
screenshots: build
	cmake --build $(BUILD) --target screenshots

# The icon's PNG sizes, drawn again from data/icons/hicolor/scalable/apps/linkloom.svg.
icons: build
	cmake --build $(BUILD) --target icons

# The program, its menu entry and its icon; PREFIX=/usr/local for everyone.
PREFIX ?= $(HOME)/.local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, $(BUILD)/linkloom_<version>_<arch>.deb, for
# `sudo apt-get install ./$(BUILD)/linkloom_*.deb`.
.PHONY: package
package: build
	cmake --build $(BUILD) --target package

# Linkloom for 64-bit Windows, cross-compiled with mingw-w64 into a static
# executable, $(WINDOWS_BUILD)/linkloom.exe, beside the one DLL it needs,
# libplist-2.0.dll, built first from Debian's source package of libplist
# (scripts/windows-libplist; scripts/setup windows installs the compiler,
# the autotools and Wine). `make windows-test` also builds the tests and runs
# them under Wine, in a Wine prefix of the build folder's own
# ($(WINDOWS_BUILD)/wine), never the user's.
.PHONY: setup-windows windows windows-test
WINDOWS_BUILD ?= build-windows
setup-windows:
	./scripts/setup windows

windows: setup-windows
	scripts/windows-libplist $(WINDOWS_BUILD)
	@if [ ! -f $(WINDOWS_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(CCACHE_LAUNCHERS); \
	fi
	cmake --build $(WINDOWS_BUILD) --target linkloom

# A test that fails is run once more: now and then Wine starts a test's
# process that ends at once with nothing said (seen as a failure in 0.00 s,
# with no output); a test that fails twice fails the target, and the first
# failure stays in the log.
windows-test: windows
	cmake --build $(WINDOWS_BUILD)
	scripts/wine-ctest $(WINDOWS_BUILD) --output-on-failure -j2 --repeat until-pass:2

# What a Windows user downloads: $(WINDOWS_BUILD)/linkloom-<version>-win64.zip
# (linkloom.exe, libplist-2.0.dll, README.txt, LICENSE.txt,
# LICENSE-libplist.txt) and the installer
# $(WINDOWS_BUILD)/linkloom-<version>-win64.msi, built with wixl
# (packaging/windows/). `make windows-test` installs and removes it under Wine.
.PHONY: windows-package
windows-package: windows
	cmake --build $(WINDOWS_BUILD) --target windows_package

# The Windows executable under Wine and the Linux one write the same pages and
# exports from the bundled sample, byte for byte (CI runs it).
.PHONY: windows-same-output
windows-same-output: build windows
	scripts/windows-same-output $(BUILD) $(WINDOWS_BUILD)

# The three tabs of linkloom.exe's window under Wine at a first start, with
# the window manager's frame, to docs/windows-tab-*.png: a new Wine prefix
# and an X display (Xvfb with openbox) of the run's own.
.PHONY: windows-screenshots
windows-screenshots: windows
	scripts/windows-screenshots $(WINDOWS_BUILD) docs

# Formats every C and C++ source with the repository's .clang-format;
# `make format-check` only reports, and fails on any difference (CI runs it).
FORMAT_FILES = git ls-files '*.c' '*.cpp' '*.h'
.PHONY: format format-check
format:
	$(FORMAT_FILES) | xargs clang-format -i
format-check:
	$(FORMAT_FILES) | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
