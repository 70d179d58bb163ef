# qel: `make run` builds and starts the server with the bundled data;
# `make test` builds and runs every test (plain and sanitizer builds).

BUILD     ?= build
SAN_BUILD ?= build-san
FUZZ_BUILD ?= build-fuzz
JOBS      ?= $(shell nproc)
PORT      ?= 5555
CMAKE_GEN  = -G Ninja

.PHONY: all setup build build-san build-fuzz run test test-plain test-san test-fuzz bench clean

all: build

setup:
	@sh tools/setup.sh

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-san: setup
	@cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQEL_SANITIZE=ON >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)

build-fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQEL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

run: build
	$(BUILD)/qelserver --port $(PORT)

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure --timeout 300 -j $(JOBS)

test-san: build-san
	ctest --test-dir $(SAN_BUILD) --output-on-failure --timeout 300 -j $(JOBS)

test-fuzz: build-fuzz
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure --timeout 300 -L fuzz -j $(JOBS)

test: test-plain test-san test-fuzz

bench: setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQEL_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
