// The raster buffer's output modes: the 16-, 24- and 32-bit copies, the
// ordered dither and its tables, and the 3-byte fill, checked byte by byte
// on small buffers with guard bytes around what each may write.
#include "renderer_fixture.h"

#include "renderer/raster_dither.h"
#include "renderer/raster_output.h"
#include "runtime/gp2x/upper_memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace {

// Fill value for destination bytes before a copy; any byte still equal to it afterwards was never
// written, which is how each test sees where a copy stopped.
constexpr uint8_t GUARD = 0xEE;

// Pixel (x, y) of a buffer, addressed through its row length as the
// rasterisers address it.
uint16_t& pixelAt(RasterBuffer* b, int x, int y) {
    // Steps through bytes so that lineBytes, not width, sets the row stride: a 5-pixel-wide buffer
    // has 12-byte rows, so (0, 1) is 6 pixels after (0, 0), not 5.
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(b->pixels) + y * b->lineBytes)[x];
}

// Packs 5-, 6- and 5-bit channels with no masking, so callers must keep r5 and b5 below 32 and g6
// below 64; rgb565(31, 63, 31) is 0xFFFF.
constexpr uint16_t rgb565(int r5, int g6, int b5) { return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5); }

// The window with every block taken except runs of the given lengths, in
// that order from the lowest address, one taken block between each two.
class UpperHoles {
public:
    // Takes the whole window, frees one run big enough for every hole plus a one-block separator
    // after each, refills that run in order, then frees only the hole starts. For sizes {2, 2},
    // needed is 6 blocks: hole, separator, hole, separator, with the rest of the run taken again.
    explicit UpperHoles(std::vector<uint32_t> blocks) : sizes_(std::move(blocks)) {
        // Exhausting the allocator prints its out-of-memory line, which would otherwise mix into
        // the output the tests capture.
        testing::internal::CaptureStdout();  // the allocator's out-of-memory lines
        // Halving the request after each size stops fitting lets ever smaller pieces fill what the
        // larger ones left.
        for (uint32_t size = 1u << 24; size >= UPPER_BLOCK_SIZE; size /= 2)
            while (void* block = UpperMalloc(size)) taken_.push_back(block);
        testing::internal::GetCapturedStdout();
        uint32_t needed = 0;
        for (uint32_t n : sizes_) needed += n + 1;
        // The first taken block of at least needed blocks; its address is where the holes will
        // start.
        auto big = std::find_if(taken_.begin(), taken_.end(), [needed](void* p) {
            return static_cast<uint32_t>(GetUpperSize(p)) >= needed * UPPER_BLOCK_SIZE;
        });
        EXPECT_NE(big, taken_.end());
        // With no such block no holes are made; the destructor still returns everything taken.
        if (big == taken_.end()) return;
        uint32_t bigBlocks = static_cast<uint32_t>(GetUpperSize(*big)) / UPPER_BLOCK_SIZE;
        UpperFree(*big);
        taken_.erase(big);
        // The freed run is the only free memory, so these fill it in order.
        for (uint32_t n : sizes_) {
            // Each hole's start is recorded so allFree can later check the hole comes back at the
            // same address.
            starts_.push_back(UpperMalloc(n * UPPER_BLOCK_SIZE));
            taken_.push_back(UpperMalloc(UPPER_BLOCK_SIZE));
        }
        // The part of the run past the holes is taken back, so the holes are the only free memory.
        if (bigBlocks > needed) taken_.push_back(UpperMalloc((bigBlocks - needed) * UPPER_BLOCK_SIZE));
        for (void* start : starts_) UpperFree(start);
    }
    // Null entries are skipped because any allocation in the constructor may have failed.
    ~UpperHoles() {
        for (void* block : taken_)
            if (block) UpperFree(block);
    }

