// The folder that unpacked archive entries are written to: the SD card on the
// console; on the host a private folder of the process, made at first use
// (mode 0700) and removed at shut-down. The setting WOBBET_SD_DIR may name it.
#pragma once

#include <cstddef>
#include <string>

// The longest folder text, its final '/' included: with "sbx", two letters
// and a 255-byte entry name the path still fits the callers' 512-byte buffer.
constexpr size_t UNPACK_FOLDER_MAX_LENGTH = 251;

// The folder with its final '/', made when first asked for; an empty text
// when no folder could be had.
const std::string& unpackFolder();

// Removes the folder when this process made it; the next unpackFolder call
// starts over (and reads the setting again).
void removeUnpackFolder();
