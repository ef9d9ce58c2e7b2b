# The two commands of the README, the sanitizer run of CI, and the thread checks.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
TOLVAN = $(BUILD)/bin/tolvan

.PHONY: demo test sanitize tsan bench clean

demo:
	scripts/setup.sh $(BUILD)
	$(TOLVAN) demo

# The suites run a test more than there are cores: many of them wait on the
# test server, a lock or a program they started.
test:
	scripts/setup.sh $(BUILD)
	cd $(BUILD) && ctest --output-on-failure -j $$(( $$(nproc) + 1 ))

# The sanitizer build links the test programs from the objects of $(BUILD),
# which is brought up to date first: the programs' own code is compiled the
# same in both (cmake/TolvanHelpers.cmake), so it is compiled once.
sanitize:
	scripts/setup.sh $(BUILD)
	scripts/setup.sh $(ASAN_BUILD) -DTOLVAN_SANITIZE=ON -DTOLVAN_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
	  -DTOLVAN_TEST_OBJECTS_FROM=$(abspath $(BUILD))
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $$(( $$(nproc) + 1 ))

# The thread checks' build compiles every object itself: a program's own
# code must be instrumented too (the top CMakeLists.txt says why). Reports in
# the system's libraries that are not races of ours are in tests/tsan.supp.
tsan:
	scripts/setup.sh $(TSAN_BUILD) -DTOLVAN_TSAN=ON -DTOLVAN_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	cd $(TSAN_BUILD) && TSAN_OPTIONS="second_deadlock_stack=1 suppressions=$(abspath tests/tsan.supp)" \
	  ctest --output-on-failure -j $$(( $$(nproc) + 1 ))

bench:
	scripts/setup.sh $(BUILD) -DTOLVAN_BENCH=ON
	for b in $(BUILD)/bin/*_bench $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true
	/usr/bin/python3 bench/library/labour_reportlab.py 100000

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
