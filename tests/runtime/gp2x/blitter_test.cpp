// The blitter operations of the screen driver, carried out by the stand-in's
// blitter from its registers, against a plain CPU reference.
#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/upper_memory.h"
#include "tests/runtime/gp2x/screen_fixture.h"

#include <cstring>
#include <string>

namespace {

// One parameterised case: an operation, a source surface, source and destination corners, a size,
// and the key or fill colour.
struct BlitCase {
    const char* title;
    enum { Copy, KeyedCopy, Fill, Clear } op;
    int32_t sourceWidth, sourceHeight;  // the source surface; its pitch is width x 2 bytes
    int32_t sx, sy, dx, dy, w, h;
    uint16_t keyOrColour;
};

// gtest prints the title when it names or reports a case.
void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.title; }

// What each operation must leave in the back buffer.
std::vector<uint16_t> reference(const BlitCase& c, std::vector<uint16_t> back, const std::vector<uint16_t>& source) {
    // A clear zeroes the whole back buffer. The other operations touch only w x h pixels at (dx,
    // dy), on rows 320 pixels long.
    if (c.op == BlitCase::Clear) return std::vector<uint16_t>(back.size(), 0);
    for (int32_t y = 0; y < c.h; ++y) {
        for (int32_t x = 0; x < c.w; ++x) {
            uint16_t& d = back[static_cast<size_t>((c.dy + y) * 320 + c.dx + x)];
            if (c.op == BlitCase::Fill) {
                d = c.keyOrColour;
                continue;
            }
            uint16_t s = source[static_cast<size_t>((c.sy + y) * c.sourceWidth + c.sx + x)];
            // A keyed copy leaves the destination pixel wherever the source pixel equals the key.
            if (c.op == BlitCase::Copy || s != c.keyOrColour) d = s;
        }
    }
    return back;
}

class BlitterOperations : public OpenScreen, public ::testing::WithParamInterface<BlitCase> {};

TEST_P(BlitterOperations, MatchTheReference) {
    const BlitCase& c = GetParam();
    std::vector<uint16_t> source = patternPixels(static_cast<size_t>(c.sourceWidth * c.sourceHeight), 7);
    // Sprinkle the key over the source so the keyed copy has pixels to skip;
    // every third row has none, so whole rows are copied as well.
    for (size_t i = 0; i < source.size(); i += 3)
        if (i / static_cast<size_t>(c.sourceWidth) % 3 != 1) source[i] = 0xF810;
    // The source lives in upper memory so that upperToPhysical can give the blitter a physical
    // address for it.
    uint16_t* surface = static_cast<uint16_t*>(UpperMalloc(static_cast<uint32_t>(source.size() * 2)));
    ASSERT_NE(surface, nullptr);
    std::memcpy(surface, source.data(), source.size() * 2);

    std::vector<uint16_t> before = patternPixels(320 * 240, 3);
    setBack(before);
    // The dropped count is checked afterwards, so a discarded operation cannot pass by leaving
    // nothing to compare.
    uint32_t droppedBefore = hostBlitterCounts().dropped;
    uint32_t physical = upperToPhysical(surface);
    // Pitch is in bytes. A 37-pixel width gives 74, so rows alternate between starting on and off
    // a 4-byte boundary.
    int32_t pitch = c.sourceWidth * 2;
    switch (c.op) {
        case BlitCase::Copy: gp2xScreen.blitCopy(physical, c.sx, c.sy, pitch, c.dx, c.dy, c.w, c.h); break;
        case BlitCase::KeyedCopy:
            gp2xScreen.blitCopyKeyed(physical, c.sx, c.sy, pitch, c.dx, c.dy, c.w, c.h, c.keyOrColour);
            break;
        case BlitCase::Fill: gp2xScreen.fillRect(c.dx, c.dy, c.w, c.h, c.keyOrColour); break;
        case BlitCase::Clear: gp2xScreen.blitClear(); break;
    }
    std::vector<uint16_t> expected = reference(c, before, source);
    std::vector<uint16_t> got = back();
    size_t wrong = 0, firstWrong = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i] && wrong++ == 0) firstWrong = i;
    EXPECT_EQ(wrong, 0u) << "first wrong pixel at (" << firstWrong % 320 << ", " << firstWrong / 320 << ")";
    EXPECT_EQ(hostBlitterCounts().dropped, droppedBefore);
    UpperFree(surface);
}

