#include "runtime/errors.h"

#include <cstdio>
#include <cstdlib>

double runtimeErrorCode = 0;
double errorPosition = 0;
double sourcePosition = 0;
double sourceModule = 0;

namespace {
FatalErrorHandler fatalErrorHandler = nullptr;
}  // namespace

void setFatalErrorHandler(FatalErrorHandler handler) { fatalErrorHandler = handler; }

void raiseRuntimeError(double code) {
    runtimeErrorCode = code;
    errorPosition = sourcePosition;
}

void setSourcePosition(double module, double position) {
    sourceModule = module;
    sourcePosition = position;
}

void endCommand() {
    failWithRuntimeError(ERR_NONE);
}

void failWithRuntimeError(double code) {
    raiseRuntimeError(code);
    if (fatalErrorHandler == nullptr) {
        std::fprintf(stderr, "runtime error %g with no fatal-error handler\n", code);
        std::abort();
    }
    fatalErrorHandler();
    // END returns only inside the exit-time handler, which never reaches a
    // command.
    std::_Exit(0);
}
