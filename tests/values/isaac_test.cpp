// The random generator: the published reference vector, the runtime's own
// seeding against an independent model, and the random-integer command.
#include "runtime/lifecycle.h"
#include "tests/support/forked_call.h"
#include "values/isaac.h"
#include "values/math_commands.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The first results after seeding with 2147483647 (the seed start-up always
// gets), from the model in isaac_oracle.py.
const uint32_t SEEDED_DRAWS[] = {0x6353f8dd, 0x3f1ee367, 0x79762681, 0xb7b606c9,
                                 0xc9172fcc, 0x0a1f8d74, 0xc639e353, 0x48bc7fc6};

TEST(Isaac, StandardInitialisationGivesTheReferenceVector) {
    isaacState = IsaacState{};
    isaacInitWithoutSeed();
    EXPECT_EQ(isaacState.randcnt, 256u);
    EXPECT_EQ(isaacNext(), 0xf650e4c8u);
    EXPECT_EQ(isaacState.randrsl[1], 0xe448e96du);
    EXPECT_EQ(isaacState.randrsl[2], 0x98db2fb4u);
    EXPECT_EQ(isaacState.randrsl[3], 0xf5fad54fu);
    EXPECT_EQ(isaacState.cc, 2u);
}

TEST(Isaac, SeedingWith2147483647) {
    isaacState = IsaacState{};
    isaacSeed(2147483647u);
    EXPECT_EQ(isaacState.randcnt, 256u);
    for (uint32_t expected : SEEDED_DRAWS) EXPECT_EQ(isaacNext(), expected);
}

std::vector<std::string> oracleLines(const std::string& args) {
    std::string command = "python3 " WOBBET_SOURCE_DIR "/tests/values/isaac_oracle.py " + args;
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) lines.emplace_back(line);
    pclose(pipe);
    return lines;
}

TEST(Isaac, SeedingAgreesWithAnIndependentModel) {
    const uint32_t seeds[] = {0, 1, 2147483647u, 0x80000000u, 0xffffffffu, 12345};
    std::string args;
    for (uint32_t s : seeds) args += std::to_string(s) + " ";
    std::vector<std::string> lines = oracleLines(args);
    ASSERT_EQ(lines.size(), sizeof seeds / sizeof seeds[0]);
    for (size_t n = 0; n < lines.size(); ++n) {
        isaacState = IsaacState{};
        isaacSeed(seeds[n]);
        std::ostringstream got;
        got << seeds[n];
        for (int draw = 0; draw < 8; ++draw) {
            char hex[16];
            std::snprintf(hex, sizeof hex, " %08" PRIx32, isaacNext());
            got << hex;
        }
        got << "\n";
        EXPECT_EQ(got.str(), lines[n]);
    }
}

// Seeding uses randrsl as it finds it, so a second seeding with the same
// seed continues differently; from a zero state the sequence repeats.
TEST(Isaac, SameSeedFromTheSameStateRepeats) {
    isaacState = IsaacState{};
    isaacSeed(99);
    std::vector<uint32_t> first;
    for (int i = 0; i < 4; ++i) first.push_back(isaacNext());
    isaacState = IsaacState{};
    isaacSeed(99);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(isaacNext(), first[size_t(i)]);
    isaacSeed(99);
    EXPECT_NE(isaacNext(), first[0]);
}

TEST(RandomUpTo, DrawsFromZeroToTheBound) {
    isaacState = IsaacState{};
    isaacSeed(2147483647u);
    const double INF = std::numeric_limits<double>::infinity();
    struct Row {
        double n;
        double expected;
    };
    const Row rows[] = {
        {99, double(SEEDED_DRAWS[0] % 100u)},
        {5.7, double(SEEDED_DRAWS[1] % 6u)},
        {4294967295.0, double(SEEDED_DRAWS[2])},
        {INF, double(SEEDED_DRAWS[3])},
        {-3, 0},
        {std::nan(""), 0},
        {4294967294.0, double(SEEDED_DRAWS[6] % 4294967295u)},
        {0, 0},
    };
    for (const Row& row : rows) EXPECT_EQ(randomUpTo(row.n), row.expected) << row.n;

    for (int i = 0; i < 200; ++i) {
        double r = randomUpTo(1);
        ASSERT_TRUE(r == 0 || r == 1) << r;
    }
}

// Start-up seeds from the saturated clock, so the first draw after it is
// the same on every run. The forked copy starts from the state a program
// starts with, whatever the cases before it drew.
TEST(Isaac, StartUpSeedsWithTheSaturatedClock) {
    ForkedResult child = runForked([] {
        isaacState = IsaacState{};
        initRuntime(0, "seed check");
        std::printf("draw %08" PRIx32 "\n", isaacNext());
        std::fflush(stdout);
        _exit(0);
    });
    EXPECT_NE(child.out.find("draw 6353f8dd\n"), std::string::npos) << child.out;
}

}  // namespace
