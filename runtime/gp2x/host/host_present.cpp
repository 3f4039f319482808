// Where presented frames go: a record for tests, and, as the settings ask,
// PNG files in a folder and a window.
#include "runtime/gp2x/host/host_display.h"

#include "runtime/gp2x/host/host_frame_png.h"
#include "runtime/gp2x/host/host_interrupt.h"
#include "runtime/gp2x/host/host_log.h"
#include "runtime/gp2x/host/host_ram.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/gp2x/host/host_window.h"

#include <cstdio>
#include <deque>

namespace {

constexpr size_t RECENT_KEPT = 64;
constexpr uint32_t FRAME_BYTES = SCREEN_W * SCREEN_H * 2;

uint32_t presented = 0;
bool dumpStopped = false;
uint32_t dumpGeneration = 0;
// Never destroyed: frames may be presented from exit-time handlers.
std::deque<uint32_t>& recent() {
    static auto* r = new std::deque<uint32_t>;
    return *r;
}

}  // namespace

uint32_t hostPresentedCount() { return presented; }

std::vector<uint32_t> hostRecentPresentations() { return {recent().begin(), recent().end()}; }

void hostPresent(uint32_t physical) {
    hostEndIfInterrupted();
    uint32_t frame = presented++;
    recent().push_back(physical);
    if (recent().size() > RECENT_KEPT) recent().pop_front();

    const HostSettings& s = hostSettings();
    if (s.dumpDir.empty() && !s.window) return;
    const uint8_t* pixels = hostRamAt(physical, FRAME_BYTES);
    if (!pixels) {
        hostLog("frame %u at 0x%X lies outside RAM; not shown", frame, physical);
        return;
    }
    if (dumpGeneration != hostSettingsGeneration()) {
        dumpGeneration = hostSettingsGeneration();
        dumpStopped = false;
    }
    if (!s.dumpDir.empty() && !dumpStopped && s.dumpFrames.contains(frame)) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", frame);
        // A folder that takes no frame will take no later one either: one
        // report, not one a frame.
        if (!writeFramePng(s.dumpDir + name, pixels)) {
            dumpStopped = true;
            hostLog("no further frames are written to %s", s.dumpDir.c_str());
        }
    }
    if (s.window) hostWindowShow(pixels);
}
