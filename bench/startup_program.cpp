// The smallest program on the runtime: it starts, presents its first frame,
// prints the monotonic clock at that moment ("first frame <seconds>") and
// how much of its resident size the stand-in's simulated RAM makes up
// ("simulated RAM <MB>"), and ends. startup_bench runs it.
#include "runtime/lifecycle.h"
#include "runtime/program_entry.h"
#include "runtime/settings.h"

#include <cstdio>
#include <cstring>
#include <ctime>

void gameEntry(const char* commandLine) {
    commandLineText.assignCString(commandLine);
    screenWidthSetting = 320;
    screenHeightSetting = 240;
    rendererModeSetting = 2;
    frameRateSetting = 30;
    initRuntime(0, "startup");
    presentFrame();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first frame %.6f\n", static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9);
    // The simulated RAM's share of the resident size: the resident pages of
    // its mappings (there are two views of it, each counted).
    unsigned long ramKb = 0;
    if (FILE* maps = std::fopen("/proc/self/smaps", "r")) {
        char line[512];
        bool inRam = false;
        while (std::fgets(line, sizeof line, maps)) {
            unsigned long kb = 0, from = 0, to = 0;
            char dash = 0;
            if (std::sscanf(line, "Rss: %lu kB", &kb) == 1) {
                if (inRam) ramKb += kb;
            } else if (std::sscanf(line, "%lx%c%lx", &from, &dash, &to) == 3 && dash == '-') {
                inRam = std::strstr(line, "wobbet-console-ram") != nullptr;
            }
        }
        std::fclose(maps);
    }
    std::printf("simulated RAM %.2f\n", ramKb / 1024.0);
    std::fflush(stdout);
    endProgram();
}
