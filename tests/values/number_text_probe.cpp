// Reads lines "<16 hex digits of a double's bits> <precision>" and prints the
// runtime's text of each: precision 0 asks for the number-to-text rule, any
// other for formatNumberText with that precision.
#include "values/number_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

int main() {
    char line[128];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        uint64_t bits = 0;
        int precision = 0;
        if (std::sscanf(line, "%" SCNx64 " %d", &bits, &precision) != 2) {
            std::fprintf(stderr, "bad line: %s", line);
            return 2;
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        char buffer[NUMBER_TEXT_CAPACITY];
        const char* text = precision == 0 ? numberToText(value, buffer) : formatNumberText(value, precision, buffer);
        std::printf("%s\n", text);
    }
    return 0;
}
