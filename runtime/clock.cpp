#include "runtime/clock.h"

#include <cstdint>
#include <sys/time.h>

double runtimeClockMs() {
    // The clock's start time stays zero, so it counts from the Unix epoch;
    // callers use only differences of it.
    const int32_t startSeconds = 0;
    const int32_t startMicroseconds = 0;
    timeval now{};
    gettimeofday(&now, nullptr);
    int32_t seconds = static_cast<int32_t>(now.tv_sec) - startSeconds;
    int32_t micros = static_cast<int32_t>(now.tv_usec) - startMicroseconds;
    return static_cast<double>(seconds) * 1000.0 + static_cast<double>(micros) / 1000.0;
}
