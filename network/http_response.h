// Reading an HTTP answer as its bytes arrive: the header up to its empty
// line, the status and the fields that frame the body, then the body itself
// (to the end of the connection, to its Content-Length, or in chunks),
// handed to a sink as it comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Longest header accepted, its empty line included.
constexpr size_t HTTP_HEADER_LIMIT = 64 * 1024;
// Longest chunk-size or trailer line of a chunked body. The trailer as a
// whole is held to HTTP_HEADER_LIMIT, as the header is.
constexpr size_t HTTP_CHUNK_LINE_LIMIT = 4096;

class HttpResponseReader {
public:
    // Takes body bytes; false when they could not be kept.
    using Sink = std::function<bool(const uint8_t* bytes, size_t count)>;

    // The sink is given at most bodyLimit bytes of body in all.
    explicit HttpResponseReader(Sink sink, uint64_t bodyLimit = UINT64_MAX)
        : sink(std::move(sink)), bodyLimit(bodyLimit) {}

    // The next bytes of the answer. False once the answer is refused: a
    // header or trailer that is too long or malformed, a status other than
    // 2xx, a bad chunk, a body over the limit, or a sink that failed. Bytes
    // after a complete body are ignored.
    bool feed(const uint8_t* bytes, size_t count);
    // The body is whole and more bytes are not needed.
    bool complete() const;
    // Whether the answer is whole when the server ends the connection now.
    bool completeAtClose() const;
    // Why the answer was refused or is not whole, for the log.
    std::string problem() const;
    // The answer was refused because its body is larger than the limit.
    bool overLimit() const { return bodyTooLarge; }

private:
    enum class Stage { HEADER, BODY_TO_CLOSE, BODY_TO_LENGTH, CHUNK_SIZE, CHUNK_DATA, CHUNK_END, TRAILER, DONE, REFUSED };

    bool refuse(std::string reason);
    bool bodyOverLimit(uint64_t size);
    size_t takeHeader(const uint8_t* bytes, size_t count);
    bool startBody();
    size_t takeBody(const uint8_t* bytes, size_t count);
    size_t takeLine(const uint8_t* bytes, size_t count);
    bool endOfLine();

    Sink sink;
    const uint64_t bodyLimit;
    // Body bytes promised by the Content-Length or the chunk sizes so far,
    // or handed to the sink when the body runs to the close.
    uint64_t bodyBytes = 0;
    bool bodyTooLarge = false;
    size_t trailerBytes = 0;
    Stage stage = Stage::HEADER;
    std::string why;
    // Line ends since the last other byte; the header ends at two.
    int lineEnds = 0;
    std::string header;
    std::string line;
    uint64_t remaining = 0;
};
