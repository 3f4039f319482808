// The game's levels on the stand-in's virtual clock, where every frame takes
// exactly the frame period and a late frame can be made at will: how many
// frames a level runs at a frame-rate limit, and what a level whose first
// frame comes after its whole time adds to the score.
#include "game/game_main.h"
#include "graphics2d/commands_2d.h"
#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/lifecycle.h"
#include "runtime/system_commands.h"
#include "tests/graphics2d/context_fixture.h"
#include "tests/runtime/gp2x/standin_env.h"

#include <chrono>

namespace {

constexpr uint16_t WHITE = 0xFFFF;
// The probe on white: truncate((248 + 252 + 248) / 765 x 100).
constexpr double WHITE_POINTS = 97;

class VirtualLevel : public ContextTest {
protected:
    void SetUp() override {
        resetStandIn({{ENV_HOST_CLOCK, "virtual"}});
        ContextTest::SetUp();
        started = std::chrono::steady_clock::now();
        game = GameState{};
        scoreText.assignCString("");
        // Levels 2 and 3 keep the music as it is and need no transition.
        const std::string white = writePicture("white.bmp", 320, 240, [](int32_t, int32_t) { return WHITE; });
        loadSprite(RtText(white.c_str()).get(), 2);
        loadSprite(RtText(white.c_str()).get(), 3);
        game.level = 2;
    }
    void TearDown() override {
        // However long the levels took on the virtual clock, the machine
        // spent little of its own time.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        ContextTest::TearDown();
        resetStandIn();
    }

    // A new frame rate, with the frame before a level's start as long as
    // its period (the first after the change waits out the old deadline).
    static void frameRate(double fps) {
        setFrameRateLimit(fps);
        for (int i = 0; i < 3; ++i) presentFrame();
    }

    // Frames the level presented between its start frame and the one that
    // shows its points.
    uint32_t framesOfLevel() {
        const uint32_t before = hostPresentedCount();
        playLevel();
        return hostPresentedCount() - before - 2;
    }

    std::chrono::steady_clock::time_point started;
};

TEST_F(VirtualLevel, RunsAFixedNumberOfFramesAtEachFrameRate) {
    // 3500 ms of frames, the start frame's duration counted once more in
    // the first: a level ends once (frames + 1) periods reach 3500.
    struct Row {
        double fps;
        uint32_t frames;
    };
    const Row rows[] = {{25, 87}, {15, 52}, {45, 157}};
    for (const Row& row : rows) {
        frameRate(row.fps);
        const double scoreBefore = game.score;
        EXPECT_EQ(framesOfLevel(), row.frames) << row.fps << " frames a second";
        EXPECT_EQ(game.score - scoreBefore, WHITE_POINTS) << row.fps << " frames a second";
    }
}

TEST_F(VirtualLevel, ALevelWhoseFirstFrameIsLateAddsNothing) {
    frameRate(25);
    ASSERT_EQ(framesOfLevel(), 87u);
    ASSERT_EQ(game.score, WHITE_POINTS);
    ASSERT_EQ(game.percent, WHITE_POINTS);

    // The next level's start frame comes 4 s after the last one: its time is
    // spent before any frame of it, so it adds no points, not those the
    // level before it left behind.
    game.level = 3;
    sleepMilliseconds(4000);
    EXPECT_EQ(framesOfLevel(), 0u);
    EXPECT_EQ(game.score, WHITE_POINTS);
    EXPECT_EQ(game.percent, 0);
    EXPECT_STREQ(scoreText.cStr(), "97");

    // A start frame late by less than the level's time lets one frame run,
    // which counts the start frame a second time and so ends the level; its
    // points count.
    game.level = 2;
    sleepMilliseconds(3000);
    EXPECT_EQ(framesOfLevel(), 1u);
    EXPECT_EQ(game.score, 2 * WHITE_POINTS);
}

}  // namespace
