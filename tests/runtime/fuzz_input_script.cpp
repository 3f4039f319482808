// Fuzz harness of the stand-in's input scripts: any bytes as a script, then
// the script played over a run of frames and times.
#include "runtime/gp2x/host/host_input_script.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputScript script(parseInputScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz"));
    for (uint32_t frame = 0; frame < 64; ++frame) script.at(frame, uint64_t(frame) * 997);
    script.at(UINT32_MAX, UINT64_MAX);
    return 0;
}
