// Runtime error state: the codes a fatal command stores before it ends the
// program, the source position that goes with them, and the hook through
// which a fatal error reaches END.
#pragma once

constexpr double ERR_NONE = 0;
constexpr double ERR_FILE_ACCESS = 3;
constexpr double ERR_OUT_OF_RANGE = 7;
constexpr double ERR_ARRAY_INDEX = 9;

extern double runtimeErrorCode;
extern double errorPosition;
extern double sourcePosition;
extern double sourceModule;

// Stores the code and the current source position; the caller calls
// endProgram right after it.
void raiseRuntimeError(double code);

void setSourcePosition(double module, double position);

// The language's END command.
[[noreturn]] void endCommand();

// One line on standard error naming the code, then the fatal-error handler:
// the one way a fatal command ends.
[[noreturn]] void failWithRuntimeError(double code);

// What ends the program once a fatal command has failed: the lifecycle
// installs it at start-up. It stores the code (unless END is already under
// way, whose report keeps the code that started it), runs END and never
// returns; an error raised inside END goes on with END's next step. A
// program without one (a library tested on its own) aborts with the code on
// standard error.
using FatalErrorHandler = void (*)(double code);
void setFatalErrorHandler(FatalErrorHandler handler);
