// The host stand-in as the drivers reach it through the seam: buttons and
// touches from their sources, console files below the host root, the drive
// identity, the serial bus, and frame dumps.
#include "runtime/gp2x/hardware.h"
#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_input_script.h"
#include "runtime/gp2x/host/host_registers.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/gp2x/host/host_window.h"
#include "tests/runtime/gp2x/screen_fixture.h"
#include "tests/support/child_process.h"

#include <SDL/SDL.h>
#include <png.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace {

using Pixel = std::pair<int32_t, int32_t>;

// Opens the GPIO device through the seam for each call and reads one 4-byte button word. The
// 0xDEADBEEF start value makes a read that leaves the word unfilled show up in the result.
uint32_t readButtons() {
    int fd = hw::openDevice("/dev/GPIO", O_RDWR | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    uint32_t word = 0xDEADBEEF;
    EXPECT_EQ(hw::readDevice(fd, &word, 4), 4);
    hw::closeDevice(fd);
    return word;
}

// Reads one 16-byte touch sample. Pressure, x and y are taken from the first three 16-bit fields,
// and the remaining ten bytes must come back as zero.
TouchSample readTouch() {
    int fd = hw::openDevice("/dev/touchscreen/wm97xx", O_NOCTTY);
    EXPECT_GE(fd, 0);
    uint8_t sample[16];
    std::memset(sample, 0xFF, sizeof sample);
    EXPECT_EQ(hw::readDevice(fd, sample, 16), 16);
    hw::closeDevice(fd);
    TouchSample t;
    std::memcpy(&t.pressure, sample, 2);
    std::memcpy(&t.x, sample + 2, 2);
    std::memcpy(&t.y, sample + 4, 2);
    for (int i = 6; i < 16; ++i) EXPECT_EQ(sample[i], 0);
    return t;
}

// With no settings at all, nothing is pressed or touched.
TEST(StandInInput, NothingPressedByDefault) {
    resetStandIn();
    EXPECT_EQ(readButtons(), 0u);
    EXPECT_EQ(readTouch().pressure, 0);
}

// A fixed button word in ENV_HOST_BUTTONS overrides the script. Without it, the script's entry for
// time 0 applies.
TEST(StandInInput, AFixedWordWinsOverTheScript) {
    TempFolder folder;
    writeTextFile(folder.file("s"), "ms 0 buttons 0x40\n");
    resetStandIn({{ENV_HOST_BUTTONS, "0x1000"}, {ENV_HOST_INPUT_SCRIPT, folder.file("s").c_str()}});
    EXPECT_EQ(readButtons(), 0x1000u);
    resetStandIn({{ENV_HOST_INPUT_SCRIPT, folder.file("s").c_str()}});
    EXPECT_EQ(readButtons(), 0x40u);
}

TEST(StandInInput, ScriptEntriesTakeEffectByFrameInOrder) {
    // Frames count from the stand-in's start; the script is written from
    // the present count on.
    uint32_t s = hostPresentedCount();
    // Frame numbers in the script are absolute presented counts, so each one is offset by the
    // count so far.
    auto at = [s](uint32_t frame) { return std::to_string(s + frame); };
    TempFolder folder;
    writeTextFile(folder.file("s"),
                  "# a comment line\n"
                  "frame " + at(0) + " buttons 0x1   # after the next frame\n"
                  "frame " + at(2) + " buttons 4\n"
                  "frame " + at(2) + " touch 160 120\n"
                  "this line is malformed\n"
                  "frame " + at(3) + " release\n"
                  "frame " + at(1) + " buttons 0x2000\n"  // waits for the entries before it
                  "frame " + at(4) + " end\n"
                  "frame " + at(5) + " buttons 0x1\n");
    testing::internal::CaptureStderr();
    resetStandIn({{ENV_HOST_INPUT_SCRIPT, folder.file("s").c_str()}});
    EXPECT_EQ(readButtons(), 0u);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(":5: malformed"), std::string::npos) << err;

    struct Step {
        uint32_t buttons;
        uint16_t pressure;
    };
    // Traced: frame s+0 gives 0x1. The s+2 entries give buttons 4 and pressure 1. The release at
    // s+3 ends the touch, and then the s+1 entry applies 0x2000, because entries take effect only
    // in file order. "end" at s+4 gives 0x30000, and it lasts, so the s+5 entry never applies.
    const Step afterFrames[] = {{0x1, 0}, {0x1, 0}, {0x4, 1}, {0x2000, 0}, {0x30000, 0}, {0x30000, 0}};
    for (size_t frame = 0; frame < std::size(afterFrames); ++frame) {
        // Each call counts as one more presented frame, and entries due by the new count take
        // effect.
        hostPresent(0x3101000);
        EXPECT_EQ(readButtons(), afterFrames[frame].buttons) << "after frame " << frame;
        EXPECT_EQ(readTouch().pressure, afterFrames[frame].pressure) << "after frame " << frame;
    }
}

