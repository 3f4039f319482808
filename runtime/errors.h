// Runtime error state: the codes a fatal command stores before it ends the
// program, and the source position that goes with them.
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

// raiseRuntimeError followed by endProgram: the one way a fatal command ends.
[[noreturn]] void failWithRuntimeError(double code);
