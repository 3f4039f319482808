// The generated program entry that main calls with the joined command line.
// Every program built on the runtime defines it once.
#pragma once

void gameEntry(const char* commandLine);
