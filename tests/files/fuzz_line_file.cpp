// Fuzz harness of the line-file cache: any bytes as a line file, every slot
// read back, then the cache cleared without a write-back.
#include "files/line_file_cache.h"
#include "tests/support/fuzz_input.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".txt");
    FUZZ_CHECK(lineFileCache.select(path) == 0.0);
    FUZZ_CHECK(lineFileCache.lastLine >= 0 && lineFileCache.lastLine < LINE_FILE_LINES);
    FUZZ_CHECK(lineFileCache.tailLength <= LINE_FILE_TAIL_MAX);
    for (int32_t line = 0; line < LINE_FILE_LINES; ++line) {
        FUZZ_CHECK(std::strlen(lineFileCache.lines[line]) < size_t(LINE_FILE_SLOT_SIZE));
        RtString text;
        readLineFileText(text, path, line);
        text.destroy();
    }
    flushLineFileAtExit();
    return 0;
}
