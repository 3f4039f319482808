// The one way the runtime reads text lines from files (channels, INI files,
// line files): 64-byte chunks, at most 1024 bytes a line, '\n' ends a line
// and is not kept, a '\r' right before it is dropped, and the end of the file
// ends the last line. Bytes read past the '\n' are given back to the stream.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t TEXT_LINE_CHUNK = 64;
constexpr int32_t TEXT_LINE_MAX = 1024;

struct TextLineRead {
    // False when the very first read found the end of the file: no line.
    bool gotLine;
    // False when TEXT_LINE_MAX bytes held no '\n': the physical line goes on.
    bool complete;
    // How far the stream moved forward.
    int32_t consumed;
};

// Reads one line into buffer, which holds TEXT_LINE_MAX + 1 bytes and is
// cleared first; the line ends at its first NUL.
TextLineRead readTextLine(FILE* stream, char* buffer);

// Moves the stream past the next '\n', or to the end of the file.
void skipRestOfLine(FILE* stream);
