// The line input commands typed on the stand-in's pad by an input script:
// each key is pressed and let go in turn, Start ends the line.
#include "runtime/gp2x/host/host_input.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/gp2x/text_entry.h"
#include "tests/runtime/input_fixture.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t A = 1u << 12, B = 1u << 13, STICK = 1u << 18, START = 1u << 8, UP = 1u << 0,
                   SELECT = 1u << 9, RIGHT = 1u << 6;
// Long enough for the editor to see every state even on a busy machine.
constexpr uint64_t STEP_MS = 250;

class LineInput : public InputTest {
protected:
    // From now on the pad goes through the words, one step each.
    void typeOnThePad(const std::vector<uint32_t>& words) {
        uint64_t at = hostMilliseconds() + STEP_MS;
        std::string script;
        for (uint32_t word : words) {
            script += "ms " + std::to_string(at) + " buttons " + std::to_string(word) + "\n";
            at += STEP_MS;
        }
        writeTextFile(folder.file("typing"), script);
        setenv(ENV_HOST_INPUT_SCRIPT, folder.file("typing").c_str(), 1);
        reloadHostSettings();
    }
};

TEST_F(LineInput, TypedCharactersAreAppendedUntilStart) {
    openDevice();
    // A types ',', B ' ' (and wins over A), the stick press '9' (and wins
    // over up, so nothing new is typed); Select types nothing, so the stick
    // press after it is a new press.
    typeOnThePad({A, A | B, STICK, STICK | UP, SELECT, STICK, UP, START});
    RtText text("Name:");
    inputLine(text.get(), 10, 20);
    EXPECT_EQ(std::string(text.cStr()), "Name:, 99\xC8");
}

TEST_F(LineInput, FileNameKeepsItsPromptAndNumbersReadTheirText) {
    openDevice();
    typeOnThePad({RIGHT, A, START});
    RtString name;
    inputFileName(name);
    EXPECT_EQ(std::string(name.cStr()), "File:\xCD,");
    name.destroy();

    typeOnThePad({STICK, 0, STICK, B, STICK, START});
    double number = -1;
    inputNumber(number, 5, 6);
    EXPECT_EQ(number, 99.0) << "\"99 9\" reads as 99";
}

}  // namespace
