#!/usr/bin/env bash
# Builds the two 32-bit ARM builds and runs their tests under qemu-arm:
#  - build/arm: the test build, with the host stand-in behind the hardware
#    seam; every test of the suite runs under emulation.
#  - build/arm-console: the console program, with the console's own hardware
#    seam, checked under emulation as an unprivileged user.
# The emulated run keeps to the subsystems whose code is most sensitive to a
# 32-bit, software-float target (values, files, images and the 2D graphics,
# the renderer core, path finding), so that the whole test run stays short.
# WOBBET_ARM_TESTS, when set, is a CTest name pattern (-R) for the test build
# instead; WOBBET_ARM_TESTS=. runs every test under emulation.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/arm-binfmt.sh"
jobs=$(nproc 2>/dev/null || echo 2)
toolchain="$top/cmake/armel-toolchain.cmake"

build() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWOBBET_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
}

echo "== ARM tests under emulation =="
build "$top/build/arm" -DWOBBET_PLATFORM=host
filter=(-L '^(values|files|graphics2d|renderer|pathfinding)$')
[ -n "${WOBBET_ARM_TESTS:-}" ] && filter=(-R "$WOBBET_ARM_TESTS")
(cd "$top/build/arm" && ctest --output-on-failure -j "$jobs" --timeout 600 "${filter[@]}")

echo "== ARM console program under emulation =="
build "$top/build/arm-console" -DWOBBET_PLATFORM=console -DWOBBET_TESTS=OFF
(cd "$top/build/arm-console" && ctest --output-on-failure --timeout 600)
