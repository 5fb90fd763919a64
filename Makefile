# Everyday commands. `make run` and `make test` install what is missing first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo

.PHONY: setup build run test screenshots icons install clean

setup:
	./scripts/setup

build: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); \
	fi
	cmake --build $(BUILD)

run: build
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

# The three tabs of the window at a first start, to docs/tab-*.png.
screenshots: build
	cmake --build $(BUILD) --target screenshots

# The icon's PNG sizes, drawn again from data/icons/hicolor/scalable/apps/linkloom.svg.
icons: build
	cmake --build $(BUILD) --target icons

# The program, its menu entry and its icon; PREFIX=/usr/local for everyone.
PREFIX ?= $(HOME)/.local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
