// How the host stand-in reports: one line on standard error, prefixed so it
// is told apart from the runtime's own output, which stays on standard
// output exactly as on the console.
#pragma once

#include <cstdint>

void hostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Grows by one whenever the settings are (re)read; parts of the stand-in that
// derive state from the settings start over when it changes.
uint32_t hostSettingsGeneration();
