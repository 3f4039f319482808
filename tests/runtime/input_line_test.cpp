// The line input commands typed on the stand-in's pad by an input script, one
// button word a frame (Start ends the line), with the frames they present
// read back from the stand-in's frame dumps.
#include "graphics2d/graphics_context.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_input.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/gp2x/text_entry.h"
#include "tests/graphics2d/frame_dump.h"
#include "tests/runtime/input_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t A = 1u << 12, B = 1u << 13, STICK = 1u << 18, START = 1u << 8, UP = 1u << 0,
                   SELECT = 1u << 9, RIGHT = 1u << 6;
// Fast frames: the script counts frames, not time.
constexpr int32_t FPS = 200;

using Frame = std::vector<uint16_t>;

// A screen of many colours, none of them the colour key, so every pixel of
// it is kept under the line.
Frame patternScreen() {
    Frame f(320 * 240);
    for (uint32_t y = 0; y < 240; ++y)
        for (uint32_t x = 0; x < 320; ++x) f[y * 320 + x] = static_cast<uint16_t>((x * 97 + y * 131) % 0xF000);
    return f;
}

class LineInput : public InputTest {
protected:
    void SetUp() override {
        openDevice({{ENV_HOST_DUMP_DIR, dumps.path().c_str()}});
        openScreen(FPS);
        screen = patternScreen();
        std::copy(screen.begin(), screen.end(), gp2xScreen.backBuffer);
    }

    // From the next frame presented on, the pad reads the words, one a
    // frame; the number of that frame.
    uint32_t typeOnThePad(const std::vector<uint32_t>& words) {
        const uint32_t first = hostPresentedCount();
        std::string script;
        // A frame entry holds once that frame has been presented.
        for (size_t i = 0; i < words.size(); ++i)
            script += "frame " + std::to_string(first + i) + " buttons " + std::to_string(words[i]) + "\n";
        writeTextFile(folder.file("typing"), script);
        setenv(ENV_HOST_INPUT_SCRIPT, folder.file("typing").c_str(), 1);
        reloadHostSettings();
        return first;
    }

    // The screen with text printed at (x, y), composed from font 0's glyphs
    // (a character past the font's last glyph wraps round): every glyph
    // pixel but the key covers the screen.
    Frame screenWith(const std::string& text, int32_t x, int32_t y) const {
        Frame f = screen;
        const BitmapFont& font = graphicsContext->fonts[0];
        for (size_t i = 0; i < text.size(); ++i) {
            const Surface& glyph = font.glyphs[static_cast<unsigned char>(text[i]) % font.glyphCount];
            for (int32_t gy = 0; gy < glyph.height; ++gy)
                for (int32_t gx = 0; gx < glyph.width; ++gx) {
                    const int32_t sx = x + static_cast<int32_t>(i) * font.glyphWidth + gx, sy = y + gy;
                    const uint16_t p = glyph.pixelAt(gx, gy);
                    if (sx < 0 || sx >= 320 || sy < 0 || sy >= 240) continue;
                    if (glyph.hasKey == 0 || p != glyph.colourKey) f[static_cast<size_t>(sy) * 320 + sx] = p;
                }
        }
        return f;
    }

    // Frames first, first + 1, ... show the texts over the screen at (x, y).
    void expectFrames(uint32_t first, const std::vector<std::string>& shown, int32_t x, int32_t y) const {
        for (size_t k = 0; k < shown.size(); ++k) {
            const Frame frame = readDumpedFrame(dumps.path(), first + static_cast<uint32_t>(k));
            ASSERT_EQ(frame.size(), 320u * 240u) << "frame " << k;
            const Frame expected = screenWith(shown[k], x, y);
            if (!shown[k].empty()) {
                ASSERT_NE(expected, screen) << "the text covers some of the screen";
            }
            const size_t wrong = static_cast<size_t>(
                std::mismatch(frame.begin(), frame.end(), expected.begin()).first - frame.begin());
            EXPECT_EQ(wrong, frame.size()) << "frame " << k << " (\"" << shown[k] << "\") differs at ("
                                           << wrong % 320 << ", " << wrong / 320 << ")";
        }
    }

    TempFolder dumps;
    Frame screen;
};

TEST_F(LineInput, TypedCharactersAreAppendedUntilStart) {
    // A types ',', B ' ' (and wins over A), the stick press '9' (and wins
    // over up, so nothing new is typed); Select types nothing, so the stick
    // press after it is a new press.
    const uint32_t first = typeOnThePad({A, A | B, STICK, STICK | UP, SELECT, STICK, UP, START});
    RtText text("Name:");
    inputLine(text.get(), 10, 20);
    EXPECT_EQ(std::string(text.cStr()), "Name:, 99\xC8");
    EXPECT_EQ(hostPresentedCount() - first, 8u) << "one frame before the first word, one after each but Start";
}

TEST_F(LineInput, TheLineIsDrawnOverTheScreenAsItWas) {
    std::vector<uint32_t> words = {A, B};
    words.insert(words.end(), 21, 0);  // the cursor shows after 21 idle frames
    words.push_back(START);
    const uint32_t first = typeOnThePad(words);
    RtText text("Name:");
    inputLine(text.get(), 10.7, 20.2);
    EXPECT_EQ(std::string(text.cStr()), "Name:, ");
    ASSERT_EQ(hostPresentedCount() - first, words.size());

    std::vector<std::string> shown = {"Name:", "Name:,"};
    shown.insert(shown.end(), 21, "Name:, ");
    shown.push_back("Name:, _");
    expectFrames(first, shown, 10, 20);

    // The kept screen is given back; the last frame stays shown, and the
    // next one starts as every frame does (no frame background: cleared).
    EXPECT_EQ(graphicsContext->backgrounds[3].pixels, nullptr);
    EXPECT_TRUE(Frame(gp2xScreen.front, gp2xScreen.front + 320 * 240) == screenWith("Name:, _", 10, 20));
    EXPECT_TRUE(std::all_of(gp2xScreen.backBuffer, gp2xScreen.backBuffer + 320 * 240, [](uint16_t p) { return p == 0; }));
}

TEST_F(LineInput, FileNameKeepsItsPromptAndNumbersReadTheirText) {
    uint32_t first = typeOnThePad({RIGHT, A, START});
    RtString name;
    inputFileName(name);
    EXPECT_EQ(std::string(name.cStr()), "File:\xCD,");
    name.destroy();
    expectFrames(first, {"File:", "File:\xCD", "File:\xCD,"}, 0, 100);

    std::copy(screen.begin(), screen.end(), gp2xScreen.backBuffer);
    first = typeOnThePad({STICK, 0, STICK, B, STICK, START});
    double number = -1;
    inputNumber(number, 5, 6);
    EXPECT_EQ(number, 99.0) << "\"99 9\" reads as 99";
    expectFrames(first, {"", "9", "9", "99", "99 ", "99 9"}, 5, 6);
}

}  // namespace
