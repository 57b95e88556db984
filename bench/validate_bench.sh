#!/usr/bin/env bash
# Speed and memory of `quenmark validate` against `xmllint --noout --schema` with the
# repository's schema, side by side in one run, on the largest record in
# ../shared/samples/metadata and on generated records of about 16 MB (20 000 attributes with
# enumerated domains of 3 values each) and about 100 MB (125 000 attributes). The two programs
# run in turn, RUNS times each per record (after one warm-up run each); the table shows the
# median wall time and the median peak resident memory (from /usr/bin/time -v) of each, and
# the ratios quenmark / xmllint. Goal: quenmark within 1.5 x xmllint in both, on the generated records (a small
# sample measures mostly the start-up of the programs, shown for information).
#
# Usage: bench/validate_bench.sh [QUENMARK] [RUNS]
#   QUENMARK defaults to build/standalone_editor/quenmark, RUNS 5. Exit status 1 when a goal
#   is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
QUENMARK=${1:-$ROOT/build/standalone_editor/quenmark}
RUNS=${2:-5}
GOAL=1.5
SCHEMA=$ROOT/metadata/schema/csdgm-schema.xsd

source "$ROOT/bench/bench_runs.sh"
record_bench_setup
python3 "$ROOT/bench/make_large_metadata.py" "$WORK/generated-16MB.xml" 20000 3
python3 "$ROOT/bench/make_large_metadata.py" "$WORK/generated-100MB.xml" 125000 3
INPUTS+=("$WORK/generated-16MB.xml" "$WORK/generated-100MB.xml")

MAX_STATUS=3  # a verdict "not valid": 1 of quenmark, 3 of xmllint

printf '%-40s %8s %11s %11s %8s %12s %12s %8s\n' record size "xmllint s" "quenmark s" "time x" \
  "xmllint MB" "quenmark MB" "memory x"
status=0
for input in "${INPUTS[@]}"; do
  : >"$WORK/xmllint.runs"
  : >"$WORK/quenmark.runs"
  for run in $(seq 0 "$RUNS"); do
    x=$(run_once xmllint --noout --schema "$SCHEMA" "$input")
    q=$(run_once "$QUENMARK" validate "$input")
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
  # The goal is for the large records; a small one measures the programs' start-up.
  case "$(basename "$input")" in
    generated-*) if awk "BEGIN { exit !($tr >= $GOAL || $mr >= $GOAL) }"; then status=1; fi ;;
  esac
done
echo "(medians of $RUNS runs each; MB of files are 10^6 bytes, of memory 2^20)"
if [ "$status" -ne 0 ]; then
  echo "goal missed: quenmark validate took $GOAL x the time or memory of xmllint --noout --schema or more"
else
  echo "goal met: quenmark validate under $GOAL x the time and memory of xmllint --noout --schema"
fi
exit "$status"
