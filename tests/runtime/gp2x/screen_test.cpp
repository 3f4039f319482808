#include "runtime/gp2x/hardware.h"
#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_ram.h"
#include "runtime/gp2x/upper_memory.h"
#include "runtime/gp2x/upper_memory_table.h"
#include "tests/runtime/gp2x/screen_fixture.h"

#include <climits>
#include <cstring>
#include <set>
#include <tuple>

namespace {

using Pixel = std::pair<int32_t, int32_t>;  // (x, y)

// Turns a buffer index into (x, y) with rows of 320 pixels; for example, index 645 becomes (5, 2).
// It walks the indices of after and reads before at the same index, so before must be at least as
// long.
std::set<Pixel> changedPixels(const std::vector<uint16_t>& before, const std::vector<uint16_t>& after) {
    std::set<Pixel> changed;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed.insert({static_cast<int32_t>(i % 320), static_cast<int32_t>(i / 320)});
    return changed;
}

// A half-open set, covering x0 up to but not including x1. It is empty when x1 <= x0 or y1 <= y0,
// which is how the fill cases write "nothing drawn" (all zeros).
std::set<Pixel> rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::set<Pixel> pixels;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) pixels.insert({x, y});
    return pixels;
}

// With 0x0012 and 0x1234 saved first, open ORs 0x400 into 0x904 and writes 0xFFFF to 0x90A. It
// sets the clock register to the 240 value checked in ScreenClock. It shows frame buffer 0 and
// presents it, and leaves frame buffer 1 as the back buffer.
TEST_F(OpenScreen, OpenSetsTheRegistersAndShowsTheFirstBuffer) {
    reopenWithSavedRegisters(0x0012, 0x1234);
    EXPECT_EQ(hostDisplayRegister(0x910), 0x5904);
    EXPECT_EQ(hostDisplayRegister(0x90A), 0xFFFF);
    EXPECT_EQ(hostDisplayRegister(0x904), 0x0012 | 0x400);
    EXPECT_EQ(hostDisplayRegister(0x2912), 0x1000);
    EXPECT_EQ(hostDisplayRegister(0x290E), 0x1000);
    EXPECT_EQ(hostDisplayRegister(0x2914), 0x310);
    EXPECT_EQ(hostDisplayRegister(0x2910), 0x310);
    EXPECT_EQ(screenShownPhysical(), FRAME_BUFFER_0_PHYSICAL);
    EXPECT_EQ(screenBackPhysical(), FRAME_BUFFER_1_PHYSICAL);
    ASSERT_FALSE(hostRecentPresentations().empty());
    EXPECT_EQ(hostRecentPresentations().back(), FRAME_BUFFER_0_PHYSICAL);
    // The back buffer was cleared, and it is the second frame buffer of the
    // upper-memory window.
    EXPECT_EQ(back(), std::vector<uint16_t>(320 * 240, 0));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(gp2xScreen.backBuffer)[0], 0);
    gp2xScreen.backBuffer[5] = 0xBEEF;
    uint16_t seen;
    // Pixel 5 is 5 × 2 = 10 bytes into the back buffer. Finding it at that offset in frame buffer
    // 1's place in the upper-memory window shows that backBuffer points into that window.
    std::memcpy(&seen, upperMemoryBase() + (FRAME_BUFFER_1_PHYSICAL - UPPER_PHYSICAL_BASE) + 10, 2);
    EXPECT_EQ(seen, 0xBEEF);
    EXPECT_EQ(upperBlockTable[17412], 150);
    EXPECT_EQ(upperBlockTable[19972], 150);
    EXPECT_EQ(gp2xScreen.width, 320);
    EXPECT_EQ(gp2xScreen.clipW, 320);
    EXPECT_EQ(gp2xScreen.clipH, 240);
    EXPECT_EQ(gp2xScreen.pixelCount, 320 * 240);
    EXPECT_EQ(gp2xScreen.rotated, 0);
}

