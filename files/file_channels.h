// The language's eight numbered file channels: a channel opens a real file
// (never the data archive) for reading or writing, then moves binary values
// (bytes, 16-bit words, 32-bit longs, doubles, byte runs) and text lines
// through its number. Every failing operation but opening ends the program
// with a runtime error; opening reports failure in its result.
#pragma once

#include "values/rt_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int FILE_CHANNEL_COUNT = 8;

struct FileChannel {
    FILE* file;        // null while closed
    int32_t size;      // length of a file opened for reading; 0 for writing
    int32_t position;  // bytes consumed by reads since opening

    // Closes any open stream, then opens name for reading and takes its
    // size. 1 when it opened, 0 when not.
    int openForRead(const char* name);

    // Closes the stream if open; every field back to zero. False when the
    // close failed, as it does when buffered writes could not be written.
    bool close();
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(FileChannel) == 12, "a stream pointer and two 32-bit fields on the console");
#endif
static_assert(offsetof(FileChannel, file) == 0, "the stream is the first field");

extern FileChannel fileChannels[FILE_CHANNEL_COUNT];

// Channel numbers and counts are doubles: a channel outside 0..7 (NaN
// included) ends the program with ERR_OUT_OF_RANGE before anything else.

// Mode 0 opens for writing (creating or emptying the file), any other mode
// for reading. 1.0 when the channel opened, else 0.0.
// A stream still open on the channel is closed first, as by closeFileChannel.
double openFileChannel(double channel, const RtString& name, double mode);
// A close that fails (written bytes that never reached the file) ends the
// program with ERR_FILE_ACCESS, as a failed write does.
void closeFileChannel(double channel);

// Closes every channel: the exit-time handler, and a hook before the process
// hands itself to another program. A close that fails prints one line and
// stores ERR_FILE_ACCESS; the program is already ending.
void closeAllFileChannels();

// Static set-up: every channel closed.
void setUpFileChannels();

// Byte, word and long take the unsigned value of the number (negative gives
// 0) and store its low 8, 16 or 32 bits, little-endian. The double is stored
// as two little-endian 32-bit words, the most significant first.
void writeChannelByte(double channel, double value);
void writeChannelWord(double channel, double value);
void writeChannelLong(double channel, double value);
void writeChannelDouble(double channel, double value);
void writeChannelString(double channel, const RtString& text);
// The text followed by "\r\n".
void writeChannelLine(double channel, const RtString& text);
// The number by the number-to-text rule, as a line.
void writeChannelNumberLine(double channel, double value);

double readChannelByte(double channel);
double readChannelWord(double channel);
double readChannelLong(double channel);
double readChannelDouble(double channel);

// count bytes as a text (constructed in result) ending at the first NUL among
// them. A count of 0 or less gives the empty text before the channel is
// looked at; a count beyond what remains of the file ends the program with
// ERR_FILE_ACCESS before anything is reserved.
void readChannelBytes(RtString& result, double channel, double count);

// The next line by the text-line rule, constructed in result. At the end of
// the file the program ends with ERR_FILE_ACCESS.
void readChannelLine(RtString& result, double channel);
double readChannelLineNumber(double channel);

// 1.0 when the reads consumed the whole file (always for a channel opened
// for writing or closed), else 0.0.
double isChannelAtEnd(double channel);