TEST(StandInInput, TouchesInScreenPixelsCalibrateBackToThem) {
    // The default calibration of the input device.
    auto toScreen = [](const TouchSample& t) {
        // Applies the same coefficients as the pointercal file written below: x·6203 − 1501397 and
        // y·(−4200) + 16132680, each shifted right by 16.
        return Pixel{static_cast<int32_t>((t.x * 6203 - 1501397) >> 16),
                     static_cast<int32_t>((t.y * -4200 + 16132680) >> 16)};
    };
    // Corners, centre and near-edge points convert to raw values and back exactly. A point outside
    // the screen comes back clamped to the nearest edge, (0, 239).
    for (Pixel p : {Pixel{0, 0}, Pixel{319, 239}, Pixel{160, 120}, Pixel{1, 238}, Pixel{318, 1}})
        EXPECT_EQ(toScreen(rawTouchFromScreen(p.first, p.second)), p);
    EXPECT_EQ(toScreen(rawTouchFromScreen(-50, 900)), (Pixel{0, 239}));

    // touchraw keeps its pressure, x and y as written. A touch at x 320 lies outside the screen
    // and is left out, so one entry is left.
    std::vector<ScriptEntry> entries = parseInputScript("ms 0 touchraw 7 300 400\nms 0 touch 320 0\n", "t");
    ASSERT_EQ(entries.size(), 1u);  // x 320 lies outside the screen
    EXPECT_EQ(entries[0].touch.pressure, 7);
    EXPECT_EQ(entries[0].touch.x, 300);
    EXPECT_EQ(entries[0].touch.y, 400);
}

// A "ms" entry takes effect once the time passed in reaches its own, whatever the frame count. At
// 99999999 ms the earlier entry still holds.
TEST(StandInInput, TimedEntriesWaitForTheirTime) {
    InputScript script(parseInputScript("ms 0 buttons 8\nms 100000000 buttons 16\n", "t"));
    EXPECT_EQ(script.at(0, 0).buttons, 8u);
    EXPECT_EQ(script.at(1000, 99999999).buttons, 8u);
    EXPECT_EQ(script.at(0, 100000000).buttons, 16u);
}

// An idle entry counts milliseconds since the frame count last changed. After an entry takes
// effect, the next one counts from then.
TEST(StandInInput, IdleEntriesWaitForAPauseInTheFrames) {
    // A press once the frames stop for 300 ms, its release 100 ms later.
    InputScript script(parseInputScript("idle 300 buttons 0x1000\nidle 100 buttons 0\n", "t"));
    struct Read {
        uint32_t frames;
        uint64_t ms;
        uint32_t buttons;
    };
    const Read reads[] = {
        {1, 0, 0},          // frames come...
        {2, 250, 0},        // ...each restarting the count
        {3, 500, 0},
        {3, 799, 0},        // 299 ms without a frame
        {3, 800, 0x1000},   // 300: pressed
        {3, 899, 0x1000},   // counted from the press now
        {3, 900, 0},        // released
    };
    for (const Read& r : reads) EXPECT_EQ(script.at(r.frames, r.ms).buttons, r.buttons) << "at " << r.ms << " ms";
}

