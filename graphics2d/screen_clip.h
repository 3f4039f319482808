// Clipping of drawing into the back buffer: what part of a span placed at a
// viewport position is visible, inside the viewport and inside the screen.
#pragma once

#include <cstdint>

struct ClipSpan {
    int64_t skip;   // leading positions left out
    int64_t count;  // visible positions after them; 0 or less: nothing visible
};

// A span of `length` positions at `position` relative to a viewport whose
// origin is `origin` and whose size is `clipSize`, on a screen of
// `screenSize` positions.
inline ClipSpan clipSpan(int64_t position, int64_t length, int64_t origin, int64_t clipSize, int64_t screenSize) {
    int64_t skip = position < 0 ? -position : 0;
    int64_t end = position + length > clipSize ? clipSize - position : length;
    // A viewport reaching past the screen does not let drawing past it.
    const int64_t absolute = origin + position;
    if (absolute + skip < 0) skip = -absolute;
    if (absolute + end > screenSize) end = screenSize - absolute;
    return {skip, end - skip};
}
