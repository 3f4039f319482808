// Start-up and a drawn scene, run as a whole program on the console stand-in
// with its frames dumped, compared pixel by pixel with what they must show.
#include "graphics2d/bitmap_font.h"
#include "graphics2d/colour.h"
#include "graphics2d/image_rgba.h"
#include "tests/graphics2d/bmp_builder.h"
#include "tests/graphics2d/frame_dump.h"
#include "tests/support/child_process.h"
#include "tests/support/startup_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using Frame = std::vector<uint16_t>;

struct ProgramRun {
    ChildResult result;
    std::vector<std::string> lines;
    std::vector<Frame> frames;  // every frame presented, from the first
};

// The program installed in a folder of its own with the given pictures,
// run with its frames dumped into a second folder.
class SceneRun {
public:
    SceneRun() : program(folder.file("scene_program")) { copyFileWithMode(SCENE_PROGRAM, program); }

    void place(const std::string& name, const BmpFixture& picture) { writeTextFile(folder.file(name), buildBmp(picture)); }

    ProgramRun run(const std::string& mode) {
        ChildOptions options;
        options.args = {mode};
        options.unsetEnv = {"_"};
        options.env = {{"WOBBET_HOST_DUMP_DIR", dumps.path()}};
        options.cwd = "/";
        ProgramRun r;
        r.result = runChild(program, options);
        r.lines = linesWithoutAddresses(r.result.out);
        for (uint32_t n = 0;; ++n) {
            Frame f = readDumpedFrame(dumps.path(), n);
            if (f.empty()) break;
            r.frames.push_back(std::move(f));
        }
        return r;
    }

    TempFolder folder;
    TempFolder dumps;
    std::string program;
};

uint16_t rgb565(const Rgb& c) { return rgbToRgb565(c.r, c.g, c.b); }

// Draws text with the built-in font's picture straight from its cells:
// every pixel that is neither transparent nor the glyph key black.
void drawBuiltinText(Frame& frame, const std::string& text, int32_t x, int32_t y) {
    ImageRgba font;
    buildBuiltinFontImage(font);
    for (size_t i = 0; i < text.size(); ++i) {
        const int32_t c = static_cast<unsigned char>(text[i]) - 32;
        const int32_t cellX = 8 * (c % 16), cellY = 16 + 8 * (c / 16);
        for (int32_t v = 0; v < 8; ++v) {
            for (int32_t u = 0; u < 8; ++u) {
                const uint8_t* p = font.pixelAt(cellX + u, cellY + v);
                const uint16_t colour = rgbToRgb565(p[0], p[1], p[2]);
                if (p[3] != 0 && colour != 0) frame[(y + v) * 320 + x + 8 * static_cast<int32_t>(i) + u] = colour;
            }
        }
    }
}

void expectFrame(const Frame& got, const Frame& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << what << " at " << i % 320 << "," << i / 320;
}

TEST(StartUp, LogsInOrderAndShowsLoading) {
    SceneRun scene;
    ProgramRun r = scene.run("startup");
    const std::string& dir = scene.folder.path();
    std::vector<std::string> expected = joined(SCREEN_OPENING, {
        "exepath via /proc/ = " + scene.program,
        "chdir(\"" + dir + "\") = 1",
    });
    expected = joined(expected, NO_PICTURE_FONT);
    expected.push_back("Init OK");
    ASSERT_GE(r.lines.size(), expected.size()) << r.result.out;
    EXPECT_EQ(std::vector<std::string>(r.lines.begin(), r.lines.begin() + static_cast<long>(expected.size())),
              expected);
    EXPECT_EQ(r.result.exitStatus, 0);

    // The screen shown at opening, the cleared one start-up presents, and
    // the one with "Loading..." centred in the built-in 8 x 8 font.
    ASSERT_EQ(r.frames.size(), 3u);
    expectFrame(r.frames[1], Frame(320 * 240, 0), "cleared");
    Frame loading(320 * 240, 0);
    drawBuiltinText(loading, "Loading...", (320 - 10 * 8) / 2, (240 - 8) / 2);
    EXPECT_GT(std::count(loading.begin(), loading.end(), 0xFFFF), 40);
    expectFrame(r.frames[2], loading, "Loading...");
}