// Each case holds only the listed keys. A held diagonal gives its own single bit instead of the
// two direction bits, and left with right gives nothing. 'a' and 'z' share bit 12, and Escape sets
// bits 16 and 17, the same as PageDown with PageUp.
TEST(StandInInput, KeyMapFollowsTheKeyQueries) {
    struct KeyCase {
        std::vector<SDLKey> keys;
        uint32_t word;
    };
    const KeyCase cases[] = {
        {{}, 0},
        {{SDLK_UP}, 1u << 0},
        {{SDLK_UP, SDLK_LEFT}, 1u << 1},
        {{SDLK_LEFT}, 1u << 2},
        {{SDLK_DOWN, SDLK_LEFT}, 1u << 3},
        {{SDLK_DOWN}, 1u << 4},
        {{SDLK_KP3}, 1u << 5},
        {{SDLK_RIGHT}, 1u << 6},
        {{SDLK_UP, SDLK_RIGHT}, 1u << 7},
        {{SDLK_LEFT, SDLK_RIGHT}, 0},
        {{SDLK_RETURN}, 1u << 8},
        {{SDLK_TAB}, 1u << 9},
        {{SDLK_LSHIFT, SDLK_RSHIFT}, (1u << 10) | (1u << 11)},
        {{SDLK_a}, 1u << 12},
        {{SDLK_z}, 1u << 12},
        {{SDLK_x}, 1u << 13},
        {{SDLK_s}, 1u << 14},
        {{SDLK_w}, 1u << 15},
        {{SDLK_PAGEDOWN}, 1u << 16},
        {{SDLK_PAGEUP}, 1u << 17},
        {{SDLK_SPACE}, 1u << 18},
        {{SDLK_ESCAPE}, (1u << 16) | (1u << 17)},
    };
    for (const KeyCase& c : cases) {
        // An array indexed by key code, where a nonzero entry means that key is held.
        uint8_t keys[SDLK_LAST] = {};
        for (SDLKey k : c.keys) keys[k] = 1;
        EXPECT_EQ(buttonWordFromKeys(keys), c.word) << "first key " << (c.keys.empty() ? 0 : c.keys[0]);
    }
}

// Each missing-device setting affects only its own device. GPIO opens fail with ENOENT while the
// touchscreen still opens, and a missing touchscreen fails both open and stat while GPIO stat
// still works.
TEST(StandInDevices, MissingDevicesCanBeAskedFor) {
    resetStandIn({{ENV_HOST_NO_GPIO, "1"}});
    errno = 0;
    EXPECT_EQ(hw::openDevice("/dev/GPIO", O_RDWR | O_NONBLOCK), -1);
    EXPECT_EQ(errno, ENOENT);
    int touch = hw::openDevice("/dev/touchscreen/wm97xx", O_NOCTTY);
    EXPECT_GE(touch, 0);
    hw::closeDevice(touch);
    resetStandIn({{ENV_HOST_NO_TOUCHSCREEN, "1"}});
    EXPECT_EQ(hw::openDevice("/dev/touchscreen/wm97xx", O_NOCTTY), -1);
    struct stat info;
    EXPECT_EQ(hw::statPath("/dev/touchscreen/wm97xx", &info), -1);
    EXPECT_EQ(hw::statPath("/dev/GPIO", &info), 0);
}

