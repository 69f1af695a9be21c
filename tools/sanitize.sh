#!/usr/bin/env bash
# Builds the program and the test programs that hold the X tests with AddressSanitizer and UBSan
# into $SANITIZE_BUILD (build-sanitize/) and runs those tests (label x11) on them.
# Every process of the run writes its AddressSanitizer report to a file of
# build-sanitize/sanitizer-reports/ rather than to its standard error: the program started by a test
# and the copies of the test program that run the steps report there too, even when the test that
# started them keeps none of their output. Any report fails the run and is printed at its end.
# (GCC's UBSan takes no log_path: it reports on standard error and ends the process with status 1,
# which the tests and the steps see.)
# Usage: tools/sanitize.sh (make sanitize); $JOBS the parallel jobs of the build (all cores).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${SANITIZE_BUILD:-build-sanitize}
jobs=${JOBS:-$(nproc)}
# Every test program that holds an X test: the folders of tests/ whose test files name one (the X
# tests are those of tests/CMakeLists.txt's x11 filter, "*OnX*:EndToEnd.*:PanelStacking.*").
mapfile -t x_dirs < <(grep -lE 'OnX|EndToEnd|PanelStacking' tests/*/*_test.cpp | xargs -n1 dirname | xargs -n1 basename |
    sort -u)
targets=(Tovarel)
for dir in "${x_dirs[@]}"; do targets+=("test_$dir"); done
started=$SECONDS

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVAREL_SANITIZE=ON \
    -DTOVAREL_BUILD_BENCH=OFF -DTOVAREL_TESTS_WERROR=OFF || exit 1
cmake --build "$build" -j "$jobs" --target "${targets[@]}" || exit 1
built=$SECONDS

reports=$(cd "$build" && pwd)/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# No leak check: Qt and fontconfig keep memory to the end. An error ends the process at once.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The X tests each start a server, a window manager and programs: a few at a time, as tools/test
# runs them, so that a loaded machine does not starve their waits.
x_jobs=$((jobs > 4 ? 4 : jobs))
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest -L x11 --output-on-failure --no-tests=error -j "$x_jobs")
tests=$?
# A test program that was not built stands in CTest's list as one test, "…_NOT_BUILT", without the
# label x11, so `ctest -L x11` passes over it in silence: any such placeholder of a program that
# holds X tests fails the run.
not_built=()
for dir in "${x_dirs[@]}"; do
    if (cd "$build" && ctest -N -R "^test_${dir}_NOT_BUILT" | grep -q "_NOT_BUILT"); then
        not_built+=("test_$dir")
    fi
done

found=$(find "$reports" -type f | sort)
for report in $found; do
    echo "== sanitizer report $report"
    cat "$report"
done
minutes() { echo "$(((($1) + 59) / 60)) min"; }
echo "tools/sanitize: build $(minutes $((built - started))), tests $(minutes $((SECONDS - built)))"
if [ -n "$found" ]; then
    echo "tools/sanitize: FAILED, $(echo "$found" | wc -l) sanitizer report(s) above" >&2
    exit 1
fi
if [ ${#not_built[@]} -ne 0 ]; then
    echo "tools/sanitize: FAILED, test programs that hold X tests were not built: ${not_built[*]}" >&2
    exit 1
fi
if [ $tests -ne 0 ]; then
    echo "tools/sanitize: FAILED, a test failed (ctest's list above)" >&2
    exit 1
fi
echo "tools/sanitize: passed, no sanitizer report"
