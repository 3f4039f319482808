// Drawing the blitter cannot do: blended pixels, blended rectangles and
// lines, through the pixel-write routine that the blend value selects.
#include "runtime/gp2x/gp2x_screen.h"

#include "runtime/gp2x/screen_internal.h"

#include <cstdlib>

namespace {

constexpr uint32_t RED = 0xF800, GREEN = 0x07E0, BLUE = 0x001F;
constexpr uint32_t CHANNELS[] = {RED, GREEN, BLUE};

// Cuts [start, start + length) to [low, high); lengths may come out <= 0.
void clipSpan(int64_t& start, int64_t& length, int64_t low, int64_t high) {
    // Start -5, length 20 into [0, 10): the start moves to 0 with length 15, and the end then cuts
    // length to 10.
    if (start < low) {
        length -= low - start;
        start = low;
    }
    if (start + length > high) length = high - start;
}

}  // namespace

void Gp2xScreen::setBlendMode(int32_t value) {
    // The blend value is clamped to -255..255: 0 stores, negative mixes with weight -value/256,
    // positive adds.
    blendValue = value > 255 ? 255 : value < -255 ? -255 : value;
    pixelWrite = blendValue == 0   ? &Gp2xScreen::storePixel
                 : blendValue < 0 ? &Gp2xScreen::blendPixelAlpha
                                  : &Gp2xScreen::blendPixelAdd;
}

void Gp2xScreen::storePixel(uint16_t* pixel, uint16_t colour) { *pixel = colour; }

void Gp2xScreen::blendPixelAlpha(uint16_t* pixel, uint16_t colour) {
    // Each channel is weighted in place under its mask: a = 128 with full red over black gives
    // 0xF800 * 128 >> 8 = 0x7C00, masked to 0x7800.
    uint32_t a = static_cast<uint32_t>(-blendValue), s = colour, d = *pixel, out = 0;
    for (uint32_t mask : CHANNELS) out |= ((((s & mask) * a) >> 8) + (((d & mask) * (256 - a)) >> 8)) & mask;
    *pixel = static_cast<uint16_t>(out);
}

void Gp2xScreen::blendPixelAdd(uint16_t* pixel, uint16_t colour) {
    uint32_t b = static_cast<uint32_t>(blendValue), s = colour, d = *pixel, out = 0;
    for (uint32_t mask : CHANNELS) {
        // The source channel, scaled by b/256, is added to the destination and saturates at the
        // mask; the mask also drops bits that the shift moved below the field.
        uint32_t sum = (d & mask) + (((s & mask) * b) >> 8);
        out |= sum > mask ? mask : sum & mask;
    }
    *pixel = static_cast<uint16_t>(out);
}

void Gp2xScreen::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
    // 64 bits: negating INT_MIN and adding the origin cannot overflow.
    int64_t left = x, top = y, wide = w, high = h;
    // A negative size extends back from the given corner: x 10, w -4 gives left 6, wide 4.
    if (wide < 0) left += wide, wide = -wide;
    if (high < 0) top += high, high = -high;
    // Cutting at 0 happens before the origin is added, so it clips against the viewport's own left
    // and top.
    if (left < 0) wide += left, left = 0;
    if (top < 0) high += top, top = 0;
    left += originX;
    top += originY;
    // Right and bottom edges are cut to the viewport, originX + clipW and originY + clipH.
    if (left + wide > static_cast<int64_t>(originX) + clipW) wide = static_cast<int64_t>(originX) + clipW - left;
    if (top + high > static_cast<int64_t>(originY) + clipH) high = static_cast<int64_t>(originY) + clipH - top;
    // The viewport may be set larger than the screen: the back buffer's own
    // bounds hold as well.
    clipSpan(left, wide, 0, width);
    clipSpan(top, high, 0, height);
    // Anything cut to nothing, or a missing back buffer, draws nothing.
    if (width == 0 || height == 0 || wide <= 0 || high <= 0 || !backBuffer) return;

    int32_t x0 = static_cast<int32_t>(left), y0 = static_cast<int32_t>(top);
    int32_t w0 = static_cast<int32_t>(wide), h0 = static_cast<int32_t>(high);
    // Unblended fills go to the blitter; blended ones are written pixel by pixel through
    // pixelWrite.
    if (blendValue == 0) {
        blitFill(x0, y0, w0, h0, colour);
        return;
    }
    PixelWrite write = pixelWrite;
    for (int32_t row = 0; row < h0; ++row) {
        uint16_t* p = backBuffer + static_cast<int64_t>(y0 + row) * width + x0;
        int32_t n = w0;
        // Four writes per step, then the remainder one at a time.
        for (; n >= 4; n -= 4, p += 4) {
            (this->*write)(p, colour);
            (this->*write)(p + 1, colour);
            (this->*write)(p + 2, colour);
            (this->*write)(p + 3, colour);
        }
        for (; n > 0; --n, ++p) (this->*write)(p, colour);
    }
}

void Gp2xScreen::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
    if (!backBuffer) return;
    auto plot = [this, colour](int64_t x, int64_t y) {
        x += originX;
        y += originY;
        // Each point is checked against the back buffer alone, not the viewport clip; points
        // outside are skipped but still stepped over.
        if (x >= 0 && x < width && y >= 0 && y < height) (this->*pixelWrite)(backBuffer + y * width + x, colour);
    };
    // 64-bit differences keep extreme int32 endpoints from overflowing.
    int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1), dy = std::llabs(static_cast<int64_t>(y2) - y1);
    int64_t stepX = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, stepY = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    // When dx equals dy the line steps along y, and x moves on every step too.
    bool alongX = dy < dx;
    int64_t major = alongX ? dx : dy, minor = alongX ? dy : dx;
    int64_t x = x1, y = y1;
    // Bresenham's error term: (0,0) to (4,2) plots (0,0), (1,0), (2,1), (3,1), (4,2), major + 1
    // points with both ends included.
    int64_t error = 2 * minor - major;
    for (int64_t i = 0; i <= major; ++i) {
        plot(x, y);
        if (alongX) x += stepX;
        else y += stepY;
        if (error >= 1) {
            if (alongX) y += stepY;
            else x += stepX;
            error += 2 * minor - 2 * major;
        } else {
            error += 2 * minor;
        }
    }
}
