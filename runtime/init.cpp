#include "runtime/lifecycle.h"

#include "network/net_session.h"
#include "runtime/clock.h"
#include "runtime/end_internal.h"
#include "runtime/settings.h"

#include <cstdio>
#include <cstdlib>

namespace {
void setFrameClocks() {
    double now = runtimeClockMs();
    frameTimeNow = now;
    frameTimeOrigin = now;
    frameTimePrevious = now;
}
}  // namespace

int initRuntime(int32_t platformHandle, const char* title) {
    (void)platformHandle;
    std::atexit(endProgramAtExit);

    applicationTitle.assignCString(title);

    netSession = createNetSession();

    currentFont = 0;

    RtText folder;
    findExecutableFolder(folder.get());

    setFrameClocks();

    presentFrame();

    setFrameClocks();

    std::puts("Init OK");
    return 0;
}
