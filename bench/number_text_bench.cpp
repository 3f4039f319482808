// Number to text beside the C library's snprintf("%.10g"), in alternating
// rounds: integers as the game shows them (scores, counters), and numbers
// with a fraction in the fixed style. nanoseconds per number.
//
// The texts are compared: integers read the same in both (but negative
// zero, "0" by the rule); with a fraction the rule drops the "0" of a
// leading "0.", so the peer's text is compared with that zero taken out.
#include "values/number_text.h"

#include "bench/interleaved_rounds.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string peerAsRule(const char* text) {
    std::string t = text;
    if (t == "-0") return "0";
    const size_t digits = t[0] == '-' ? 1 : 0;
    if (t.compare(digits, 2, "0.") == 0) t.erase(digits, 1);
    return t;
}

void compare(const char* what, const std::vector<double>& values, int rounds) {
    char ours[NUMBER_TEXT_CAPACITY], peer[NUMBER_TEXT_CAPACITY];
    size_t sink = 0;
    const auto c = interleavedRounds(rounds, 1,
        [&] {
            for (double v : values) sink += static_cast<size_t>(numberToText(v, ours)[0]);
        },
        [&] {
            for (double v : values) {
                std::snprintf(peer, sizeof peer, "%.10g", v);
                sink += static_cast<size_t>(peer[0]);
            }
        }, RoundClock::ThreadCpu);
    bool same = true;
    for (double v : values) {
        numberToText(v, ours);
        std::snprintf(peer, sizeof peer, "%.10g", v);
        same = same && peerAsRule(peer) == ours;
    }
    const double perNumber = 1e3 / static_cast<double>(values.size());
    printComparison(what, c.scaled(perNumber), 0, same ? "same texts" : "TEXTS DIFFER");
    if (sink == 0) std::puts("");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    std::mt19937_64 random(1102);
    std::vector<double> integers, fractions;
    for (int i = 0; i < 20000; ++i) {
        // Scores and counters: mostly short, some up to ten digits.
        const int digits = 1 + static_cast<int>(random() % (i % 4 == 0 ? 10 : 6));
        uint64_t limit = 1;
        for (int d = 0; d < digits; ++d) limit *= 10;
        integers.push_back(static_cast<double>(random() % limit) * (random() % 8 == 0 ? -1.0 : 1.0));
        // Zoom factors, times and brightness: 1e-3 .. 1e6 with a fraction.
        const double scale = static_cast<double>(1u << (random() % 20)) / 1024.0;
        fractions.push_back(scale * (static_cast<double>(random() % 1000000) / 1000.0 + 0.001));
    }
    printComparisonHeader("snprintf", "ns per number");
    compare("integers, numberToText vs %.10g", integers, rounds);
    compare("with a fraction, numberToText vs %.10g", fractions, rounds);
    std::printf("(ratio: snprintf's time over ours, on the bests and on the medians; above 1: ours is faster)\n");
    return 0;
}
