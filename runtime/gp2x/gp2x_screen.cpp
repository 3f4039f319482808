/*
 * Drives the console's screen through the hw seam and the upper-memory window. open maps the
 * display and blitter registers and both frame buffers, saves two power registers, sets the CPU
 * clock to 240 MHz and shows buffer 0 while drawing goes to buffer 1. flip swaps the two at the
 * vertical sync and hands the new back buffer to the renderer. close, registered at exit by
 * initScreenGlobals, restores the saved registers and sets the clock to 200 MHz. screenHardware
 * holds the mappings, the saved values and both physical addresses.
 */
#include "runtime/gp2x/gp2x_screen.h"

#include "renderer/screen_context.h"

#include "runtime/gp2x/hardware.h"
#include "runtime/gp2x/register_map.h"
#include "runtime/gp2x/screen_internal.h"
#include "runtime/gp2x/upper_memory.h"

#include <cstdio>
#include <cstdlib>

Gp2xScreen gp2xScreen;
ScreenHardware screenHardware;

namespace {

using namespace display_reg;

[[noreturn]] void failMapping() {
    std::puts("mmap failed");
    std::exit(42);
}

void closeScreenAtExit() { gp2xScreen.close(); }

// Needs the display block mapped: open and close call it only after mapping.
void setCpuClock(uint32_t megahertz) { hw::write16(screenHardware.display, CPU_CLOCK, cpuClockValue(megahertz)); }

// The controller shows the frame whose address halves were written last;
// the copies go to the second pair of address registers.
void showPhysical(uint32_t physical) {
    hw::RegisterBlock* d = screenHardware.display;
    hw::write16(d, SHOWN_LOW, static_cast<uint16_t>(physical));
    hw::write16(d, SHOWN_LOW_COPY, hw::read16(d, SHOWN_LOW));
    hw::write16(d, SHOWN_HIGH, static_cast<uint16_t>(physical >> 16));
    hw::write16(d, SHOWN_HIGH_COPY, hw::read16(d, SHOWN_HIGH));
}

void waitForVerticalSync() {
    hw::RegisterBlock* d = screenHardware.display;
    // Spins on the status register. With the polarity bit that open read set, the wait ends when
    // the sync bit clears; without it, the wait ends when the sync bit is set.
    if (screenHardware.syncPolarity) {
        while (hw::read16(d, STATUS) & SYNC_BIT) {
        }
    } else {
        while (!(hw::read16(d, STATUS) & SYNC_BIT)) {
        }
    }
}

uint16_t* mapFrameBuffer(uint32_t physical) {
    void* at = hw::mapPhysical(upperMemDescriptor(), physical, FRAME_BUFFER_BYTES);
    if (!at) failMapping();
    return static_cast<uint16_t*>(at);
}

// Example: 400 against 320 gives 320, and -1 gives 0.
int32_t clampSize(int32_t value, int32_t limit) { return value < 0 ? 0 : value > limit ? limit : value; }

}  // namespace

uint16_t cpuClockValue(uint32_t megahertz) {
    // Example: 240 MHz gives 720000000 / 7372800 = 97, then (97 - 8) * 256 + 4 = 22788. The
    // quotient must be at least 8 (20 MHz and up), and megahertz * 3000000 must fit in 32 bits (up
    // to 1431).
    return static_cast<uint16_t>(((megahertz * 3000000u / 7372800u) - 8u) * 256u + 4u);
}

uint32_t screenBackPhysical() { return screenHardware.backPhysical; }
uint32_t screenShownPhysical() { return screenHardware.shownPhysical; }
hw::RegisterBlock* displayRegisters() { return screenHardware.display; }

void initScreenGlobals() {
    gp2xScreen.rotated = 1;
    gp2xScreen.blendValue = 0;
    gp2xScreen.front = nullptr;
    gp2xScreen.width = 0;
    gp2xScreen.height = 0;
    gp2xScreen.originX = 0;
    gp2xScreen.originY = 0;
    gp2xScreen.clipW = 0;
    gp2xScreen.clipH = 0;
    gp2xScreen.pixelCount = 0;
    gp2xScreen.backBuffer = nullptr;
    gp2xScreen.pixelWrite = &Gp2xScreen::storePixel;
    // Registered by the first static set-up, so by atexit order it runs after every exit handler
    // registered later.
    std::atexit(closeScreenAtExit);
}

