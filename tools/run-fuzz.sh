#!/usr/bin/env bash
# Runs every fuzzing harness of a sanitizer build side by side, each from its seed corpus
# (tests/fuzz/corpus/<target>/, copied, so the repository's corpus only grows by hand).
# Usage: tools/run-fuzz.sh <fuzz build folder> <libFuzzer options...>
# The row count's harness runs once for each of its fonts (TOVAREL_ROWS_FONT), side by side, each
# with its share of -max_total_time and -runs, so that it takes no more time than another harness:
# a mixture of all of them gives each font too few inputs to find what only that font does.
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
# The row count's fonts (kFontNames in tests/fuzz/RowsTargets.cpp): the view's own (Noto Sans CJK),
# DejaVu Sans and DejaVu Sans Mono, URW's Nimbus Sans, and Liberation Mono, Sans and Serif.
rows_fonts=("HiraKakuProN-W3" "DejaVu Sans" "DejaVu Sans Mono" "Nimbus Sans" "Liberation Mono" "Liberation Sans"
    "Liberation Serif")
# The options with the time and the count of inputs split into equal shares (of at least 1).
shares() {
    local count=$1 option
    shift
    for option in "$@"; do
        if [[ $option =~ ^-(max_total_time|runs)=([0-9]+)$ ]]; then
            local share=$((BASH_REMATCH[2] / count))
            echo "-${BASH_REMATCH[1]}=$((share > 0 ? share : 1))"
        else
            echo "$option"
        fi
    done
}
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
# Starts a run of `harness` (in the font `font` when not empty) from the corpus of `target`, in a
# folder of its own: a copy of the corpus, the inputs that broke it and the log.
start() {
    local run=$1 harness=$2 target=$3 font=$4
    shift 4
    mkdir -p "$work/$run/corpus" "$work/$run/artifacts"
    cp -r "$root/tests/fuzz/corpus/$target/." "$work/$run/corpus/"
    (
        cd "$work/$run" || exit 1
        [[ -z $font ]] || export TOVAREL_ROWS_FONT=$font
        exec "$harness" "$@" -artifact_prefix="$work/$run/artifacts/" "$work/$run/corpus" \
            >"$work/$run/log" 2>&1
    ) &
    pids[$run]=$!
}
for harness in "${harnesses[@]}"; do
    name=$(basename "$harness" _fuzz)
    if [[ $name == rows ]]; then
        mapfile -t options < <(shares "${#rows_fonts[@]}" "$@")
        for font in "${rows_fonts[@]}"; do
            start "$name ($font)" "$harness" "$name" "$font" "${options[@]}"
        done
    else
        start "$name" "$harness" "$name" "" "$@"
    fi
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
            echo "keep it as tests/fuzz/corpus/${name%% *}/<name> once mended (with the first byte" \
                "the property's message gives, if it gives one)" >&2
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