    // Each hole is whole and free again: it can be taken in one piece.
    bool allFree() {
        std::vector<void*> again;
        for (uint32_t n : sizes_) again.push_back(UpperMalloc(n * UPPER_BLOCK_SIZE));
        bool free = again == starts_;
        for (void* block : again)
            if (block) UpperFree(block);
        return free;
    }

private:
    // Hole lengths in blocks, in address order.
    std::vector<uint32_t> sizes_;
    // The first address of each hole.
    std::vector<void*> starts_;
    // Every block this object holds and releases on destruction: the filler, the separators and
    // the rest of the big run.
    std::vector<void*> taken_;
};

class RasterOutput : public RendererTest {
protected:
    // 225 colour indexes, each naming the cube entry it stands for.
    std::vector<uint8_t> identityIndexes() {
        // Sized to the cube: cubeColourOf gives red * 45 + green * 5 + blue with red and blue 0 to
        // 4 and green 0 to 8, so the last entry is 224.
        std::vector<uint8_t> indexes(DITHER_CUBE_COLOURS);
        // Index i maps to cube colour i, so each dithered byte equals its cube colour number.
        std::iota(indexes.begin(), indexes.end(), 0);
        return indexes;
    }
};

// --- 16-, 32- and 24-bit copies ---

TEST_F(RasterOutput, TheRgb565CopyTakesWidthPixelsARowAndSkipsTheLongerDestinationLine) {
    // No colour tables and no frame, so the buffer allocates its own pixels.
    RasterBuffer* b = openRasterBuffer(5, 3, RASTER_MODE_RGB565, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    // Rows are longer than the 10 bytes five pixels need, so the copy must skip the padding in the
    // source.
    ASSERT_EQ(b->lineBytes, 12);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) pixelAt(b, x, y) = static_cast<uint16_t>(0x1000 * y + 0x0101 * x + 1);
    const int line = 16;  // eight pixels' worth
    std::vector<uint8_t> frame(3 * line + 8, GUARD);
    // The line argument is bytes of a 16-bit destination row; here 16 bytes is 8 pixels, 3 more
    // than the buffer is wide.
    copyRasterToFrame(b, frame.data(), line);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            uint16_t written;
            std::memcpy(&written, &frame[y * line + x * 2], 2);
            EXPECT_EQ(written, pixelAt(b, x, y)) << x << "," << y;
        }
        // Bytes 10 to 15 of each destination line lie past the five pixels and must stay
        // untouched.
        for (int i = 10; i < line; ++i) EXPECT_EQ(frame[y * line + i], GUARD) << y;
    }
    // The 8 guard bytes after the last line catch writes past the third row.
    for (size_t i = 3 * line; i < frame.size(); ++i) EXPECT_EQ(frame[i], GUARD);
    closeRasterBuffer(b);
}

TEST_F(RasterOutput, TheXrgb32CopyGivesEveryPixelItsWord) {
    struct Known {
        uint16_t pixel;
        uint32_t word;
    } known[] = {{0xFFFF, 0x00F8FCF8}, {0xF800, 0x00F80000}, {0x07E0, 0x0000FC00},
                 {0x001F, 0x000000F8}, {0x8410, 0x00808080}, {0x0843, 0x00080818}};
    // Widths of whole groups of four, with a remainder, and below four.
    for (int width : {4, 6, 2, 1}) {
        SCOPED_TRACE(width);
        // Two spare pixel slots per destination row hold guard bytes.
        const int height = 2, line = 2 * (width + 2);  // two words between rows
        RasterBuffer* b = openRasterBuffer(width, height, RASTER_MODE_XRGB32, 0, nullptr, nullptr, nullptr);
        ASSERT_NE(b, nullptr);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixelAt(b, x, y) = known[(x + 3 * y) % 6].pixel;
        const int rowBytes = (line >> 1) * 4;
        std::vector<uint8_t> frame(height * rowBytes + 8, GUARD);
        copyRasterToFrame(b, frame.data(), line);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t w = known[(x + 3 * y) % 6].word;
                const uint8_t* at = &frame[y * rowBytes + x * 4];
                // Stored little-endian: blue, green, red, then zero.
                uint8_t expected[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), 0};
                EXPECT_EQ(std::memcmp(at, expected, 4), 0) << x << "," << y;
            }
            for (int i = width * 4; i < rowBytes; ++i) EXPECT_EQ(frame[y * rowBytes + i], GUARD) << y;
        }
        for (size_t i = height * rowBytes; i < frame.size(); ++i) EXPECT_EQ(frame[i], GUARD);
        closeRasterBuffer(b);
    }
}

