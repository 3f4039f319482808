#!/usr/bin/env bash
# Builds and runs every test: a plain build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the tests of the
# threaded network code under ThreadSanitizer, then the fuzz harnesses built
# with libFuzzer, each run over its seed corpus (scripts/fuzz.sh --seeds),
# then the 32-bit ARM builds under emulation (scripts/test-arm.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" all
jobs=$(nproc 2>/dev/null || echo 2)

# The compiler cache: the run command's test builds the game again with the
# plain build's flags, and a repeated run compiles only what changed. Paths
# below the checkout count relative to it, so two clones share the cache.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$top"
fi

run_suite() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

echo "== link graph == (${SECONDS}s)"
cmake -S "$top" -B "$top/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
python3 "$top/scripts/check_link_cycles.py" "$top/build/test"
echo "== tests == (${SECONDS}s)"
run_suite "$top/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests under sanitizers == (${SECONDS}s)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$top/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DWOBBET_SANITIZE=ON -DWOBBET_BENCH=OFF
echo "== network tests under thread sanitizer == (${SECONDS}s)"
cmake -S "$top" -B "$top/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DWOBBET_TSAN=ON -DWOBBET_BENCH=OFF >/dev/null
cmake --build "$top/build/tsan" -j "$jobs" --target network_tests >/dev/null
(cd "$top/build/tsan" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --output-on-failure -j "$jobs" -L network --timeout 600)
echo "== fuzz harnesses over their seed corpora == (${SECONDS}s)"
"$top/scripts/fuzz.sh" --seeds
"$top/scripts/test-arm.sh"
echo "== every test passed (${SECONDS}s)"
