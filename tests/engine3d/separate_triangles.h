// A text-form 3D object file of separate triangles in one frame (version
// 1.0, no texture pairs), large enough to show how loading grows with the
// file: each face has its own three vertices on a grid.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string separateTrianglesText(int32_t faces) {
    std::string text = "VXMA 1.0\n0\n" + std::to_string(faces) + "\n";
    char line[80];
    for (int32_t i = 0; i < faces; ++i) {
        std::snprintf(line, sizeof line, "%d %d %d 3 %d 0 %d 0 %d 0\n", i & 255, (i >> 8) & 255, 128, 3 * i,
                      3 * i + 1, 3 * i + 2);
        text += line;
    }
    text += "1\n" + std::to_string(int64_t(faces) * 3) + "\n";
    for (int32_t i = 0; i < faces; ++i) {
        const int32_t x = i % 256, y = i / 256;
        std::snprintf(line, sizeof line, "%d %d 0\n%d %d 0\n%d %d 1\n", x, y, x + 1, y, x, y + 1);
        text += line;
    }
    return text;
}