TEST_F(RasterOutput, TheRgb24CopyPacksFourPixelsIntoThreeLittleEndianWords) {
    // Two groups of four pixels, the second the first one backwards, and
    // their bytes: R1 B0 G0 R0, G2 R2 B1 G1, B3 G3 R3 B2 with 8-bit channels.
    const uint16_t groups[2][4] = {{rgb565(1, 2, 3), rgb565(4, 5, 6), rgb565(7, 8, 9), rgb565(31, 63, 30)},
                                   {rgb565(31, 63, 30), rgb565(7, 8, 9), rgb565(4, 5, 6), rgb565(1, 2, 3)}};
    const uint8_t groupBytes[2][12] = {{0x20, 0x18, 0x08, 0x08, 0x20, 0x38, 0x30, 0x14, 0xF0, 0xFC, 0xF8, 0x48},
                                       {0x38, 0xF0, 0xFC, 0xF8, 0x14, 0x20, 0x48, 0x20, 0x18, 0x08, 0x08, 0x30}};
    struct Case {
        int width;
        int groups;  // whole groups of four converted
    } cases[] = {{8, 2}, {4, 1}, {6, 1}, {3, 0}, {1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        // Four spare pixel slots per row, so the guard area is at least one group wide.
        const int height = 2, line = 2 * (k.width + 4);
        RasterBuffer* b = openRasterBuffer(k.width, height, RASTER_MODE_RGB24, 0, nullptr, nullptr, nullptr);
        ASSERT_NE(b, nullptr);
        // Row 0 holds the first group then the second, row 1 the other way
        // round.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < k.width; ++x)
                pixelAt(b, x, y) = groups[(x / 4 + y) % 2][x % 4];
        // Three bytes per pixel across line / 2 pixels.
        const int rowBytes = (line >> 1) * 3;
        std::vector<uint8_t> frame(height * rowBytes + 12, GUARD);
        copyRasterToFrame(b, frame.data(), line);
        for (int y = 0; y < height; ++y) {
            for (int group = 0; group < k.groups; ++group) {
                // Row 1 starts with the reversed group, so the expected bytes swap with it.
                EXPECT_EQ(std::memcmp(&frame[y * rowBytes + group * 12], groupBytes[(group + y) % 2], 12), 0)
                    << group << "," << y;
            }
            // Everything past the whole groups stays guard, including the bytes the leftover
            // pixels would take.
            for (int i = k.groups * 12; i < rowBytes; ++i) EXPECT_EQ(frame[y * rowBytes + i], GUARD) << y;
        }
        for (size_t i = height * rowBytes; i < frame.size(); ++i) EXPECT_EQ(frame[i], GUARD);
        closeRasterBuffer(b);
    }
}

TEST_F(RasterOutput, AnUnknownModeOrAMissingTargetCopiesNothing) {
    RasterBuffer* b = openRasterBuffer(8, 2, RASTER_MODE_RGB565, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    std::vector<uint8_t> frame(8 * 2 * 4, GUARD);
    // Values outside the four known modes.
    for (int32_t mode : {0, 5, -1}) {
        b->mode = mode;
        copyRasterToFrame(b, frame.data(), 16);
    }
    b->mode = RASTER_MODE_XRGB32;
    // A null frame and then a null buffer must both be ignored.
    copyRasterToFrame(b, nullptr, 16);
    copyRasterToFrame(nullptr, frame.data(), 16);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint8_t v) { return v == GUARD; }));
    closeRasterBuffer(b);
}

