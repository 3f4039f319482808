// The spine of every program: start-up, the per-frame step, and END with the
// hand-over of the console to its menu program.
#pragma once

// The 2D commands keep the current font slot, which start-up resets.
#include "graphics2d/commands_2d.h"
#include "values/rt_string.h"

#include <cstdint>

// The joined command line: every word, the program name first, each followed
// by one blank.
extern RtString commandLineText;
// Appends every word of a program's arguments to commandLineText, each
// followed by one blank: what main does before the game's entry.
void joinCommandLine(int argc, const char* const* argv);
// The title given to start-up; stored only.
extern RtString applicationTitle;

extern uint8_t exitComboEnabled;
extern uint8_t endProgramStarted;

// Frame clocks in runtime-clock milliseconds.
extern double frameTimeNow;
extern double frameTimePrevious;
extern double frameTimeOrigin;

// Start-up: creates the runtime's singletons. Returns 0.
int initRuntime(int32_t platformHandle, const char* title);

// The frame step every program loop calls once per frame.
void presentFrame();

// The END sequence. Runs at most once per process; does not return except
// when entered as the exit-time handler.
void endProgram();

// Releases the singletons; a second call only prints and flushes.
void shutdownRuntime();

// The executable's folder (found as start-up and END find it) with the chdir
// into it and its log lines. The text is left in folder.
void findExecutableFolder(RtString& folder);