// close writes "Cleaning up..." with no line end and writes the saved values back into 0x904 and
// 0x90A. It sets the clock register to the 200 value, clears the back-buffer pointer and leaves
// the upper-memory descriptor at -1.
TEST_F(OpenScreen, CloseRestoresTheRegistersAndTheClock) {
    reopenWithSavedRegisters(0x0012, 0x1234);
    testing::internal::CaptureStdout();
    gp2xScreen.close();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cleaning up...");
    EXPECT_EQ(hostDisplayRegister(0x904), 0x0012);
    EXPECT_EQ(hostDisplayRegister(0x90A), 0x1234);
    EXPECT_EQ(hostDisplayRegister(0x910), 0x4904);
    EXPECT_EQ(gp2xScreen.backBuffer, nullptr);
    EXPECT_EQ(upperMemDescriptor(), -1);
    // The shown buffer is left as it was.
    EXPECT_EQ(hostDisplayRegister(0x2914), 0x310);
}

// The two values differ only in bit 0x1000.
TEST(ScreenClock, RegisterValuesForTheTwoFrequencies) {
    EXPECT_EQ(cpuClockValue(240), 0x5904);
    EXPECT_EQ(cpuClockValue(200), 0x4904);
}

// A second open keeps the same back-buffer mapping. It clamps 640x480 to 320x240, and with
// rotation set, getSize reports the two sides swapped.
TEST_F(OpenScreen, ReopenKeepsTheBackBufferMappingAndClampsTheSize) {
    uint16_t* firstBack = gp2xScreen.backBuffer;
    testing::internal::CaptureStdout();
    gp2xScreen.open(0, 640, 480, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gp2xScreen.backBuffer, firstBack);
    EXPECT_EQ(gp2xScreen.width, 320);
    EXPECT_EQ(gp2xScreen.height, 240);
    EXPECT_EQ(gp2xScreen.clipW, 320);
    EXPECT_EQ(gp2xScreen.clipH, 240);
    EXPECT_EQ(gp2xScreen.pixelCount, 320 * 240);
    int32_t w = 0, h = 0;
    gp2xScreen.getSize(w, h);
    EXPECT_EQ(w, 240);  // rotated
    EXPECT_EQ(h, 320);
    testing::internal::CaptureStdout();
    // A negative width is reported as 0 by getSize, while a height of 100 inside the screen is
    // kept.
    gp2xScreen.open(0, -5, 100, 0);
    testing::internal::GetCapturedStdout();
    gp2xScreen.getSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 100);
}