TEST_F(RasterOutput, FillRgb24WritesWholeGroupsOfFourAndNeverFewerThanFour) {
    struct Case {
        int32_t count;
        int pixels;
    } cases[] = {{12, 12}, {8, 8}, {4, 4}, {7, 4}, {3, 4}, {1, 4}, {0, 4}, {-9, 4}};
    for (const Case& k : cases) {
        // Room for 16 pixels, more than any case writes, so overruns land on guard bytes.
        std::vector<uint8_t> out(16 * 3, GUARD);
        fillRgb24(out.data(), 0x11, 0x22, 0x33, k.count);
        for (int i = 0; i < 16 * 3; ++i) {
            // Bytes repeat as 0x11, 0x22, 0x33 per pixel.
            uint8_t expected = i < k.pixels * 3 ? uint8_t(0x11 * (i % 3 + 1)) : GUARD;
            EXPECT_EQ(out[i], expected) << k.count << " byte " << i;
        }
    }
}

// --- the ordered dither ---

const int32_t KERNEL[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// The table index of one pixel, evaluated directly from the dither's rule.
uint32_t expectedDitherIndex(uint16_t p, int x, int y) {
    // Shifting the kernel left 8 lets each channel take its share by mask and shift below.
    int32_t k = KERNEL[(y % 4) * 4 + x % 4] * 256;
    // Red sits at bits 9 to 13, gets half the kernel added, and keeps its top three bits as bits
    // 12 to 14: red 6 with kernel 9 gives 6 + 4 = 10, so 1.
    uint32_t red = (((p & 0xF800u) >> 2) + (k & 0x3E00u)) & 0x7000u;
    // Green's lowest bit is dropped by the mask; it gets a quarter of the kernel and blue gets
    // half, and a carry out of blue lands in the cleared bit 5.
    uint32_t greenBlue = (p & 0x07DFu) + ((k >> 4) & 0x07C0u) + ((k >> 9) & 0x1Fu);
    return red | greenBlue;
}

// The cube colour a table index stands for, as identity colour indexes give it.
int cubeColourOf(uint32_t index) { return ((index >> 12) & 7) * 45 + ((index >> 8) & 15) * 5 + ((index >> 3) & 7); }

// Red rising along the row, blue falling, green rising with both.
uint16_t gradient(int x, int y) { return rgb565((2 * x) % 32, (4 * x + y) % 64, 31 - (2 * x) % 32); }

TEST_F(RasterOutput, TheOrderedDitherOfAGradientPicksTheCubeColours) {
    std::vector<uint8_t> indexes = identityIndexes();
    std::vector<int32_t> colours(DITHER_CUBE_COLOURS);
    // Identity indexes make each output byte the cube colour number, and the open fills the colour
    // array.
    RasterBuffer* b = openRasterBuffer(16, 4, RASTER_MODE_DITHER8, DITHER_CUBE_COLOURS, indexes.data(),
                                       colours.data(), nullptr);
    ASSERT_NE(b, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) pixelAt(b, x, y) = gradient(x, y);
    std::vector<uint8_t> frame(16 * 4, GUARD);
    // 32 bytes is 16 pixels, and the dither writes one byte per pixel, so rows are 16 bytes.
    copyRasterToFrame(b, frame.data(), 32);
    // Worked by hand: (0, 0) blue 31 with kernel 0 stays at blue level 3;
    // (3, 2) r5 6, g6 14, b5 25 with kernel 9 gives r 1, g 2, b 3; (15, 3)
    // r5 30, g6 63, b5 1 with kernel 5 gives r 4, g 8, b 0; (5, 1) r5 10,
    // g6 21, b5 21 with kernel 4 gives r 1, g 2, b 2.
    EXPECT_EQ(frame[0 * 16 + 0], 3);
    EXPECT_EQ(frame[2 * 16 + 3], 45 + 2 * 5 + 3);
    EXPECT_EQ(frame[3 * 16 + 15], 4 * 45 + 8 * 5);
    EXPECT_EQ(frame[1 * 16 + 5], 45 + 2 * 5 + 2);
    // Every pixel against the rule evaluated directly, not just the hand-worked ones.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(frame[y * 16 + x], cubeColourOf(expectedDitherIndex(gradient(x, y), x, y))) << x << "," << y;
    closeRasterBuffer(b);
}

// The whole 15-bit index of every pixel, through two tables that together
// give it back: one of its low byte (into `lows`), one of its high byte.
std::vector<uint32_t> ditherIndexesOf(RasterBuffer* b, int rowBytes, std::vector<uint8_t>& lows,
                                      std::vector<uint8_t>& highs) {
    // Tables over all 32768 indexes that return an index's low byte and high byte; the dither
    // writes table[index], so two passes recover the whole index.
    std::vector<uint8_t> low(32768), high(32768);
    for (uint32_t i = 0; i < 32768; ++i) {
        low[i] = static_cast<uint8_t>(i);
        high[i] = static_cast<uint8_t>(i >> 8);
    }
    // The buffer's own table is put back before returning, since it is the one the buffer keeps
    // and releases on close.
    uint8_t* own = b->ditherTable;
    b->ditherTable = low.data();
    ditherRasterToFrame(b, lows.data(), rowBytes);
    b->ditherTable = high.data();
    ditherRasterToFrame(b, highs.data(), rowBytes);
    b->ditherTable = own;
    std::vector<uint32_t> indexes;
    // Output rows are rowBytes apart; the result is packed width apart.
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x) indexes.push_back(lows[y * rowBytes + x] | (highs[y * rowBytes + x] << 8));
    return indexes;
}

