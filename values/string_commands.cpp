#include "values/string_commands.h"

#include "values/saturate.h"

#include <cstring>
#include <vector>

namespace {

double positionOf(const char* text, const char* search) {
    const char* found = std::strstr(text, search);
    return found ? static_cast<double>(found - text) : -1.0;
}

template <typename Convert>
void convertedCopy(RtString& result, const RtString& text, Convert convert) {
    result.constructCopy(text);
    if (!result.ownsBuffer()) return;
    for (char* p = result.data; *p != 0; ++p) *p = convert(*p);
}

bool inSet(char byte, const char* set) {
    for (; *set != 0; ++set) {
        if (*set == byte) return true;
    }
    return false;
}

}  // namespace

double findSubstring(const RtString& text, const RtString& search) {
    return positionOf(text.cStr(), search.cStr());
}
double findSubstring(const RtString& text, const char* search) {
    return positionOf(text.cStr(), search);
}
double findSubstring(const char* text, const RtString& search) {
    return positionOf(text, search.cStr());
}
double findSubstring(const char* text, const char* search) {
    return positionOf(text, search);
}

void midString(RtString& result, const RtString& text, double start, double count) {
    result.constructEmpty();
    double length = text.lengthAsNumber();
    if (static_cast<double>(doubleToUint32(start + count)) > length) count = length - start;
    if (count <= 0 || start > length || start < 0) return;
    uint32_t from = doubleToUint32(start);
    uint32_t bytes = doubleToUint32(count);
    // Truncating both parts never reaches past the end, but hold it anyway.
    if (bytes > text.length - from) bytes = text.length - from;
    result.assignCounted(text.cStr() + from, bytes);
}

void replaceString(RtString& result, const RtString& text, const RtString& search,
                   const RtString& replacement) {
    result.constructEmpty();
    const char* source = text.cStr();
    // Searching ends a text at its first NUL, so that is the span replaced.
    uint32_t searchLength = static_cast<uint32_t>(std::strlen(search.cStr()));
    if (searchLength == 0) {
        result.assign(text);
        return;
    }
    // The result is reserved whole before it is built: grown by the text's
    // 512-byte steps, piece by piece, a long text cost the square of its
    // length. Only occurrences before the first NUL count.
    uint64_t occurrences = 0;
    for (const char* at = std::strstr(source, search.cStr()); at != nullptr;
         at = std::strstr(at + searchLength, search.cStr()))
        ++occurrences;
    const uint64_t length = uint64_t{text.length} + occurrences * replacement.length - occurrences * searchLength;
    // A longer one fails in the appends, as any text that long does.
    if (length <= UINT32_MAX) result.reserve(static_cast<uint32_t>(length));
    // The result is built piece by piece: the scan resumes in the source
    // right after each occurrence, which is where the rebuilt text would
    // resume after the inserted replacement.
    uint32_t done = 0;
    for (;;) {
        const char* found = std::strstr(source + done, search.cStr());
        if (found == nullptr) break;
        uint32_t at = static_cast<uint32_t>(found - source);
        result.appendCounted(source + done, at - done);
        result.append(replacement);
        done = at + searchLength;
    }
    result.appendCounted(source + done, text.length - done);
}

double splitString(const RtString& text, StrArray& array, const RtString& delimiters) {
    // Own copies: the text or the set may be an element of the array itself.
    RtText ownText, ownSet;
    ownText.get().assign(text);
    ownSet.get().assign(delimiters);
    const char* source = ownText.cStr();
    const char* set = ownSet.cStr();

    array.dimension(0);
    struct Piece {
        uint32_t start, length;
    };
    std::vector<Piece> pieces;
    uint32_t end = static_cast<uint32_t>(std::strlen(source));
    uint32_t p = 0;
    while (p < end) {
        // Leading delimiters are skipped unless nothing but delimiters is left.
        const char* first = findFirstNotInSet(source + p, set);
        uint32_t start = first ? static_cast<uint32_t>(first - source) : p;
        const char* delimiter = findFirstInSet(source + start, set);
        if (delimiter == nullptr) {
            if (start < end) pieces.push_back({start, end - start});
            break;
        }
        uint32_t at = static_cast<uint32_t>(delimiter - source);
        pieces.push_back({start, at - start});
        p = at + 1;
    }

    array.dimension(static_cast<double>(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i) {
        array.element(static_cast<int32_t>(i))->assignCounted(source + pieces[i].start, pieces[i].length);
    }
    return static_cast<double>(pieces.size());
}

void lowerCaseCopy(RtString& result, const RtString& text) {
    convertedCopy(result, text, [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
}

void upperCaseCopy(RtString& result, const RtString& text) {
    convertedCopy(result, text, [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; });
}

void characterToText(RtString& result, double code) {
    result.constructEmpty();
    char byte = static_cast<char>(doubleToUint32(code) & 0xFFu);
    if (byte != 0) result.assignCounted(&byte, 1);
}

double firstCharCode(const RtString& text) {
    return static_cast<double>(static_cast<unsigned char>(text.cStr()[0]));
}

void bytesToHexText(RtString& result, const uint8_t* bytes, int32_t n) {
    static const char digits[] = "0123456789ABCDEF";
    result.constructEmpty();
    if (n < 0) return;
    uint32_t count = static_cast<uint32_t>(n) * 2;
    char* out = result.writableBuffer(count);
    for (int32_t i = 0; i < n; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    out[count] = 0;
    result.length = count;
}

void RtString::trimTrailingControl() {
    while (length > 0 && static_cast<unsigned char>(data[length - 1]) < 32) {
        data[length - 1] = 0;
        --length;
    }
}

void RtString::backslashToSlash() {
    if (!ownsBuffer()) return;
    for (char* p = data; *p != 0; ++p) {
        if (*p == '\\') *p = '/';
    }
}

const char* findFirstInSet(const char* text, const char* set) {
    for (; *text != 0; ++text) {
        if (inSet(*text, set)) return text;
    }
    return nullptr;
}

const char* findFirstNotInSet(const char* text, const char* set) {
    if (*text == 0) return text;
    for (; *text != 0; ++text) {
        if (!inSet(*text, set)) return text;
    }
    return nullptr;
}
