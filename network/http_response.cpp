/*
 * Parses an HTTP answer as it arrives. feed sends bytes to takeHeader until the empty line ends
 * the header, where startBody checks the status and framing fields and picks a stage. After that,
 * takeBody passes body bytes to the sink, and in the chunked stages it collects lines through
 * takeLine and endOfLine. Between calls only the stage, the partial header or line, remaining and
 * the body count are kept, so a line split across two feeds carries on where it stopped. refuse
 * ends the answer with a reason, which problem reports.
 */
#include "network/http_response.h"

#include <cstring>
#include <string_view>

namespace {

// Compares ASCII letters without regard to case, so field names and the values chunked and
// identity match however they are written.
bool sameWord(std::string_view a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

// Also drops a trailing '\r', so lines ending in "\r\n" and in a bare "\n" trim to the same text.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "HTTP/<version> <three digits>[ <reason>]": the code, or -1.
int statusCode(std::string_view line) {
    if (line.substr(0, 5) != "HTTP/") return -1;
    size_t blank = line.find(' ');
    // The three digits must follow the first blank, and any character after them must be a blank.
    // So "HTTP/1.1 2000" is refused, while "HTTP/1.1 200" and "HTTP/1.1 200 OK" both give 200.
    if (blank == std::string_view::npos || line.size() < blank + 4) return -1;
    std::string_view code = line.substr(blank + 1, 3);
    if (!isDigit(code[0]) || !isDigit(code[1]) || !isDigit(code[2])) return -1;
    if (line.size() > blank + 4 && line[blank + 4] != ' ') return -1;
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

// Decimal digits only, and no more than a uint64 holds.
bool parseLength(std::string_view text, uint64_t& out) {
    // At most eighteen digits: the largest such value, 999999999999999999, is well below
    // UINT64_MAX, so the loop cannot wrap.
    if (text.empty() || text.size() > 18) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) return false;
        value = value * 10 + uint64_t(c - '0');
    }
    out = value;
    return true;
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "<hex digits>[ ][;extension]"; extensions are ignored.
bool parseChunkSize(std::string_view text, uint64_t& out) {
    size_t at = 0;
    uint64_t value = 0;
    while (at < text.size() && hexValue(text[at]) >= 0) {
        // Once the top four bits are set, another digit would shift them out, so the size is
        // refused instead of wrapping. Leading zeros never trigger this.
        if (value > (UINT64_MAX >> 4)) return false;
        value = (value << 4) | uint64_t(hexValue(text[at]));
        ++at;
    }
    // The text must start with a hex digit, and after the digits and any blanks only a ';'
    // extension may follow.
    if (at == 0) return false;
    std::string_view rest = trimmed(text.substr(at));
    if (!rest.empty() && rest.front() != ';') return false;
    out = value;
    return true;
}

}  // namespace

bool HttpResponseReader::refuse(std::string reason) {
    why = std::move(reason);
    stage = Stage::REFUSED;
    return false;
}

// Counts size more bytes of body; true, and the answer refused, when they
// pass the limit.
bool HttpResponseReader::bodyOverLimit(uint64_t size) {
    // The check subtracts instead of adding, because bodyBytes never exceeds bodyLimit, so a huge
    // size cannot overflow. With a limit of 100 and 90 already counted, 10 more pass and 11 are
    // refused.
    if (size <= bodyLimit - bodyBytes) {
        bodyBytes += size;
        return false;
    }
    bodyTooLarge = true;
    refuse("the body is larger than " + std::to_string(bodyLimit) + " bytes");
    return true;
}

bool HttpResponseReader::feed(const uint8_t* bytes, size_t count) {
    size_t at = 0;
    // While bytes remain, each take uses at least one of them, so the loop always moves forward.
    while (at < count && stage != Stage::REFUSED && stage != Stage::DONE) {
        at += stage == Stage::HEADER ? takeHeader(bytes + at, count - at) : takeBody(bytes + at, count - at);
    }
    return stage != Stage::REFUSED;
}

// The header ends at the first run of line ends holding two '\n', '\r'
// counting for nothing, so bare "\n" line ends are split the same way.
size_t HttpResponseReader::takeHeader(const uint8_t* bytes, size_t count) {
    size_t used = 0;
    while (used < count) {
        uint8_t byte = bytes[used++];
        // The check comes before the append, so the header never holds more than HTTP_HEADER_LIMIT
        // bytes.
        if (header.size() >= HTTP_HEADER_LIMIT) {
            refuse("the header is longer than " + std::to_string(HTTP_HEADER_LIMIT) + " bytes");
            return used;
        }
        header.push_back(char(byte));
        if (byte == '\n') {
            ++lineEnds;
        } else if (byte != '\r') {
            lineEnds = 0;
        }
        // For "\r\n\r\n" the counter goes to 1 and then 2, since '\r' leaves it alone; "\n\n"
        // reaches 2 as well. startBody records its verdict in stage, and feed reads it from there.
        if (lineEnds == 2) {
            startBody();
            return used;
        }
    }
    return used;
}

bool HttpResponseReader::startBody() {
    std::string_view text(header);
    size_t end = text.find('\n');
    std::string_view status = trimmed(text.substr(0, end));
    int code = statusCode(status);
    if (code < 0) return refuse("the answer has no status line");
    if (code < 200 || code > 299) return refuse("the server answered " + std::string(status));

    bool chunked = false;
    bool haveLength = false;
    uint64_t length = 0;
    // The header always ends with the '\n' that completed it, so each find succeeds and the last
    // line moves start to the end. Lines without a colon, empty ones included, are skipped.
    for (size_t start = end + 1; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        std::string_view field = trimmed(text.substr(start, end - start));
        size_t colon = field.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = field.substr(0, colon);
        std::string_view value = trimmed(field.substr(colon + 1));
        if (sameWord(name, "Content-Length")) {
            uint64_t given = 0;
            if (!parseLength(value, given) || (haveLength && given != length)) {
                return refuse("the answer has a bad Content-Length");
            }
            haveLength = true;
            length = given;
        } else if (sameWord(name, "Transfer-Encoding")) {
            if (sameWord(value, "chunked")) {
                chunked = true;
            } else if (!sameWord(value, "identity")) {
                return refuse("the answer has an unknown Transfer-Encoding");
            }
        }
    }
    header.clear();
    header.shrink_to_fit();
    // Chunked framing takes precedence over a Content-Length. With neither, the body runs until
    // the server closes the connection.
    if (chunked) {
        stage = Stage::CHUNK_SIZE;
    } else if (haveLength) {
        // Refused before a byte of it is written.
        if (bodyOverLimit(length)) return false;
        remaining = length;
        stage = length == 0 ? Stage::DONE : Stage::BODY_TO_LENGTH;
    } else {
        stage = Stage::BODY_TO_CLOSE;
    }
    return true;
}

size_t HttpResponseReader::takeBody(const uint8_t* bytes, size_t count) {
    if (stage == Stage::CHUNK_SIZE || stage == Stage::CHUNK_END || stage == Stage::TRAILER) {
        return takeLine(bytes, count);
    }
    size_t n = count;
    // In the length and chunk stages, only the bytes still owed go to the sink. The rest is left
    // for the next stage, such as the line that ends a chunk.
    if (stage != Stage::BODY_TO_CLOSE && remaining < n) n = size_t(remaining);
    // Lengths and chunk sizes were counted when they were read.
    if (stage == Stage::BODY_TO_CLOSE && bodyOverLimit(n)) return n;
    if (!sink(bytes, n)) {
        refuse("the file could not be written");
        return n;
    }
    if (stage != Stage::BODY_TO_CLOSE) {
        remaining -= n;
        // After a chunk's data, the next line must be the empty one that closes it.
        if (remaining == 0) stage = stage == Stage::CHUNK_DATA ? Stage::CHUNK_END : Stage::DONE;
    }
    return n;
}

size_t HttpResponseReader::takeLine(const uint8_t* bytes, size_t count) {
    const void* found = std::memchr(bytes, '\n', count);
    // Without a '\n', the whole slice joins line and the line continues on the next feed. The '\n'
    // is used up but not stored.
    size_t used = found ? size_t(static_cast<const uint8_t*>(found) - bytes) + 1 : count;
    line.append(reinterpret_cast<const char*>(bytes), found ? used - 1 : used);
    if (line.size() > HTTP_CHUNK_LINE_LIMIT) {
        refuse("a line of the chunked body is too long");
        return used;
    }
    // Trailer lines carry nothing the file needs, and a server must not send
    // them without end.
    if (stage == Stage::TRAILER) {
        // The count includes the '\n' and adds up across all trailer lines.
        trailerBytes += used;
        if (trailerBytes > HTTP_HEADER_LIMIT) {
            refuse("the trailer is longer than " + std::to_string(HTTP_HEADER_LIMIT) + " bytes");
            return used;
        }
    }
    if (found) endOfLine();
    return used;
}

bool HttpResponseReader::endOfLine() {
    // A size of zero starts the trailer, and the trailer's first empty line finishes the answer.
    std::string_view text = trimmed(line);
    bool ok = true;
    if (stage == Stage::CHUNK_SIZE) {
        uint64_t size = 0;
        if (!parseChunkSize(text, size)) {
            ok = refuse("the chunked body has a bad chunk size");
        } else if (size == 0) {
            stage = Stage::TRAILER;
        } else if (bodyOverLimit(size)) {
            ok = false;
        } else {
            remaining = size;
            stage = Stage::CHUNK_DATA;
        }
    } else if (stage == Stage::CHUNK_END) {
        if (text.empty()) {
            stage = Stage::CHUNK_SIZE;
        } else {
            ok = refuse("a chunk is longer than its size");
        }
    } else if (text.empty()) {
        stage = Stage::DONE;
    }
    line.clear();
    return ok;
}

bool HttpResponseReader::complete() const { return stage == Stage::DONE; }

bool HttpResponseReader::completeAtClose() const {
    // Trailer fields after the last chunk carry nothing the file needs.
    return stage == Stage::DONE || stage == Stage::BODY_TO_CLOSE || stage == Stage::TRAILER;
}

// DONE, BODY_TO_CLOSE and TRAILER fall to the default and give an empty text, because
// completeAtClose counts them as whole.
std::string HttpResponseReader::problem() const {
    switch (stage) {
    case Stage::REFUSED:
        return why;
    case Stage::HEADER:
        return "the answer has no empty line after its header";
    case Stage::BODY_TO_LENGTH:
        return "the body is shorter than its Content-Length";
    case Stage::CHUNK_SIZE:
    case Stage::CHUNK_DATA:
    case Stage::CHUNK_END:
        return "the chunked body ends before its last chunk";
    default:
        return std::string();
    }
}
