#!/usr/bin/env bash
# Configures and builds with CMake and Ninja (ccache when present):
#   program  the program alone, into build/
#   tests    the program and the tests, into build/
#   bench    the program and the benchmarks, into build/
#   fuzz     the core library and the fuzzing harnesses with clang and sanitizers, into build-fuzz/
# Usage: tools/build.sh program|tests|bench|fuzz
# The folders are $BUILD and $FUZZ_BUILD when set, $JOBS the parallel jobs (all cores), and
# $CMAKE_FLAGS extra options for CMake. Warnings in the tests' files count as errors only when
# CMAKE_FLAGS holds -DTOVAREL_TESTS_WERROR=ON (as .ci/run gives it): every build says OFF first, so
# CMake's cache does not carry the CI's choice over to a later build in the same folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
case ${1:-} in
  program) options=(-DTOVAREL_BUILD_TESTS=OFF -DTOVAREL_BUILD_BENCH=OFF) ;;
  tests) options=(-DTOVAREL_BUILD_TESTS=ON -DTOVAREL_BUILD_BENCH=OFF) ;;
  bench) options=(-DTOVAREL_BUILD_TESTS=OFF -DTOVAREL_BUILD_BENCH=ON) ;;
  fuzz)
    build=${FUZZ_BUILD:-build-fuzz}
    options=(-DTOVAREL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++)
    ;;
  *)
    echo "usage: $0 program|tests|bench|fuzz" >&2
    exit 2
    ;;
esac
# shellcheck disable=SC2086 # CMAKE_FLAGS holds several options
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" -DTOVAREL_TESTS_WERROR=OFF \
    ${CMAKE_FLAGS:-}
cmake --build "$build" -j "$jobs"
