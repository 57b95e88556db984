#!/usr/bin/env bash
# Speed and memory of `quenmark format` against `xmllint --format`, side by side in one run,
# on the largest record in ../shared/samples/metadata and on a generated record of about
# 20 MB (thousands of attributes with enumerated domains). Each program runs three times
# per record; the table shows the best wall time and the peak resident memory (from
# /usr/bin/time -v), and the ratios. Goal: quenmark within 3 x xmllint in both.
#
# Usage: bench/format_bench.sh [QUENMARK] [ATTRIBUTES] [VALUES_PER_ATTRIBUTE]
#   QUENMARK defaults to build/standalone_editor/quenmark. Exit status 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
QUENMARK=${1:-$ROOT/build/standalone_editor/quenmark}
ATTRIBUTES=${2:-4200}
VALUES=${3:-25}
RUNS=3

for tool in xmllint python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "error: $tool is needed" >&2; exit 2; }
done
[ -x "$QUENMARK" ] || { echo "error: no quenmark at $QUENMARK (build it first)" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

INPUTS=()
SAMPLES=$ROOT/../shared/samples/metadata
if [ -d "$SAMPLES" ]; then
  LARGEST=$(ls -S "$SAMPLES"/*.xml | head -n 1)
  INPUTS+=("$LARGEST")
else
  echo "note: $SAMPLES is absent; only the generated record is measured" >&2
fi
python3 "$ROOT/bench/make_large_metadata.py" "$WORK/generated.xml" "$ATTRIBUTES" "$VALUES"
INPUTS+=("$WORK/generated.xml")

# Runs a command RUNS times; prints "best-seconds peak-kilobytes".
measure() {
  local best="" peak=0 out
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

printf '%-40s %9s %14s %14s %14s %14s %8s %8s\n' record size "xmllint s" "quenmark s" \
  "xmllint MB" "quenmark MB" "time x" "memory x"
status=0
for input in "${INPUTS[@]}"; do
  read -r xt xm < <(measure sh -c 'xmllint --format "$1" > "$2"' sh "$input" "$WORK/xmllint.xml")
  read -r qt qm < <(measure "$QUENMARK" format "$input" -o "$WORK/quenmark.xml")
  size=$(du -k "$input" | cut -f1)
  tr=$(awk "BEGIN { printf \"%.2f\", ($xt > 0 ? $qt / $xt : 0) }")
  mr=$(awk "BEGIN { printf \"%.2f\", $qm / $xm }")
  printf '%-40s %7sMB %14s %14s %14.1f %14.1f %8s %8s\n' "$(basename "$input")" \
    "$(awk "BEGIN { printf \"%.1f\", $size / 1024 }")" "$xt" "$qt" \
    "$(awk "BEGIN { print $xm / 1024 }")" "$(awk "BEGIN { print $qm / 1024 }")" "$tr" "$mr"
  if awk "BEGIN { exit !($tr > 3 || $mr > 3) }"; then status=1; fi
done
if [ "$status" -ne 0 ]; then
  echo "goal missed: quenmark format took more than 3 x the time or memory of xmllint --format"
else
  echo "goal met: quenmark format within 3 x the time and memory of xmllint --format"
fi
exit "$status"
