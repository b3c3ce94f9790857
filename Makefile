# Thin wrapper around CMake: what the README's two commands run (tools/setup.sh run|test
# installs what is missing, make among it, then runs make run|test) and a few helpers.
JOBS ?= 2
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
FUZZ_SECONDS ?= 30

# The report's gnuplot scripts are UTF-8; under a locale that is not (a bare Debian sets none)
# gnuplot warns about it on every run, and the report tests fail on that word from gnuplot.
# C.UTF-8 comes with every Debian's libc.
ifneq ($(shell locale charmap 2>/dev/null),UTF-8)
export LC_ALL := C.UTF-8
endif

# CMake's makefiles run inside this make, which would have each of them print every folder it
# enters and leaves: hundreds of lines around the build's own.
export GNUMAKEFLAGS := --no-print-directory

.PHONY: all run test test-plain test-sanitize fuzz fuzz-smoke fuzz-regression bench memcheck \
	format clean prerequisites-run prerequisites-test answers

all: prerequisites-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVELKOR_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS)

# The Debian packages each of the two commands needs: installed when missing (as root),
# or a stop with the one line to run. Silent when everything is there.
prerequisites-run:
	@bash tools/prerequisites.sh run

prerequisites-test:
	@bash tools/prerequisites.sh test

# Build every program, then the tour on the bundled data, in a scratch copy of examples/
# ($(BUILD)/example): velkor's nine fits of the bundled example (the hundreds of lines they
# print go to velkor.log; its last two are Km and Vmax), the report of that fit, the import
# of the bundled EnzymeML document, and the comparison of the rate laws on the example.
# The tests are not configured, so this needs no GoogleTest.
EXAMPLE = $(BUILD)/example
ENZYMEML_EXAMPLE = examples/enzymeml/enzymeml-v2-example.json