TEST_F(RasterOutput, TheDitherConvertsEveryPixelOfAnyWidthAndNothingBeyond) {
    std::vector<uint8_t> indexes = identityIndexes();
    std::vector<int32_t> colours(DITHER_CUBE_COLOURS);
    struct Size {
        int width, height;
    } sizes[] = {{16, 4}, {32, 5}, {20, 3}, {5, 6}, {1, 1}, {3, 2}, {7, 1}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.width);
        RasterBuffer* b = openRasterBuffer(s.width, s.height, RASTER_MODE_DITHER8, DITHER_CUBE_COLOURS,
                                           indexes.data(), colours.data(), nullptr);
        ASSERT_NE(b, nullptr);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) pixelAt(b, x, y) = static_cast<uint16_t>(gradient(x, y) ^ (y * 0x0841));
        // Three guard bytes after each row.
        const int rowBytes = s.width + 3;
        std::vector<uint8_t> lows(s.height * rowBytes + 4, GUARD), highs(lows);
        std::vector<uint32_t> got = ditherIndexesOf(b, rowBytes, lows, highs);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                EXPECT_EQ(got[y * s.width + x], expectedDitherIndex(pixelAt(b, x, y), x, y)) << x << "," << y;
        // Both passes must leave the row ends and the tail untouched.
        for (const std::vector<uint8_t>* frame : {&lows, &highs}) {
            for (int y = 0; y < s.height; ++y)
                for (int i = s.width; i < rowBytes; ++i) EXPECT_EQ((*frame)[y * rowBytes + i], GUARD) << y;
            for (size_t i = s.height * rowBytes; i < frame->size(); ++i) EXPECT_EQ((*frame)[i], GUARD);
        }
        closeRasterBuffer(b);
    }
}

// --- the dither tables ---

