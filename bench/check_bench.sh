#!/usr/bin/env bash
# Speed of `quenmark check` against `quenmark format` on generated records of about 1, 2, 4
# and 20 MB: the plain generated record (nothing to mark) and one with thousands of sibling
# attributes whose definition sources are empty (about one marked element in four, all
# attributes siblings of one entity, so that a per-mark scan of the siblings would show as
# quadratic time). Each program runs five times per record; the table shows the best wall
# time and the ratio. Goal: check takes at most the time of format on every record (within
# 5 ms, the noise of starting a process on the smallest records).
#
# Usage: bench/check_bench.sh [QUENMARK] [SIZES_MB...]
#   QUENMARK defaults to build/standalone_editor/quenmark; sizes default to 1 2 4 20.
#   Exit status 1 when the goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
QUENMARK=${1:-$ROOT/build/standalone_editor/quenmark}
shift || true
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1 2 4 20)
RUNS=5

for tool in python3; do
  command -v "$tool" >/dev/null || { echo "error: $tool is needed" >&2; exit 2; }
done
[ -x "$QUENMARK" ] || { echo "error: no quenmark at $QUENMARK (build it first)" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Best wall time in seconds of RUNS runs of a command (its exit status is ignored: check
# exits 1 when it marks something).
best_time() {
  python3 - "$RUNS" "$@" <<'PY'
import subprocess, sys, time
runs = int(sys.argv[1])
best = None
for _ in range(runs):
    start = time.perf_counter()
    subprocess.run(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(f"{best:.3f}")
PY
}

printf '%-28s %8s %8s %10s %10s %8s\n' record size marks "check s" "format s" "check x"
status=0
for mb in "${SIZES[@]}"; do
  attributes=$((210 * mb))
  for kind in plain marked; do
    input=$WORK/$kind-$mb.xml
    if [ "$kind" = plain ]; then
      python3 "$ROOT/bench/make_large_metadata.py" "$input" "$attributes" 25
    else
      python3 "$ROOT/bench/make_large_metadata.py" "$input" "$attributes" 25 --per-entity 0 --marks
    fi
    marks=$("$QUENMARK" check "$input" | wc -l || true)
    ct=$(best_time "$QUENMARK" check "$input")
    ft=$(best_time "$QUENMARK" format "$input" -o "$WORK/out.xml")
    ratio=$(awk "BEGIN { printf \"%.2f\", ($ft > 0 ? $ct / $ft : 0) }")
    printf '%-28s %6sMB %8s %10s %10s %8s\n' "$kind ${attributes} attributes" \
      "$(awk "BEGIN { printf \"%.1f\", $(stat -c %s "$input") / 1048576 }")" "$marks" "$ct" "$ft" "$ratio"
    if awk "BEGIN { exit !($ct > $ft + 0.005) }"; then status=1; fi
    rm -f "$input"
  done
done
if [ "$status" -ne 0 ]; then
  echo "goal missed: quenmark check took longer than quenmark format on some record"
else
  echo "goal met: quenmark check within the time of quenmark format on every record"
fi
exit "$status"
