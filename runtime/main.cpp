#include "runtime/lifecycle.h"
#include "runtime/program_entry.h"

int main(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        commandLineText.appendCString(argv[i]);
        commandLineText.appendCString(" ");
    }
    gameEntry(commandLineText.cStr());
    // The entry ends through END and never comes back.
    return 0;
}
