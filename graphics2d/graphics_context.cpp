/*
 * Owns the one graphics context's lifetime, screen set-up, viewport and frame pacing on the GP2X
 * screen driver. init opens the screen, starts the deadline at the current clock and records which
 * renderer extensions are named. Each showScreen flips, prepares the next back buffer and hands
 * nextDeadline and interval to waitForFrameDeadline through a ContextClock built for that one
 * call. resetStartTime and setFrameRate change the clock origin and the period between frames, and
 * the deadline is kept consistent with both.
 */
#include "graphics2d/graphics_context.h"

#include "graphics2d/frame_limiter.h"
#include "renderer/gl.h"
#include "runtime/clock.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/gp2x/hardware.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/time.h>

OpenGLVantrel* graphicsContext = nullptr;
int32_t boundSprite = -1;

namespace {

// Frame period in ms: 60 fps gives 1000.0 / 60 ≈ 16.67, while 0 or a negative rate falls back to
// 2.
double framePeriod(int32_t fps) { return fps <= 0 ? 2.0 : 1000.0 / fps; }

// The context's own clock, with the nap the host takes before its spin.
class ContextClock : public FrameClock {
public:
    // Holds the context by reference, so it must not outlive it; showScreen builds one per call.
    explicit ContextClock(const OpenGLVantrel& c) : context(c) {}
    double nowMs() override { return context.clockMs(); }
    void napMs(double ms) override {
        // Negative requests become a zero sleep; the ms are split into whole seconds and the
        // nanosecond rest, so 2500.5 gives tv_sec 2 and tv_nsec 500500000.
        const double whole = ms < 0 ? 0 : ms;
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(whole / 1000.0);
        wait.tv_nsec = static_cast<long>((whole - static_cast<double>(wait.tv_sec) * 1000.0) * 1000000.0);
        hw::sleepFor(&wait);
    }

private:
    const OpenGLVantrel& context;
};

}  // namespace

OpenGLVantrel::OpenGLVantrel()
    : boundSprites{-1, -1},
      globalAlpha(0.0f),
      renderTargets{},
      currentRenderTarget(-1),
      width(0),
      height(0),
      initArgument(0),
      fullScreen(0),
      rendererMode(0),
      viewportX(0),
      viewportY(0),
      viewportW(0),
      viewportH(0),
      spriteColourKey(DEFAULT_COLOUR_KEY),
      fontColourKey(0),
      texturesReady(0),
      nextDeadline(0),
      interval(framePeriod(0)),
      startSeconds(0),
      startMicroseconds(0) {}

OpenGLVantrel::~OpenGLVantrel() {
    // The active render target ends first, so the screen state it saved is put back before the
    // targets and sprites are released.
    endRenderTarget();
    for (RenderTarget& target : renderTargets) target.release();
    // releaseSprite returns at once for sprites whose tables were never written, so this loop over
    // all 65536 stays cheap.
    for (int32_t n = 0; n < SPRITE_COUNT; ++n) releaseSprite(n);
    for (Surface& background : backgrounds) background.free();
    // The fonts, backgrounds and sprites are then destroyed, last first,
    // and the quad vertices freed, as members are.
}

int OpenGLVantrel::init(int32_t platformHandle, int32_t screenWidth, int32_t screenHeight, int32_t argument,
                        int32_t fps, int32_t mode, int32_t fullScreenFlag) {
    (void)platformHandle;
    (void)fullScreenFlag;
    interval = framePeriod(fps);
    width = screenWidth;
    height = screenHeight;
    initArgument = argument;
    rendererMode = mode;
    // The full-screen flag argument is ignored; the context always starts windowed.
    fullScreen = 0;
    gp2xScreen.open(0, screenWidth, screenHeight, 0);
    // Starting the deadline at the current time lets the first showScreen return almost at once.
    nextDeadline = clockMs();
    std::puts("Extensions");
    const char* names = glGetString(GL_EXTENSIONS);
    // A missing extension string counts as empty, so both features stay off.
    if (names == nullptr) names = "";
    extensions.multitexture = std::strstr(names, "GL_ARB_multitexture") != nullptr;
    extensions.fragmentProgram = std::strstr(names, "GL_ARB_fragment_program") != nullptr;
    setViewport(0, 0, width, height);
    texturesReady = 1;
    return 1;
}

void OpenGLVantrel::setFrameRate(int32_t fps) { interval = framePeriod(fps); }

double OpenGLVantrel::clockMs() const { return wallClockMsSince(startSeconds, startMicroseconds); }

void OpenGLVantrel::resetStartTime() {
    // Read on the old origin, so the shift between the two origins can be measured.
    const double before = clockMs();
    timeval now{};
    hw::timeOfDay(&now);
    startSeconds = static_cast<int32_t>(now.tv_sec);
    startMicroseconds = static_cast<int32_t>(now.tv_usec);
    // The deadline keeps its distance from now; left on the old origin it
    // would lie decades ahead and the frame wait would never end.
    nextDeadline += clockMs() - before;
}

double OpenGLVantrel::showScreen() {
    endRenderTarget();
    gp2xScreen.flip();
    // A background 0 with a picture becomes the new frame's starting image; otherwise the back
    // buffer is cleared.
    if (backgrounds[0].height != 0)
        backgrounds[0].blitToScreenOrigin();
    else
        gp2xScreen.blitClear();
    ContextClock clock(*this);
    return waitForFrameDeadline(nextDeadline, interval, clock);
}

void OpenGLVantrel::setViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Either size 0 or less takes the whole screen size.
    if (w <= 0 || h <= 0) {
        w = width;
        h = height;
    }
    viewportX = x;
    viewportY = y;
    viewportW = w;
    viewportH = h;
    Gp2xScreen& screen = gp2xScreen;
    screen.originX = std::max(x, 0);
    screen.originY = std::max(y, 0);
    screen.clipW = w;
    screen.clipH = h;
    // Sums in 64 bits so a large w cannot overflow; on a 320-wide screen, x = -10 and w = 400 give
    // origin 0 and clip width 320.
    if (int64_t{screen.originX} + w > width) screen.clipW = width - screen.originX;
    if (int64_t{screen.originY} + h > height) screen.clipH = height - screen.originY;
}

void OpenGLVantrel::setScreenSize(int32_t screenWidth, int32_t screenHeight) {
    width = screenWidth;
    height = screenHeight;
    setViewport(0, 0, width, height);
}

void OpenGLVantrel::setColourKey(uint32_t colour) {
    spriteColourKey = static_cast<int32_t>(colour);
    fontColourKey = static_cast<int32_t>(colour);
}

int OpenGLVantrel::enterFullScreen() {
    fullScreen = 1;
    return 1;
}

int OpenGLVantrel::leaveFullScreen() {
    fullScreen = 0;
    return 1;
}

void OpenGLVantrel::setScreenMode(int32_t, int32_t, int32_t, int32_t) {}

int waitDisplayStatusBit() {
    hw::RegisterBlock* display = displayRegisters();
    if (display == nullptr) return 0;
    for (int32_t i = 0; i < 10000000; ++i)
        if (hw::read16(display, 0xD00) & 0x10) return 1;
    return 0;
}

int RenderTarget::create(int32_t, int32_t) { return 0; }

void RenderTarget::release() { *this = RenderTarget{}; }
