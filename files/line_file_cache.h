// Text files read and written by line number without opening them: the
// runtime keeps one file at a time in the global lineFileCache. The first
// access loads it whole; reads and writes then work on the cached lines; a
// changed file is written back whole when another file is addressed, before
// the process hands itself to another program, and at a normal exit.
// Failures store a runtime error code but never end the program; reads
// report them as the texts "NO_FILE" and "NO_DATA".
#pragma once

#include "values/rt_string.h"

#include <cstdint>

constexpr int32_t LINE_FILE_LINES = 256;
constexpr int32_t LINE_FILE_SLOT_SIZE = 1024;  // 1023 characters and the NUL
constexpr int32_t LINE_FILE_NAME_SIZE = 1024;
// The most a loaded file may hold behind its last cached line. A longer file
// is read in its first 256 lines but never written back, since the write
// would lose what lies beyond the cap.
constexpr uint32_t LINE_FILE_TAIL_MAX = 1u << 20;

struct LineFileCache {
    // The file name as the program gave it; empty when nothing is cached.
    char name[LINE_FILE_NAME_SIZE];
    char lines[LINE_FILE_LINES][LINE_FILE_SLOT_SIZE];
    // The highest line number that holds data, loaded or written.
    int32_t lastLine;
    uint8_t dirty;
    // What the loaded file held behind its last cached line, written back
    // unchanged behind it (malloc'd; null when there was nothing).
    char* tail;
    uint32_t tailLength;
    // 1 when the loaded file went on beyond LINE_FILE_TAIL_MAX.
    uint8_t tailTooLong;

    // Makes name the cached file: nothing happens when it already is;
    // otherwise the cached file is written back when dirty, the cache
    // cleared and the file loaded. A null name only writes back and clears.
    // 0.0 on success; 3.0 (with ERR_FILE_ACCESS stored) when the file could
    // not be loaded. A name that is empty or does not fit the name field is
    // never cached: every access to it fails so. The write-back replaces the
    // file whole or not at all; when it cannot, "can't write to file" is
    // printed and ERR_FILE_ACCESS stored, and the old file stays.
    double select(const char* name);
};

extern LineFileCache lineFileCache;

// Static set-up: the cache empty.
void setUpLineFileCache();

// Line numbers above 255 (negative ones included, read as unsigned) store
// ERR_OUT_OF_RANGE and write nothing. The text is cut to 1023 characters.
void writeLineFileText(const char* name, int32_t line, const RtString& text);
void writeLineFileTextByNumber(const char* name, double line, const RtString& text);
void writeLineFileNumber(const char* name, double line, double value);

// The line without trailing bytes below 32, constructed in result;
// "NO_DATA" for an empty line or a bad line number, "NO_FILE" when the file
// could not be loaded by this access.
void readLineFileText(RtString& result, const char* name, int32_t line);
void readLineFileTextByNumber(RtString& result, const char* name, double line);
// The line read as a number; "NO_DATA" and "NO_FILE" read as 0.
double readLineFileNumber(const char* name, double line);

// Writes back and clears: the exit-time handler, and the hook before the
// process hands itself to another program.
void flushLineFileAtExit();
