/*
 * Measures wall-clock milliseconds from an origin that an optional hook supplies. runtimeClockMs
 * asks the hook on every call, so installing or replacing the hook moves the origin from then on.
 * With no hook the origin is zero seconds.
 */
#include "runtime/clock.h"

#include "runtime/gp2x/hardware.h"

#include <sys/time.h>

namespace {
ClockOriginHook clockOrigin = nullptr;
}  // namespace

void setClockOriginHook(ClockOriginHook hook) { clockOrigin = hook; }

double wallClockMsSince(int32_t startSeconds, int32_t startMicroseconds) {
    timeval now{};
    hw::timeOfDay(&now);
    // The differences wrap as 32-bit values do on the console.
    const int32_t seconds = static_cast<int32_t>(static_cast<uint32_t>(now.tv_sec) - static_cast<uint32_t>(startSeconds));
    const int32_t micros =
        static_cast<int32_t>(static_cast<uint32_t>(now.tv_usec) - static_cast<uint32_t>(startMicroseconds));
    // The microsecond difference may be negative and still sums right: a start of 5 s 900000 µs
    // and a now of 6 s 100000 µs give 1000 − 800 = 200 ms.
    return static_cast<double>(seconds) * 1000.0 + static_cast<double>(micros) / 1000.0;
}

double runtimeClockMs() {
    int32_t seconds = 0;
    int32_t micros = 0;
    if (clockOrigin != nullptr) clockOrigin(seconds, micros);
    return wallClockMsSince(seconds, micros);
}
