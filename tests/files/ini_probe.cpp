// Drives the INI store from standard input, one tab-separated command a
// line: "open <file>", "put <section> <key> <value>", "dump" (prints every
// section as "S <name>" and its entries as "E <key> <value>", then "END")
// and "close" (the exit-time write-back and release).
#include "files/ini_store.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

void dump() {
    for (int32_t i = 0; i < iniStore.sections.count; ++i) {
        const IniSection& s = iniStore.sections.data[i];
        std::printf("S\t%s\n", s.name.cStr());
        for (int32_t j = 0; j < s.entries.count; ++j)
            std::printf("E\t%s\t%s\n", s.entries.data[j].key.cStr(), s.entries.data[j].value.cStr());
    }
    std::printf("END\n");
    std::fflush(stdout);
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<std::string> f = fields(line);
        if (f[0] == "open" && f.size() == 2) {
            RtText name(f[1].c_str());
            openIniFile(name.get());
        } else if (f[0] == "put" && f.size() == 4) {
            RtText s(f[1].c_str()), k(f[2].c_str()), v(f[3].c_str());
            putIniValue(s.get(), k.get(), v.get());
        } else if (f[0] == "dump") {
            dump();
        } else if (f[0] == "close") {
            closeIniAtExit();
        } else {
            std::fprintf(stderr, "bad command: %s\n", line.c_str());
            return 2;
        }
    }
    return 0;
}
