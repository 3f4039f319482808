// The runtime clock: wall-clock milliseconds as a double.
#pragma once

double runtimeClockMs();
