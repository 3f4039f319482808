/*
 * Reads text lines in fixed chunks, gives back to the stream any bytes read past the line's end,
 * and skips what is left of a line that is too long.
 */
#include "files/text_lines.h"

#include <cstring>

TextLineRead readTextLine(FILE* stream, char* buffer) {
    std::memset(buffer, 0, static_cast<size_t>(TEXT_LINE_MAX) + 1);
    int32_t total = 0;
    while (total < TEXT_LINE_MAX) {
        size_t got = std::fread(buffer + total, 1, TEXT_LINE_CHUNK, stream);
        int32_t n = static_cast<int32_t>(got);
        if (n == 0 && total == 0) return {false, true, 0};
        char* newline = static_cast<char*>(std::memchr(buffer + total, '\n', got));
        if (newline != nullptr) {
            int32_t end = static_cast<int32_t>(newline - buffer);
            // Example: a first chunk of 64 bytes with its '\n' at offset 10 leaves behind = 64 -
            // 10 - 1 = 53 bytes, which are seeked back, and 11 bytes are reported as consumed.
            int32_t behind = total + n - end - 1;
            if (behind > 0) std::fseek(stream, -static_cast<long>(behind), SEEK_CUR);
            std::memset(newline, 0, static_cast<size_t>(behind) + 1);
            if (end > 0 && buffer[end - 1] == '\r') buffer[end - 1] = 0;
            return {true, true, end + 1};
        }
        total += n;
        // A short read is the end of the file, which ends the line.
        if (n < TEXT_LINE_CHUNK) return {true, true, total};
    }
    return {true, false, total};
}

void skipRestOfLine(FILE* stream) {
    int c;
    do {
        c = std::getc(stream);
    } while (c != EOF && c != '\n');
}