// Absolute console paths are looked up only below the host root. Without a root set, localPath
// returns "" and every absolute open or stat fails, even of files the host has. Relative paths are
// returned unchanged.
TEST(StandInDevices, ConsoleFilesLiveBelowTheHostRootOnly) {
    resetStandIn();
    struct stat info;
    // The host's own files are never reached, even those that exist.
    EXPECT_EQ(hw::localPath("/etc/passwd"), "");
    EXPECT_EQ(hw::openDevice("/etc/passwd", O_RDONLY), -1);
    EXPECT_EQ(hw::statPath("/etc/pointercal", &info), -1);
    EXPECT_EQ(hw::openDevice("/dev/hda", O_RDONLY | O_NONBLOCK), -1);
    EXPECT_EQ(hw::openDevice("/dev/null", O_RDONLY), -1);
    EXPECT_EQ(hw::localPath("/usr/gp2x"), "");
    EXPECT_EQ(hw::localPath("relative/file"), "relative/file");

    TempFolder root;
    std::filesystem::create_directories(root.file("etc"));
    std::filesystem::create_directories(root.file("dev"));
    writeTextFile(root.file("etc/pointercal"), "6203 0 -1501397 0 -4200 16132680 65536\n");
    std::string identity(512, '\0');
    identity.replace(40, 9, "HOSTDRIVE");
    writeTextFile(root.file("dev/hda"), identity);
    resetStandIn({{ENV_HOST_ROOT, root.path().c_str()}});
    // With a root set, an absolute path becomes the root followed by that path.
    EXPECT_EQ(hw::localPath("/usr/gp2x"), root.path() + "/usr/gp2x");
    ASSERT_EQ(hw::statPath("/etc/pointercal", &info), 0);
    int fd = hw::openDevice("/etc/pointercal", O_RDONLY);
    ASSERT_GE(fd, 0);
    char text[200] = {};
    // 39 is the length of the calibration line, including its line end.
    EXPECT_EQ(hw::readDevice(fd, text, sizeof text - 1), 39);
    EXPECT_STREQ(text, "6203 0 -1501397 0 -4200 16132680 65536\n");
    EXPECT_EQ(hw::ioctlDevice(fd, 0x307, text), -1);  // not a drive
    hw::closeDevice(fd);

    // The drive file holds a 512-byte block with "HOSTDRIVE" at byte 40 and zero bytes after it.
    // Request 0x307 copies that block, and any other request fails.
    int drive = hw::openDevice("/dev/hda", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(drive, 0);
    uint8_t block[512];
    ASSERT_EQ(hw::ioctlDevice(drive, 0x307, block), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block) + 40), "HOSTDRIVE");
    EXPECT_EQ(hw::ioctlDevice(drive, 0x1234, block), -1);
    hw::closeDevice(drive);
}

// The device-identifier transfer as the platform information reads it.
bool readIdentifier(hw::RegisterBlock* d, char* buffer) {
    // Polls status register 0xD00 for bit 0x10, at most 1000 times. It returns false when the
    // transfer never finishes, as on a stuck bus.
    auto wait = [d]() {
        for (int i = 0; i < 1000; ++i)
            if (hw::read16(d, 0xD00) & 0x10) return true;
        return false;
    };
    // The do/while(false) lets each failed wait break straight to the closing writes. Those run on
    // every path, and the last test checks that they leave the bus usable.
    bool ok = false;
    hw::write16(d, 0xD00, 0xEF);
    hw::write16(d, 0xD04, 0xA0);
    hw::write16(d, 0xD02, 0x10);
    // Clearing the first byte means a failure before any data leaves an empty string.
    buffer[0] = 0;
    do {
        hw::write16(d, 0xD06, 0xA0);
        hw::write16(d, 0xD02, 0xF0);
        if (!wait()) break;
        hw::write16(d, 0xD06, 0x00);
        hw::write16(d, 0xD00, 0xEF);
        if (!wait()) break;
        hw::write16(d, 0xD06, 0x20);
        hw::write16(d, 0xD00, 0xEF);
        if (!wait()) break;
        hw::write16(d, 0xD06, 0xA0);
        hw::write16(d, 0xD02, 0xB0);
        hw::write16(d, 0xD00, 0xEF);
        if (!wait()) break;
        // Up to 24 bytes are read, each followed by a terminator, so the buffer needs 25 bytes.
        // The call succeeds only when all 24 arrive.
        int i = 0;
        for (; i < 24; ++i) {
            hw::write16(d, 0xD00, 0xEF);
            if (!wait()) break;
            buffer[i] = static_cast<char>(hw::read16(d, 0xD06) & 0xFF);
            buffer[i + 1] = 0;
        }
        ok = i == 24;
    } while (false);
    hw::write16(d, 0xD02, 0x90);
    hw::write16(d, 0xD00, 0xEF);
    hw::write16(d, 0xD00, 0x40);
    hw::write16(d, 0xD02, 0);
    return ok;
}

