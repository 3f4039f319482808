// Benchmark help: callgrind's count of the instructions executed inside one
// function of a program, the measure that stands for the console's
// processor (one simple instruction a cycle).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Runs `program` (with its arguments, as one shell command line) under
// callgrind, collecting only inside functions whose names match `function`
// (a callgrind pattern), and returns the instructions counted, or -1 when
// valgrind is not there.
inline double callgrindInstructions(const std::string& program, const std::string& function) {
    const std::string command = "valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no "
                                "'--toggle-collect=" +
                                function + "' " + program + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    double collected = -1;
    while (std::fgets(line, sizeof line, pipe)) {
        const char* at = std::strstr(line, "Collected :");
        if (at) collected = std::atof(at + 11);
    }
    pclose(pipe);
    return collected;
}
