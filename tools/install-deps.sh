#!/usr/bin/env bash
# Installs the Debian packages of the named lists of tools/packages/ that are not installed yet:
#   run    building and running the program
#   test   what the tests add
#   bench  what the benchmarks add
# Usage: tools/install-deps.sh run [test] [bench]
# Installing needs root: the script runs apt-get itself when run as root, through sudo otherwise.
# It waits for the package lock that a desktop's own updates may hold.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
  echo "usage: $0 run|test|bench..." >&2
  exit 2
fi
wanted=()
for list in "$@"; do
  file=$here/packages/$list.txt
  if [ ! -f "$file" ]; then
    echo "install-deps: no package list $file" >&2
    exit 2
  fi
  mapfile -t -O "${#wanted[@]}" wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$file")
done
missing=()
declare -A seen=()
for p in "${wanted[@]}"; do
  [ -n "${seen[$p]:-}" ] && continue
  seen[$p]=1
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=(env)
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: installing these packages needs root. Run this command as root once," >&2
  echo "or install sudo and give yourself its rights (as root: apt-get install sudo;" >&2
  echo "adduser $(id -un) sudo; then log in again)." >&2
  exit 1
fi
# Variables given on sudo's command line reach apt-get (sudo drops the caller's environment);
# the lock options make apt-get wait up to ten minutes for another package manager to finish.
apt=(DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
# apt-get update takes the package lists' lock, for which some versions do not wait: it is tried
# again while another update holds it.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in $(seq 1 60); do
  "${as_root[@]}" "${apt[@]}" update 2>&1 | tee "$log" && break
  if [ "$attempt" -eq 60 ] || ! grep -q 'Could not get lock' "$log"; then
    exit 1
  fi
  echo "Waiting for another package manager to finish..."
  sleep 10
done
"${as_root[@]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
