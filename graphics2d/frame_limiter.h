// The frame-rate limiter: waits until a clock passes the frame deadline and
// moves the deadline on by whole frame periods, so a late frame skips periods
// instead of hurrying to catch up.
#pragma once

// Where the limiter reads the time and, on the host, naps.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual double nowMs() = 0;
    // Sleeps about ms milliseconds; the host naps before its final spin.
    virtual void napMs(double ms) = 0;
};

// Waits until the clock reads strictly after nextDeadline, then advances the
// deadline by the interval, and by further whole intervals while the reading
// is still past it. Returns the milliseconds waited plus 1.
double waitForFrameDeadline(double& nextDeadline, double interval, FrameClock& clock);

// True when the wait naps before spinning (the host build); the console
// busy-waits throughout.
bool frameWaitNaps();
