// The exit-time entry of the END sequence, registered by start-up, and the
// way back into the sequence after a fatal error raised inside it.
#pragma once

void endProgramAtExit();

// Goes on with the END sequence's next step, so that a fatal error raised
// by one of its steps neither skips the rest nor changes the exit status.
// After the sequence has finished (a fatal error in a later exit-time
// handler) the process ends at once with status 1.
[[noreturn]] void resumeEndAfterNestedError();

// The fatal-error handler the static set-up installs: stores the code unless
// END is already under way, then runs END or goes on with its next step.
[[noreturn]] void endAfterFatalError(double code);
