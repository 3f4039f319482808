#include "graphics2d/screen_clip.h"
#include "graphics2d/surface.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/gp2x/upper_memory.h"
#include "values/saturate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// How the stretched blit puts a pixel down: every one stored, every one but
// the key stored, or every one but the key through the pixel-write routine.
enum class StretchMode { Opaque, Keyed, Blended };

}  // namespace

void Surface::blit(int32_t x, int32_t y) const {
    if (!pixels) return;
    Gp2xScreen& screen = gp2xScreen;
    if (!screen.backBuffer) return;
    const ClipSpan cols = clipSpan(x, width, screen.originX, screen.clipW, screen.width);
    const ClipSpan rows = clipSpan(y, height, screen.originY, screen.clipH, screen.height);
    if (cols.count <= 0 || rows.count <= 0) return;
    const int32_t sx = static_cast<int32_t>(cols.skip), sy = static_cast<int32_t>(rows.skip);
    const int32_t n = static_cast<int32_t>(cols.count), m = static_cast<int32_t>(rows.count);
    const int32_t dx = screen.originX + x + sx, dy = screen.originY + y + sy;
    if (screen.blendValue == 0) {
        if (hasKey)
            screen.blitCopyKeyed(upperToPhysical(pixels), sx, sy, 2 * width, dx, dy, n, m, colourKey);
        else
            screen.blitCopy(upperToPhysical(pixels), sx, sy, 2 * width, dx, dy, n, m);
        return;
    }
    const Gp2xScreen::PixelWrite write = screen.pixelWrite;
    for (int32_t r = 0; r < m; ++r) {
        const uint16_t* in = pixels + static_cast<size_t>(sy + r) * width + sx;
        uint16_t* out = screen.backBuffer + static_cast<size_t>(dy + r) * screen.width + dx;
        for (int32_t c = 0; c < n; ++c)
            if (in[c] != colourKey) (screen.*write)(out + c, in[c]);
    }
}

void Surface::blitStretched(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    if (!pixels) return;
    Gp2xScreen& screen = gp2xScreen;
    if (!screen.backBuffer) return;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const int64_t dw = int64_t{x1} - x0, dh = int64_t{y1} - y0;
    if (dw == 0 || dh == 0) return;
    const ClipSpan cols = clipSpan(x0, dw, screen.originX, screen.clipW, screen.width);
    const ClipSpan rows = clipSpan(y0, dh, screen.originY, screen.clipH, screen.height);
    if (cols.count <= 0 || rows.count <= 0) return;
    // 16.16 steps. The products stay within 32 bits for pictures narrower
    // than 32768 pixels; they are taken in 64 so wider ones cannot wrap.
    const int64_t stepX = 65536 / dw, stepY = 65536 / dh;
    const size_t n = static_cast<size_t>(cols.count);
    // The source column of every visible destination column, worked out
    // once instead of once per row.
    std::vector<int32_t> columns(n);
    for (size_t i = 0; i < n; ++i)
        columns[i] = static_cast<int32_t>(((cols.skip + static_cast<int64_t>(i)) * width * stepX) >> 16);
    const StretchMode mode = screen.blendValue != 0 ? StretchMode::Blended
                             : hasKey              ? StretchMode::Keyed
                                                   : StretchMode::Opaque;
    // The stretched source row; rows drawn from the same source row reuse it.
    std::vector<uint16_t> line(mode == StretchMode::Opaque ? 0 : n);
    const Gp2xScreen::PixelWrite write = screen.pixelWrite;
    const uint16_t key = colourKey;
    int64_t previousRow = -1;
    const uint16_t* previousOut = nullptr;
    for (int64_t r = rows.skip; r < rows.skip + rows.count; ++r) {
        const int64_t sourceRow = (r * height * stepY) >> 16;
        const uint16_t* in = pixels + sourceRow * width;
        uint16_t* out = screen.backBuffer + (screen.originY + y0 + r) * screen.width + screen.originX + x0 + cols.skip;
        const bool repeated = sourceRow == previousRow;
        previousRow = sourceRow;
        if (mode == StretchMode::Opaque) {
            // Nothing shows through, so a repeated row is the row above.
            if (repeated)
                std::memcpy(out, previousOut, n * sizeof(uint16_t));
            else
                for (size_t i = 0; i < n; ++i) out[i] = in[columns[i]];
            previousOut = out;
            continue;
        }
        uint16_t* stretched = line.data();
        if (!repeated)
            for (size_t i = 0; i < n; ++i) stretched[i] = in[columns[i]];
        if (mode == StretchMode::Keyed) {
            // A select rather than a jump, so the loop runs on wide registers.
            for (size_t i = 0; i < n; ++i) out[i] = stretched[i] == key ? out[i] : stretched[i];
            continue;
        }
        for (size_t i = 0; i < n; ++i)
            if (stretched[i] != key) (screen.*write)(out + i, stretched[i]);
    }
}

void Surface::blitToScreenOrigin() const {
    if (!pixels || !gp2xScreen.backBuffer) return;
    gp2xScreen.blitCopy(upperToPhysical(pixels), 0, 0, 2 * width, 0, 0, std::min(width, GP2X_SCREEN_WIDTH),
                        std::min(height, GP2X_SCREEN_HEIGHT));
}

void drawSurfaceRotoZoom(const Surface& sprite, float x, float y, float angle, float zoom) {
    if (!sprite.pixels) return;
    Surface turned;
    sprite.rotated(angle, turned);
    drawTurnedSurface(turned, sprite.width, sprite.height, x, y, zoom);
}

void drawTurnedSurface(const Surface& turned, int32_t w, int32_t h, float x, float y, float zoom) {
    const int32_t r = turned.width;
    if (zoom == 1.0f) {
        turned.blit(addSaturated(doubleToInt32(x), -((r - w) / 2)), addSaturated(doubleToInt32(y), -((r - h) / 2)));
        return;
    }
    const float side = static_cast<float>(r);
    const float zw = std::fabs(zoom * side), zh = std::fabs(zoom * side);
    const float ax = x - (zw - side) / 2.0f, ay = y - (zh - side) / 2.0f;
    // The rectangle starts left of and above the unzoomed placement by the
    // zoomed margin, and so is wider than the zoomed square.
    turned.blitStretched(doubleToInt32(ax - zoom * static_cast<float>(r - w)),
                         doubleToInt32(ay - zoom * static_cast<float>(r - h)),
                         addSaturated(doubleToInt32(ax), doubleToInt32(zw)),
                         addSaturated(doubleToInt32(ay), doubleToInt32(zh)));
}
