// How much a piece of code raises the process's peak resident memory, run in
// a forked copy of the test process (forked_call.h) so that earlier tests'
// peaks do not hide it.
#pragma once

#include "tests/support/forked_call.h"

#include <cstdio>
#include <sys/resource.h>

// This process's peak resident memory so far, in kilobytes.
inline long peakMemoryKb() {
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The growth of the peak in kilobytes, or -1 when the copy did not report.
template <typename Body>
long peakMemoryGrowthKb(Body body) {
    ForkedResult r = runForked([&body] {
        long before = peakMemoryKb();
        body();
        std::printf("\npeak growth %ld\n", peakMemoryKb() - before);
    });
    size_t at = r.out.rfind("\npeak growth ");
    if (at == std::string::npos) return -1;
    return std::atol(r.out.c_str() + at + 13);
}
