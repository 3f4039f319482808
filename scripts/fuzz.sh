#!/usr/bin/env bash
# Fuzzes the readers with libFuzzer: builds every harness the build declares
# (wobbet_fuzz) with Debian's clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for FUZZ_SECONDS (default 60)
# seconds, starting from a copy of its seed corpus. New inputs are kept in
# build/fuzz/corpus/<name>, crashing ones in build/fuzz/crashes/<name>. Names
# on the command line run only those harnesses.
#
#   fuzz.sh --seeds [names]   builds the harnesses and runs each once over
#                             its seed corpus, without fuzzing: the check
#                             scripts/test.sh makes that every harness builds
#                             and runs as a fuzzer
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
dir=${WOBBET_FUZZ_BUILD_DIR:-$top/build/fuzz}
seeds=0
if [ "${1:-}" = --seeds ]; then
  seeds=1
  shift
fi

"$top/scripts/setup.sh" all

cmake -S "$top" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBET_FUZZ=ON -DWOBBET_SANITIZE=ON -DWOBBET_BENCH=OFF >/dev/null

# One harness a line: its name, its program and its seed corpus.
chosen=()
while IFS=$'\t' read -r name program corpus; do
  [ -n "$name" ] || continue
  if [ $# -eq 0 ] || [[ " $* " == *" $name "* ]]; then chosen+=("$name"$'\t'"$program"$'\t'"$corpus"); fi
done <"$dir/fuzz_harnesses.txt"
if [ ${#chosen[@]} -eq 0 ]; then
  echo "no such harness: $*" >&2
  exit 2
fi

targets=()
for entry in "${chosen[@]}"; do targets+=("fuzz_${entry%%$'\t'*}"); done
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" >/dev/null

failed=0
for entry in "${chosen[@]}"; do
  IFS=$'\t' read -r name program corpus <<<"$entry"
  mkdir -p "$dir/crashes/$name"
  log="$dir/crashes/$name/log.txt"
  if [ $seeds -eq 1 ]; then
    # Each seed once, as libFuzzer runs files named on its command line.
    echo "== fuzz_$name over its seed corpus"
    inputs=("$corpus"/*)
  else
    mkdir -p "$dir/corpus/$name"
    cp -n "$corpus"/* "$dir/corpus/$name/"
    echo "== fuzz_$name for ${seconds}s"
    inputs=(-max_total_time="$seconds" -print_final_stats=1 "$dir/corpus/$name")
  fi
  if ! (cd "$dir/crashes/$name" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$program" -close_fd_mask=1 "${inputs[@]}" >"$log" 2>&1); then
    echo "fuzz_$name found a fault: see $dir/crashes/$name" >&2
    [ $seeds -eq 0 ] || tail -n 40 "$log" >&2
    failed=1
  fi
  grep -E '^stat::number_of_executed_units' "$log" || true
done
exit $failed
