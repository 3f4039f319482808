// Test help for the image readers: reference pictures that Debian packages
// install, found through the package's own file list, and an independent
// decoding of pictures by Python's PIL (pil_decode.py).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The installed files of a Debian package whose paths contain `part` and end
// with `suffix`, in the package list's order; empty when it is not installed.
std::vector<std::string> installedFiles(const std::string& package, const std::string& part,
                                        const std::string& suffix);

struct OraclePicture {
    bool refused = true;   // the runtime's reader must fail on it
    int32_t width = 0;
    int32_t height = 0;
    bool keyable = false;  // the colour-key rule applies to its pixels
    std::vector<uint8_t> rgba;
};

// Decodes every file with PIL, one Python run for all. An empty result
// means Python or PIL could not be run.
std::vector<OraclePicture> decodeWithPil(const std::vector<std::string>& files);

// The file name after its last '/'.
std::string baseName(const std::string& path);
