// The HTTP answer reader's memory as a server stretches its header, its
// chunk-size lines and its trailer to their limits, fed at once or a byte at
// a time: the bytes asked for stay a small multiple of what is held, never
// the square of it.
#include "network/http_response.h"
#include "tests/support/allocation_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string repeated(const std::string& text, size_t times) {
    std::string all;
    for (size_t i = 0; i < times; ++i) all += text;
    return all;
}

const std::string CHUNKED = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

struct GrowthCase {
    const char* name;
    std::string answer;
    size_t held;  // the longest run of it the reader keeps at once
};

TEST(HttpResponseGrowth, LongHeadersLinesAndTrailersCostTheirLengthOnce) {
    const std::string status = "HTTP/1.0 200 OK\r\n";
    const size_t room = HTTP_HEADER_LIMIT - status.size() - 2;
    const std::vector<GrowthCase> cases = {
        {"one header line as long as the limit allows",
         status + "X-Long: " + std::string(room - 10, 'h') + "\r\n\r\n", HTTP_HEADER_LIMIT},
        {"as many header lines as fit", status + repeated("X: y\r\n", room / 6) + "\r\n", HTTP_HEADER_LIMIT},
        {"the longest chunk-size line",
         CHUNKED + "1;" + std::string(HTTP_CHUNK_LINE_LIMIT - 3, 'e') + "\r\nz\r\n0\r\n\r\n", HTTP_CHUNK_LINE_LIMIT},
        {"many chunks", CHUNKED + repeated("1\r\nz\r\n", 10000) + "0\r\n\r\n", HTTP_CHUNK_LINE_LIMIT},
        {"a trailer as long as the limit allows",
         CHUNKED + "0\r\n" + repeated("T: " + std::string(1000, 't') + "\r\n", HTTP_HEADER_LIMIT / 1010) + "\r\n",
         HTTP_CHUNK_LINE_LIMIT},
    };
    for (const GrowthCase& c : cases) {
        for (size_t piece : {c.answer.size(), size_t(1)}) {
            SCOPED_TRACE(std::string(c.name) + (piece == 1 ? ", a byte at a time" : ", at once"));
            const auto* bytes = reinterpret_cast<const uint8_t*>(c.answer.data());
            allocation_probe::reset();
            {
                HttpResponseReader reader([](const uint8_t*, size_t) { return true; });
                for (size_t at = 0; at < c.answer.size(); at += piece) {
                    ASSERT_TRUE(reader.feed(bytes + at, std::min(piece, c.answer.size() - at))) << reader.problem();
                }
                EXPECT_TRUE(reader.completeAtClose());
            }
            EXPECT_LT(allocation_probe::bytesRequested(), 4 * c.held + 4096);
        }
    }
}

}  // namespace
