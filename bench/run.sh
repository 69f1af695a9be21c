#!/usr/bin/env bash
# Runs every benchmark program of the build folder; each prints its own ratios against its baseline.
# launch_bench, among them, runs the whole program beside Kate in a private Xvfb desktop (a few
# minutes per pass: all cores, then two).
# A benchmark, or a part of one, that cannot run here (no X tools, no kate, no pcre2grep) prints
# "SKIPPED: what (why)"; those are named at the end, so that "Every goal met" never hides them.
# Exits non-zero when a benchmark failed or any goal was missed, and names them at the end.
set -uo pipefail
build=${1:-build}
shopt -s nullglob
found=0
failed=()
skipped=()
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for b in "$build"/bench/*_bench; do
  found=1
  name=$(basename "$b")
  echo "== $name (load average $(cut -d" " -f1-3 /proc/loadavg))"
  "$b" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    failed+=("$name (exit status $status)")
  elif grep -qE 'MISSED|DIFFER|FAILED|NOT LINEAR' "$log"; then
    failed+=("$name (a goal missed or an output differs)")
  fi
  while IFS= read -r line; do
    skipped+=("${line#SKIPPED: }")
  done < <(grep -E '^SKIPPED: ' "$log")
done
if [ $found -eq 0 ]; then
  echo "No benchmarks are built yet (is the build configured with TOVAREL_BUILD_BENCH=ON?)."
  exit 1
fi
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Benchmarks with a missed goal or a failure:"
  printf '  %s\n' "${failed[@]}"
  if [ ${#skipped[@]} -gt 0 ]; then
    echo "Skipped:"
    printf '  %s\n' "${skipped[@]}"
  fi
  exit 1
fi
if [ ${#skipped[@]} -gt 0 ]; then
  list=$(printf '%s, ' "${skipped[@]}")
  echo "Every goal met, but skipped: ${list%, }"
  exit 0
fi
echo "Every goal met."
