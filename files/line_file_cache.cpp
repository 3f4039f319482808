#include "files/line_file_cache.h"

#include "files/archive.h"
#include "files/atomic_file.h"
#include "files/fopen_case.h"
#include "files/text_lines.h"
#include "runtime/errors.h"
#include "values/number_text.h"
#include "values/saturate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

LineFileCache lineFileCache;

namespace {

// The highest usable line number: 255 with 256 slots.
constexpr int32_t LAST_SLOT = LINE_FILE_LINES - 1;

// Names that can be cached: not empty, and short enough for the name field
// (a longer one must not be cut to some other file's name).
bool cacheableName(const char* name) {
    return name != nullptr && name[0] != 0 && std::strlen(name) < static_cast<size_t>(LINE_FILE_NAME_SIZE);
}

void copyIntoSlot(char* slot, const char* text) {
    size_t n = std::strlen(text);
    // Text is cut to 1023 bytes. The rest of the slot is zeroed, so the slot always ends in NUL
    // and keeps no bytes of an older, longer text.
    if (n > LINE_FILE_SLOT_SIZE - 1) n = LINE_FILE_SLOT_SIZE - 1;
    std::memcpy(slot, text, n);
    std::memset(slot + n, 0, LINE_FILE_SLOT_SIZE - n);
}

void writeBack(const LineFileCache& cache) {
    bool written = false;
    AtomicFile out;
    // A tail beyond the cap means no attempt at all. Slots up to lastLine that were never written
    // go out as empty lines.
    if (cache.tailTooLong == 0 && out.open(cache.name)) {
        for (int32_t i = 0; i <= cache.lastLine; ++i) {
            out.write(cache.lines[i], std::strlen(cache.lines[i]));
            out.write("\r\n", 2);
        }
        if (cache.tailLength != 0) out.write(cache.tail, cache.tailLength);
        written = out.commit();
    }
    // Reached when the tail was too long, the open failed or the commit failed. In each case the
    // old file stays.
    if (!written) {
        std::printf("can't write to file: %s\n", cache.name);
        raiseRuntimeError(ERR_FILE_ACCESS);
    }
}

void clear(LineFileCache& cache) {
    std::memset(cache.lines, 0, sizeof cache.lines);
    cache.name[0] = 0;
    cache.lastLine = 0;
    cache.dirty = 0;
    std::free(cache.tail);
    cache.tail = nullptr;
    cache.tailLength = 0;
    cache.tailTooLong = 0;
}

void keepTail(LineFileCache& cache, FILE* in) {
    std::vector<char> rest;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        // The cap is checked before appending. A file exactly LINE_FILE_TAIL_MAX bytes past its
        // last slot is kept; one byte more drops the whole tail.
        if (rest.size() + got > LINE_FILE_TAIL_MAX) {
            std::printf("line file longer than %d lines and %u more bytes, not written back: %s\n",
                        static_cast<int>(LINE_FILE_LINES), static_cast<unsigned>(LINE_FILE_TAIL_MAX), cache.name);
            cache.tailTooLong = 1;
            return;
        }
        rest.insert(rest.end(), chunk, chunk + got);
    }
    // An empty rest leaves tail null and tailLength 0.
    if (rest.empty()) return;
    cache.tail = static_cast<char*>(std::malloc(rest.size()));
    if (cache.tail == nullptr) {
        std::printf("line file tail of %s dropped: out of memory\n", cache.name);
        return;
    }
    std::memcpy(cache.tail, rest.data(), rest.size());
    cache.tailLength = static_cast<uint32_t>(rest.size());
}

// Fills the slots by the text-line rule; a physical line longer than a slot
// is cut and its rest skipped, so the line numbers stay those of the file.
void loadLines(LineFileCache& cache, FILE* in) {
    char buffer[TEXT_LINE_MAX + 1];
    for (int32_t i = 0; i < LINE_FILE_LINES; ++i) {
        TextLineRead line = readTextLine(in, buffer);
        // An empty file leaves lastLine at 0, so a write-back still emits one empty line.
        if (!line.gotLine) return;
        if (!line.complete) skipRestOfLine(in);
        copyIntoSlot(cache.lines[i], buffer);
        cache.lastLine = i;
    }
    keepTail(cache, in);
}

