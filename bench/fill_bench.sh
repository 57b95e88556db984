#!/usr/bin/env bash
# Speed of `quenmark fill` from a shapefile of 100 000 square polygons with 50 fields (20
# integer, 20 real, 5 text with few values, 5 free text), in UTM zone 14N, against
# `ogrinfo -al -so` on the same file (the geospatial library's own summary of it). The two run
# in turn, seven times each after one warm-up; the table shows each one's median wall time and
# the median of the ratios pair by pair (which holds when the machine's speed drifts). Goal:
# fill (a dry run, which reads every record for the domains and object counts) within
# 2 x ogrinfo.
#
# Usage: bench/fill_bench.sh [QUENMARK] [FEATURES]
#   QUENMARK defaults to build/standalone_editor/quenmark; FEATURES to 100000.
#   Exit status 1 when the goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
QUENMARK=${1:-$ROOT/build/standalone_editor/quenmark}
FEATURES=${2:-100000}
RUNS=7

for tool in python3 ogr2ogr ogrinfo; do
  command -v "$tool" >/dev/null || { echo "error: $tool is needed" >&2; exit 2; }
done
[ -x "$QUENMARK" ] || { echo "error: no quenmark at $QUENMARK (build it first)" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

python3 - "$FEATURES" "$WORK/cells.csv" <<'PY'
import random, sys
count, path = int(sys.argv[1]), sys.argv[2]
random.seed(29)
kinds = ["well", "river", "drain", "recharge", "lake"]
with open(path, "w") as out:
    names = ["WKT"] + [f"i{n}" for n in range(20)] + [f"r{n}" for n in range(20)] \
        + [f"k{n}" for n in range(5)] + [f"t{n}" for n in range(5)]
    out.write(",".join(names) + "\n")
    side = 316
    for i in range(count):
        x = 300000 + (i % side) * 100
        y = 3500000 + (i // side) * 100
        wkt = f'"POLYGON (({x} {y},{x + 100} {y},{x + 100} {y + 100},{x} {y + 100},{x} {y}))"'
        row = [wkt] + [str(random.randint(-1000, 1000)) for _ in range(20)] \
            + [f"{random.uniform(-500, 500):.3f}" for _ in range(20)] \
            + [random.choice(kinds) for _ in range(5)] + [f"cell {i} note {n}" for n in range(5)]
        out.write(",".join(row) + "\n")
PY
ogr2ogr -q "$WORK/cells.shp" "$WORK/cells.csv" -a_srs EPSG:26914 -nlt POLYGON \
  -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES
printf '<?xml version="1.0" encoding="utf-8"?>\n<metadata/>\n' > "$WORK/record.xml"

read -r ogrinfo_time fill_time ratio < <(python3 - "$RUNS" "$QUENMARK" "$WORK" <<'PY'
import statistics, subprocess, sys, time
runs, quenmark, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
commands = [["ogrinfo", "-al", "-so", f"{work}/cells.shp"],
            [quenmark, "fill", f"{work}/record.xml", f"{work}/cells.shp", "--dry-run"]]
def wall(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start
for command in commands:
    wall(command)  # warm-up
pairs = [(wall(commands[0]), wall(commands[1])) for _ in range(runs)]
print(f"{statistics.median(p[0] for p in pairs):.3f} {statistics.median(p[1] for p in pairs):.3f} "
      f"{statistics.median(p[1] / p[0] for p in pairs):.2f}")
PY
)
"$QUENMARK" fill "$WORK/record.xml" "$WORK/cells.shp" --dry-run | wc -l | xargs printf 'changes planned: %s\n'
python3 - "$FEATURES" "$ogrinfo_time" "$fill_time" "$ratio" <<'PY'
import sys
features, ogrinfo, fill, ratio = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
print(f"features  ogrinfo -al -so (s)  quenmark fill (s)  ratio")
print(f"{features:8d}  {ogrinfo:19.3f}  {fill:17.3f}  {ratio:5.2f}")
print("goal met" if ratio <= 2 else "goal MISSED (fill above 2 x ogrinfo)")
sys.exit(0 if ratio <= 2 else 1)
PY
