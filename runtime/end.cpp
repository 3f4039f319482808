#include "runtime/lifecycle.h"

#include "runtime/end_internal.h"
#include "runtime/errors.h"
#include "runtime/exec_handover.h"
#include "runtime/gp2x/hardware.h"
#include "runtime/settings.h"
#include "values/saturate.h"

#include <csetjmp>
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

// The END sequence after its guard, one step at a time. Steps run in
// order, each once; a fatal error raised inside a step comes back through
// endRecovery and the sequence goes on with the step after it.
void shutdownStep() { shutdownRuntime(); }

void reportStep() {
    if (debugSetting != 0) printEndReport();
}

void folderStep() {
    RtText folder;
    findExecutableFolder(folder.get());
}

// File and program names differ in the order of two letters on purpose.
void firstMenuStep() { execMenu("gp2xmenu.pge", "gp2xmenu.gpe"); }
void secondMenuStep() { execMenu("gp2xmenu.pgu", "gp2xmenu.gpu"); }
void thirdMenuStep() { execMenu("gp2xmenu", "gp2xmenu"); }

void consoleMenuStep() {
    // On a PC the console's folder lies below the stand-in's root, if any.
    int ok = chdir(hw::localPath("/usr/gp2x").c_str()) == 0 ? 1 : 0;
    std::printf("chdir(\"%s\") = %d\n", "/usr/gp2x", ok);
    execMenu("gp2xmenu", "gp2xmenu");
}

using EndStep = void (*)();
constexpr EndStep END_STEPS[] = {shutdownStep,   reportStep,    folderStep,     firstMenuStep,
                                 secondMenuStep, thirdMenuStep, consoleMenuStep};
constexpr int END_STEP_COUNT = static_cast<int>(sizeof END_STEPS / sizeof END_STEPS[0]);

jmp_buf endRecovery;
bool endRecoveryArmed = false;
int nextEndStep = 0;

void runEndSteps() {
    // A nested fatal error lands here again; only globals carry state
    // across the jump.
    setjmp(endRecovery);
    endRecoveryArmed = true;
    while (nextEndStep < END_STEP_COUNT) END_STEPS[nextEndStep++]();
    endRecoveryArmed = false;
}

}  // namespace

void endProgramAtExit() {
    enteredFromExit = true;
    endProgram();
}

void endProgram() {
    if (endProgramStarted) return;
    endProgramStarted = 1;

    runEndSteps();

    std::puts("exit");
    std::fflush(stdout);
    if (enteredFromExit) return;
    std::exit(0);
}

void resumeEndAfterNestedError() {
    // What the interrupted step had under way is abandoned: the process is
    // ending and keeps only what the remaining steps and handlers need.
    if (endRecoveryArmed) std::longjmp(endRecovery, 1);
    std::fflush(stdout);
    std::_Exit(1);
}

void endAfterFatalError(double code) {
    // Inside END the code that started it stays for its report.
    if (!endProgramStarted) raiseRuntimeError(code);
    endProgram();
    // endProgram returns only when END is already running: the error came
    // from inside it, which goes on with its next step.
    resumeEndAfterNestedError();
}
