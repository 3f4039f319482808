#!/usr/bin/env bash
# Builds the game and runs it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$top" -B "$top/build/game" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBET_TESTS=OFF -DWOBBET_BENCH=OFF >/dev/null
cmake --build "$top/build/game" -j "$jobs" --target wobbet1 >/dev/null
exec "$top/build/game/game/wobbet1" "$@"
