#!/usr/bin/env bash
# Runs every benchmark program of the build folder; each prints its own ratios against its baseline.
# launch_bench, among them, runs the whole program beside Kate in a private Xvfb desktop (a few
# minutes); it says so and skips itself when X tools or kate are missing.
# Exits non-zero when a benchmark failed or any goal was missed, and names them at the end.
set -uo pipefail
build=${1:-build}
shopt -s nullglob
found=0
failed=()
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for b in "$build"/bench/*_bench; do
  found=1
  name=$(basename "$b")
  echo "== $name"
  "$b" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    failed+=("$name (exit status $status)")
  elif grep -qE 'MISSED|DIFFER|FAILED|NOT LINEAR' "$log"; then
    failed+=("$name (a goal missed or an output differs)")
  fi
done
if [ $found -eq 0 ]; then
  echo "No benchmarks are built yet (is the build configured with TOVAREL_BUILD_BENCH=ON?)."
  exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo
  echo "Benchmarks with a missed goal or a failure:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo
echo "Every goal met."
