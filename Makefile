# Everyday commands. `make run` and `make test` install what is missing first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo

.PHONY: setup build run test clean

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

clean:
	rm -rf $(BUILD)
