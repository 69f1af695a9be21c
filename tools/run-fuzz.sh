#!/usr/bin/env bash
# Runs every fuzzing harness of a sanitizer build side by side, each from its seed corpus
# (tests/fuzz/corpus/<target>/, copied, so the repository's corpus only grows by hand).
# Usage: tools/run-fuzz.sh <fuzz build folder> <libFuzzer options...>
# Fails when any harness finds a crash, a leak, a hang or a broken property, printing the
# reproducing input (hex) and where it was kept.
set -uo pipefail
build=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tovarel-fuzz.XXXXXX")
harnesses=("$build"/tests/fuzz/*_fuzz)
if [[ ! -x ${harnesses[0]} ]]; then
    echo "run-fuzz: no harnesses in $build/tests/fuzz" >&2
    exit 1
fi
declare -A pids
for harness in "${harnesses[@]}"; do
    name=$(basename "$harness" _fuzz)
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    cp -r "$root/tests/fuzz/corpus/$name/." "$work/$name/corpus/"
    (cd "$work/$name" && "$harness" "$@" -artifact_prefix="$work/$name/artifacts/" \
        "$work/$name/corpus" >"$work/$name/log" 2>&1) &
    pids[$name]=$!
done
failed=0
for name in "${!pids[@]}"; do
    if wait "${pids[$name]}"; then
        echo "fuzz $name: $(grep -Eo 'Done [0-9]+ runs' "$work/$name/log" | tail -1)"
    else
        failed=1
        echo "fuzz $name: FAILED" >&2
        tail -n 40 "$work/$name/log" >&2
        for input in "$work/$name/artifacts"/*; do
            [[ -f $input ]] || continue
            echo "reproducing input ($input):" >&2
            od -An -tx1 -v "$input" | head -n 64 >&2
            echo "keep it as tests/fuzz/corpus/$name/<name> once mended" >&2
        done
    fi
done
[[ $failed == 0 ]] && rm -rf "$work"
exit $failed
