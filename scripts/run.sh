#!/usr/bin/env bash
# Builds the game and runs it. With a display the console stand-in shows it
# in a window and the keyboard is the pad (key map in the README). Without
# one (or with WOBBET_HEADLESS=1) it plays a scripted demo headless, writes
# every frame as a PNG file into a folder it names, and ends.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" play
jobs=$(nproc 2>/dev/null || echo 2)
build="${WOBBET_BUILD_DIR:-$top/build/game}"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBET_TESTS=OFF -DWOBBET_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target wobbet1 >/dev/null
game="$build/game/wobbet1"

if [ -n "${DISPLAY:-}" ] && [ "${WOBBET_HEADLESS:-0}" != 1 ]; then
  # The program finds its folder through "_", as when a shell starts it.
  export WOBBET_HOST_WINDOW=1 _="$game"
  status=0
  "$game" "$@" || status=$?
  # Status 1: the window could not open (the program said why).
  if [ "$status" -eq 1 ]; then
    echo "run: no window; WOBBET_HEADLESS=1 $0 plays the scripted demo without one" >&2
  fi
  exit "$status"
fi

frames="${WOBBET_DEMO_FRAMES:-$build/demo-frames}"
rm -rf "$frames"
mkdir -p "$frames"
why="no display"
[ "${WOBBET_HEADLESS:-0}" != 1 ] || why="headless"
echo "run: $why: playing the scripted demo (a minute of game time, a few seconds on the virtual clock); frames go to $frames" >&2
# The demo's sound goes nowhere unless a driver is asked for.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# On the stand-in's virtual clock the demo's minute of game time passes as
# fast as the frames can be drawn, and every run draws the same frames.
export WOBBET_HOST_CLOCK=virtual
export WOBBET_HOST_INPUT_SCRIPT="$top/scripts/demo_input.txt" WOBBET_HOST_DUMP_DIR="$frames" _="$game"
# The script ends the run itself; the time limit only guards against a demo
# that went astray.
status=0
started=$SECONDS
timeout 300 "$game" "$@" || status=$?
count=$(find "$frames" -name 'frame-*.png' | wc -l)
echo "run: demo ended with status $status after $((SECONDS - started)) s; $count frames in $frames" >&2
exit "$status"
