#include "runtime/errors.h"

#include "runtime/lifecycle.h"

#include <cstdlib>

double runtimeErrorCode = 0;
double errorPosition = 0;
double sourcePosition = 0;
double sourceModule = 0;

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
    endProgram();
    // endProgram returns only inside the exit-time handler, which never
    // reaches a command.
    std::_Exit(0);
}
