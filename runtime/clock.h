// The runtime clock: wall-clock milliseconds as a double.
#pragma once

#include <cstdint>

// Milliseconds since the clock's origin: the graphics context's start time
// once the lifecycle has installed its origin hook, the Unix epoch before
// that or while there is no graphics context.
double runtimeClockMs();

// (seconds - startSeconds) x 1000 + (microseconds - startMicroseconds) / 1000
// of the wall clock now, the differences taken as 32-bit integers.
double wallClockMsSince(int32_t startSeconds, int32_t startMicroseconds);

// Gives the origin of runtimeClockMs; it leaves both numbers at zero for the
// Unix epoch.
using ClockOriginHook = void (*)(int32_t& startSeconds, int32_t& startMicroseconds);
void setClockOriginHook(ClockOriginHook hook);
