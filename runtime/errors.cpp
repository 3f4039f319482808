#include "runtime/errors.h"

#include "runtime/end_internal.h"
#include "runtime/lifecycle.h"
#include "values/saturate.h"

#include <cstdio>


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

namespace {

const char* errorName(double code) {
    if (code == ERR_FILE_ACCESS) return "file access";
    if (code == ERR_OUT_OF_RANGE) return "out of range";
    if (code == ERR_ARRAY_INDEX) return "array index";
    return "unknown";
}

}  // namespace

void failWithRuntimeError(double code) {
    // Inside END the code that started it stays for its report.
    if (!endProgramStarted) raiseRuntimeError(code);
    // The END report shows the code only with debugSetting on; a fatal
    // error is never silent.
    if (code != ERR_NONE) {
        std::fprintf(stderr, "runtime error %d (%s)\n", doubleToInt32(code), errorName(code));
        std::fflush(stderr);
    }
    endProgram();
    // endProgram returns only when END is already running: the error came
    // from inside it, which goes on with its next step.
    resumeEndAfterNestedError();
}