run: prerequisites-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVELKOR_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS)
	@rm -rf $(EXAMPLE) && mkdir -p $(EXAMPLE) && cp examples/*.txt $(ENZYMEML_EXAMPLE) $(EXAMPLE)/
	@echo
	@echo "=== The tour, in $(EXAMPLE): a copy of examples/*.txt and $(ENZYMEML_EXAMPLE)"
	@echo
	@echo "=== 1. velkor fits the bundled example nine times; everything it prints goes to velkor.log"
	@echo "\$$ ../bin/velkor -f params.txt > velkor.log && tail -n 2 velkor.log"
	@cd $(EXAMPLE) && ../bin/velkor -f params.txt > velkor.log && tail -n 2 velkor.log
	@echo
	@echo "=== 2. velkor-report: the same fit, how well Km is determined, warnings, a picture"
	@echo "\$$ ../bin/velkor-report -f params.txt --time-unit s --conc-unit mM"
	@cd $(EXAMPLE) && ../bin/velkor-report -f params.txt --time-unit s --conc-unit mM
	@echo
	@echo "=== 3. velkor-import turns the bundled EnzymeML document into a problem folder"
	@echo "\$$ ../bin/velkor-import $(notdir $(ENZYMEML_EXAMPLE)) --species s1 -o enzymeml"
	@cd $(EXAMPLE) && ../bin/velkor-import $(notdir $(ENZYMEML_EXAMPLE)) --species s1 -o enzymeml
	@echo
	@echo "=== 4. velkor-compare: which rate law the bundled example supports"
	@echo "\$$ ../bin/velkor-compare -f params.txt --time-unit s --conc-unit mM"
	@cd $(EXAMPLE) && ../bin/velkor-compare -f params.txt --time-unit s --conc-unit mM
	@echo
	@echo "=== The verdict: $$(sed -n 's/^ *"verdict": *"\(.*\)",*$$/\1/p' $(EXAMPLE)/compare.json)"
	@echo "=== The pictures: $(EXAMPLE)/report.png and $(EXAMPLE)/compare.png (also as .svg)"
	@echo "=== Also written in $(EXAMPLE): velkor.log, out.dat, report.json, .tsv and .gp,"
	@echo "    compare.json, .tsv and .gp, the problem folder enzymeml/. The programs: $(BUILD)/bin/"

# Every test, once in a plain release build and once under AddressSanitizer and UBSan,
# then every seed of the fuzz corpora replayed by its fuzz targets.
test: test-plain test-sanitize fuzz-regression

test-plain test-sanitize fuzz: prerequisites-test

test-plain:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVELKOR_TESTS=ON
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELKOR_TESTS=ON -DVELKOR_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j$(JOBS)

# libFuzzer targets (clang); fuzz-smoke runs each for FUZZ_SECONDS.
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELKOR_TESTS=OFF -DVELKOR_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_all

fuzz-smoke: fuzz
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Each fuzz target fuzz_<kind> or fuzz_<kind>_c<N> runs once over every input kept in
# fuzz/corpus/<kind>/ (-runs=0: no fuzzing), so every finding kept there is a regression test.
# Fails when an input crashes, leaks, trips a sanitizer or hangs, or when no target has a corpus.
fuzz-regression: fuzz
	@failed=0; replayed=0; \
	for bin in $(FUZZ_BUILD)/bin/fuzz_*; do \
		[ -x "$$bin" ] || continue; \
		target=$${bin##*/}; kind=$$(echo "$${target#fuzz_}" | sed -E 's/_c[0-9]+$$//'); \
		corpus=$(CURDIR)/fuzz/corpus/$$kind; \
		if [ ! -d "$$corpus" ]; then echo "=== $$target: no fuzz/corpus/$$kind, skipped"; continue; fi; \
		echo "=== $$target: $$(ls -A "$$corpus" | wc -l) inputs of fuzz/corpus/$$kind"; \
		log=$(abspath $(FUZZ_BUILD))/fuzz-regression-$$target.log; \
		artifacts=$(abspath $(FUZZ_BUILD))/fuzz-regression-artifacts/$$target/; \
		mkdir -p "$$artifacts"; \
		if "$$bin" -runs=0 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$$artifacts" \
			"$$corpus" >"$$log" 2>&1; then replayed=$$((replayed + 1)); \
		else \
			echo "--- $$target failed; log: $$log"; \
			grep -E 'ERROR|runtime error|Test unit written|Running' "$$log" | tail -n 20; \
			failed=1; \
		fi; \
	done; \
	if [ $$replayed -eq 0 ] && [ $$failed -eq 0 ]; then \
		echo "no fuzz target with a seed corpus in $(FUZZ_BUILD)/bin"; failed=1; fi; \
	exit $$failed

bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELKOR_TESTS=OFF -DVELKOR_BENCH=ON
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	$(BENCH_BUILD)/bin/objective_bench
	$(BENCH_BUILD)/bin/plate_bench
	BUILD_DIR=$(abspath $(BENCH_BUILD)) bash bench/run-large.sh
	python3 bench/import_speed.py $(BENCH_BUILD)/bin/velkor-import

# The example under Valgrind's memcheck: no errors, no leaks.
memcheck: prerequisites-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVELKOR_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS) --target velkor
	rm -rf $(BUILD)/memcheck && mkdir -p $(BUILD)/memcheck && cp examples/*.txt $(BUILD)/memcheck/
	cd $(BUILD)/memcheck && valgrind --tool=memcheck --leak-check=full --show-leak-kinds=all \
		--errors-for-leak-kinds=all --error-exitcode=1 ../bin/velkor -f params.txt > stdout.txt

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The pictures' scripts of every bundled example written anew as their answer files
# (tests/answers/expected): after a change to a picture, look at the pictures, then commit.
answers: prerequisites-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS)
	rm -rf tests/answers/expected
	bash tests/answers/make_answers.sh $(BUILD)/bin tests/answers/expected

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
