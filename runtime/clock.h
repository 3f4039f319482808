// The runtime clock: wall-clock milliseconds as a double.
#pragma once

#include <cstdint>

// Milliseconds since the graphics context's start time (zero unless it was
// reset, so the clock counts from the Unix epoch).
double runtimeClockMs();

// (seconds - startSeconds) x 1000 + (microseconds - startMicroseconds) / 1000
// of the wall clock now, the differences taken as 32-bit integers.
double wallClockMsSince(int32_t startSeconds, int32_t startMicroseconds);
