#include "runtime/lifecycle.h"

#include <cstring>

// Both texts are set up by the ordered static set-up before main.
RtString commandLineText;
RtString applicationTitle;

uint8_t exitComboEnabled = 1;
uint8_t endProgramStarted = 0;

double frameTimeNow = 0;
double frameTimePrevious = 0;
double frameTimeOrigin = 0;

void joinCommandLine(int argc, const char* const* argv) {
    // Reserved whole first: appended word by word in the text's 512-byte
    // steps, a long command line cost the square of its length.
    uint64_t length = 0;
    for (int i = 0; i < argc; ++i) length += std::strlen(argv[i]) + 1;
    if (length <= UINT32_MAX) commandLineText.reserve(static_cast<uint32_t>(length));
    for (int i = 0; i < argc; ++i) {
        commandLineText.appendCString(argv[i]);
        commandLineText.appendCString(" ");
    }
}