TEST_F(RasterOutput, TheColourCubeFillsTheCallersTableAndTheDitherTable) {
    for (int32_t count : {225, 256}) {
        SCOPED_TRACE(count);
        // Exactly the cube's indexes, so that reading past them is seen.
        std::vector<uint8_t> indexes(DITHER_CUBE_COLOURS);
        for (int i = 0; i < DITHER_CUBE_COLOURS; ++i) indexes[i] = static_cast<uint8_t>(255 - i);
        // A pattern the open overwrites; any entry left at it was never written.
        std::vector<int32_t> colours(count, 0x55555555);
        // The next free address, to check after close that every table was released.
        void* before = UpperMalloc(1);
        UpperFree(before);

        RasterBuffer* b =
            openRasterBuffer(16, 4, RASTER_MODE_DITHER8, count, indexes.data(), colours.data(), nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->colourCount, count);
        EXPECT_EQ(colours[224], 0x00FFFFFF);
        EXPECT_EQ(colours[0], 0);
        EXPECT_EQ(colours[1], 0x00003F);    // blue 1 of 4
        EXPECT_EQ(colours[5], 0x001F00);    // green 1 of 8
        EXPECT_EQ(colours[45], 0x3F0000);   // red 1 of 4
        EXPECT_EQ(colours[112], 0x7F7F7F);  // 2, 4, 2: the middle
        // Entries past the cube are cleared when the caller passes more than 225.
        for (int i = 225; i < count; ++i) EXPECT_EQ(colours[i], 0) << i;
        ASSERT_NE(b->colourTable, nullptr);
        for (int i = 0; i < count; ++i) EXPECT_EQ(b->colourTable[i], static_cast<uint32_t>(colours[i])) << i;

        ASSERT_NE(b->ditherTable, nullptr);
        struct Entry {
            uint32_t index;
            uint8_t value;
        } entries[] = {
            {0x0000, 255},           {0x0007, 255},       // the low bits of blue do not count
            {0x1218, 255 - 58},      {0x4820, 255 - 224}, // (1, 2, 3) and (4, 8, 4)
            {0x4827, 255 - 224},     {0x5000, 0},         // red 5
            {0x0900, 0},             {0x0028, 0},         // green 9, blue 5
            {0x7FFF, 0},             {0x4828, 0},         // all past; (4, 8, 5)
        };
        for (const Entry& e : entries) EXPECT_EQ(b->ditherTable[e.index], e.value) << std::hex << e.index;
        closeRasterBuffer(b);
        void* after = UpperMalloc(1);
        EXPECT_EQ(after, before) << "the tables went back with the buffer";
        UpperFree(after);
    }
}

TEST_F(RasterOutput, ResizingKeepsTheDitherTables) {
    std::vector<uint8_t> indexes = identityIndexes();
    std::vector<int32_t> colours(DITHER_CUBE_COLOURS);
    RasterBuffer* b =
        openRasterBuffer(16, 4, RASTER_MODE_DITHER8, DITHER_CUBE_COLOURS, indexes.data(), colours.data(), nullptr);
    ASSERT_NE(b, nullptr);
    uint8_t* table = b->ditherTable;
    // A requested width of 23 comes back as 20.
    ASSERT_EQ(resizeRasterBuffer(b, nullptr, 23, 2), 1);
    EXPECT_EQ(b->width, 20);
    EXPECT_EQ(b->ditherTable, table);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 20; ++x) pixelAt(b, x, y) = gradient(x, y);
    // 24 bytes per row, so pixels 20 to 23 show what the copy leaves alone.
    std::vector<uint8_t> frame(2 * 24, GUARD);
    copyRasterToFrame(b, frame.data(), 48);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 24; ++x) {
            int expected = x < 20 ? cubeColourOf(expectedDitherIndex(gradient(x, y), x, y)) : GUARD;
            EXPECT_EQ(frame[y * 24 + x], expected) << x << "," << y;
        }
    closeRasterBuffer(b);
}