// The unsigned cast makes negative numbers huge, so -1 becomes 4294967295 and fails the single
// comparison against 255.
bool lineFits(int32_t line) { return static_cast<uint32_t>(line) <= static_cast<uint32_t>(LAST_SLOT); }

void writeLine(const char* name, int32_t line, const char* text) {
    if (!lineFits(line)) {
        raiseRuntimeError(ERR_OUT_OF_RANGE);
        return;
    }
    // select runs before the name check. An uncacheable name therefore still writes back and
    // clears the previous file, and stores ERR_FILE_ACCESS before nothing is written.
    lineFileCache.select(name);
    if (!cacheableName(name)) return;
    copyIntoSlot(lineFileCache.lines[line], text);
    if (line > lineFileCache.lastLine) lineFileCache.lastLine = line;
    lineFileCache.dirty = 1;
}

}  // namespace

double LineFileCache::select(const char* wanted) {
    // An already cached name returns 0.0 even when its earlier load failed, which is why "NO_FILE"
    // appears only on the access that tried the load.
    if (wanted != nullptr && cacheableName(wanted) && std::strcmp(wanted, name) == 0) return 0.0;
    // The dirty data must go out before clear wipes the slots and frees the tail.
    if (name[0] != 0 && dirty == 1) writeBack(*this);
    clear(*this);
    if (wanted == nullptr) return 0.0;
    if (!cacheableName(wanted)) {
        raiseRuntimeError(ERR_FILE_ACCESS);
        return 3.0;
    }
    std::strcpy(name, wanted);

    // Room for the name and for the longest path the archive hands back.
    char path[LINE_FILE_NAME_SIZE + ARCHIVE_OUTPUT_SIZE];
    std::strcpy(path, wanted);
    FILE* in = nullptr;
    if (resolveArchiveFile(primaryArchive, path, path) == 1) in = fopen_case(path, "rb");
    if (in == nullptr) {
        // The name stays, with every line empty: later accesses do not try
        // again, and writes create the file at the next write-back.
        raiseRuntimeError(ERR_FILE_ACCESS);
        return 3.0;
    }
    loadLines(*this, in);
    std::fclose(in);
    return 0.0;
}

void setUpLineFileCache() {
    // These fields are set before select because select reads name and dirty, and clear frees
    // tail, which must be null the first time.
    lineFileCache.name[0] = 0;
    lineFileCache.dirty = 0;
    lineFileCache.tail = nullptr;
    lineFileCache.tailLength = 0;
    lineFileCache.tailTooLong = 0;
    lineFileCache.select(nullptr);
}

void writeLineFileText(const char* name, int32_t line, const RtString& text) {
    writeLine(name, line, text.cStr());
}

void writeLineFileTextByNumber(const char* name, double line, const RtString& text) {
    writeLine(name, doubleToInt32(line), text.cStr());
}

void writeLineFileNumber(const char* name, double line, double value) {
    char text[NUMBER_TEXT_CAPACITY];
    writeLine(name, doubleToInt32(line), numberToText(value, text));
}

void readLineFileText(RtString& result, const char* name, int32_t line) {
    result.constructEmpty();
    if (!lineFits(line)) {
        result.assignCString("NO_DATA");
        raiseRuntimeError(ERR_OUT_OF_RANGE);
        return;
    }
    // A cached name that failed on an earlier access reads as its empty slots, giving "NO_DATA"
    // here.
    if (lineFileCache.select(name) != 0.0) {
        result.assignCString("NO_FILE");
        return;
    }
    result.assignCString(lineFileCache.lines[line]);
    result.trimTrailingControl();
    // A slot that holds only "\r" trims to empty and reads as "NO_DATA".
    if (result.length == 0) result.assignCString("NO_DATA");
}

void readLineFileTextByNumber(RtString& result, const char* name, double line) {
    readLineFileText(result, name, doubleToInt32(line));
}

double readLineFileNumber(const char* name, double line) {
    RtString text;
    readLineFileTextByNumber(text, name, line);
    double value = textToNumber(text.cStr());
    // The temporary text is constructed by the read, so it must be released here.
    text.destroy();
    return value;
}

void flushLineFileAtExit() { lineFileCache.select(nullptr); }