// Each row of afterFlips is the state after that many flips. Every flip swaps the shown and back
// physical addresses and the backBuffer pointer, presents one more frame and keeps the registers
// 0x290E/0x2912 and 0x2910/0x2914 equal in pairs.
TEST_F(OpenScreen, FlipShowsTheBuffersInTurn) {
    uint16_t* buffer0 = gp2xScreen.front;
    uint16_t* buffer1 = gp2xScreen.backBuffer;
    uint32_t presentedBefore = hostPresentedCount();
    struct Expected {
        uint32_t shown, back;
        uint16_t* backPointer;
    };
    const Expected afterFlips[] = {{FRAME_BUFFER_0_PHYSICAL, FRAME_BUFFER_1_PHYSICAL, buffer1},
                                   {FRAME_BUFFER_1_PHYSICAL, FRAME_BUFFER_0_PHYSICAL, buffer0},
                                   {FRAME_BUFFER_0_PHYSICAL, FRAME_BUFFER_1_PHYSICAL, buffer1}};
    for (int flips = 0; flips < 3; ++flips) {
        const Expected& e = afterFlips[flips];
        SCOPED_TRACE(flips);
        EXPECT_EQ(screenShownPhysical(), e.shown);
        EXPECT_EQ(screenBackPhysical(), e.back);
        EXPECT_EQ(gp2xScreen.backBuffer, e.backPointer);
        EXPECT_EQ(hostPresentedCount() - presentedBefore, static_cast<uint32_t>(flips));
        EXPECT_EQ(hostRecentPresentations().back(), e.shown);
        EXPECT_EQ(hostDisplayRegister(0x290E), hostDisplayRegister(0x2912));
        EXPECT_EQ(hostDisplayRegister(0x2910), hostDisplayRegister(0x2914));
        // What was drawn before the flip is what the controller now shows.
        uint16_t mark = static_cast<uint16_t>(0x1111 * (flips + 1));
        // The mark is 0x1111, 0x2222, then 0x3333, so a buffer still holding an earlier round's
        // colour would fail the check after the flip.
        gp2xScreen.fillRect(0, 0, 320, 240, mark);
        gp2xScreen.setBlendMode(100);
        // The last round only checks the state after two flips. Leaving the loop here means a
        // third flip, with no row to check it against, is never made.
        if (flips == 2) break;
        gp2xScreen.flip();
        const uint8_t* shown = hostRamAt(screenShownPhysical(), FRAME_BUFFER_BYTES);
        ASSERT_NE(shown, nullptr);
        uint16_t first, last;
        std::memcpy(&first, shown, 2);
        std::memcpy(&last, shown + FRAME_BUFFER_BYTES - 2, 2);
        EXPECT_EQ(first, mark);
        EXPECT_EQ(last, mark);
        // The blend mode of 100 set before the flip is reset by it, and the plain store routine is
        // selected again.
        EXPECT_EQ(gp2xScreen.blendValue, 0);
        EXPECT_EQ(gp2xScreen.pixelWrite, &Gp2xScreen::storePixel);
    }
}

struct BlendCase {
    int32_t value, stored;
    Gp2xScreen::PixelWrite routine;
};

// setBlendMode clamps to -255..255, with INT_MIN coming out as -255. It picks the plain store for
// 0, the adding routine for positive values and the alpha routine for negative ones.
TEST(ScreenBlend, SetBlendModeClampsAndSelectsTheRoutine) {
    const BlendCase cases[] = {
        {0, 0, &Gp2xScreen::storePixel},          {300, 255, &Gp2xScreen::blendPixelAdd},
        {-300, -255, &Gp2xScreen::blendPixelAlpha}, {255, 255, &Gp2xScreen::blendPixelAdd},
        {-256, -255, &Gp2xScreen::blendPixelAlpha}, {1, 1, &Gp2xScreen::blendPixelAdd},
        {-1, -1, &Gp2xScreen::blendPixelAlpha},     {INT_MIN, -255, &Gp2xScreen::blendPixelAlpha},
    };
    for (const BlendCase& c : cases) {
        gp2xScreen.setBlendMode(c.value);
        EXPECT_EQ(gp2xScreen.blendValue, c.stored) << c.value;
        EXPECT_EQ(gp2xScreen.pixelWrite, c.routine) << c.value;
    }
    // gp2xScreen is global, so the blend mode is put back for the tests that follow.
    gp2xScreen.setBlendMode(0);
}

struct PixelCase {
    int32_t blend;
    uint16_t destination, source, expected;
};

// Each case calls the routine setBlendMode chose on one pixel. For example, at 128, white over
// black halves each channel: red 31→15, green 63→31 and blue 31→15 give 0x7800|0x03E0|0x000F =
// 0x7BEF.
TEST(ScreenBlend, PixelWriteRoutines) {
    const PixelCase cases[] = {
        {0, 0x1234, 0xABCD, 0xABCD},
        {255, 0xF800, 0xF800, 0xF800},    // red saturates
        {255, 0x0010, 0x001F, 0x001F},    // blue saturates
        {128, 0x0000, 0xFFFF, 0x7BEF},    // half of each channel
        {64, 0x0841, 0x0000, 0x0841},     // adding black changes nothing
        {-128, 0x0000, 0xFFFF, 0x7BEF},
        {-255, 0x001F, 0xF800, 0xF000},
        {-1, 0xFFFF, 0xFFFF, 0xFFDE},     // each channel loses its rounding
        {-255, 0xFFFF, 0x0000, 0x0000},
    };
    for (const PixelCase& c : cases) {
        gp2xScreen.setBlendMode(c.blend);
        // The routine is called through the member-function pointer, exactly as the drawing code
        // reaches it.
        uint16_t pixel = c.destination;
        (gp2xScreen.*gp2xScreen.pixelWrite)(&pixel, c.source);
        EXPECT_EQ(pixel, c.expected) << "blend " << c.blend << " d " << c.destination << " s " << c.source;
    }
    gp2xScreen.setBlendMode(0);
}

