// Benchmark help: the runtime's work and a peer's doing the same, timed in
// alternating rounds in one process so that both see the same machine
// state, reported as best and median per call and as the ratio of the
// peer's time to ours on both (above 1: ours is faster).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

// Wall time suits work that waits on memory or devices as it would in the
// game; this thread's processor time keeps other processes' load out of
// figures for pure computation and file system work.
enum class RoundClock { Wall, ThreadCpu };

inline double clockMicroseconds(RoundClock clock) {
    if (clock == RoundClock::ThreadCpu) {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct RoundTimes {
    double best = 0, median = 0;  // microseconds per call
};

struct RoundComparison {
    RoundTimes ours, peer;
    double bestRatio() const { return peer.best / ours.best; }
    double medianRatio() const { return peer.median / ours.median; }
    // The same figures in another unit, e.g. 1e-3 for milliseconds or
    // 1e3 / n for nanoseconds per item of a call that does n.
    RoundComparison scaled(double factor) const {
        return {{ours.best * factor, ours.median * factor}, {peer.best * factor, peer.median * factor}};
    }
};

inline RoundTimes summarise(std::vector<double> perCall) {
    std::sort(perCall.begin(), perCall.end());
    return {perCall.front(), perCall[perCall.size() / 2]};
}

// `rounds` rounds of `calls` calls each, ours and the peer's alternating,
// with the side that goes first alternating too; one unmeasured call of
// each first warms caches and lazy set-up.
inline RoundComparison interleavedRounds(int rounds, int calls, const std::function<void()>& ours,
                                         const std::function<void()>& peer, RoundClock clock = RoundClock::Wall) {
    ours();
    peer();
    std::vector<double> oursUs, peerUs;
    const auto time = [calls, clock](const std::function<void()>& work) {
        const double start = clockMicroseconds(clock);
        for (int i = 0; i < calls; ++i) work();
        return (clockMicroseconds(clock) - start) / calls;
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

// `unit` names what the figures count, as in "us per call".
inline void printComparisonHeader(const char* peerName, const char* unit = "us per call", FILE* out = stdout) {
    char what[64];
    std::snprintf(what, sizeof what, "what (%s)", unit);
    std::fprintf(out, "%-44s %10s %10s %10s %10s %10s %7s %12s  %s\n", what, "ours best", "median", peerName, "median",
                 "ratio best", "median", "goal", "output");
}

// One line: both sides' best and median, the ratio on the bests and on the
// medians, the goal for the ratio on the bests (0: none) and what the
// output comparison found.
inline void printComparison(const char* what, const RoundComparison& c, double goal, const char* output,
                            FILE* out = stdout) {
    const double ratio = c.bestRatio();
    char target[32] = "-";
    if (goal > 0) std::snprintf(target, sizeof target, ">=%.1f %s", goal, ratio >= goal ? "met" : "missed");
    std::fprintf(out, "%-44s %10.2f %10.2f %10.2f %10.2f %10.2f %7.2f %12s  %s\n", what, c.ours.best, c.ours.median,
                 c.peer.best, c.peer.median, ratio, c.medianRatio(), target, output);
}
