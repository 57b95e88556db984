#!/usr/bin/env bash
# Times "ravelstow create" against the manual baseline on a generated layout of about
# SIZE_MB megabytes: copying the files with cp and zipping each top-level folder (all but
# webrelease) with Info-ZIP's zip -r at its default level. Prints wall times, their ratio,
# the zip sizes and their ratio, and the peak memory of each (from /usr/bin/time -v).
#
#   bash bench/create_benchmark.sh [SIZE_MB]     (default 1024)
#   BUILD_DIR=build-x BENCH_DIR=/somewhere bash bench/create_benchmark.sh 300
#
# Needs python3, zip, unzip and GNU time; the build folder must hold archiver/ravelstow.
set -euo pipefail
cd "$(dirname "$0")/.."
SIZE_MB=${1:-1024}
BUILD_DIR=${BUILD_DIR:-build}
RAVELSTOW="$PWD/$BUILD_DIR/archiver/ravelstow"
ROUNDS=${ROUNDS:-2}
for tool in python3 zip unzip /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "error: $tool is needed" >&2; exit 1; }
done
[ -x "$RAVELSTOW" ] || { echo "error: $RAVELSTOW not built" >&2; exit 1; }

WORK=${BENCH_DIR:-$(mktemp -d /tmp/ravelstow-bench.XXXXXX)}
mkdir -p "$WORK"
trap '[ -z "${BENCH_KEEP:-}" ] && rm -rf "$WORK/base" "$WORK/ours"' EXIT
if [ ! -f "$WORK/layout.asxml" ]; then
  echo "Generating about $SIZE_MB MB in $WORK ..." >&2
  python3 bench/make_layout.py "$WORK" --size-mb "$SIZE_MB"
fi
SRC="$WORK/sources"
FILES=$(find "$SRC" -type f | wc -l)
BYTES=$(du -sb "$SRC" | cut -f1)
# Read the sources once so that both runs start from the page cache.
cat $(find "$SRC" -type f) > /dev/null

baseline() {
  rm -rf "$WORK/base" && mkdir "$WORK/base"
  /usr/bin/time -v -o "$WORK/base.time" bash -c '
    set -e
    cp -r --preserve=timestamps "$1"/. "$2"/
    cd "$2"
    for d in */; do
      d=${d%/}
      [ "$d" = webrelease ] && continue
      (cd "$d" && zip -qr "../$d.zip" .) && rm -rf "$d"
    done' _ "$SRC" "$WORK/base"
}

ours() {
  rm -rf "$WORK/ours" && mkdir "$WORK/ours"
  /usr/bin/time -v -o "$WORK/ours.time" "$RAVELSTOW" create "$WORK/layout.asxml" --archive-dir "$WORK/ours" \
    --url-root https://files.example.org/bench >/dev/null
}

wall() {  # seconds from "Elapsed (wall clock) time (h:mm:ss or m:ss): 0:05.12"
  awk -F': ' '/Elapsed/ {n=split($2,a,":"); s=0; for(i=1;i<=n;i++) s=s*60+a[i]; print s}' "$1"
}
peak() { awk -F': ' '/Maximum resident/ {print $2}' "$1"; }
zipbytes() { find "$1" -name '*.zip' -printf '%s\n' | awk '{s+=$1} END {print s+0}'; }

best_base=""; best_ours=""
for round in $(seq "$ROUNDS"); do
  baseline; b=$(wall "$WORK/base.time"); bm=$(peak "$WORK/base.time")
  ours; o=$(wall "$WORK/ours.time"); om=$(peak "$WORK/ours.time")
  echo "round $round: cp + zip -r ${b}s (peak ${bm} KB), ravelstow create ${o}s (peak ${om} KB)"
  best_base=$(awk -v a="$b" -v c="${best_base:-1e9}" 'BEGIN {print (a<c)?a:c}')
  best_ours=$(awk -v a="$o" -v c="${best_ours:-1e9}" 'BEGIN {print (a<c)?a:c}')
  peak_base=$bm; peak_ours=$om
done

for z in "$WORK"/ours/*.zip "$WORK"/ours/*/*.zip; do
  [ -f "$z" ] && { unzip -tq "$z" >/dev/null || { echo "error: unzip -t failed on $z" >&2; exit 1; }; }
done
zb=$(zipbytes "$WORK/base"); zo=$(zipbytes "$WORK/ours")
echo
echo "layout: $FILES files, $BYTES bytes; cores: $(nproc)"
printf '%-28s %12s %14s %14s\n' "" "wall (best)" "zip bytes" "peak RSS KB"
printf '%-28s %11.2fs %14d %14d\n' "cp + zip -r (baseline)" "$best_base" "$zb" "$peak_base"
printf '%-28s %11.2fs %14d %14d\n' "ravelstow create" "$best_ours" "$zo" "$peak_ours"
awk -v o="$best_ours" -v b="$best_base" -v zo="$zo" -v zb="$zb" \
  'BEGIN {printf "wall time ratio %.2f (goal <= 1.0, stretch <= 0.5); size ratio %.4f (goal <= 1.05)\n", o/b, zo/zb}'
echo "every zip of ours passed unzip -t"
