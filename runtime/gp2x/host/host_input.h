// Where the stand-in's buttons and touchscreen get their state, in this
// order: a fixed button word, an input script, the window's keyboard and
// mouse; with none of them nothing is pressed.
#pragma once

#include "runtime/gp2x/host/host_input_script.h"

#include <cstdint>

// Exit statuses of runs whose settings cannot serve: a window that cannot
// open, an input script that gives no input.
constexpr int HOST_NO_WINDOW_STATUS = 1;
constexpr int HOST_BAD_SCRIPT_STATUS = 2;

// The program opened its buttons: from now on an interrupt ends it through
// END; a hint goes out when nothing can press a button, and an input script
// that cannot serve ends the run.
void hostInputOpened();

uint32_t hostButtonWord();
TouchSample hostTouchSample();

// Milliseconds on the stand-in's clock (input scripts' time): since the
// stand-in was first used, or since the virtual clock's start.
uint64_t hostMilliseconds();
