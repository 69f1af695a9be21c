#!/usr/bin/env bash
# Runs every benchmark program of the build folder; each prints its own ratios against its baseline.
# launch_bench, among them, runs the whole program beside Kate in a private Xvfb desktop (a few
# minutes); it says so and skips itself when X tools or kate are missing.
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