// originX/originY and clipW/clipH set the viewport. x, y, w and h are given relative to the
// origin, and x0..y1 is the expected half-open screen rectangle.
struct FillCase {
    const char* title;
    int32_t originX, originY, clipW, clipH;
    int32_t x, y, w, h;
    int32_t x0, y0, x1, y1;  // what is drawn; empty when x1 <= x0
};

// Lets gtest name each fill case by its title.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.title; }

// Each case runs with the blitter fill (blend 0) and the per-pixel path.
class FillClipping : public OpenScreen, public ::testing::WithParamInterface<std::tuple<FillCase, int32_t>> {};

// Every case runs twice, once with blend 0 (the blitter fill) and once with blend 255 (the
// per-pixel path). The back buffer is zeroed, then white is filled, and the test checks both where
// it landed and its value.
TEST_P(FillClipping, DrawsExactlyTheClippedRectangle) {
    const auto& [c, blend] = GetParam();
    gp2xScreen.originX = c.originX;
    gp2xScreen.originY = c.originY;
    gp2xScreen.clipW = c.clipW;
    gp2xScreen.clipH = c.clipH;
    gp2xScreen.setBlendMode(blend);
    std::vector<uint16_t> before(320 * 240, 0);
    setBack(before);
    gp2xScreen.fillRect(c.x, c.y, c.w, c.h, 0xFFFF);
    std::vector<uint16_t> after = back();
    EXPECT_EQ(changedPixels(before, after), rectangle(c.x0, c.y0, c.x1, c.y1));
    // The per-pixel path adds the colour scaled by 255/256 to black.
    uint16_t expected = blend == 0 ? 0xFFFF : 0xF7DE;
    // At blend 255, each channel of white is 31×255/256 → 30, 63 → 62 and 31 → 30. That gives
    // 0xF000|0x07C0|0x001E = 0xF7DE.
    for (const Pixel& p : changedPixels(before, after))
        ASSERT_EQ(after[static_cast<size_t>(p.second * 320 + p.first)], expected) << p.first << ", " << p.second;
    gp2xScreen.setBlendMode(0);
}

// For example, in "cut at the viewport's end" the origin is (50,40) and the viewport is 100x80.
// The fill at (90,70) of size 20x20 starts at screen (140,110) and is cut at (150,120). The
// INT_MIN and INT_MAX cases show that extreme sizes are clipped to the screen without wrapping
// round.
INSTANTIATE_TEST_SUITE_P(
    Screen, FillClipping,
    ::testing::Combine(
        ::testing::Values(
            FillCase{"inside", 0, 0, 320, 240, 5, 6, 10, 4, 5, 6, 15, 10},
            FillCase{"negative width moves x", 0, 0, 320, 240, 20, 0, -10, 2, 10, 0, 20, 2},
            FillCase{"negative height moves y", 0, 0, 320, 240, 0, 20, 3, -5, 0, 15, 3, 20},
            FillCase{"left of the screen is cut", 0, 0, 320, 240, -5, 0, 10, 3, 0, 0, 5, 3},
            FillCase{"wholly right of the viewport", 0, 0, 100, 100, 150, 10, 10, 10, 0, 0, 0, 0},
            FillCase{"cut at the viewport's end", 50, 40, 100, 80, 90, 70, 20, 20, 140, 110, 150, 120},
            FillCase{"a viewport larger than the screen", 0, 0, 1000, 1000, 300, 230, 100, 100, 300, 230, 320, 240},
            FillCase{"a viewport origin left of the screen", -10, -10, 320, 240, 0, 0, 20, 20, 0, 0, 10, 10},
            FillCase{"INT_MIN width", 0, 0, 320, 240, 10, 10, INT_MIN, 5, 0, 10, 10, 15},
            FillCase{"INT_MAX size", 0, 0, 320, 240, 318, 238, INT_MAX, INT_MAX, 318, 238, 320, 240},
            FillCase{"zero width", 0, 0, 320, 240, 10, 10, 0, 5, 0, 0, 0, 0}),
        ::testing::Values(0, 255)));

