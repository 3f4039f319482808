#!/usr/bin/env bash
# Builds the two 32-bit ARM builds and runs their tests under qemu-arm:
#  - build/arm: the test build, with the host stand-in behind the hardware
#    seam; every test of the suite runs under emulation.
#  - build/arm-console: the console program, with the console's own hardware
#    seam, checked under emulation as an unprivileged user.
# The emulated run keeps to the subsystems whose code is most sensitive to a
# 32-bit, software-float target (values, files, images and the 2D graphics,
# the renderer core, the 3D engine's meshes and object files, path finding),
# so that the whole test run stays short.
# WOBBET_ARM_TESTS, when set, is a CTest name pattern (-R) for the test build
# instead; WOBBET_ARM_TESTS=. runs every test under emulation.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/arm-binfmt.sh"
jobs=$(nproc 2>/dev/null || echo 2)
toolchain="$top/cmake/armel-toolchain.cmake"

# build <dir> <targets (empty: all)> <configure options...>
build() {
  local dir=$1 targets=$2; shift 2
  cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWOBBET_BENCH=OFF "$@" >/dev/null
  if [ -n "$targets" ]; then
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "$jobs" --target $targets >/dev/null
  else
    cmake --build "$dir" -j "$jobs" >/dev/null
  fi
}

echo "== ARM tests under emulation == (${SECONDS}s)"
subsystems="values files graphics2d renderer engine3d pathfinding"
if [ -n "${WOBBET_ARM_TESTS:-}" ]; then
  targets=""
  filter=(-R "$WOBBET_ARM_TESTS")
else
  targets=$(printf 'tests_%s ' $subsystems)
  filter=(-L "^($(echo $subsystems | tr ' ' '|'))\$")
fi
build "$top/build/arm" "$targets" -DWOBBET_PLATFORM=host
(cd "$top/build/arm" && ctest --output-on-failure -j "$jobs" --timeout 600 "${filter[@]}")

echo "== ARM console program under emulation == (${SECONDS}s)"
build "$top/build/arm-console" wobbet1 -DWOBBET_PLATFORM=console -DWOBBET_TESTS=OFF
(cd "$top/build/arm-console" && ctest --output-on-failure --timeout 600)
