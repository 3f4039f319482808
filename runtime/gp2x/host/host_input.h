// Where the stand-in's buttons and touchscreen get their state, in this
// order: a fixed button word, an input script, the window's keyboard and
// mouse; with none of them nothing is pressed.
#pragma once

#include "runtime/gp2x/host/host_input_script.h"

#include <cstdint>

uint32_t hostButtonWord();
TouchSample hostTouchSample();

// Milliseconds on the stand-in's clock (input scripts' time): since the
// stand-in was first used, or since the virtual clock's start.
uint64_t hostMilliseconds();
