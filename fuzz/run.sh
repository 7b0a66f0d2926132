#!/usr/bin/env bash
# Builds the fuzz targets in build/fuzz (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS over a copy of its seed
# corpus; inputs found go to build/fuzz/scratch, never into fuzz/corpus.
# Exits non-zero on the first finding, whose input is left in the scratch
# folder. Usage: fuzz/run.sh SECONDS [TARGET...]   (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

readonly ALL_TARGETS=(char_code h5_tree ini_file page_check tagged_text url_escape)
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]  (targets: ${ALL_TARGETS[*]})" >&2
  exit 2
fi
readonly seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${ALL_TARGETS[@]}")

install_missing_packages
readonly build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTARVEL_FUZZ=ON -DTARVEL_WERROR=ON -DTARVEL_BUILD_TESTS=OFF -DTARVEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  scratch=$build/scratch/$target
  rm -rf "$scratch"
  mkdir -p "$scratch/corpus" "$scratch/findings"
  cp fuzz/corpus/"$target"/* "$scratch/corpus/"
  echo "== $target: ${seconds} s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$scratch/findings/" "$scratch/corpus" \
      >"$scratch/log" 2>&1; then
    tail -n 60 "$scratch/log"
    echo "fuzz/run.sh: $target found a fault; its input: $(ls "$scratch"/findings/*)" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$scratch/log" || true
done
