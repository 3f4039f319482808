// The pad as a joystick and as keyboard keys: button words from the
// stand-in's GPIO device through the decoding, the KEY queries and the
// joystick commands.
#include "runtime/gp2x/input_commands.h"
#include "runtime/gp2x/key_table.h"
#include "runtime/lifecycle.h"
#include "tests/runtime/input_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace {

// Full deflection of an axis in JoystickState for a held direction; the joystick commands report F
// as 1.0 and -F as -1.0.
constexpr int32_t F = 32767;

// One button word and all it must decode to: x and y from the eight direction bits, rx from L and
// R, rz from bits 17 and 16, plus the joystick buttons and the key codes 0 to 255 that read down.
struct PadCase {
    const char* what;
    uint32_t word;
    int32_t x, y, rx, rz;
    std::set<int> buttons;  // joystick buttons down
    std::set<int> keys;     // key codes 0..255 that read down
};

// Lets gtest name a failing case by its description rather than dump the struct's bytes.
void PrintTo(const PadCase& c, std::ostream* os) { *os << c.what; }

class PadDecoding : public InputTest, public ::testing::WithParamInterface<PadCase> {};

TEST_P(PadDecoding, JoystickStateAndKeysFollowTheButtonWord) {
    const PadCase& c = GetParam();
    openDevice();
    holdButtons(c.word);
    // Polling stores the held word in buttonWord unchanged, bits the pad lacks included, as the
    // 0xFFF80000 and all-ones cases check.
    inputDevice->pollButtons();
    EXPECT_EQ(inputDevice->buttonWord, c.word);

    JoystickState s;
    // Filling the state with 0x5A first means a field getJoystickState leaves unwritten reads as
    // garbage and fails, rather than passing by chance as zero.
    std::memset(&s, 0x5A, sizeof s);
    inputDevice->getJoystickState(s, 3);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.rx, c.rx);
    EXPECT_EQ(s.rz, c.rz);
    // What the pad does not have reads centred.
    EXPECT_EQ(s.z, 0);
    EXPECT_EQ(s.ry, 0);
    EXPECT_EQ(s.sliders[0], 0);
    EXPECT_EQ(s.sliders[1], 0);
    for (int32_t hat : s.hats) EXPECT_EQ(hat, -1);
    std::set<int> down;
    for (int b = 0; b < JOYSTICK_BUTTONS; ++b) {
        // A button must read exactly 0 or 1, so another nonzero value fails even when the set of
        // down buttons matches.
        EXPECT_LE(s.buttons[b], 1) << "button " << b;
        if (s.buttons[b]) down.insert(b);
    }
    EXPECT_EQ(down, c.buttons);

    std::set<int> keys;
    // Scanning all 256 codes catches a key that reads down without being listed, not only listed
    // keys that fail to; each answer must be exactly 0.0 or 1.0.
    for (int code = 0; code < 256; ++code) {
        double answer = keyState(code);
        EXPECT_TRUE(answer == 0.0 || answer == 1.0) << code;
        if (answer == 1.0) keys.insert(code);
    }
    EXPECT_EQ(keys, c.keys);
}

