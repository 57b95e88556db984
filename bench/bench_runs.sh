# The timing helpers of the benchmark scripts (sourced): one run of a command with its wall
# time and peak memory, and the median of numbers. WORK must name a scratch folder.

# The set-up of the record benchmarks (QUENMARK and ROOT set): xmllint, python3 and time are
# there, quenmark is built; WORK is a new scratch folder removed at exit; INPUTS starts with the
# largest shared sample record, when the shared samples are there.
record_bench_setup() {
  for tool in xmllint python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "error: $tool is needed" >&2; exit 2; }
  done
  [ -x "$QUENMARK" ] || { echo "error: no quenmark at $QUENMARK (build it first)" >&2; exit 2; }
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
  INPUTS=()
  local samples=$ROOT/../shared/samples/metadata
  if [ -d "$samples" ]; then
    INPUTS+=("$(ls -S "$samples"/*.xml | head -n 1)")
  else
    echo "note: $samples is absent; only the generated record is measured" >&2
  fi
}

# Runs a command once; prints "wall-seconds peak-kilobytes". An exit status above MAX_STATUS
# (0 unless set; 1 for a program whose verdict is its status) stops the benchmark.
run_once() {
  local rc=0
  /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/err.txt" || rc=$?
  if [ "$rc" -gt "${MAX_STATUS:-0}" ]; then
    echo "error: $* failed:" >&2; cat "$WORK/err.txt" >&2; exit 1
  fi
  local wall kb
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$WORK/time.txt" |
         awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/time.txt")
  echo "$wall $kb"
}

# The median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
