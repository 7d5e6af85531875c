# make run   - install what is missing, build, start billprint on its own data folder
# make test  - install what is missing, build, run every test
# make bench - build the benchmarks in $(BUILD)-bench/ and run them
# make fuzz  - build the fuzz targets with clang (ASan, UBSan) in $(BUILD)-fuzz/ and run
#              each for FUZZ_SECONDS (default 60) from its corpus in tests/fuzz/corpus/
# make deb   - build the Debian package billprint_<version>_amd64.deb in $(BUILD)/
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test bench deb fuzz clean
FUZZ_SECONDS ?= 60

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

fuzz: setup
	@command -v clang++ >/dev/null || apt-get install -y -q --no-install-recommends clang libclang-rt-14-dev
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBILLPRINT_FUZZ=ON -DBILLPRINT_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	@for t in $(BUILD)-fuzz/tests/fuzz/fuzz_*; do [ -f "$$t" ] && [ -x "$$t" ] || continue; \
	  n=$${t##*/fuzz_}; mkdir -p $(BUILD)-fuzz/corpus/$$n; \
	  echo "== fuzz_$$n for $(FUZZ_SECONDS) s"; \
	  QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fuzz/lsan.supp $$t -max_total_time=$(FUZZ_SECONDS) -timeout=1 -max_len=102400 -rss_limit_mb=4096 \
	    -artifact_prefix=$(BUILD)-fuzz/ $(BUILD)-fuzz/corpus/$$n tests/fuzz/corpus/$$n || exit 1; done

deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD)-bench
