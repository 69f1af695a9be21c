#!/usr/bin/env bash
# Runs every fuzzing harness of a sanitizer build side by side, each from its seed corpus
# (tests/fuzz/corpus/<target>/, copied, so the repository's corpus only grows by hand).
# Usage: tools/run-fuzz.sh <fuzz build folder> <libFuzzer options...>
# Fails when any harness finds a crash, a leak, a hang or a broken property, printing the
# reproducing input (hex) and where it was kept. The work folder in $TMPDIR (or /tmp) goes when
# the run ends; after a failure only the failed harnesses' logs and inputs stay, and the last line
# says where.
set -uo pipefail
build=$(cd "$1" && pwd) || exit 1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
harnesses=("$build"/tests/fuzz/*_fuzz)
if [[ ! -x ${harnesses[0]} ]]; then
    echo "run-fuzz: no harnesses in $build/tests/fuzz" >&2
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tovarel-fuzz.XXXXXX") || exit 1
declare -A pids
keep=0
# Harnesses still running when the run is interrupted are stopped before their folder goes.
# shellcheck disable=SC2317 # called by the trap
end() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait
    [[ $keep == 1 ]] || rm -rf "$work"
}
trap end EXIT
for harness in "${harnesses[@]}"; do
    name=$(basename "$harness" _fuzz)
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    cp -r "$root/tests/fuzz/corpus/$name/." "$work/$name/corpus/"
    (cd "$work/$name" && exec "$harness" "$@" -artifact_prefix="$work/$name/artifacts/" \
        "$work/$name/corpus" >"$work/$name/log" 2>&1) &
    pids[$name]=$!
done
failed=()
for name in "${!pids[@]}"; do
    if wait "${pids[$name]}"; then
        echo "fuzz $name: $(grep -Eo 'Done [0-9]+ runs' "$work/$name/log" | tail -1)"
        rm -rf "${work:?}/$name"
    else
        failed+=("$name")
        echo "fuzz $name: FAILED" >&2
        tail -n 40 "$work/$name/log" >&2
        for input in "$work/$name/artifacts"/*; do
            [[ -f $input ]] || continue
            echo "reproducing input ($input):" >&2
            od -An -tx1 -v "$input" | head -n 64 >&2
            echo "keep it as tests/fuzz/corpus/$name/<name> once mended" >&2
        done
        # The grown corpus is no part of the report.
        rm -rf "${work:?}/$name/corpus"
    fi
    unset "pids[$name]"
done
[[ ${#failed[@]} == 0 ]] && exit 0
keep=1
echo "run-fuzz: kept the log and inputs of ${failed[*]} in $work (remove it when done)" >&2
exit 1
