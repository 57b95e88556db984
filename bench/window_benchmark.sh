#!/usr/bin/env bash
# The main window against the subcommands on a layout of FILES small files (default 100 000,
# made by make_layout.py --shape small): opening the layout with the tree page showing
# (window_bench open) against "ravelstow tree", and "Create Archive" from the window
# (window_bench create: opening the layout, then the command on its worker thread; the time
# from the click is shown beside it) against "ravelstow create". ROUNDS (default 3)
# alternates the two; the table gives the minimum and the median of each and their ratio.
# Goals: open at most 1.5 x tree, create within 5 % of the subcommand.
#
# Then the same opening seen from outside, as a user sees it (window_open_xvfb.py): a real
# window on one Xvfb server, "ravelstow LAYOUT.asxml" left on the tree page, from the start of
# the process to the window's picture equal to its settled picture, against "ravelstow tree"
# run in turn with it. Goal: at most 1.3 x tree. Needs Xvfb, libX11 and libXtst (Debian: xvfb
# libx11-6 libxtst6); skipped with a line saying so when one is absent, or with OUTSIDE=0.
#
#   bash bench/window_benchmark.sh [FILES]
#   BUILD_DIR=build-x BENCH_DIR=/somewhere ROUNDS=5 bash bench/window_benchmark.sh 100000
set -euo pipefail
cd "$(dirname "$0")/.."
FILES=${1:-100000}
BUILD_DIR=${BUILD_DIR:-build}
RAVELSTOW="$PWD/$BUILD_DIR/archiver/ravelstow"
WINDOW_BENCH="$PWD/$BUILD_DIR/bench/window_bench"
ROUNDS=${ROUNDS:-3}
for exe in "$RAVELSTOW" "$WINDOW_BENCH"; do
  [ -x "$exe" ] || { echo "error: $exe not built" >&2; exit 1; }
done
WORK=${BENCH_DIR:-$(mktemp -d /tmp/ravelstow-window-bench.XXXXXX)}
mkdir -p "$WORK"
trap '[ -z "${BENCH_KEEP:-}" ] && rm -rf "$WORK/archive"' EXIT
if [ ! -f "$WORK/layout.asxml" ]; then
  echo "Generating $FILES files in $WORK ..." >&2
  python3 bench/make_layout.py "$WORK" --shape small --small-files "$FILES" --size-mb $((FILES / 1000 + 1))
fi
export RAVELSTOW_CONFIG_DIR="$WORK/config"
mkdir -p "$RAVELSTOW_CONFIG_DIR"
find "$WORK/sources" -type f -exec cat {} + > /dev/null

seconds() { # wall time of a command, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
fresh() { rm -rf "$WORK/archive" && mkdir "$WORK/archive"; }

tree=() open=() cli=() win=() click=()
for _ in $(seq "$ROUNDS"); do
  tree+=("$(seconds "$RAVELSTOW" tree "$WORK/layout.asxml")")
  open+=("$("$WINDOW_BENCH" open "$WORK/layout.asxml" 2>/dev/null)")
  fresh; cli+=("$(seconds "$RAVELSTOW" create "$WORK/layout.asxml" --archive-dir "$WORK/archive" --yes)")
  fresh; win+=("$("$WINDOW_BENCH" create "$WORK/layout.asxml" "$WORK/archive" 2>"$WORK/window.err")")
  click+=("$(sed -n 's/.*create from the click \([0-9.]*\) s.*/\1/p' "$WORK/window.err")")
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
stats() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {printf "%.3f %.3f", a[1], a[int((NR+1)/2)]}'; }
read -r tree_min tree_med <<<"$(stats "${tree[@]}")"
read -r open_min open_med <<<"$(stats "${open[@]}")"
read -r cli_min cli_med <<<"$(stats "${cli[@]}")"
read -r win_min win_med <<<"$(stats "${win[@]}")"
read -r click_min click_med <<<"$(stats "${click[@]}")"
echo "files: $FILES, rounds: $ROUNDS (seconds: minimum / median)"
printf '%-34s %8s %8s\n' "" min median
printf '%-34s %8s %8s\n' "ravelstow tree" "$tree_min" "$tree_med"
printf '%-34s %8s %8s\n' "window: open, tree shown" "$open_min" "$open_med"
printf '%-34s %8.2f %8.2f   (goal <= 1.50)\n' "ratio open / tree" \
  "$(ratio "$open_min" "$tree_min")" "$(ratio "$open_med" "$tree_med")"
printf '%-34s %8s %8s\n' "ravelstow create" "$cli_min" "$cli_med"
printf '%-34s %8s %8s\n' "window: open, Create Archive" "$win_min" "$win_med"
printf '%-34s %8s %8s\n' "  of it from the click" "$click_min" "$click_med"
printf '%-34s %8.3f %8.3f   (goal <= 1.05)\n' "ratio window / subcommand" \
  "$(ratio "$win_min" "$cli_min")" "$(ratio "$win_med" "$cli_med")"

if [ "${OUTSIDE:-1}" != 0 ]; then
  echo
  echo "seen from outside, a real window under Xvfb (seconds; goal: drawn / tree <= 1.30):"
  status=0
  python3 bench/window_open_xvfb.py "$RAVELSTOW" "$WORK/layout.asxml" --rounds "${OUTSIDE_ROUNDS:-7}" \
    --log "$WORK/outside.err" | grep -v '^round' || status=$?
  [ "$status" = 0 ] || [ "$status" = 3 ] || { echo "error: outside run failed ($status), see $WORK/outside.err" >&2; exit 1; }
fi
