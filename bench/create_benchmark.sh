#!/usr/bin/env bash
# Times "ravelstow create" against the manual baseline on a generated layout of about
# SIZE_MB megabytes: copying the files with cp and zipping each top-level folder (all but
# webrelease) with Info-ZIP's zip -r at its default level. Prints wall times, their ratio,
# the zip sizes and their ratio, and the peak memory of each (from /usr/bin/time -v).
#
#   bash bench/create_benchmark.sh [SIZE_MB]     (default 1024)
#   BUILD_DIR=build-x BENCH_DIR=/somewhere bash bench/create_benchmark.sh 300
#   SHAPE=small bash bench/create_benchmark.sh 26    (20 000 small files of 25.6 MiB in all)
#   SHAPE=huge bash bench/create_benchmark.sh 1024   (one file of 1 GiB)
#   SHAPE=million bash bench/create_benchmark.sh 64  (1 000 000 files of 64 bytes; opt-in: it
#       takes a few minutes and about 4 GB of disk for the file system's blocks; ROUNDS=1 is
#       enough; the scratch folder goes at the end unless BENCH_KEEP is set)
#
# SHAPE is mixed (the default), small or huge (see make_layout.py); ROUNDS (default 3) runs
# both commands that often, alternating, and the table gives the minimum and the median.
# THREADS, when set, limits our run to that many cores (taskset) and the baseline alike.
# The peak memory (maximum resident set) of our runs is given as minimum, median and maximum;
# MEMORY_GOAL_KB, when set, is printed beside it (51200 for the goal of 50 MB on SHAPE=small).
#
# The table also gives the all-core deflate of the same bytes: the sources' bytes, one after
# the other, cut into as many slices as there are cores (THREADS when set) and each slice
# compressed by its own "gzip -6", all at once, under the same pinning: the time that
# compressing these bytes takes at the least on this machine, whatever the archiver. Its
# ratio is the one to watch on SHAPE=huge (goal <= 1.15, on 2 cores and on all of them).
#
# Needs python3, zip, unzip, gzip, dd and GNU time; the build folder must hold archiver/ravelstow.
set -euo pipefail
cd "$(dirname "$0")/.."
SIZE_MB=${1:-1024}
BUILD_DIR=${BUILD_DIR:-build}
RAVELSTOW="$PWD/$BUILD_DIR/archiver/ravelstow"
ROUNDS=${ROUNDS:-3}
SHAPE=${SHAPE:-mixed}
PIN=()
if [ -n "${THREADS:-}" ]; then PIN=(taskset -c "0-$((THREADS - 1))"); fi
for tool in python3 zip unzip gzip dd /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "error: $tool is needed" >&2; exit 1; }
done
[ -x "$RAVELSTOW" ] || { echo "error: $RAVELSTOW not built" >&2; exit 1; }

WORK=${BENCH_DIR:-$(mktemp -d /tmp/ravelstow-bench.XXXXXX)}
mkdir -p "$WORK"
if [ "$SHAPE" = million ]; then  # the million files go too
  trap '[ -z "${BENCH_KEEP:-}" ] && rm -rf "$WORK/base" "$WORK/ours" "$WORK/all.bytes" "$WORK/sources" "$WORK/layout.asxml"' EXIT
else
  trap '[ -z "${BENCH_KEEP:-}" ] && rm -rf "$WORK/base" "$WORK/ours" "$WORK/all.bytes"' EXIT
fi
if [ ! -f "$WORK/layout.asxml" ]; then
  echo "Generating about $SIZE_MB MB in $WORK ..." >&2
  if [ "$SHAPE" = million ]; then
    python3 bench/make_layout.py "$WORK" --size-mb "$SIZE_MB" --shape small --small-files 1000000
  else
    python3 bench/make_layout.py "$WORK" --size-mb "$SIZE_MB" --shape "$SHAPE"
  fi
fi
SRC="$WORK/sources"
FILES=$(find "$SRC" -type f | wc -l)
BYTES=$(du -sb "$SRC" | cut -f1)
# The sources' bytes in one file, for the all-core deflate; reading them also puts them in
# the page cache, so that every run starts from it.
find "$SRC" -type f -print0 | sort -z | xargs -0 cat > "$WORK/all.bytes"
SLICES=${THREADS:-$(nproc)}

baseline() {
  rm -rf "$WORK/base" && mkdir "$WORK/base"
  /usr/bin/time -v -o "$WORK/base.time" ${PIN[@]+"${PIN[@]}"} bash -c '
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
  /usr/bin/time -v -o "$WORK/ours.time" ${PIN[@]+"${PIN[@]}"} "$RAVELSTOW" create "$WORK/layout.asxml" --archive-dir "$WORK/ours" \
    --url-root https://files.example.org/bench >/dev/null
}

