#!/usr/bin/env bash
# Builds the fuzz targets of the readers (clang's libFuzzer with the address and
# undefined-behaviour sanitizers) and runs each for SECONDS (default 60), all at once.
#   bash scripts/fuzz.sh [SECONDS]
# FUZZ_BUILD_DIR (default build-fuzz) is the build folder; the corpora grow in
# $FUZZ_BUILD_DIR/run/corpus/TARGET and are kept between runs, inputs that failed land in
# $FUZZ_BUILD_DIR/run/artifacts. Exits non-zero when any target found a crash, a leak, a
# sanitizer finding, a time-out or a broken round trip.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

bash scripts/install-packages.sh clang libclang-rt-14-dev
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRAVELSTOW_FUZZ=ON -DRAVELSTOW_TESTS=OFF >&2
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" >&2

RUN="$BUILD_DIR/run"
mkdir -p "$RUN/artifacts"

# target, dictionary, then the seeds taken from examples/ besides fuzz/seeds/TARGET
targets=(
  "structure_file program examples/example.asxml"
  "archive_list program $(find examples -name '*.axml' | sort | tr '\n' ' ')"
  "name_file namefile $(find examples \( -name '*.nam' -o -name '*.mt_nam' -o -name '*.mpn' -o -name '*.mpsim' \) | sort | tr '\n' ' ')"
  "extensions_file program"
  "metadata_record metadata examples/metadata.xml"
  "text_decoder none examples/readme.txt examples/modelgeoref.txt"
  "zip_listing zip"
)

pids=()
for entry in "${targets[@]}"; do
  read -r name dict seeds <<<"$entry"
  corpus="$RUN/corpus/$name"
  mkdir -p "$corpus"
  cp fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true
  for s in $seeds; do cp "$s" "$corpus/"; done
  dict_option=()
  [ "$dict" = none ] || dict_option=(-dict="fuzz/dict/$dict.dict")
  ASAN_OPTIONS=detect_leaks=1 "$BUILD_DIR/fuzz/fuzz_$name" "$corpus" "${dict_option[@]}" \
    -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2560 -max_len=65536 \
    -artifact_prefix="$RUN/artifacts/$name-" -print_final_stats=1 >"$RUN/$name.log" 2>&1 &
  pids+=("$!")
done

failed=0
passed=0
i=0
for entry in "${targets[@]}"; do
  read -r name _ <<<"$entry"
  if wait "${pids[$i]}"; then status=ok; passed=$((passed + 1)); else status=FAILED; failed=$((failed + 1)); fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$RUN/$name.log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz_$name: $status, $runs executions in ${SECONDS_EACH} s"
  if [ "$status" = FAILED ]; then
    grep -E 'ERROR|property failed|does not read back|SUMMARY|Test unit written' "$RUN/$name.log" | head -8
  fi
  i=$((i + 1))
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
