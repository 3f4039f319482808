#include "runtime/lifecycle.h"

#include "runtime/end_internal.h"
#include "runtime/errors.h"
#include "runtime/exec_handover.h"
#include "runtime/gp2x/hardware.h"
#include "runtime/settings.h"
#include "values/saturate.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Set by the exit-time entry: the process is already inside exit, so the
// sequence returns and exit finishes with its own status.
bool enteredFromExit = false;

void printEndReport() {
    std::puts("-End On Line");
    std::printf("%d\n", doubleToInt32(runtimeErrorCode));
    // The 1 is taken off after the conversion; wrap instead of overflowing.
    uint32_t position = static_cast<uint32_t>(doubleToInt32(errorPosition)) - 1u;
    std::printf("%d\n", static_cast<int32_t>(position));
    std::printf("%d\n", doubleToInt32(sourcePosition));
    std::printf("%d\n", doubleToInt32(sourceModule));
}

void execMenu(const char* file, const char* programName) {
    prepareForExec();
    execl(file, programName, static_cast<char*>(nullptr));
}

}  // namespace

void endProgramAtExit() {
    enteredFromExit = true;
    endProgram();
}

void endProgram() {
    if (endProgramStarted) return;
    endProgramStarted = 1;

    shutdownRuntime();
    if (debugSetting != 0) printEndReport();

    RtText folder;
    findExecutableFolder(folder.get());

    // File and program names differ in the order of two letters on purpose.
    execMenu("gp2xmenu.pge", "gp2xmenu.gpe");
    execMenu("gp2xmenu.pgu", "gp2xmenu.gpu");
    execMenu("gp2xmenu", "gp2xmenu");
    // On a PC the console's folder lies below the stand-in's root, if any.
    int ok = chdir(hw::localPath("/usr/gp2x").c_str()) == 0 ? 1 : 0;
    std::printf("chdir(\"%s\") = %d\n", "/usr/gp2x", ok);
    execMenu("gp2xmenu", "gp2xmenu");

    std::puts("exit");
    std::fflush(stdout);
    if (enteredFromExit) return;
    std::exit(0);
}