// The cases vary the evenness of source, destination, width and pitch, and include rows narrower
// than a group, full frames and a key missing from the source.
INSTANTIATE_TEST_SUITE_P(
    Screen, BlitterOperations,
    ::testing::Values(
        BlitCase{"copy, even positions", BlitCase::Copy, 64, 32, 0, 0, 10, 4, 64, 32, 0},
        BlitCase{"copy, odd destination", BlitCase::Copy, 64, 32, 2, 1, 11, 5, 21, 9, 0},
        BlitCase{"copy, odd source", BlitCase::Copy, 64, 32, 3, 2, 12, 6, 20, 7, 0},
        BlitCase{"copy, both odd", BlitCase::Copy, 64, 32, 5, 0, 301, 233, 19, 7, 0},
        BlitCase{"copy, odd pitch: rows alternate halves", BlitCase::Copy, 37, 21, 0, 0, 3, 3, 37, 21, 0},
        BlitCase{"copy, odd pitch from an odd pixel", BlitCase::Copy, 37, 21, 7, 4, 100, 100, 29, 17, 0},
        BlitCase{"copy, one pixel", BlitCase::Copy, 8, 8, 7, 7, 319, 239, 1, 1, 0},
        BlitCase{"copy, full frame", BlitCase::Copy, 320, 240, 0, 0, 0, 0, 320, 240, 0},
        BlitCase{"keyed copy, even", BlitCase::KeyedCopy, 64, 32, 0, 0, 20, 20, 64, 32, 0xF810},
        BlitCase{"keyed copy, odd everywhere", BlitCase::KeyedCopy, 37, 21, 1, 1, 51, 9, 35, 19, 0xF810},
        BlitCase{"keyed copy, full frame", BlitCase::KeyedCopy, 320, 240, 0, 0, 0, 0, 320, 240, 0xF810},
        BlitCase{"keyed copy, rows shorter than a group", BlitCase::KeyedCopy, 37, 21, 2, 3, 7, 8, 13, 9, 0xF810},
        BlitCase{"keyed copy, key absent from the source", BlitCase::KeyedCopy, 64, 32, 0, 0, 0, 0, 64, 32, 0x1234},
        BlitCase{"fill, even", BlitCase::Fill, 1, 1, 0, 0, 40, 30, 100, 50, 0x07E0},
        BlitCase{"fill, odd start and width", BlitCase::Fill, 1, 1, 0, 0, 41, 31, 99, 51, 0x001F},
        BlitCase{"fill, whole screen", BlitCase::Fill, 1, 1, 0, 0, 0, 0, 320, 240, 0xFFFF},
        BlitCase{"clear", BlitCase::Clear, 1, 1, 0, 0, 0, 0, 0, 0, 0}));

// fillRect runs two blitter operations, the fill and then a no-op. The registers keep the last
// one's values, with source and destination both at the shown buffer's physical address.
TEST_F(OpenScreen, EachOperationEndsWithTheNoOpOnTheShownBuffer) {
    HostBlitterCounts before = hostBlitterCounts();
    gp2xScreen.fillRect(0, 0, 10, 10, 0x1234);
    HostBlitterCounts after = hostBlitterCounts();
    EXPECT_EQ(after.executed - before.executed, 2u);
    EXPECT_EQ(hostBlitterRegister(0x30), 0x3AAu);
    EXPECT_EQ(hostBlitterRegister(0x00), 0x60u);
    EXPECT_EQ(hostBlitterRegister(0x04), screenShownPhysical());
    EXPECT_EQ(hostBlitterRegister(0x10), screenShownPhysical());
    EXPECT_EQ(hostBlitterRegister(0x0C), 0x100u);
    EXPECT_EQ(hostBlitterRegister(0x20), 0u);
    EXPECT_EQ(hostBlitterRegister(0x2C), 8u | (1u << 16));
}

// A drop is counted, named on stderr, and leaves the back buffer as it was.
TEST_F(OpenScreen, AnOperationOutsideRamIsDroppedWithALine) {
    std::vector<uint16_t> before = patternPixels(320 * 240, 11);
    setBack(before);
    HostBlitterCounts counts = hostBlitterCounts();
    testing::internal::CaptureStderr();
    // A source below the simulated RAM, and one that runs off its end.
    gp2xScreen.blitCopy(0x1000000, 0, 0, 640, 0, 0, 16, 16);
    // 16 rows at a 640-byte pitch from this address pass the end of the simulated RAM.
    gp2xScreen.blitCopy(0x3FFFF00, 0, 0, 640, 0, 0, 16, 16);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hostBlitterCounts().dropped - counts.dropped, 2u);
    EXPECT_NE(err.find("outside RAM"), std::string::npos) << err;
    EXPECT_EQ(back(), before);
}

}  // namespace