TEST(StartUp, PictureFontBesideTheProgramReplacesTheBuiltInOne) {
    SceneRun scene;
    // 256 x 128: 128 glyphs of 16 x 16, each a white block with a black
    // (so transparent) left column.
    BmpFixture font;
    font.width = 256;
    font.height = 128;
    font.pixel = [](int32_t x, int32_t) { return x % 16 == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; };
    scene.place("SmalFont.BMP", font);
    ProgramRun r = scene.run("startup");
    // The name is found in another letter case, so the resolver succeeds
    // (only the exact-case tries are reported).
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), NO_PICTURE_FONT.back()), 0) << r.result.out;
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "Init OK"), 1);
    ASSERT_EQ(r.frames.size(), 3u);
    // Ten glyphs of 16 x 16 centred: x from (320 - 160) / 2, y from (240 - 16) / 2.
    Frame want(320 * 240, 0);
    for (int32_t y = 112; y < 128; ++y)
        for (int32_t x = 80; x < 240; ++x)
            if ((x - 80) % 16 != 0) want[y * 320 + x] = 0xFFFF;
    expectFrame(r.frames[2], want, "picture font");
}

TEST(Scene, DrawnThroughTheCommandsAndPresented) {
    SceneRun scene;
    BmpFixture sky;
    sky.width = 320;
    sky.height = 240;
    sky.pixel = [](int32_t x, int32_t y) {
        return Rgb{static_cast<uint8_t>(x * 255 / 319), static_cast<uint8_t>(y), static_cast<uint8_t>(96)};
    };
    BmpFixture ball;
    ball.width = 16;
    ball.height = 16;
    ball.pixel = [](int32_t x, int32_t y) {
        if (x < 4 && y < 4) return Rgb{255, 0, 255};  // the program's transparent colour
        return Rgb{static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 200};
    };
    scene.place("sky.bmp", sky);
    scene.place("ball.bmp", ball);
    ProgramRun r = scene.run("scene");
    EXPECT_EQ(r.result.exitStatus, 0);
    ASSERT_EQ(r.frames.size(), 4u) << r.result.out;

    Frame want(320 * 240);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) want[y * 320 + x] = rgb565(sky.pixel(x, y));
    auto put = [&want](int32_t x, int32_t y, uint16_t p) { want[y * 320 + x] = p; };
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            if (!(x < 4 && y < 4)) put(20 + x, 30 + y, rgb565(ball.pixel(x, y)));
    // Stretched to 32 x 32: every source pixel twice in each direction.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            if (!(x / 2 < 4 && y / 2 < 4)) put(100 + x, 40 + y, rgb565(ball.pixel(x / 2, y / 2)));
    for (int32_t y = 20; y < 40; ++y)
        for (int32_t x = 200; x < 240; ++x) put(x, y, 0xF800);
    // Blue at half strength over what is there: (s x 127 >> 8) + (d x 129 >> 8).
    for (int32_t y = 30; y < 50; ++y) {
        for (int32_t x = 210; x < 250; ++x) {
            const uint32_t d = want[y * 320 + x], s = 0x001F;
            uint32_t out = 0;
            for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu})
                out |= ((((s & mask) * 127) >> 8) + (((d & mask) * 129) >> 8)) & mask;
            put(x, y, static_cast<uint16_t>(out));
        }
    }
    for (int32_t x = 0; x < 320; ++x) put(x, 200, 0xFFFF);
    drawBuiltinText(want, "Hi", 8, 220);
    expectFrame(r.frames[3], want, "scene");

    // The pixel read saw the sprite's pixel (5, 5), as a colour number.
    const std::string line =
        "pixel " + std::to_string(rgb565ToColour(rgb565(ball.pixel(5, 5))));
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), line), 1) << r.result.out;
}

}  // namespace
