// Benchmark help: our work and a peer's timed in alternating rounds in one
// process, so that a busy machine or a warming cache weighs on both alike;
// each side's best and median round, and the ratio of the peer's time to
// ours (above 1: we are faster).
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

// This thread's processor time in microseconds.
inline double threadMicroseconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

struct Figures {
    double best = 0.0;
    double median = 0.0;
};

inline Figures figuresOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return Figures{times.front(), times[times.size() / 2]};
}

struct Comparison {
    Figures ours;
    Figures peer;
    double ratio() const { return peer.median / ours.median; }
};

// rounds rounds of each side, ours first, one after the other; a round runs
// its work `batch` times and counts the time per run, in microseconds. One
// untimed run of each warms caches and lazy set-up.
inline Comparison alternate(int rounds, int batch, const std::function<void()>& ours,
                            const std::function<void()>& peer) {
    ours();
    peer();
    std::vector<double> ourTimes, peerTimes;
    for (int r = 0; r < rounds; ++r) {
        double start = threadMicroseconds();
        for (int i = 0; i < batch; ++i) ours();
        ourTimes.push_back((threadMicroseconds() - start) / batch);
        start = threadMicroseconds();
        for (int i = 0; i < batch; ++i) peer();
        peerTimes.push_back((threadMicroseconds() - start) / batch);
    }
    return Comparison{figuresOf(ourTimes), figuresOf(peerTimes)};
}

// One line: what, both sides' best and median, the ratio on the medians,
// and whether the outputs agreed (or why they are not compared).
inline void report(FILE* out, const char* what, const Comparison& c, const char* unit, double perRun,
                   const char* same) {
    std::fprintf(out, "%-44s ours %10.2f /%10.2f   peer %10.2f /%10.2f %-5s  ratio %5.2f  %s\n", what,
                 c.ours.best * perRun, c.ours.median * perRun, c.peer.best * perRun, c.peer.median * perRun, unit,
                 c.ratio(), same);
}

}  // namespace bench