// The default identifier is 24 characters, and id has room for it plus the terminator. A shorter
// configured identifier also reads back whole.
TEST_F(OpenScreen, SerialBusAnswersTheIdentifierOrNeverFinishes) {
    hw::RegisterBlock* d = displayRegisters();
    ASSERT_NE(d, nullptr);
    char id[32];
    ASSERT_TRUE(readIdentifier(d, id));
    EXPECT_STREQ(id, "STANDIN-0123456789ABCDEF");

    resetStandIn({{ENV_HOST_DEVICE_ID, "SHORT-ID"}});
    ASSERT_TRUE(readIdentifier(d, id));
    EXPECT_STREQ(id, "SHORT-ID");

    // On the stuck bus the first wait fails, so id stays empty and false is returned.
    resetStandIn({{ENV_HOST_SERIAL_BUS, "stuck"}});
    EXPECT_FALSE(readIdentifier(d, id));
    EXPECT_STREQ(id, "");
    resetStandIn();
    EXPECT_TRUE(readIdentifier(d, id));  // a stopped transfer leaves the bus usable
}

TEST_F(OpenScreen, SyncPolarityReadsClearAndOtherRegistersAreStored) {
    hw::RegisterBlock* d = displayRegisters();
    // The sync polarity bit at 0x2920 reads clear and bit 0x10 of 0x1182 reads set. These hold
    // regardless of writes.
    EXPECT_EQ(hw::read16(d, 0x2920) & 0x40, 0);
    EXPECT_NE(hw::read16(d, 0x1182) & 0x10, 0);
    // A 32-bit write to an ordinary register is stored as its low half at 0x3000 and its high half
    // at 0x3002, and reads back whole.
    hw::write32(d, 0x3000, 0x12345678);
    EXPECT_EQ(hw::read16(d, 0x3000), 0x5678);
    EXPECT_EQ(hw::read16(d, 0x3002), 0x1234);
    EXPECT_EQ(hw::read32(d, 0x3000), 0x12345678u);
}

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Reads a PNG file as 8-bit RGB using libpng's simplified API. It returns an empty vector if
// either step fails, and sets width and height only once the header has been read.
std::vector<Rgb> readPng(const std::string& path, uint32_t& width, uint32_t& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format must be set before PNG_IMAGE_SIZE, which counts bytes for that format. Dividing
    // by 3 gives the pixel count.
    image.format = PNG_FORMAT_RGB;
    std::vector<Rgb> pixels(PNG_IMAGE_SIZE(image) / 3);
    width = image.width;
    height = image.height;
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

// "1,3-4" picks frames by their absolute presented number. The expected file names are worked out
// the same way over the four frames presented here, as "frame-" followed by six zero-padded digits
// and ".png".
TEST_F(OpenScreen, ChosenFramesAreWrittenAsPng) {
    TempFolder folder;
    resetStandIn({{ENV_HOST_DUMP_DIR, folder.path().c_str()}, {ENV_HOST_DUMP_FRAMES, "1,3-4"}});
    uint32_t first = hostPresentedCount();
    const uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (uint16_t c : colours) {
        gp2xScreen.fillRect(0, 0, 320, 240, c);
        gp2xScreen.fillRect(1, 2, 1, 1, 0x8410);
        gp2xScreen.flip();
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (uint32_t frame = first; frame < first + 4; ++frame) {
        FrameSelection wanted;
        ASSERT_TRUE(parseFrameSelection("1,3-4", wanted));
        if (!wanted.contains(frame)) continue;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", frame);
        expected.push_back(name);
    }
    ASSERT_EQ(names, expected);
    // Full 5- and 6-bit channels widen to 255.
    const Rgb widened[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (uint32_t frame = first; frame < first + 4; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", frame);
        if (!std::filesystem::exists(folder.path() + name)) continue;
        uint32_t w = 0, h = 0;
        std::vector<Rgb> pixels = readPng(folder.path() + name, w, h);
        ASSERT_EQ(pixels.size(), 320u * 240u) << name;
        EXPECT_EQ(w, 320u);
        EXPECT_EQ(h, 240u);
        EXPECT_EQ(pixels[0], widened[frame - first]) << name;
        EXPECT_EQ(pixels[320 * 240 - 1], widened[frame - first]) << name;
        // Grey 0x8410 has red 16, green 32 and blue 16. Their high bits are repeated into the low
        // bits: 16<<3|16>>2 = 132 and 32<<2|32>>4 = 130.
        EXPECT_EQ(pixels[2 * 320 + 1], (Rgb{132, 130, 132})) << name;
    }
}

// "all" holds every frame, and single numbers, comma lists and inclusive ranges hold just those.
// Parsing fails on a reversed range, an empty item, text that is not a number, empty text and a
// leading dash. The failing cases check nothing in the selection itself.
TEST(StandInSettings, FrameSelections) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<uint32_t> in, out;
    };
    const Case cases[] = {
        {"all", true, {0, 7, 4000000000u}, {}},
        {"3", true, {3}, {2, 4}},
        {"0,5,10-20", true, {0, 5, 10, 15, 20}, {1, 9, 21}},
        {"20-10", false, {}, {}},
        {"1,,2", false, {}, {}},
        {"x", false, {}, {}},
        {"", false, {}, {}},
        {"-3", false, {}, {}},
    };
    for (const Case& c : cases) {
        FrameSelection s;
        EXPECT_EQ(parseFrameSelection(c.text, s), c.ok) << c.text;
        for (uint32_t f : c.in) EXPECT_TRUE(s.contains(f)) << c.text << " " << f;
        for (uint32_t f : c.out) EXPECT_FALSE(s.contains(f)) << c.text << " " << f;
    }
}

}  // namespace

