#include "runtime/lifecycle.h"
#include "runtime/program_entry.h"

// Defined beside the ordered static set-up: referring to it links that set-up
// (and the exit-time handlers it registers) into every program built on the
// runtime, and into nothing else, such as the tools.
extern "C" const int runtimeStaticSetupLinked;

int main(int argc, char** argv) {
    if (runtimeStaticSetupLinked != 1) return 1;
    joinCommandLine(argc, argv);
    gameEntry(commandLineText.cStr());
    // The entry ends through END and never comes back.
    return 0;
}
