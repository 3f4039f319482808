#include "runtime/errors.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

double runtimeErrorCode = 0;
double errorPosition = 0;
double sourcePosition = 0;
double sourceModule = 0;

namespace {

FatalErrorHandler fatalErrorHandler = nullptr;

const char* errorName(double code) {
    if (code == ERR_FILE_ACCESS) return "file access";
    if (code == ERR_OUT_OF_RANGE) return "out of range";
    if (code == ERR_ARRAY_INDEX) return "array index";
    return "unknown";
}

// The codes are small whole numbers; anything else prints as 0 rather than
// converting out of range.
int codeNumber(double code) {
    return code >= INT_MIN && code <= INT_MAX ? static_cast<int>(code) : 0;
}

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
    // The END report shows the code only with debugSetting on; a fatal
    // error is never silent.
    if (code != ERR_NONE) {
        std::fprintf(stderr, "runtime error %d (%s)\n", codeNumber(code), errorName(code));
        std::fflush(stderr);
    }
    if (fatalErrorHandler == nullptr) {
        raiseRuntimeError(code);
        std::fprintf(stderr, "runtime error %g with no fatal-error handler\n", code);
        std::abort();
    }
    fatalErrorHandler(code);
    // The handler ends the process or goes back into END; it never returns.
    std::_Exit(1);
}