namespace {

// SDL's dummy video driver gives a window surface without a display.
TEST_F(OpenScreen, TheWindowShowsFramesAndReadsItsKeyboard) {
    // The driver is chosen before the reload that turns the window on, and stderr is captured to
    // check that no "no window" message appears.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::internal::CaptureStderr();
    resetStandIn({{ENV_HOST_WINDOW, "1"}, {ENV_HOST_WINDOW_SCALE, "3"}});
    gp2xScreen.fillRect(0, 0, 320, 240, 0x8410);
    gp2xScreen.flip();
    HostWindowInput input;
    ASSERT_TRUE(hostWindowInput(input));
    EXPECT_EQ(input.buttons, 0u);
    EXPECT_FALSE(input.touching);
    EXPECT_EQ(readButtons(), 0u);
    EXPECT_EQ(readTouch().pressure, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("no window"), std::string::npos) << err;
}

}  // namespace

namespace {

// Queues a keyboard event for the window to read. Both the event type and key.type are set, and
// the press state follows from the type.
void pushKey(Uint8 type, SDLKey key) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// Events are pushed without any real key held, so everything the reads see comes from how the
// window handles queued events.
TEST_F(OpenScreen, TheWindowKeepsShortTapsAndHoldsTheExitCombinationAfterEscape) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::internal::CaptureStderr();
    resetStandIn({{ENV_HOST_WINDOW, "1"}});
    gp2xScreen.flip();
    testing::internal::GetCapturedStderr();
    // The exit combination is bits 16 and 17, the same word Escape maps to in the key table.
    const uint32_t select = 1u << 9, exitCombination = 3u << 16;

    // Down and up again before a read: the reads of the next frame see it,
    // those after the second presentation no more.
    pushKey(SDL_KEYDOWN, SDLK_TAB);
    // The tap is pushed down and up before any read. Both reads within the frame see it, as does
    // the first read after the next flip, but not a read after the second.
    pushKey(SDL_KEYUP, SDLK_TAB);
    EXPECT_EQ(readButtons(), select);
    EXPECT_EQ(readButtons(), select) << "every read of the frame sees the tap";
    gp2xScreen.flip();
    EXPECT_EQ(readButtons(), select);
    gp2xScreen.flip();
    EXPECT_EQ(readButtons(), 0u);

    // Without presentations (a wait) a tap lasts only a moment.
    pushKey(SDL_KEYDOWN, SDLK_a);
    // The same tap with no flips between the reads.
    pushKey(SDL_KEYUP, SDLK_a);
    EXPECT_EQ(readButtons(), 1u << 12);
    // Without presentations, the tap is gone once 80 ms have passed.
    SDL_Delay(80);
    EXPECT_EQ(readButtons(), 0u);

    // Escape holds the exit combination for reads over at least four presented frames.
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(readButtons() & exitCombination, exitCombination) << "after frame " << frame;
        gp2xScreen.flip();
    }
    // Reloading the settings drops the held exit combination.
    resetStandIn({{ENV_HOST_WINDOW, "1"}});
    EXPECT_EQ(readButtons(), 0u) << "new settings start without it";
}

}  // namespace
