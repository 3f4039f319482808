// The stand-in's time: the machine's own, or a virtual clock that makes a
// run present the same frames on any machine, as fast as it can draw them.
//
// The virtual clock starts at a fixed time of day; a sleep advances it by its
// length at once, and every reading advances it by a small fixed step, so
// that a busy wait on it ends.
#pragma once

#include <cstdint>

// Where the virtual clock starts: 2026-01-01 00:00:00 UTC.
constexpr uint64_t VIRTUAL_CLOCK_START_NS = 1767225600ull * 1000000000ull;
// How far each reading moves it: the wall clock's resolution.
constexpr uint64_t VIRTUAL_CLOCK_STEP_NS = 1000;

// Nanoseconds on the stand-in's steady clock: the machine's monotonic clock,
// or the virtual clock (a reading, so it steps it on).
uint64_t hostSteadyNanoseconds();
// Waits that long on the stand-in's clock.
void hostSleepNanoseconds(uint64_t ns);

// Marks the stand-in's first use, from which the real time of input scripts
// counts.
void startHostClock();
// Puts the virtual clock back to its start; a reload of the settings does it.
void resetVirtualClock();