void Gp2xScreen::open(int32_t unused, int32_t w, int32_t h, int32_t rotatedFlag) {
    (void)unused;
    // Must come first: every mapping below goes through its descriptor.
    upperMemInit();
    // A second open drops the old screen context before mapping again.
    if (backBuffer) {
        // The window stays open: the renderer's shut-down would close it.
        releaseScreenContext();
        backBuffer = nullptr;
    }

    width = clampSize(w, GP2X_SCREEN_WIDTH);
    height = clampSize(h, GP2X_SCREEN_HEIGHT);
    rotated = rotatedFlag != 0 ? 1 : 0;
    originX = 0;
    originY = 0;
    clipW = width;
    clipH = height;
    pixelCount = width * height;
    front = nullptr;

    int memFd = upperMemDescriptor();
    screenHardware.display = hw::mapRegisters(memFd, DISPLAY_PHYSICAL, DISPLAY_BLOCK_SIZE);
    if (!screenHardware.display) failMapping();
    screenHardware.syncPolarity = (hw::read16(screenHardware.display, SYNC_POLARITY) & POLARITY_BIT) != 0;
    screenHardware.blitter = hw::mapRegisters(memFd, BLITTER_PHYSICAL, BLITTER_BLOCK_SIZE);
    if (!screenHardware.blitter) failMapping();
    std::printf("Got blitter at: %p\n", hw::registerBlockAddress(screenHardware.blitter));

    hw::RegisterBlock* d = screenHardware.display;
    // Saved so that close can put both back.
    screenHardware.saved904 = hw::read16(d, POWER_A);
    screenHardware.saved90A = hw::read16(d, POWER_B);
    hw::write16(d, POWER_B, 0xFFFF);
    hw::write16(d, POWER_A, static_cast<uint16_t>(screenHardware.saved904 | 0x400));

    front = mapFrameBuffer(FRAME_BUFFER_0_PHYSICAL);
    // The back buffer is mapped once and kept across opens; the front buffer is mapped anew each
    // time.
    if (!screenHardware.keptBackBuffer) screenHardware.keptBackBuffer = mapFrameBuffer(FRAME_BUFFER_1_PHYSICAL);
    backBuffer = screenHardware.keptBackBuffer;

    setCpuClock(240);

    // Buffer 0 is shown with buffer 1 behind it, matching front and backBuffer.
    showPhysical(FRAME_BUFFER_0_PHYSICAL);
    screenHardware.backPhysical = FRAME_BUFFER_1_PHYSICAL;
    screenHardware.shownPhysical = FRAME_BUFFER_0_PHYSICAL;

    startBlitterNoOp();
    std::puts("dummy blit");
    waitForBlitter();

    std::puts("clear bb");
    blitClear();

    std::printf("BackBuffer is %p (virtual)\n", static_cast<void*>(backBuffer));
    createScreenContext(width, height, backBuffer);
    hw::flushDataCache();
}

void Gp2xScreen::close() {
    if (backBuffer) {
        // The frame buffer's mapping is kept.
        shutdownRenderer();
        backBuffer = nullptr;
    }
    std::printf("Cleaning up...");
    if (screenHardware.display && screenHardware.blitter) {
        hw::write16(screenHardware.display, POWER_A, screenHardware.saved904);
        hw::write16(screenHardware.display, POWER_B, screenHardware.saved90A);
        waitForBlitter();
        setCpuClock(200);
    }
    upperMemClose();
}

void Gp2xScreen::flip() {
    // The physical addresses and the virtual pointers swap together, keeping backBuffer and
    // backPhysical on the same frame.
    uint32_t physical = screenHardware.backPhysical;
    screenHardware.backPhysical = screenHardware.shownPhysical;
    screenHardware.shownPhysical = physical;
    uint16_t* shown = backBuffer;
    backBuffer = front;
    front = shown;

    waitForVerticalSync();
    showPhysical(screenHardware.shownPhysical);

    // Drawing on the new back buffer starts opaque.
    pixelWrite = &Gp2xScreen::storePixel;
    blendValue = 0;
    setScreenContextBackBuffer(backBuffer);
}

void Gp2xScreen::getSize(int32_t& w, int32_t& h) const {
    // Example: 320 x 240 rotated reports 240 x 320.
    w = rotated ? height : width;
    h = rotated ? width : height;
}
