// The console program's start-up as far as the screen: the runtime's main and
// start-up, then the screen driver opened as the graphics context opens it
// during start-up, which sets up the upper-memory window first.
#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/lifecycle.h"
#include "runtime/program_entry.h"

void gameEntry(const char* commandLine) {
    (void)commandLine;
    initRuntime(0, "start_probe");
    gp2xScreen.open(0, GP2X_SCREEN_WIDTH, GP2X_SCREEN_HEIGHT, 0);
    endProgram();
}