// Memory runs out at each step of an 8-bit open of 16 x 4 (record 1 block,
// colour table 1, dither table 32, depth 1, pixels 1).
TEST_F(RasterOutput, AnOpenThatRunsOutOfMemoryReleasesTheTablesItBuilt) {
    std::vector<uint8_t> indexes = identityIndexes();
    std::vector<int32_t> colours(DITHER_CUBE_COLOURS);
    // 34 blocks fit the record, colour table and dither table, so the depth buffer fails; 35 also
    // fits depth, so the pixels fail.
    for (uint32_t room : {34u, 35u}) {  // no depth buffer; no pixels
        SCOPED_TRACE(room);
        UpperHoles holes({room});
        testing::internal::CaptureStdout();
        RasterBuffer* b = openRasterBuffer(16, 4, RASTER_MODE_DITHER8, DITHER_CUBE_COLOURS, indexes.data(),
                                           colours.data(), nullptr);
        // Exactly one failed allocation is reported.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "UpperMalloc out of mem!");
        EXPECT_EQ(b, nullptr);
        // Every table built before the failure was released.
        EXPECT_TRUE(holes.allFree());
    }
}

TEST_F(RasterOutput, WithoutADitherTableTheBufferStillOpensAndWritesNothing) {
    std::vector<uint8_t> indexes = identityIndexes();
    std::vector<int32_t> colours(DITHER_CUBE_COLOURS, 7);
    struct Case {
        const char* what;
        std::vector<uint32_t> holes;  // empty: memory enough
        const uint8_t* indexes;
        int32_t* colours;
    } cases[] = {
        {"no room for the dither table", {2, 2}, indexes.data(), colours.data()},
        {"no colour indexes", {}, nullptr, colours.data()},
        {"no indexes and no colour table", {}, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::unique_ptr<UpperHoles> holes;
        if (!k.holes.empty()) {
            holes = std::make_unique<UpperHoles>(k.holes);
        }
        testing::internal::CaptureStdout();
        RasterBuffer* b =
            openRasterBuffer(16, 4, RASTER_MODE_DITHER8, DITHER_CUBE_COLOURS, k.indexes, k.colours, nullptr);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->ditherTable, nullptr);
        ASSERT_NE(b->colourTable, nullptr);
        // The colour table is built even when the caller gives no indexes or no colour array.
        EXPECT_EQ(b->colourTable[224], 0x00FFFFFFu);
        std::vector<uint8_t> frame(16 * 4, GUARD);
        copyRasterToFrame(b, frame.data(), 32);
        // Without a dither table the copy writes nothing.
        EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint8_t v) { return v == GUARD; }));
        closeRasterBuffer(b);
        if (holes) {
            EXPECT_TRUE(holes->allFree());
        }
    }
    // Only the first case passes this array, and the open filled it.
    EXPECT_EQ(colours[224], 0x00FFFFFF);
}

TEST_F(RasterOutput, AColourTableWithoutRoomStaysNullButTheDitherWorks) {
    std::vector<uint8_t> indexes = identityIndexes();
    indexes[0] = 0x99;
    // 10000 four-byte entries need 40 blocks.
    const int32_t count = 10000;  // a colour table of 40 blocks
    std::vector<int32_t> colours(count, 0x55555555);
    // The record, then no run of 40 blocks: the dither table, then the
    // depth buffer and the pixels.
    UpperHoles holes({1, 32, 2});
    testing::internal::CaptureStdout();
    // Only the colour table failing, so a single out-of-memory line.
    RasterBuffer* b = openRasterBuffer(16, 4, RASTER_MODE_DITHER8, count, indexes.data(), colours.data(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UpperMalloc out of mem!");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->colourTable, nullptr);
    EXPECT_EQ(b->colourCount, count);
    EXPECT_EQ(colours[224], 0x00FFFFFF);
    // The caller's array is still filled though the buffer's table is missing.
    EXPECT_EQ(colours[count - 1], 0);
    // Black stays black under every kernel value.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) pixelAt(b, x, y) = 0x0000;
    std::vector<uint8_t> frame(16 * 4, GUARD);
    copyRasterToFrame(b, frame.data(), 32);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint8_t v) { return v == 0x99; }));
    closeRasterBuffer(b);
    EXPECT_TRUE(holes.allFree());
}

