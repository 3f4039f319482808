/*
 * Keeps a fixed table of FileChannel records indexed by a double channel number. Every operation
 * passes the number through channelAt, which checks the range, and most then go through
 * openChannelAt, which requires an open stream. Reads move position forward and, with the size
 * taken at opening, decide isChannelAtEnd; writes leave position alone. Multi-byte values are
 * built and taken apart with little-endian shift loops, and a double travels as two 32-bit words,
 * high word first.
 */
#include "files/file_channels.h"

#include "files/fopen_case.h"
#include "files/text_lines.h"
#include "runtime/errors.h"
#include "values/number_text.h"
#include "values/saturate.h"

#include <climits>
#include <cstring>

FileChannel fileChannels[FILE_CHANNEL_COUNT];

namespace {

// The stream's length; the stream is left at its start. A file too long for
// the 32-bit size field reads as the largest size.
int32_t lengthOf(FILE* stream) {
    // Any seek or tell failure gives size 0, so such a channel reads as already at its end.
    if (std::fseek(stream, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(stream);
    std::fseek(stream, 0, SEEK_SET);
    if (end < 0) return 0;
    return end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end);
}

FileChannel& channelAt(double channel) {
    // Written as a negated test so that NaN, for which both comparisons are false, is rejected
    // too.
    if (!(channel >= 0 && channel < FILE_CHANNEL_COUNT)) failWithRuntimeError(ERR_OUT_OF_RANGE);
    return fileChannels[doubleToInt32(channel)];
}

FileChannel& openChannelAt(double channel) {
    FileChannel& c = channelAt(channel);
    if (c.file == nullptr) failWithRuntimeError(ERR_FILE_ACCESS);
    return c;
}

void advance(FileChannel& c, int64_t count) {
    // Summed in 64 bits and clamped, so position sticks at INT32_MAX rather than wrapping on a
    // very long file. It is counted before the read, which ends the program if it comes up short.
    int64_t next = int64_t(c.position) + count;
    if (next > INT32_MAX) next = INT32_MAX;
    if (next < INT32_MIN) next = INT32_MIN;
    c.position = static_cast<int32_t>(next);
}

void writeRun(double channel, const void* bytes, size_t count) {
    FileChannel& c = openChannelAt(channel);
    // A zero-length write still requires an open channel, because openChannelAt runs first.
    if (count == 0) return;
    if (std::fwrite(bytes, 1, count, c.file) != count) failWithRuntimeError(ERR_FILE_ACCESS);
}

void writeLittleEndian(double channel, uint32_t value, int width) {
    uint8_t bytes[4];
    // Only width bytes are kept. Value 0x12345678 with width 2 writes 0x78 then 0x56, and the
    // upper 16 bits are dropped.
    for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    writeRun(channel, bytes, static_cast<size_t>(width));
}

uint32_t fromLittleEndian(const uint8_t* bytes, int width) {
    uint32_t value = 0;
    // Starts from the last byte, so bytes 0x78, 0x56 rebuild 0x5678. The result is never negative.
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

void readRun(double channel, uint8_t* bytes, int width) {
    FileChannel& c = openChannelAt(channel);
    advance(c, width);
    if (std::fread(bytes, 1, static_cast<size_t>(width), c.file) != static_cast<size_t>(width))
        failWithRuntimeError(ERR_FILE_ACCESS);
}

double readUnsigned(double channel, int width) {
    uint8_t bytes[4];
    readRun(channel, bytes, width);
    return static_cast<double>(fromLittleEndian(bytes, width));
}

}  // namespace

int FileChannel::openForRead(const char* name) {
    close();
    file = fopen_case(name, "rb");
    if (file == nullptr) return 0;
    size = lengthOf(file);
    return 1;
}

bool FileChannel::close() {
    // A channel that is already closed counts as closed successfully.
    bool closed = file == nullptr || std::fclose(file) == 0;
    file = nullptr;
    size = 0;
    position = 0;
    return closed;
}

double openFileChannel(double channel, const RtString& name, double mode) {
    FileChannel& c = channelAt(channel);
    if (!c.close()) failWithRuntimeError(ERR_FILE_ACCESS);
    if (mode != 0) return c.openForRead(name.cStr()) ? 1.0 : 0.0;
    c.file = fopen_case(name.cStr(), "wb");
    if (c.file == nullptr) c.file = std::fopen(name.cStr(), "wb");
    if (c.file == nullptr) std::printf("can't write to file: %s\n", name.cStr());
    return c.file != nullptr ? 1.0 : 0.0;
}

void closeFileChannel(double channel) {
    if (!channelAt(channel).close()) failWithRuntimeError(ERR_FILE_ACCESS);
}

void closeAllFileChannels() {
    for (int i = 0; i < FILE_CHANNEL_COUNT; ++i) {
        // A failed close does not stop the loop: every other channel is still closed.
        if (fileChannels[i].close()) continue;
        std::printf("file channel %d: written data lost on close\n", i);
        raiseRuntimeError(ERR_FILE_ACCESS);
    }
}

void setUpFileChannels() {
    // Records are overwritten without closing, so this is for start-up only.
    for (FileChannel& c : fileChannels) c = FileChannel{nullptr, 0, 0};
}

void writeChannelByte(double channel, double value) {
    writeLittleEndian(channel, doubleToUint32(value), 1);
}

void writeChannelWord(double channel, double value) {
    writeLittleEndian(channel, doubleToUint32(value), 2);
}

void writeChannelLong(double channel, double value) {
    writeLittleEndian(channel, doubleToUint32(value), 4);
}

void writeChannelDouble(double channel, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t bytes[8];
    // bytes[0..3] hold the high word and bytes[4..7] the low word, each little-endian. For 1.0
    // (bits 0x3FF0000000000000) that gives 00 00 F0 3F 00 00 00 00.
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(bits >> (32 + 8 * i));
        bytes[4 + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    writeRun(channel, bytes, sizeof bytes);
}

void writeChannelString(double channel, const RtString& text) {
    writeRun(channel, text.cStr(), text.length);
}

void writeChannelLine(double channel, const RtString& text) {
    RtText line;
    line.get().assign(text).appendCString("\r\n");
    writeRun(channel, line.cStr(), line.size());
}

void writeChannelNumberLine(double channel, double value) {
    char text[NUMBER_TEXT_CAPACITY];
    RtText line(numberToText(value, text));
    writeChannelLine(channel, line.get());
}

double readChannelByte(double channel) { return readUnsigned(channel, 1); }
double readChannelWord(double channel) { return readUnsigned(channel, 2); }
double readChannelLong(double channel) { return readUnsigned(channel, 4); }

double readChannelDouble(double channel) {
    uint8_t bytes[8];
    readRun(channel, bytes, 8);
    // Rebuilds the high word from the first four bytes and the low word from the last four, the
    // same order writeChannelDouble uses.
    uint64_t bits = (uint64_t(fromLittleEndian(bytes, 4)) << 32) | fromLittleEndian(bytes + 4, 4);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void readChannelBytes(RtString& result, double channel, double count) {
    result.constructEmpty();
    // A NaN count also fails this test and gives the empty text.
    if (!(count >= 1)) return;
    FileChannel& c = openChannelAt(channel);
    int32_t n = doubleToInt32(count);
    // Tested before anything is reserved: a huge count must not allocate.
    if (int64_t(n) > int64_t(c.size) - c.position) failWithRuntimeError(ERR_FILE_ACCESS);
    char* buffer = result.writableBuffer(static_cast<uint32_t>(n));
    // Zeroing n+1 bytes guarantees a terminator, so recountLength stops at the first NUL read or
    // at n.
    std::memset(buffer, 0, static_cast<size_t>(n) + 1);
    advance(c, n);
    if (std::fread(buffer, 1, static_cast<size_t>(n), c.file) != static_cast<size_t>(n))
        failWithRuntimeError(ERR_FILE_ACCESS);
    result.recountLength();
}

void readChannelLine(RtString& result, double channel) {
    result.constructEmpty();
    FileChannel& c = openChannelAt(channel);
    char buffer[TEXT_LINE_MAX + 1];
    TextLineRead line = readTextLine(c.file, buffer);
    if (!line.gotLine) failWithRuntimeError(ERR_FILE_ACCESS);
    // Position grows by the bytes the read consumed, not by the length of the text kept.
    advance(c, line.consumed);
    result.assignCString(buffer);
}

double readChannelLineNumber(double channel) {
    RtString line;
    readChannelLine(line, channel);
    double value = textToNumber(line.cStr());
    // The line was constructed by readChannelLine, so it is destroyed here once converted.
    line.destroy();
    return value;
}

double isChannelAtEnd(double channel) {
    // Only the range is checked, so a closed channel gives 0 >= 0 and reads as at its end.
    const FileChannel& c = channelAt(channel);
    return c.position >= c.size ? 1.0 : 0.0;
}