// Endpoints are given relative to the viewport origin, and drawn lists every pixel expected to
// change.
struct LineCase {
    const char* title;
    int32_t originX, originY;
    int32_t x1, y1, x2, y2;
    std::vector<Pixel> drawn;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.title; }

class Lines : public OpenScreen, public ::testing::WithParamInterface<LineCase> {};

// Both endpoints are drawn. Pixels that fall outside the 320x240 screen are skipped, and the ones
// inside are still drawn.
TEST_P(Lines, DrawTheBresenhamPixelsInsideTheScreen) {
    const LineCase& c = GetParam();
    gp2xScreen.originX = c.originX;
    gp2xScreen.originY = c.originY;
    std::vector<uint16_t> before(320 * 240, 0);
    setBack(before);
    gp2xScreen.drawLine(c.x1, c.y1, c.x2, c.y2, 0x07E0);
    EXPECT_EQ(changedPixels(before, back()), std::set<Pixel>(c.drawn.begin(), c.drawn.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Screen, Lines,
    ::testing::Values(LineCase{"shallow", 0, 0, 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
                      LineCase{"shallow, drawn backwards", 0, 0, 3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
                      LineCase{"steep", 0, 0, 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
                      LineCase{"one point", 0, 0, 5, 5, 5, 5, {{5, 5}}},
                      LineCase{"vertical", 0, 0, 2, 3, 2, 0, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
                      LineCase{"diagonal", 0, 0, 4, 0, 1, 3, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
                      LineCase{"starts left of the screen", 0, 0, -2, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
                      LineCase{"runs off the bottom right", 0, 0, 318, 239, 322, 239, {{318, 239}, {319, 239}}},
                      LineCase{"relative to the viewport", 10, 20, 0, 0, 1, 0, {{10, 20}, {11, 20}}},
                      LineCase{"wholly off screen", 0, 0, -10, -10, -1, -5, {}}));

// Both checks start from a background of 0x0010. At 255, adding 0x001F saturates blue at 0x001F.
// At -128, the alpha routine mixes white into it to give 0x7BF7.
TEST_F(OpenScreen, LinesGoThroughThePixelWriteRoutine) {
    std::vector<uint16_t> before(320 * 240, 0x0010);
    setBack(before);
    gp2xScreen.setBlendMode(255);
    gp2xScreen.drawLine(0, 0, 0, 0, 0x001F);
    EXPECT_EQ(back()[0], 0x001F);  // saturated add, not a plain store
    gp2xScreen.setBlendMode(-128);
    gp2xScreen.drawLine(1, 0, 1, 0, 0xFFFF);
    EXPECT_EQ(back()[1], 0x7BF7);
    gp2xScreen.setBlendMode(0);
}

// This only runs when no earlier test in the process has opened the screen, because the screen
// stays open once the fixture has run. It shows that drawing calls return without touching memory
// when backBuffer is null.
TEST(ScreenBeforeOpen, DrawingWithoutABackBufferDoesNothing) {
    if (gp2xScreen.backBuffer) GTEST_SKIP() << "the screen is open in this process";
    gp2xScreen.fillRect(0, 0, 10, 10, 0xFFFF);
    gp2xScreen.drawLine(0, 0, 10, 10, 0xFFFF);
    SUCCEED();
}

}  // namespace
