#!/usr/bin/env bash
# Times "ravelstow update" on an archive made by "ravelstow create" from a generated layout of
# about SIZE_MB megabytes, against the manual baseline for the same change with Info-ZIP:
#   1. the comparison alone (update --dry-run: every file, every zip entry);
#   2. one changed model file replaced inside the large model zip, plus readme.txt and the
#      metadata rewritten (update), against "zip -q" refreshing that one entry of a copy of
#      the same zip (which rewrites the zip as ours does).
# Prints wall times, the ratio and peak memory, and checks every zip with unzip -t.
#
#   bash bench/update_benchmark.sh [SIZE_MB]     (default 1024)
#   BUILD_DIR=build-x BENCH_DIR=/somewhere bash bench/update_benchmark.sh 300
set -euo pipefail
cd "$(dirname "$0")/.."
SIZE_MB=${1:-1024}
BUILD_DIR=${BUILD_DIR:-build}
RAVELSTOW="$PWD/$BUILD_DIR/archiver/ravelstow"
for tool in python3 zip unzip /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "error: $tool is needed" >&2; exit 1; }
done
[ -x "$RAVELSTOW" ] || { echo "error: $RAVELSTOW not built" >&2; exit 1; }

WORK=${BENCH_DIR:-$(mktemp -d /tmp/ravelstow-update-bench.XXXXXX)}
mkdir -p "$WORK"
export RAVELSTOW_CONFIG_DIR="$WORK/config"
trap '[ -z "${BENCH_KEEP:-}" ] && rm -rf "$WORK/archive" "$WORK/base"' EXIT
if [ ! -f "$WORK/layout.asxml" ]; then
  echo "Generating about $SIZE_MB MB in $WORK ..." >&2
  python3 bench/make_layout.py "$WORK" --size-mb "$SIZE_MB"
fi
SRC="$WORK/sources"
# With "Add file URLs to metadata", so that the update rewrites the metadata too.
sed -i 's|<Append_Metadata_Descriptions>False<|<Append_Metadata_Descriptions>True<|' "$WORK/layout.asxml"
# Sources in the past, so that only what the benchmark touches differs.
find "$SRC" -type f -exec touch -d '2024-01-01 12:00' {} +
rm -rf "$WORK/archive" && mkdir "$WORK/archive"
echo "Creating the archive ..." >&2
"$RAVELSTOW" create "$WORK/layout.asxml" --archive-dir "$WORK/archive" --url-root https://files.example.org/bench \
  >/dev/null

wall() {
  awk -F': ' '/Elapsed/ {n=split($2,a,":"); s=0; for(i=1;i<=n;i++) s=s*60+a[i]; print s}' "$1"
}
peak() { awk -F': ' '/Maximum resident/ {print $2}' "$1"; }

# 1. The comparison.
/usr/bin/time -v -o "$WORK/dry.time" "$RAVELSTOW" update "$WORK/layout.asxml" --archive-dir "$WORK/archive" \
  --dry-run >"$WORK/dry.out"
LEAVES=$(wc -l <"$WORK/dry.out")
DIFFERENT=$(grep -vc '^unchanged' "$WORK/dry.out" || true)

# 2. One changed file in the biggest zip of the archive.
ZIP=$(find "$WORK/archive" -name '*.zip' -printf '%s %p\n' | sort -n | sed -n '$p' | cut -d' ' -f2)
ZIPNAME=$(basename "$ZIP" .zip)
ENTRY=$(unzip -Z1 "$ZIP" | grep -v '/$' | sed -n 1p)
# The source of that entry: the layout file whose name ends like the entry.
SOURCE=$(find "$SRC" -type f -name "$(basename "$ENTRY")" | sed -n 1p)
touch -d '2024-01-02 12:00' "$SOURCE"

rm -rf "$WORK/base" && mkdir -p "$WORK/base/$(dirname "$ENTRY")"
cp "$ZIP" "$WORK/base/$ZIPNAME.zip"
cp --preserve=timestamps "$SOURCE" "$WORK/base/$ENTRY"
/usr/bin/time -v -o "$WORK/base.time" bash -c 'cd "$1" && zip -q "$2.zip" "$3"' _ "$WORK/base" "$ZIPNAME" "$ENTRY"

/usr/bin/time -v -o "$WORK/update.time" "$RAVELSTOW" update "$WORK/layout.asxml" --archive-dir "$WORK/archive" \
  --url-root https://files.example.org/bench >"$WORK/update.out"
grep -q "^replaced	.*!$ENTRY\$" "$WORK/update.out" || { echo "error: $ENTRY was not replaced" >&2; cat "$WORK/update.out" >&2; exit 1; }

for z in $(find "$WORK/archive" -name '*.zip'); do
  unzip -tq "$z" >/dev/null || { echo "error: unzip -t failed on $z" >&2; exit 1; }
done

echo
echo "archive: $(find "$SRC" -type f | wc -l) source files, $(du -sb "$SRC" | cut -f1) bytes; $LEAVES files and"
echo "zip entries compared ($DIFFERENT differ: the files rewritten by create); biggest zip $(stat -c %s "$ZIP") bytes"
printf '%-44s %10s %14s\n' "" "wall" "peak RSS KB"
printf '%-44s %9.2fs %14d\n' "ravelstow update --dry-run" "$(wall "$WORK/dry.time")" "$(peak "$WORK/dry.time")"
printf '%-44s %9.2fs %14d\n' "zip -q (one entry refreshed, baseline)" "$(wall "$WORK/base.time")" "$(peak "$WORK/base.time")"
printf '%-44s %9.2fs %14d\n' "ravelstow update (entry, readme, metadata)" "$(wall "$WORK/update.time")" "$(peak "$WORK/update.time")"
awk -v o="$(wall "$WORK/update.time")" -v b="$(wall "$WORK/base.time")" \
  'BEGIN {if (b > 0) printf "update / baseline wall time ratio %.2f (goal <= 1.0)\n", o/b}'
echo "every zip passed unzip -t"