// Each bit alone, then combinations: a straight direction beside its diagonal reads straight,
// opposing or three adjacent directions cancel to centre, bits 16 and 17 together also read key 1,
// and in the all-ones word every axis cancels to 0 while all eleven buttons and sixteen keys read
// down.
INSTANTIATE_TEST_SUITE_P(
    Words, PadDecoding,
    ::testing::Values(
        PadCase{"nothing", 0, 0, 0, 0, 0, {}, {}},
        PadCase{"up", 1u << 0, 0, -F, 0, 0, {}, {200}},
        PadCase{"up-left", 1u << 1, -F, -F, 0, 0, {}, {200, 203}},
        PadCase{"left", 1u << 2, -F, 0, 0, 0, {}, {203}},
        PadCase{"down-left", 1u << 3, -F, F, 0, 0, {}, {203, 208}},
        PadCase{"down", 1u << 4, 0, F, 0, 0, {}, {208}},
        PadCase{"down-right", 1u << 5, F, F, 0, 0, {}, {205, 208}},
        PadCase{"right", 1u << 6, F, 0, 0, 0, {}, {205}},
        PadCase{"up-right", 1u << 7, F, -F, 0, 0, {}, {200, 205}},
        // A straight direction beside its diagonal wins.
        PadCase{"up and up-right", 0x81, 0, -F, 0, 0, {}, {200}},
        PadCase{"right and up-right", 0xC0, F, 0, 0, 0, {}, {205}},
        PadCase{"left and down-left", 0x0C, -F, 0, 0, 0, {}, {203}},
        PadCase{"down and down-right", 0x30, 0, F, 0, 0, {}, {208}},
        PadCase{"up, up-left and left cancel out", 0x07, 0, 0, 0, 0, {}, {}},
        PadCase{"up and down", 0x11, 0, 0, 0, 0, {}, {}},
        PadCase{"left and right", 0x44, 0, 0, 0, 0, {}, {}},
        PadCase{"A", 1u << 12, 0, 0, 0, 0, {0}, {30, 44}},
        PadCase{"B", 1u << 13, 0, 0, 0, 0, {1}, {32, 45}},
        PadCase{"X", 1u << 14, 0, 0, 0, 0, {2}, {29, 31}},
        PadCase{"Y", 1u << 15, 0, 0, 0, 0, {3}, {17, 58}},
        PadCase{"stick press", 1u << 18, 0, 0, 0, 0, {4}, {57}},
        PadCase{"Start", 1u << 8, 0, 0, 0, 0, {5}, {28}},
        PadCase{"Select", 1u << 9, 0, 0, 0, 0, {6}, {15}},
        PadCase{"volume bit 17", 1u << 17, 0, 0, 0, F, {7}, {201}},
        PadCase{"volume bit 16", 1u << 16, 0, 0, 0, -F, {8}, {209}},
        PadCase{"L", 1u << 10, 0, 0, -F, 0, {9}, {42}},
        PadCase{"R", 1u << 11, 0, 0, F, 0, {10}, {54}},
        PadCase{"exit combination", 0x30000, 0, 0, 0, 0, {7, 8}, {1, 201, 209}},
        PadCase{"L and R", 0xC00, 0, 0, 0, 0, {9, 10}, {42, 54}},
        PadCase{"bits the pad lacks", 0xFFF80000u, 0, 0, 0, 0, {}, {}},
        PadCase{"everything",
                0xFFFFFFFFu,
                0,
                0,
                0,
                0,
                {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                {1, 15, 17, 58, 28, 29, 31, 30, 44, 32, 45, 42, 54, 57, 201, 209}}));

// Codes wrap by 256 upward: 271 and 15 + 256 * 7 both read Select's code 15, and 15.9 truncates to
// 15. Negative codes do not wrap: -241 is 15 - 256 yet reads nothing.
TEST_F(InputTest, KeyCodesOutsideTheByteRangeWrapOrReadNothing) {
    openDevice();
    holdButtons(1u << 9);  // Select: code 15
    struct {
        double code;
        double expected;
    } cases[] = {
        {15, 1},      {271, 1},  {15 + 256 * 7, 1}, {15.9, 1}, {-5, 0},  {-241, 0},
        {-0.0, 0},    {16, 0},   {1e10, 0},         {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(keyState(c.code), c.expected) << c.code;
    // The negative codes read as code 0, which is no key of the pad.
    EXPECT_EQ(keyCodeOf(-5), 0u);
    // A code too large for a byte gives 255 instead of wrapping, and 255 is no key of the pad, so
    // 1e10 reads 0 above.
    EXPECT_EQ(keyCodeOf(1e10), 255u);
}

// No pollButtons here: each keyState call reads the held word itself and stores it, so releasing
// everything turns Enter off and leaves buttonWord at 0.
TEST_F(InputTest, KeyQueriesReadTheButtonWordAnew) {
    openDevice();
    holdButtons(1u << 8);
    EXPECT_EQ(keyState(KEY_ENTER), 1.0);
    holdButtons(0);
    EXPECT_EQ(keyState(KEY_ENTER), 0.0);
    EXPECT_EQ(inputDevice->buttonWord, 0u);
}

TEST_F(InputTest, JoystickCommandsAnswerFromThePad) {
    openDevice();
    // Right sets x to F, R sets rx to F, bit 16 sets rz to -F, and buttons 0 (A), 8 (bit 16) and
    // 10 (R) read down.
    holdButtons((1u << 6) | (1u << 12) | (1u << 11) | (1u << 16));  // right, A, R, bit 16
    inputDevice->pollButtons();
    EXPECT_EQ(joystickAxisX(0), 1.0);
    EXPECT_EQ(joystickAxisY(0), 0.0);
    EXPECT_EQ(joystickAxisZ(0), 0.0);
    EXPECT_EQ(joystickAxisRX(0), 1.0);
    EXPECT_EQ(joystickAxisRY(0), 0.0);
    EXPECT_EQ(joystickAxisRZ(0), -1.0);
    EXPECT_EQ(joystickButton(0, 0), 1.0);
    EXPECT_EQ(joystickButton(0, 8), 1.0);
    EXPECT_EQ(joystickButton(0, 1), 0.0);
    EXPECT_EQ(joystickButton(0, 10.7), 1.0);
    // Button numbers truncate, so 10.7 above reads R's button 10; -1, 32 and 1e12 lie outside the
    // buttons and read 0 rather than wrapping.
    for (double n : {-1.0, 32.0, 1e12}) EXPECT_EQ(joystickButton(0, n), 0.0) << n;
    // The pad has no hat: it reads centred.
    EXPECT_EQ(joystickHatX(0), 0.0);
    EXPECT_EQ(joystickHatY(0), 0.0);

    // Outputs start at 9 so each must be written: x, y and buttons 0 and 1.
    double x = 9, y = 9, b0 = 9, b1 = 9;
    readJoystickXYButtons(x, y, b0, b1);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(b0, 1.0);
    EXPECT_EQ(b1, 0.0);

    holdButtons(1u << 1);  // up-left
    inputDevice->pollButtons();
    readJoystickXYButtons(x, y, b0, b1);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(y, -1.0);
    EXPECT_EQ(joystickAxisY(0), -1.0);

    // One joystick is reported; a name index truncates, 0.5 giving 0, and any index but 0 gives an
    // empty string.
    EXPECT_EQ(joystickCount(), 1.0);
    struct {
        double index;
        const char* name;
    } names[] = {{0, "GP2X"}, {0.5, "GP2X"}, {1, ""}, {-1, ""}};
    for (const auto& n : names) {
        RtString name;
        joystickName(name, n.index);
        EXPECT_STREQ(name.cStr(), n.name) << n.index;
        name.destroy();
    }
}

// With the device closed every query answers 0 or an empty string, and pollInputChange and
// waitForKey must return or the test would hang.
TEST_F(InputTest, CommandsWithoutADeviceAnswerNothing) {
    closeDevice();
    EXPECT_EQ(keyState(KEY_ENTER), 0.0);
    EXPECT_EQ(joystickCount(), 0.0);
    EXPECT_EQ(joystickAxisX(0), 0.0);
    EXPECT_EQ(mouseAxis(3), 0.0);
    RtString c;
    readKeyCharacter(c);
    EXPECT_EQ(c.length, 0u);
    c.destroy();
    pollInputChange();
    waitForKey();
}

TEST_F(InputTest, SwitchesStoreTheirFlags) {
    openDevice();
    struct {
        double flag;
        uint8_t stored;
    } cases[] = {{0, 0}, {1, 1}, {-3, 1}, {0.25, 1}, {-0.0, 0}};
    for (const auto& c : cases) {
        setCursorVisible(c.flag);
        EXPECT_EQ(inputDevice->cursorFlag, c.stored) << c.flag;
        setExitComboEnabled(c.flag);
        EXPECT_EQ(exitComboEnabled, c.stored) << c.flag;
    }
    setExitComboEnabled(1);
    // Touch coordinates truncate toward zero: 12.9 gives 12 and -4.2 gives -4.
    setMousePosition(12.9, -4.2);
    EXPECT_EQ(inputDevice->touchX, 12);
    EXPECT_EQ(inputDevice->touchY, -4);
}

}  // namespace
