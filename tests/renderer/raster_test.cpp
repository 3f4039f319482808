/*
 * Tests opening, resizing, clearing and swapping raster buffers, both directly and through the
 * fixture's current context and its frame. A buffer can be opened on caller pixels or on pixels it
 * owns. Its row length is rounded up to whole 4-byte words. Bad modes and sizes are refused
 * without leaking upper memory. Clears write exact colour and depth values and leave row padding
 * alone, and a back-buffer swap moves only the pixel pointer.
 */
#include "renderer_fixture.h"

#include "runtime/gp2x/upper_memory.h"

#include <algorithm>

namespace {

bool all(const uint16_t* entries, size_t count, uint16_t value) {
    return std::all_of(entries, entries + count, [value](uint16_t e) { return e == value; });
}

class Raster : public RendererTest {};

TEST_F(Raster, OpensOnCallerPixelsWithACleanDepthBuffer) {
    // The pixels start at 0x1234, so the final check shows that closing a buffer which does not
    // own its pixels leaves them untouched.
    std::vector<uint16_t> pixels(320 * 240, 0x1234);
    RasterBuffer* b = openRasterBuffer(320, 240, RASTER_MODE_RGB565, 0, nullptr, nullptr, pixels.data());
    ASSERT_NE(b, nullptr);
    // 320 pixels of 2 bytes make 640 bytes per row.
    EXPECT_EQ(b->lineBytes, 640);
    EXPECT_EQ(b->ownsPixels, 0);
    EXPECT_EQ(b->colourCount, 0);
    EXPECT_EQ(b->texture, nullptr);
    EXPECT_EQ(b->pixels, pixels.data());
    // Even on caller pixels, the depth buffer comes with one zeroed entry per pixel.
    EXPECT_TRUE(all(b->depthBuffer, 320 * 240, 0));
    closeRasterBuffer(b);
    EXPECT_TRUE(all(pixels.data(), pixels.size(), 0x1234));
}

TEST_F(Raster, RowLengthOnOpenAndResize) {
    RasterBuffer* b = openRasterBuffer(321, 10, RASTER_MODE_RGB565, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    // 321 pixels need 642 bytes, and the row is rounded up to 644, the next multiple of 4.
    EXPECT_EQ(b->lineBytes, 644);
    EXPECT_EQ(b->ownsPixels, 1);
    // Resizing to 322 × 12 returns 1 yet leaves the width at 320, and the row length follows it:
    // 320 × 2 = 640.
    EXPECT_EQ(resizeRasterBuffer(b, nullptr, 322, 12), 1);
    EXPECT_EQ(b->width, 320);
    EXPECT_EQ(b->height, 12);
    EXPECT_EQ(b->lineBytes, 640);
    EXPECT_EQ(b->ownsPixels, 1);
    closeRasterBuffer(b);
}

TEST_F(Raster, BadModesAndSizesOpenNothingAndLeaveNothingAllocated) {
    // Allocating and freeing one byte records where the next block lands; the test takes the same
    // address coming back afterwards as the sign that the failed opens left nothing allocated.
    void* before = UpperMalloc(1);
    UpperFree(before);
    struct {
        int32_t width, height, mode;
    } cases[] = {{320, 240, 5}, {320, 240, 0}, {0, 240, 1}, {320, -1, 1}, {100000, 100000, 1}};
    // Modes 5 and 0, width 0, height -1 and a 100000 × 100000 buffer are each expected to be
    // refused.
    for (auto& k : cases)
        EXPECT_EQ(openRasterBuffer(k.width, k.height, k.mode, 0, nullptr, nullptr, nullptr), nullptr) << k.mode;
    void* after = UpperMalloc(1);
    EXPECT_EQ(after, before);
    UpperFree(after);
}

TEST_F(Raster, ClearsWriteExactValuesAndSkipRowPadding) {
    RasterBuffer* b = openRasterBuffer(321, 3, RASTER_MODE_RGB565, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    auto* bytes = reinterpret_cast<uint8_t*>(b->pixels);
    // Bytes 642 and 643 of each 644-byte row are padding past pixel 320, and marking them 0x5A
    // shows whether a clear strays into them.
    for (int y = 0; y < 3; ++y) bytes[y * 644 + 642] = bytes[y * 644 + 643] = 0x5A;

    // Only the low 16 bits of the depth value are stored: 0x12345 becomes 0x2345.
    clearRasterBuffer(b, 1, 0x12345, 0, 0, 0, 0);
    EXPECT_TRUE(all(b->depthBuffer, 321 * 3, 0x2345));
    struct {
        int32_t r, g, b;
        uint16_t pixel;
    } colours[] = {{65535, 65535, 65535, 0xFFFF}, {0x8000, 0x8000, 0x8000, 0x8410}, {0, 0, 0, 0}};
    for (auto& k : colours) {
        clearRasterBuffer(b, 0, 0, 1, k.r, k.g, k.b);
        for (int y = 0; y < 3; ++y) {
            EXPECT_TRUE(all(reinterpret_cast<uint16_t*>(bytes + y * 644), 321, k.pixel)) << y;
            EXPECT_EQ(bytes[y * 644 + 642], 0x5A);
            EXPECT_EQ(bytes[y * 644 + 643], 0x5A);
        }
    }
    // The colour clears leave the depth values in place.
    EXPECT_TRUE(all(b->depthBuffer, 321 * 3, 0x2345));
    closeRasterBuffer(b);
}

TEST_F(Raster, GlClearUsesTheClearColourAndTheFarthestDepth) {
    struct {
        float r, g, b;
        uint16_t pixel;
    } cases[] = {{0.5f, 0.5f, 0.5f, 0x7BEF}, {0.2f, 0.4f, 0.6f, 0x3333}, {1, 1, 1, 0xFFFF}, {0, 0, 0, 0}};
    RasterBuffer* b = c->raster_buffer;
    for (auto& k : cases) {
        glClearColor(k.r, k.g, k.b, 0.25f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(all(frame.data(), frame.size(), k.pixel)) << k.pixel;
    }
    std::fill_n(b->depthBuffer, WIDTH * HEIGHT, 0x7777);
    glClearDepth(0.5f);
    // The clear depth is stored as fixed point, half of FIXED_ONE here, yet the depth clear below
    // still writes 0.
    EXPECT_EQ(c->clear_depth_value, FIXED_ONE / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(all(b->depthBuffer, WIDTH * HEIGHT, 0));
    // The last colour case cleared to black, and a depth-only clear must keep that black.
    EXPECT_TRUE(all(frame.data(), frame.size(), 0)) << "colour left alone";
    std::fill_n(b->depthBuffer, WIDTH * HEIGHT, 0x7777);
    // The unknown bit 0x400 does not stop the two known bits from clearing.
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | 0x400);
    EXPECT_TRUE(all(b->depthBuffer, WIDTH * HEIGHT, 0));
    EXPECT_TRUE(all(frame.data(), frame.size(), 0xF800));
}

TEST_F(Raster, AScreenWithoutWidthOrHeightStillGetsADrawableContext) {
    releaseScreenContext();
    EXPECT_EQ(currentContext, nullptr);
    // Width 0 and height -3 still give a context, clamped to a single pixel.
    createScreenContext(0, -3, frame.data());
    c = currentContext;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->raster_buffer->width, 1);
    EXPECT_EQ(c->raster_buffer->height, 1);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(frame[0], 0xFFFF);
    // Only that one pixel is written, so frame[1] keeps its earlier 0xABCD.
    EXPECT_EQ(frame[1], 0xABCD);
}

TEST_F(Raster, AfterAFlipDrawingGoesToTheNewBackBufferAndTheDepthBufferStays) {
    RasterBuffer* b = c->raster_buffer;
    EXPECT_EQ(b->pixels, frame.data());
    uint16_t* depth = b->depthBuffer;
    std::vector<uint16_t> second(WIDTH * HEIGHT, 0x1111);
    // Swapping in a second back buffer keeps the same raster buffer object and depth buffer, so
    // only the pixel pointer moves.
    setScreenContextBackBuffer(second.data());
    EXPECT_EQ(c->raster_buffer, b);
    EXPECT_EQ(b->depthBuffer, depth);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(all(second.data(), second.size(), 0xFFFF));
    EXPECT_TRUE(all(frame.data(), frame.size(), 0xABCD));
    setScreenContextBackBuffer(frame.data());
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(all(frame.data(), frame.size(), 0xFFFF));
}

// A width whose row length does not fit 32 bits is refused like any other
// size the window cannot hold, without computing that length in int.
TEST_F(Raster, AResizeWidthBeyondTheRowLengthRangeFailsWithoutOverflow) {
    RasterBuffer* b = openRasterBuffer(8, 2, RASTER_MODE_RGB565, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    // 0x40000000 pixels of 2 bytes is 2^31 bytes, one past INT32_MAX; INT32_MAX goes further and
    // INT32_MIN lies below zero.
    for (int32_t width : {0x40000000, INT32_MAX, INT32_MIN}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(resizeRasterBuffer(b, nullptr, width, 1), 0) << width;
        // Any message the refusal prints is captured and dropped.
        testing::internal::GetCapturedStdout();
        // A failed resize leaves the buffer without pixels, and closing it afterwards must still
        // work.
        EXPECT_EQ(b->pixels, nullptr) << width;
    }
    closeRasterBuffer(b);
}

}  // namespace
