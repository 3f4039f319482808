#include "graphics2d/frame_limiter.h"

#include <cmath>
#include <limits>

namespace {

#ifdef WOBBET_CONSOLE_BUILD
constexpr bool NAPS = false;
#else
// A PC need not hold a whole core while it waits: sleep until about this
// long before the deadline, then spin for the exact moment.
constexpr bool NAPS = true;
#endif
constexpr double SPIN_MS = 1.0;

// Beyond this many periods behind, the deadline jumps instead of stepping:
// stepping could take very long, and a period smaller than the deadline's
// precision would never move it at all.
constexpr double MOST_PERIODS_STEPPED = 100000.0;

}  // namespace

bool frameWaitNaps() { return NAPS; }

double waitForFrameDeadline(double& nextDeadline, double interval, FrameClock& clock) {
    const double t0 = clock.nowMs();
    if (NAPS && nextDeadline - t0 > SPIN_MS) clock.napMs(nextDeadline - t0 - SPIN_MS);
    double now;
    do {
        now = clock.nowMs();
    } while (!(now > nextDeadline));

    nextDeadline += interval;
    if (interval > 0 && now > nextDeadline) {
        const double behind = std::floor((now - nextDeadline) / interval);
        if (behind > MOST_PERIODS_STEPPED) nextDeadline += (behind - 1.0) * interval;
        while (now > nextDeadline) {
            const double later = nextDeadline + interval;
            if (later == nextDeadline) {
                nextDeadline = std::nextafter(now, std::numeric_limits<double>::infinity());
                break;
            }
            nextDeadline = later;
        }
    }
    return (now - t0) + 1.0;
}
