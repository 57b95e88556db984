#!/usr/bin/env bash
# Speed and memory of `quenmark format` against `xmllint --format`, side by side in one run,
# on the largest record in ../shared/samples/metadata and on a generated record of about
# 16 MB (20 000 attributes with enumerated domains of 3 values each). The two programs run in
# turn, RUNS times each per record (after one warm-up run each); the table shows the median
# wall time and the median peak resident memory (from /usr/bin/time -v) of each, and the
# ratios quenmark / xmllint. Goal, on the generated record: quenmark within 1.05 x xmllint's
# time and at most its memory (127000 attributes make a 100 MB record). The sample is shown,
# not judged: on a record of 2 MB the program's start (its libraries, the geospatial one
# above all) is most of the time and memory.
#
# Usage: bench/format_bench.sh [QUENMARK] [ATTRIBUTES] [VALUES_PER_ATTRIBUTE] [RUNS]
#   QUENMARK defaults to build/standalone_editor/quenmark; ATTRIBUTES 20000, VALUES 3 (about
#   16 MB; 4 values make about 19 MB), RUNS 5. Exit status 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
QUENMARK=${1:-$ROOT/build/standalone_editor/quenmark}
ATTRIBUTES=${2:-20000}
VALUES=${3:-3}
RUNS=${4:-5}
TIME_GOAL=1.05
MEMORY_GOAL=1.00

source "$ROOT/bench/bench_runs.sh"
record_bench_setup
python3 "$ROOT/bench/make_large_metadata.py" "$WORK/generated.xml" "$ATTRIBUTES" "$VALUES"
INPUTS+=("$WORK/generated.xml")

printf '%-40s %8s %11s %11s %8s %12s %12s %8s\n' record size "xmllint s" "quenmark s" "time x" \
  "xmllint MB" "quenmark MB" "memory x"
status=0
for input in "${INPUTS[@]}"; do
  : >"$WORK/xmllint.runs"
  : >"$WORK/quenmark.runs"
  for run in $(seq 0 "$RUNS"); do
    x=$(run_once sh -c 'exec xmllint --format "$1" > "$2"' sh "$input" "$WORK/xmllint.xml")
    q=$(run_once "$QUENMARK" format "$input" -o "$WORK/quenmark.xml")
    if [ "$run" -gt 0 ]; then  # run 0 warms the file cache
      echo "$x" >>"$WORK/xmllint.runs"
      echo "$q" >>"$WORK/quenmark.runs"
    fi
  done
  xt=$(cut -d' ' -f1 "$WORK/xmllint.runs" | median)
  xm=$(cut -d' ' -f2 "$WORK/xmllint.runs" | median)
  qt=$(cut -d' ' -f1 "$WORK/quenmark.runs" | median)
  qm=$(cut -d' ' -f2 "$WORK/quenmark.runs" | median)
  size=$(wc -c <"$input")
  tr=$(awk "BEGIN { printf \"%.2f\", ($xt > 0 ? $qt / $xt : 0) }")
  mr=$(awk "BEGIN { printf \"%.2f\", $qm / $xm }")
  printf '%-40s %6.1fMB %11s %11s %8s %12.1f %12.1f %8s\n' "$(basename "$input")" \
    "$(awk "BEGIN { print $size / 1e6 }")" "$xt" "$qt" "$tr" \
    "$(awk "BEGIN { print $xm / 1024 }")" "$(awk "BEGIN { print $qm / 1024 }")" "$mr"
  if [ "$input" = "$WORK/generated.xml" ] && awk "BEGIN { exit !($tr > $TIME_GOAL || $mr > $MEMORY_GOAL) }"; then
    status=1
  fi
done
echo "(medians of $RUNS runs each; MB of files are 10^6 bytes, of memory 2^20)"
if [ "$status" -ne 0 ]; then
  echo "goal missed: quenmark format took more than $TIME_GOAL x the time or $MEMORY_GOAL x the memory of xmllint --format on the generated record"
else
  echo "goal met: quenmark format within $TIME_GOAL x the time and $MEMORY_GOAL x the memory of xmllint --format on the generated record"
fi
exit "$status"
