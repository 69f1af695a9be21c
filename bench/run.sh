#!/usr/bin/env bash
# Runs every benchmark program of the build folder; each prints its own ratios against its baseline.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
found=0
for b in "$build"/bench/*_bench; do
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ $found -eq 1 ] || echo "No benchmarks are built yet."
