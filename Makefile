# make run   - install what is missing, build, start billprint on its own data folder
# make test  - install what is missing, build, run every test
# make bench - build the benchmarks in $(BUILD)-bench/ and run them
# make deb   - build the Debian package billprint_<version>_amd64.deb in $(BUILD)/
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test bench deb clean

setup:
	@bash scripts/setup.sh

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/billprint

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILLPRINT_BENCH=ON -DBILLPRINT_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	@bash -o pipefail -c 'for b in $(BUILD)-bench/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done | tee $(BUILD)-bench/bench.log'
	@echo "== ratios (min / median / max of alternating pairs)"; grep '^ratio' $(BUILD)-bench/bench.log || true

deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD)-bench