TEST_F(RasterOutput, EveryModeOpensOnAnUpperMemoryFrameAndLeavesItAllocated) {
    std::vector<uint8_t> indexes = identityIndexes();
    std::vector<int32_t> colours(DITHER_CUBE_COLOURS);
    for (int32_t mode : {RASTER_MODE_RGB565, RASTER_MODE_DITHER8, RASTER_MODE_XRGB32, RASTER_MODE_RGB24}) {
        SCOPED_TRACE(mode);
        // 320 * 240 * 2 bytes is 150 KiB.
        void* frame = UpperMalloc(320 * 240 * 2);
        ASSERT_NE(frame, nullptr);
        // The address the next allocation gets, to confirm after close that only the frame
        // remains.
        void* next = UpperMalloc(1);
        UpperFree(next);
        RasterBuffer* b = openRasterBuffer(320, 240, mode, DITHER_CUBE_COLOURS, indexes.data(), colours.data(), frame);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->lineBytes, 640);
        // The buffer uses the caller's frame as its pixels and must not free it.
        EXPECT_EQ(b->ownsPixels, 0);
        // Only the dither mode builds colour and dither tables.
        EXPECT_EQ(b->colourCount, mode == RASTER_MODE_DITHER8 ? DITHER_CUBE_COLOURS : 0);
        EXPECT_EQ(b->ditherTable != nullptr, mode == RASTER_MODE_DITHER8);
        EXPECT_EQ(b->texture, nullptr);
        closeRasterBuffer(b);
        // The frame keeps its full size after the close.
        EXPECT_EQ(GetUpperSize(frame), 150 * 1024);
        void* again = UpperMalloc(1);
        EXPECT_EQ(again, next) << "nothing but the frame stays allocated";
        UpperFree(again);
        UpperFree(frame);
    }
}

TEST_F(RasterOutput, OddSizesStayInsideExactDestinations) {
    std::vector<uint8_t> indexes = identityIndexes();
    std::vector<int32_t> colours(DITHER_CUBE_COLOURS);
    // Bytes per destination pixel, indexed by the mode's value.
    const int perPixel[5] = {0, 2, 1, 4, 3};
    for (int32_t mode : {RASTER_MODE_RGB565, RASTER_MODE_DITHER8, RASTER_MODE_XRGB32, RASTER_MODE_RGB24})
        for (int width = 1; width <= 19; ++width)
            for (int height = 1; height <= 3; ++height) {
                RasterBuffer* b = openRasterBuffer(width, height, mode, DITHER_CUBE_COLOURS, indexes.data(),
                                                   colours.data(), nullptr);
                ASSERT_NE(b, nullptr);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) pixelAt(b, x, y) = static_cast<uint16_t>(0xFFFF - x * 977 - y);
                // No slack: any write past the exact size lands outside the vector.
                std::vector<uint8_t> frame(static_cast<size_t>(width) * height * perPixel[mode]);
                copyRasterToFrame(b, frame.data(), width * 2);
                closeRasterBuffer(b);
            }
}

TEST(RasterDeathTest, FewerThan225ColoursEndTheProcess) {
    std::vector<uint8_t> indexes(256);
    std::vector<int32_t> colours(256);
    for (int32_t count : {224, 1, 0, -1}) {
        EXPECT_EXIT(
            {
                upperMemInit();
                openRasterBuffer(16, 4, RASTER_MODE_DITHER8, count, indexes.data(), colours.data(), nullptr);
            },
            testing::ExitedWithCode(1), "^zdither: not enough colors\n$")
            << count;
    }
    // Calling initDitherTables directly with 224 colours ends the process the same way as the
    // open.
    EXPECT_EXIT(
        {
            RasterBuffer b{};
            initDitherTables(&b, 224, indexes.data(), colours.data());
        },
        testing::ExitedWithCode(1), "^zdither: not enough colors\n$");
}

}  // namespace
