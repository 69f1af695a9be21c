#!/usr/bin/env bash
# Asks the program for its copied text over and over, several requests at once, with real xclip
# beside stress-ng, and checks every answer byte for byte against the file that was copied.
#
# For each size (MiB) a file of that many bytes of UTF-8 lines is opened in the program (build/
# Tovarel) on a virtual X desktop of its own (Xvfb + openbox), Select All and Copy are typed, and
# ROUNDS rounds of AT_ONCE simultaneous `xclip -o -selection clipboard` run while `stress-ng --cpu
# STRESS` keeps the machine busy. A request that has not ended after LIMIT seconds is killed and
# counts as failed. Prints each round's times, the load, and `cat`'s time for the same file.
#
# Usage: tools/clipboard-requests.sh [SIZE_MIB...]        (default: 24 100)
# Environment: ROUNDS (10), AT_ONCE (6), STRESS (4; 0 runs no stress-ng), LIMIT (600), BUILD (build)
# Needs Xvfb, openbox, xdotool, xclip and stress-ng (apt-get install stress-ng).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-10}
at_once=${AT_ONCE:-6}
stress=${STRESS:-4}
limit=${LIMIT:-600}
program=${BUILD:-build}/Tovarel
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(24 100)
for tool in Xvfb openbox xdotool xclip perl; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
if [[ $stress -gt 0 ]] && ! command -v stress-ng >/dev/null; then
  echo "stress-ng is not installed (apt-get install stress-ng)" >&2
  exit 2
fi
[[ -x $program ]] || { echo "$program is not built (tools/build.sh program)" >&2; exit 2; }

work=$(mktemp -d /tmp/tovarel-clipboard.XXXXXX)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

display=
for n in $(seq 90 190); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
[[ -n $display ]] || { echo "no free display number" >&2; exit 2; }
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
if [[ $stress -gt 0 ]]; then
  stress-ng --cpu "$stress" --quiet >/dev/null 2>&1 &
  pids+=($!)
fi

# Seconds since a time that `date +%s.%N` gave.
since() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }'; }

total=0
exact=0
for size in "${sizes[@]}"; do
  file=$work/copied-$size.txt
  # Lines of ASCII and of Japanese, Greek and an emoji: UTF-8 of every length.
  perl -CO -Mutf8 -e '
    my ($bytes) = @ARGV; my $n = 0; my $out = 0;
    while ($out < $bytes) {
      my $line = sprintf("line %08d of the copied text, 日本語 αβγ \x{1F600}\n", $n++);
      utf8::encode(my $b = $line); $out += length $b; last if $out > $bytes;
      utf8::decode($b); print $line;
    }' $((size << 20)) >"$file"
  bytes=$(stat -c %s "$file")
  home=$work/home-$size
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  # A runtime folder of its own: a program already running would be handed the file instead.
  HOME=$home XDG_RUNTIME_DIR=$home/runtime "$program" "$file" >"$work/program-$size.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  window=
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name "copied-$size" 2>/dev/null | head -1 || true)
    [[ -n $window ]] && break
    sleep 0.2
  done
  [[ -n $window ]] || { echo "the program's window did not show" >&2; exit 1; }
  xdotool windowactivate --sync "$window"
  sleep 2
  # An alert the opening may show (a checkup's finding) goes first.
  xdotool key --clearmodifiers Escape
  sleep 1
  xdotool key --clearmodifiers ctrl+a
  sleep 1
  xdotool key --clearmodifiers ctrl+c
  # Until the program holds the clipboard.
  for _ in $(seq 600); do
    xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q UTF8_STRING && break
    sleep 0.2
  done
  start=$(date +%s.%N)
  cat "$file" >/dev/null
  cat_time=$(since "$start")
  echo "== $size MiB ($bytes bytes): cat takes ${cat_time}s; load $(cut -d' ' -f1 /proc/loadavg)"
  for round in $(seq "$rounds"); do
    round_start=$(date +%s.%N)
    for i in $(seq "$at_once"); do
      (
        begun=$(date +%s.%N)
        if timeout "$limit" xclip -o -selection clipboard -t UTF8_STRING >"$work/out-$i" 2>"$work/err-$i" &&
          cmp -s "$file" "$work/out-$i"; then
          result=exact
        else
          result="FAILED ($(stat -c %s "$work/out-$i") bytes$(head -c 200 "$work/err-$i" | tr "\n" " "))"
        fi
        echo "$(since "$begun") $result" >"$work/result-$i"
      ) &
    done
    wait_for=()
    for job in $(jobs -p); do
      case " ${pids[*]} " in *" $job "*) ;; *) wait_for+=("$job") ;; esac
    done
    wait "${wait_for[@]}" 2>/dev/null || true
    line="round $round: $(since "$round_start")s, load $(cut -d' ' -f1 /proc/loadavg):"
    for i in $(seq "$at_once"); do
      read -r seconds result <"$work/result-$i"
      total=$((total + 1))
      [[ $result == exact ]] && exact=$((exact + 1))
      line+=" ${seconds}s $result;"
      rm -f "$work/out-$i"
    done
    echo "$line"
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    echo "the program is alive"
  else
    echo "the program ENDED"
  fi
  kill "$program_pid" 2>/dev/null || true
  rm -f "$file"
done
echo "$exact of $total requests byte-exact"
[[ $exact -eq $total ]]
