/*
 * Provides helpers for tests that compare whole start-up logs: splitLines breaks the output into
 * lines, and every run of 0x and hex digits becomes "<address>" so runs compare equal. The two
 * expected line lists and joined build the log a test compares against.
 */
#include "tests/support/startup_log.h"

#include "tests/support/child_process.h"

#include <regex>

std::vector<std::string> linesWithoutAddresses(const std::string& out) {
    static const std::regex address("0x[0-9a-fA-F]+");
    std::vector<std::string> lines = splitLines(out);
    for (std::string& line : lines) line = std::regex_replace(line, address, "<address>");
    return lines;
}

const std::vector<std::string> SCREEN_OPENING = {
    "Got /dev/mem at <address>", "Got blitter at: <address>", "dummy blit", "clear bb",
    "BackBuffer is <address> (virtual)", "Extensions",
};

const std::vector<std::string> NO_PICTURE_FONT = {
    "fopen(\"smalfont.bmp\", \"rb\") failed. Mode is rb",
    "fopen_case - bailing out",
    "can't open(3): smalfont.bmp",
};

// Taking a by value lets the result be a with b appended, leaving both arguments as they were.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
