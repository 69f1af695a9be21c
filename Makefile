# The README's two commands are tools/run and tools/test, which need nothing but bash and apt;
# `make run` and `make test` run the same. Each command installs only the Debian packages of its
# own use (tools/packages/): run, run + test, run + bench.
BUILD ?= build
JOBS ?= $(shell nproc)
# The sanitizer build of the core library and the fuzzing harnesses (clang, libFuzzer).
FUZZ_BUILD ?= build-fuzz
FUZZ_LIMITS ?= -timeout=10 -rss_limit_mb=2048
export BUILD JOBS FUZZ_BUILD

.PHONY: run test bench clean fuzz-build fuzz kill-saves

# Builds the program alone and opens the editor.
run:
	@tools/run

# Every test, then a bounded fuzzing run of every harness (a minute each, side by side).
test:
	@tools/test

fuzz-build:
	@tools/install-deps.sh run test
	@tools/build.sh fuzz

# A long fuzzing run: ten million inputs per harness (the row count's shared among its fonts).
# AddressSanitizer keeps the stack of every allocation it has seen; over millions of inputs those
# stacks alone pass the memory limit, so the long run keeps two frames of each (a finding is then
# run again alone, with full stacks).
fuzz: fuzz-build
	@ASAN_OPTIONS="$${ASAN_OPTIONS:-malloc_context_size=2}" tools/run-fuzz.sh $(FUZZ_BUILD) -runs=10000000 $(FUZZ_LIMITS)

# Saves killed 200 times at random moments (a 100 MiB document and every data file).
kill-saves:
	@tools/install-deps.sh run test
	@tools/build.sh tests
	@tools/kill-saves.sh $(BUILD) 200 100

bench:
	@tools/install-deps.sh run bench
	@tools/build.sh bench
	@bench/run.sh $(BUILD)

clean:
	@rm -rf $(BUILD) $(FUZZ_BUILD)

# The program and the test programs that hold the X tests (the end-to-end tests and the others
# named …OnX, labelled x11) built with AddressSanitizer and UBSan, and those tests run on them: a
# use after free, a double free or undefined behaviour ends the process and fails the run (leaks are
# not looked for: Qt and fontconfig keep memory to the end). tools/sanitize.sh says how.
SANITIZE_BUILD ?= build-sanitize
export SANITIZE_BUILD

.PHONY: sanitize
sanitize:
	@tools/install-deps.sh run test
	@tools/sanitize.sh
