// The clock behind the seam's time calls on the host, and the input
// scripts' milliseconds.
#include "runtime/gp2x/host/host_clock.h"

#include "runtime/gp2x/hardware.h"
#include "runtime/gp2x/host/host_input.h"
#include "runtime/gp2x/host/host_settings.h"

#include <cerrno>
#include <ctime>
#include <mutex>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Read by the main thread and whatever else asks the seam for the time; the
// lock keeps every reading distinct (a 32-bit ARM has no lock-free 64-bit
// atomics without an extra library).
std::mutex virtualLock;
uint64_t virtualNs = VIRTUAL_CLOCK_START_NS;

uint64_t advanceVirtual(uint64_t ns) {
    std::lock_guard<std::mutex> hold(virtualLock);
    const uint64_t before = virtualNs;
    virtualNs += ns;
    return before;
}

bool virtualClock() { return hostSettings().virtualClock; }

// A reading of the virtual clock: the time before this reading's step.
uint64_t readVirtual() { return advanceVirtual(VIRTUAL_CLOCK_STEP_NS); }

uint64_t realSteadyNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t realStartNs() {
    static const uint64_t start = realSteadyNs();
    return start;
}

}  // namespace

void startHostClock() { realStartNs(); }

uint64_t hostSteadyNanoseconds() { return virtualClock() ? readVirtual() : realSteadyNs(); }

void hostSleepNanoseconds(uint64_t ns) {
    if (virtualClock()) {
        advanceVirtual(ns);
        return;
    }
    timespec length{static_cast<time_t>(ns / 1000000000ull), static_cast<long>(ns % 1000000000ull)};
    nanosleep(&length, nullptr);
}

void resetVirtualClock() {
    std::lock_guard<std::mutex> hold(virtualLock);
    virtualNs = VIRTUAL_CLOCK_START_NS;
}

uint64_t hostMilliseconds() {
    // The virtual clock's start is the stand-in's start; the real time
    // counts from the stand-in's first use.
    if (virtualClock()) return (readVirtual() - VIRTUAL_CLOCK_START_NS) / 1000000ull;
    return (realSteadyNs() - realStartNs()) / 1000000ull;
}

namespace hw {

int timeOfDay(struct timeval* now) {
    if (!virtualClock()) return ::gettimeofday(now, nullptr);
    const uint64_t ns = readVirtual();
    now->tv_sec = static_cast<time_t>(ns / 1000000000ull);
    now->tv_usec = static_cast<suseconds_t>(ns % 1000000000ull / 1000ull);
    return 0;
}

int sleepFor(const struct timespec* length) {
    if (!virtualClock()) return ::nanosleep(length, nullptr);
    // Refused as nanosleep refuses it.
    if (length->tv_sec < 0 || length->tv_nsec < 0 || length->tv_nsec >= 1000000000L) {
        errno = EINVAL;
        return -1;
    }
    hostSleepNanoseconds(static_cast<uint64_t>(length->tv_sec) * 1000000000ull +
                         static_cast<uint64_t>(length->tv_nsec));
    return 0;
}

int sleepMicroseconds(unsigned microseconds) {
    if (!virtualClock()) return ::usleep(microseconds);
    hostSleepNanoseconds(static_cast<uint64_t>(microseconds) * 1000ull);
    return 0;
}

}  // namespace hw
