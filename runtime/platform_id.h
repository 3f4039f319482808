// The console's device identifier for the platform-information command: 24
// bytes read over the serial bus, else the drive identity, else a fixed text.
#pragma once

#include "values/rt_string.h"

#include <cstdint>

constexpr int DEVICE_ID_TEXT_SIZE = 32;

// Reads the 24-byte identifier over the serial-bus controller into buffer
// (at least 25 bytes, NUL-terminated after what arrived). 1 when all 24
// bytes arrived; 0 when a wait ran out or the registers are not mapped.
int readDeviceIdentifier(uint8_t* buffer);

// The text the "ID" key answers, assigned to a constructed text.
void platformIdentifier(RtString& text);
