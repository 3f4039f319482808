// The language's small system commands: timers, sleeping, the screen
// setting, shell commands, running another program, the command line, the
// working folder, debug output, platform information and the movie commands
// this console does not support.
#pragma once

#include "values/rt_string.h"

#include <cstdint>

// Milliseconds between the last two frame steps; 1.0 when not positive.
double lastFrameDuration();
double millisecondsSinceInit();
void sleepMilliseconds(double ms);

// Stores the new screen settings and steps five frames; the frame buffers
// keep their size.
void setScreen(double width, double height, double fullScreen);

// Runs the command through the shell; without waiting it runs in the
// background (" &" is appended to command itself). result gets system()'s
// raw status.
double runShellCommand(RtString& command, double wait, double& result);

// Shuts the runtime down and replaces the process with the program; when
// that fails, reports it and ends.
void runProgramInstead(const RtString& program);

void getCommandLine(RtString& result);
double changeDirectory(const RtString& path);
void debugPrintText(const RtString& text);

// Answers for the keys "", "GLEXT:...", "ID", "DEVICE" and "TIME"; the key
// is changed to upper case in place.
void platformInfo(RtString& result, RtString& key);

double playMovie();
double playMovieFile(const RtString& file);
double loopMovieFile(const RtString& file);

void setRuntimeFlag(double flag);
extern uint8_t runtimeFlag;
double getStartupValue();
