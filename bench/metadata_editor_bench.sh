#!/usr/bin/env bash
# Speed and memory of the metadata editor panel on the generated large record (20 000
# attributes with 4 enumerated values each, about 19 MB; bench/make_large_metadata.py), beside
# `quenmark format` and `xmllint --format` on the same record, offscreen.
#
# Goals:
#   - opening the record in the panel (Expand Used and the first paint included) within
#     1.5 x the time of `quenmark format` on it;
#   - selecting a row, collapsing and expanding a subtree of about 10 000 shown rows (one
#     near the start of the tree and one near its end), and a search step each under 100 ms;
#   - the peak memory of the program with the record open within 2 x that of xmllint.
# Wall times of the programs are the best of RUNS runs; the panel's own figures are the best
# of RUNS inside one run (metadata_editor_bench). Exit status 1 when a goal is missed.
#
# Usage: bench/metadata_editor_bench.sh [BUILD_DIR] [ATTRIBUTES] [VALUES_PER_ATTRIBUTE]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${1:-$ROOT/build}
ATTRIBUTES=${2:-20000}
VALUES=${3:-4}
RUNS=${RUNS:-3}
QUENMARK=$BUILD/standalone_editor/quenmark
BENCH=$BUILD/bench/metadata_editor_bench

for tool in xmllint python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "error: $tool is needed" >&2; exit 2; }
done
for program in "$QUENMARK" "$BENCH"; do
  [ -x "$program" ] || { echo "error: no $program (build it first)" >&2; exit 2; }
done
export QT_QPA_PLATFORM=offscreen

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
RECORD=$WORK/large.xml
python3 "$ROOT/bench/make_large_metadata.py" "$RECORD" "$ATTRIBUTES" "$VALUES"

# Runs a command RUNS times; prints "best-seconds peak-kilobytes".
measure() {
  local best="" peak=0
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/err.txt" ||
      { echo "error: $* failed:" >&2; cat "$WORK/err.txt" >&2; exit 1; }
    local wall kb
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$WORK/time.txt" |
           awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/time.txt")
    if [ -z "$best" ] || awk "BEGIN { exit !($wall < $best) }"; then best=$wall; fi
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  echo "$best $peak"
}

read -r xt xm < <(measure sh -c 'xmllint --format "$1" > "$2"' sh "$RECORD" "$WORK/xmllint.xml")
read -r qt qm < <(measure "$QUENMARK" format "$RECORD" -o "$WORK/quenmark.xml")
read -r _ pm < <(measure "$BENCH" "$RECORD" --open-only)
read -r _ rm < <(measure "$BENCH" "$RECORD" --record-only)
"$BENCH" "$RECORD" --runs "$RUNS" 2>/dev/null > "$WORK/panel.txt"

printf 'record: %s attributes, %s values each, %.1f MB\n' "$ATTRIBUTES" "$VALUES" \
  "$(awk "BEGIN { print $(stat -c %s "$RECORD") / 1048576 }")"
printf '%-34s %10s %10s\n' "" "seconds" "peak MB"
printf '%-34s %10s %10.1f\n' "xmllint --format" "$xt" "$(awk "BEGIN { print $xm / 1024 }")"
printf '%-34s %10s %10.1f\n' "quenmark format" "$qt" "$(awk "BEGIN { print $qm / 1024 }")"
printf '%-34s %10s %10.1f\n' "panel program, record open" "" "$(awk "BEGIN { print $pm / 1024 }")"
printf '%-34s %10s %10.1f\n' "the record alone (no panel)" "" "$(awk "BEGIN { print $rm / 1024 }")"
echo
printf '%-34s %10s %10s\n' "panel" "ms" "rows"
while read -r name ms rows; do
  printf '%-34s %10s %10s\n' "$name" "$ms" "${rows:-}"
done < "$WORK/panel.txt"
echo

status=0
open_ms=$(awk '$1 == "open+expand-used+paint" { print $2 }' "$WORK/panel.txt")
open_ratio=$(awk "BEGIN { printf \"%.2f\", $open_ms / 1000 / $qt }")
memory_ratio=$(awk "BEGIN { printf \"%.2f\", $pm / $xm }")
echo "open in the panel: $open_ratio x quenmark format (goal 1.5)"
awk "BEGIN { exit !($open_ratio > 1.5) }" && status=1
slow=$(awk '$1 != "open+expand-used+paint" && $1 != "relayout" && $2 >= 100 { print $1 " " $2 " ms" }' "$WORK/panel.txt")
if [ -n "$slow" ]; then
  echo "at or over 100 ms:"
  echo "$slow" | sed 's/^/  /'
  status=1
else
  echo "every step under 100 ms"
fi
echo "peak memory with the record open: $memory_ratio x xmllint --format (goal 2)"
awk "BEGIN { exit !($memory_ratio > 2) }" && status=1
if [ "$status" -ne 0 ]; then echo "goal missed"; else echo "goals met"; fi
exit "$status"
