// How much a piece of code raises the process's peak resident memory, run in
// a forked copy of the test process (forked_call.h) so that earlier tests'
// peaks do not hide it.
#pragma once

#include "tests/support/forked_call.h"

#include <cstdio>
#include <sys/resource.h>

// The growth of the peak in kilobytes, or -1 when the copy did not report.
template <typename Body>
long peakMemoryGrowthKb(Body body) {
    ForkedResult r = runForked([&body] {
        struct rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        body();
        getrusage(RUSAGE_SELF, &after);
        std::printf("\npeak growth %ld\n", after.ru_maxrss - before.ru_maxrss);
    });
    size_t at = r.out.rfind("\npeak growth ");
    if (at == std::string::npos) return -1;
    return std::atol(r.out.c_str() + at + 13);
}
