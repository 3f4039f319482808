// Benchmark help: the runtime's work and a peer's doing the same, timed in
// alternating rounds in one process so that both see the same machine
// state, reported as best and median per call and as the ratio of the
// peer's time to ours (above 1: ours is faster).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

struct RoundTimes {
    double best = 0, median = 0;  // microseconds per call
};

struct RoundComparison {
    RoundTimes ours, peer;
};

inline RoundTimes summarise(std::vector<double> perCall) {
    std::sort(perCall.begin(), perCall.end());
    return {perCall.front(), perCall[perCall.size() / 2]};
}

// `rounds` rounds of `calls` calls each, ours and the peer's alternating;
// one unmeasured call of each first warms caches and lazy set-up.
inline RoundComparison interleavedRounds(int rounds, int calls, const std::function<void()>& ours,
                                         const std::function<void()>& peer) {
    ours();
    peer();
    std::vector<double> oursUs, peerUs;
    const auto time = [calls](const std::function<void()>& work) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) work();
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        return spent.count() / calls;
    };
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            oursUs.push_back(time(ours));
            peerUs.push_back(time(peer));
        } else {
            peerUs.push_back(time(peer));
            oursUs.push_back(time(ours));
        }
    }
    return {summarise(oursUs), summarise(peerUs)};
}

inline void printComparisonHeader(const char* peerName) {
    std::printf("%-44s %10s %10s %10s %10s %7s %12s  %s\n", "what (us per call)", "ours best", "median", peerName,
                "median", "ratio", "goal", "output");
}

// One line: both sides' best and median, peer best / our best, the goal
// ratio (0: none) and what the output comparison found.
inline void printComparison(const char* what, const RoundComparison& c, double goal, const char* output) {
    const double ratio = c.peer.best / c.ours.best;
    char target[32] = "-";
    if (goal > 0) std::snprintf(target, sizeof target, ">=%.1f %s", goal, ratio >= goal ? "met" : "missed");
    std::printf("%-44s %10.2f %10.2f %10.2f %10.2f %7.2f %12s  %s\n", what, c.ours.best, c.ours.median, c.peer.best,
                c.peer.median, ratio, target, output);
}
