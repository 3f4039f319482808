// Typed characters from the pad: which key wins, the once-per-press rule,
// the characters of key codes the pad cannot press, and the line editor
// fed through the same rule.
#include "runtime/gp2x/input_commands.h"
#include "runtime/gp2x/key_table.h"
#include "runtime/gp2x/text_entry.h"
#include "tests/runtime/input_fixture.h"

#include <set>
#include <vector>

namespace {

struct PriorityCase {
    uint32_t word;
    uint8_t typed;
};

TEST_F(InputTest, TheLowestKeyCodeThatTypesSomethingWins) {
    openDevice();
    const PriorityCase cases[] = {
        {1u << 8, 10},                    // Start
        {(1u << 8) | (1u << 13), 10},     // Start over B
        {1u << 13, 32},                   // B
        {(1u << 13) | (1u << 12), 32},    // B over A
        {1u << 12, 44},                   // A
        {(1u << 12) | (1u << 18), 44},    // A over the stick press
        {1u << 18, 57},                   // stick press
        {(1u << 18) | (1u << 0), 57},     // stick press over up
        {1u << 0, 200},                   // up
        {(1u << 0) | (1u << 17), 200},    // up over bit 17
        {1u << 17, 201},                  // bit 17
        {(1u << 17) | (1u << 2), 201},    // bit 17 over left
        {1u << 2, 203},                   // left
        {1u << 3, 203},                   // down-left: left over down
        {1u << 6, 205},                   // right
        {1u << 5, 205},                   // down-right: right over down
        {1u << 4, 208},                   // down
        {(1u << 4) | (1u << 16), 208},    // down over bit 16
        {1u << 16, 209},                  // bit 16
        {0x30000, 201},                   // the exit combination: Escape types nothing
        {(1u << 9) | (1u << 10) | (1u << 11) | (1u << 14) | (1u << 15), 0},  // Select, L, R, X, Y
        {0, 0},
    };
    for (const PriorityCase& c : cases) {
        reportKeyCharOnce(0);
        holdButtons(c.word);
        EXPECT_EQ(inputDevice->readKeyChar(), c.typed) << std::hex << c.word;
        RtString text;
        reportKeyCharOnce(0);
        readKeyCharacter(text);
        EXPECT_EQ(text.length, c.typed != 0 ? 1u : 0u) << std::hex << c.word;
        if (c.typed != 0) {
            EXPECT_EQ(text.charAt(0), c.typed);
        }
        text.destroy();
    }
}

TEST_F(InputTest, AHeldKeyIsTypedOncePerPress) {
    openDevice();
    struct Step {
        uint32_t word;
        uint8_t typed;
    };
    const Step steps[] = {
        {1u << 12, 44}, {1u << 12, 0}, {1u << 12, 0},                      // A held
        {(1u << 12) | (1u << 13), 32},                                     // B joins: a new character
        {1u << 12, 44},                                                    // B let go: A again
        {0, 0},         {1u << 12, 44},                                    // released, pressed again
        {(1u << 12) | (1u << 9), 0},                                       // Select types nothing
        {1u << 9, 0},   {1u << 12, 44},                                    // so A counts as a new press
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        holdButtons(steps[i].word);
        EXPECT_EQ(inputDevice->readKeyChar(), steps[i].typed) << "step " << i;
        EXPECT_EQ(inputDevice->isKeyHit(), false) << "step " << i;
    }
}

TEST(KeyCharacters, CodesTheTableDoesNotReachStillHaveTheirCharacters) {
    struct {
        std::set<uint32_t> down;
        uint8_t typed;
    } cases[] = {
        {{14}, 8},      {{28}, 10},    {{156}, 10},   {{8}, 8},     {{10}, 10},
        {{0}, 0},       {{9}, 0},      {{31}, 0},     {{32}, 32},   {{127}, 127},
        {{254}, 254},   {{255}, 0},                                              // never scanned
        {{29, 42, 54, 56, 58, 69, 221}, 0},                                      // modifiers and locks
        {{42, 100}, 100}, {{14, 28}, 8}, {{200, 57}, 57},
    };
    for (const auto& c : cases) {
        uint8_t typed = lowestPressedCharacter([&c](uint32_t code) { return c.down.count(code) != 0; });
        EXPECT_EQ(typed, c.typed) << *c.down.begin();
    }
}

// Characters as readKeyChar would give them while the keys of each frame
// are held, one frame per character asked for.
struct HeldKeys {
    std::vector<std::set<uint32_t>> frames;
    size_t next = 0;
    uint8_t operator()() {
        const std::set<uint32_t>& down = frames.at(next++);
        return reportKeyCharOnce(lowestPressedCharacter([&down](uint32_t code) { return down.count(code) != 0; }));
    }
};

TEST_F(InputTest, BackspaceRemovesTheLastCharacterAndStopsAtAnEmptyText) {
    openDevice();
    struct {
        const char* start;
        std::vector<std::set<uint32_t>> frames;
        const char* result;
    } cases[] = {
        {"ab", {{14}, {14}, {14}, {}, {28}}, "a"},                      // held: removed once
        {"ab", {{14}, {}, {14}, {}, {14}, {}, {44}, {28}}, ","},        // past empty, then typed
        {"", {{14}, {}, {14}, {28}}, ""},
        {"x", {{44}, {14, 44}, {44}, {28}}, "x,"},                      // backspace wins, then ',' repeats
        {"", {{30, 44}, {}, {57}, {156}}, ",9"},
    };
    for (const auto& c : cases) {
        reportKeyCharOnce(0);
        RtText text(c.start);
        HeldKeys keys{c.frames};
        editLine(text.get(), 0, 0, std::ref(keys));
        EXPECT_STREQ(text.cStr(), c.result) << c.start;
        EXPECT_EQ(keys.next, c.frames.size()) << "the line ended at its line end";
    }
}

TEST(LineEditorCursor, BlinksEveryTwentyOneIdleFrames) {
    LineEditor editor;
    RtText text("ab");
    std::vector<bool> shown;
    for (int frame = 0; frame < 70; ++frame) {
        EXPECT_FALSE(editor.take(text.get(), 0));
        shown.push_back(editor.cursorShown());
    }
    for (int frame = 0; frame < 70; ++frame)
        EXPECT_EQ(shown[frame], (frame >= 20 && frame < 41) || frame >= 62) << frame;
    // Typing does not count as idle.
    LineEditor typing;
    for (int frame = 0; frame < 20; ++frame) typing.take(text.get(), 0);
    typing.take(text.get(), 'c');
    EXPECT_FALSE(typing.cursorShown());
    typing.take(text.get(), 0);
    EXPECT_TRUE(typing.cursorShown());
    EXPECT_STREQ(text.cStr(), "abc");

    RtString line;
    typing.shownText(text.get(), line);
    EXPECT_STREQ(line.cStr(), "abc_");
    line.destroy();
    LineEditor().shownText(text.get(), line);
    EXPECT_STREQ(line.cStr(), "abc");
    line.destroy();
}

}  // namespace
