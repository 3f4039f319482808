// The "ID" answer of the platform information: the serial bus first, then
// the drive identity, then the fixed text.
#include "runtime/system_commands.h"
#include "tests/runtime/gp2x/screen_fixture.h"
#include "tests/runtime/gp2x/standin_env.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string idAnswer() {
    RtText key("id");
    RtString result;
    platformInfo(result, key.get());
    std::string answer(result.cStr(), result.length);
    result.destroy();
    return answer;
}

TEST_F(OpenScreen, IdentifierComesFromTheSerialBus) {
    resetStandIn({{"WOBBET_HOST_DEVICE_ID", "0123456789ABCDEFGHIJKLMN"}});
    EXPECT_EQ(idAnswer(), "0123456789ABCDEFGHIJKLMN");
    resetStandIn({{"WOBBET_HOST_DEVICE_ID", "SHORT"}});
    EXPECT_EQ(idAnswer(), "SHORT");
}

TEST_F(OpenScreen, StuckBusFallsBackToTheDriveThenToTheFixedText) {
    TempFolder root;
    resetStandIn({{"WOBBET_HOST_SERIAL_BUS", "stuck"}, {"WOBBET_HOST_ROOT", root.path().c_str()}});
    EXPECT_EQ(idAnswer(), "FA17ED");

    std::filesystem::create_directories(root.file("dev"));
    std::string identity(512, '\0');
    identity.replace(40, 12, "DRIVE-MODEL1");
    writeTextFile(root.file("dev/hda"), identity);
    EXPECT_EQ(idAnswer(), "DRIVE-MODEL1");

    // An identity without a zero byte after the text stays inside its block.
    writeTextFile(root.file("dev/hda"), std::string(512, 'x'));
    EXPECT_EQ(idAnswer(), std::string(512 - 40, 'x'));
}

}  // namespace
