/*
 * Builds a surface from the back buffer: grab copies the part of a rectangle that lies inside the
 * viewport and the screen, and copyScreen copies the whole buffer at the screen's own size. Both
 * free the surface first, and grab leaves it without pixels when none of the rectangle can be
 * read.
 */
#include "graphics2d/screen_clip.h"
#include "graphics2d/surface.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/gp2x/hardware.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void Surface::grab(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour) {
    // Blitter writes must be visible to the processor before it reads.
    hw::flushDataCache();
    free();
    const Gp2xScreen& screen = gp2xScreen;
    // Corners (10, 5) and (3, 20) give a 7 x 15 picture placed at (3, 5); the differences are
    // taken in 64 bits so that corners at opposite extremes cannot wrap.
    const int64_t w = std::llabs(int64_t{x0} - x1), h = std::llabs(int64_t{y0} - y1);
    const int64_t gx = std::min(x0, x1), gy = std::min(y0, y1);
    const ClipSpan cols = clipSpan(gx, w, screen.originX, screen.clipW, screen.width);
    const ClipSpan rows = clipSpan(gy, h, screen.originY, screen.clipH, screen.height);
    if (cols.count <= 0 || rows.count <= 0 || !screen.backBuffer) {
        // Nothing of it on the screen: the sizes stay for size queries.
        width = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
        height = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
        return;
    }
    colourKey = colourToRgb565(colour);
    if (!allocate(w, h)) return;
    // Pixels the clip leaves out stay the key, so they show through when the surface is drawn.
    if (cols.count < w || rows.count < h) {
        std::fill(pixels, pixels + static_cast<size_t>(width) * height, colourKey);
        std::memset(rowFlags, 1, static_cast<size_t>(height));
        hasKey = 1;
    }
    for (int64_t r = rows.skip; r < rows.skip + rows.count; ++r) {
        const uint16_t* in = screen.backBuffer + (screen.originY + gy + r) * screen.width + screen.originX + gx;
        uint16_t* out = pixels + r * width;
        for (int64_t c = cols.skip; c < cols.skip + cols.count; ++c) {
            out[c] = in[c];
            noteKey(static_cast<int32_t>(r), in[c]);
        }
    }
}

void Surface::copyScreen() {
    free();
    const Gp2xScreen& screen = gp2xScreen;
    if (!screen.backBuffer || !allocate(screen.width, screen.height)) return;
    std::memcpy(pixels, screen.backBuffer, static_cast<size_t>(width) * height * 2);
}
