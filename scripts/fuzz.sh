#!/usr/bin/env bash
# Fuzzes the readers with libFuzzer: builds every harness with Debian's clang
# (installed when missing) under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for FUZZ_SECONDS (default 60) seconds, starting from a copy of
# its seed corpus. New inputs are kept in build/fuzz/corpus/<name>, crashing
# ones in build/fuzz/crashes/<name>. Names on the command line run only those
# harnesses. The seed corpora themselves are replayed by the ordinary tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
dir=${WOBBET_FUZZ_BUILD_DIR:-$top/build/fuzz}

# One harness a line: its name (the program is fuzz_<name>) and its seed corpus.
harnesses=(
  "bmp                tests/graphics2d/corpus/bmp"
  "png                tests/graphics2d/corpus/png"
  "ini                tests/files/corpus/ini"
  "line_file          tests/files/corpus/line_file"
  "input_script       tests/runtime/corpus/input_script"
  "touch_calibration  tests/runtime/corpus/touch_calibration"
  "http_response      tests/network/corpus/http_response"
  "frame              tests/network/corpus/frame"
  "mesh_reader        tests/engine3d/corpus/mesh_reader"
  "scene_reader       tests/engine3d/corpus/scene_reader"
)

WOBBET_EXTRA_PACKAGES="clang ${WOBBET_EXTRA_PACKAGES:-}" "$top/scripts/setup.sh"

chosen=()
for entry in "${harnesses[@]}"; do
  read -r name corpus <<<"$entry"
  if [ $# -eq 0 ] || [[ " $* " == *" $name "* ]]; then chosen+=("$name $corpus"); fi
done
if [ ${#chosen[@]} -eq 0 ]; then
  echo "no such harness: $*" >&2
  exit 2
fi

cmake -S "$top" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBET_FUZZ=ON -DWOBBET_SANITIZE=ON -DWOBBET_BENCH=OFF >/dev/null
targets=()
for entry in "${chosen[@]}"; do targets+=("fuzz_${entry%% *}"); done
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" >/dev/null

failed=0
for entry in "${chosen[@]}"; do
  read -r name corpus <<<"$entry"
  program=$(find "$dir/tests" -type f -name "fuzz_$name" -perm -u+x | head -n 1)
  mkdir -p "$dir/corpus/$name" "$dir/crashes/$name"
  cp -n "$top/$corpus"/* "$dir/corpus/$name/"
  echo "== fuzz_$name for ${seconds}s"
  if ! (cd "$dir/crashes/$name" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$program" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=1 "$dir/corpus/$name" \
        >"$dir/crashes/$name/log.txt" 2>&1); then
    echo "fuzz_$name found a fault: see $dir/crashes/$name" >&2
    failed=1
  fi
  grep -E '^stat::number_of_executed_units' "$dir/crashes/$name/log.txt" || true
done
exit $failed
