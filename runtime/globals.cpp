#include "runtime/lifecycle.h"

// Both texts are set up by the ordered static set-up before main.
RtString commandLineText;
RtString applicationTitle;

uint8_t exitComboEnabled = 1;
uint8_t endProgramStarted = 0;

double frameTimeNow = 0;
double frameTimePrevious = 0;
double frameTimeOrigin = 0;