alldeflate() {  # SLICES gzip -6 at once, one per slice of all.bytes
  cat "$WORK/all.bytes" > /dev/null
  /usr/bin/time -v -o "$WORK/gzip.time" ${PIN[@]+"${PIN[@]}"} bash -c '
    size=$(stat -c %s "$1"); n=$2; step=$(( (size + n - 1) / n ))
    for i in $(seq 0 $((n - 1))); do
      dd if="$1" iflag=skip_bytes,count_bytes skip=$((i * step)) count=$step bs=1M status=none |
        gzip -6 -c > /dev/null &
    done
    wait' _ "$WORK/all.bytes" "$SLICES"
}

wall() {  # seconds from "Elapsed (wall clock) time (h:mm:ss or m:ss): 0:05.12"
  awk -F': ' '/Elapsed/ {n=split($2,a,":"); s=0; for(i=1;i<=n;i++) s=s*60+a[i]; print s}' "$1"
}
peak() { awk -F': ' '/Maximum resident/ {print $2}' "$1"; }
zipbytes() { find "$1" -name '*.zip' -printf '%s\n' | awk '{s+=$1} END {print s+0}'; }

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
bases=(); ourss=(); gzips=(); peaks_base=(); peaks_ours=()
for round in $(seq "$ROUNDS"); do
  baseline; b=$(wall "$WORK/base.time"); bm=$(peak "$WORK/base.time")
  ours; o=$(wall "$WORK/ours.time"); om=$(peak "$WORK/ours.time")
  alldeflate; g=$(wall "$WORK/gzip.time")
  echo "round $round: cp + zip -r ${b}s (peak ${bm} KB), ravelstow create ${o}s (peak ${om} KB), $SLICES x gzip -6 ${g}s"
  bases+=("$b"); ourss+=("$o"); gzips+=("$g"); peaks_base+=("$bm"); peaks_ours+=("$om")
done
minof() { printf '%s\n' "$@" | sort -g | head -1; }
maxof() { printf '%s\n' "$@" | sort -g | tail -1; }
medof() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
best_base=$(minof "${bases[@]}"); best_ours=$(minof "${ourss[@]}")
med_base=$(medof "${bases[@]}"); med_ours=$(medof "${ourss[@]}")
best_gzip=$(minof "${gzips[@]}"); med_gzip=$(medof "${gzips[@]}")
peak_base=$(maxof "${peaks_base[@]}"); peak_ours=$(maxof "${peaks_ours[@]}")

for z in "$WORK"/ours/*.zip "$WORK"/ours/*/*.zip; do
  [ -f "$z" ] && { unzip -tq "$z" >/dev/null || { echo "error: unzip -t failed on $z" >&2; exit 1; }; }
done
zb=$(zipbytes "$WORK/base"); zo=$(zipbytes "$WORK/ours")
echo
echo "shape: $SHAPE; layout: $FILES files, $BYTES bytes; cores: $(nproc)${THREADS:+, pinned to $THREADS}"
printf '%-28s %10s %10s %14s %14s\n' "" "wall min" "median" "zip bytes" "peak RSS KB"
printf '%-28s %9.2fs %9.2fs %14d %14d\n' "cp + zip -r (baseline)" "$best_base" "$med_base" "$zb" "$peak_base"
printf '%-28s %9.2fs %9.2fs %14d %14d\n' "ravelstow create" "$best_ours" "$med_ours" "$zo" "$peak_ours"
printf '%-28s %9.2fs %9.2fs\n' "all-core deflate ($SLICES gzip -6)" "$best_gzip" "$med_gzip"
echo "ravelstow create peak RSS: min $(minof "${peaks_ours[@]}") KB, median $(medof "${peaks_ours[@]}") KB, max $peak_ours KB${MEMORY_GOAL_KB:+ (goal < $MEMORY_GOAL_KB KB)}"
awk -v o="$best_ours" -v b="$best_base" -v mo="$med_ours" -v mb="$med_base" -v zo="$zo" -v zb="$zb" \
  'BEGIN {printf "wall time ratio %.2f at the minimum, %.2f at the median; size ratio %.4f (goal <= 1.05)\n", o/b, mo/mb, zo/zb}'
awk -v o="$best_ours" -v g="$best_gzip" -v mo="$med_ours" -v mg="$med_gzip" \
  'BEGIN {printf "against the all-core deflate: %.2f at the minimum, %.2f at the median (goal <= 1.15 on SHAPE=huge)\n", o/g, mo/mg}'
echo "load average before / after: $LOAD_BEFORE / $(cut -d' ' -f1-3 /proc/loadavg)"
echo "every zip of ours passed unzip -t"
