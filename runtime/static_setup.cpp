#include "runtime/static_setup.h"

#include "engine3d/scene_unit.h"
#include "files/file_channels.h"
#include "files/ini_store.h"
#include "files/line_file_cache.h"
#include "graphics2d/commands_2d.h"
#include "graphics2d/graphics_context.h"
#include "graphics2d/polygon_vertices.h"
#include "runtime/clock.h"
#include "runtime/end_internal.h"
#include "runtime/errors.h"
#include "runtime/exec_handover.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/library_registry.h"
#include "runtime/lifecycle.h"

#include <cstdlib>

namespace {

void destroyCommandLineText() { commandLineText.destroy(); }
void destroyApplicationTitle() { applicationTitle.destroy(); }

void graphicsContextClockOrigin(int32_t& startSeconds, int32_t& startMicroseconds) {
    if (graphicsContext == nullptr) return;
    startSeconds = graphicsContext->startSeconds;
    startMicroseconds = graphicsContext->startMicroseconds;
}

// The lower libraries reach the lifecycle only through these: a fatal error
// ends the program through END, the clock counts from the graphics context's
// start, and the blend-in transition shows its steps through the frame step.
void installLayerHooks() {
    setFatalErrorHandler(endAfterFatalError);
    setClockOriginHook(graphicsContextClockOrigin);
    setFrameStepHook(presentFrame);
}

// Priority 101 is the first a program may use: this runs before every
// ordinary static constructor (the game's own global texts among them), so
// their exit-time handlers run before the runtime's.
__attribute__((constructor(101))) void runStaticSetup() {
    installLayerHooks();
    initScreenGlobals();
    // The units of the 2D and 3D layers come next, so their exit-time
    // handlers run after the runtime core's and before the screen's clean-up.
    initPolygonVertices();
    initScene3dUnit();
    initRuntimeCoreGlobals();
    initApplicationTitle();
}

}  // namespace

// Referenced by main, so this unit is linked into every program built on the
// runtime even though nothing calls it.
extern "C" const int runtimeStaticSetupLinked = 1;

void initRuntimeCoreGlobals() {
    initLibraryRegistry();
    setUpLineFileCache();
    std::atexit(flushLineFileAtExit);
    setUpFileChannels();
    std::atexit(closeAllFileChannels);
    setUpIniStore();
    std::atexit(closeIniAtExit);
    // A hand-over to another program replaces the process without the
    // exit-time handlers: what they would write goes out before it.
    addPreExecHook(closeAllFileChannels);
    addPreExecHook(saveIniBeforeExec);
    addPreExecHook(flushLineFileAtExit);

    commandLineText.constructEmpty();
    std::atexit(destroyCommandLineText);
}

void initApplicationTitle() {
    applicationTitle.constructEmpty();
    std::atexit(destroyApplicationTitle);
}
