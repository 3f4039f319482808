// Fuzz harness of the HTTP answer reader: any bytes as an answer, fed in
// pieces whose sizes the first byte chooses, its top two bits a limit on the
// body. The body never outgrows what was fed or the limit, and a refused
// answer stays refused.
#include "network/http_response.h"
#include "tests/support/fuzz_input.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = size_t(data[0] % 64) + 1;
    const uint64_t limits[] = {UINT64_MAX, 0, 7, 100};
    const uint64_t limit = limits[data[0] / 64];
    ++data;
    --size;
    size_t body = 0;
    HttpResponseReader reader(
        [&body](const uint8_t*, size_t count) {
            body += count;
            return true;
        },
        limit);
    bool refused = false;
    for (size_t at = 0; at < size; at += piece) {
        const size_t count = std::min(piece, size - at);
        if (!reader.feed(data + at, count)) {
            refused = true;
        } else {
            FUZZ_CHECK(!refused);
        }
        FUZZ_CHECK(body <= at + count);
        FUZZ_CHECK(body <= limit);
    }
    FUZZ_CHECK(!reader.overLimit() || refused);
    reader.completeAtClose();
    reader.problem();
    return 0;
}
