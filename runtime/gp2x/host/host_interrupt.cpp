#include "runtime/gp2x/host/host_interrupt.h"

#include "runtime/gp2x/host/host_log.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t caughtSignal = 0;
bool installed = false;
bool ending = false;

void onInterrupt(int signal) { caughtSignal = signal; }

void noteExit() { ending = true; }

// Standard output is a pipe or a file as often as a terminal on a PC: line
// by line, a run that is killed still leaves every line it printed.
__attribute__((constructor(101))) void lineBufferStandardOutput() { std::setvbuf(stdout, nullptr, _IOLBF, 0); }

}  // namespace

void hostCatchInterrupts() {
    if (installed) return;
    installed = true;
    // Once the process is exiting, an interrupt only waits for the end.
    std::atexit(noteExit);
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void hostEndIfInterrupted() {
    int signal = caughtSignal;
    if (signal == 0 || ending) return;
    ending = true;
    hostLog("interrupted by signal %d: ending the program", signal);
    std::exit(128 + signal);
}
