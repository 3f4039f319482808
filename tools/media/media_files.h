// Writing the game's media files: 24-bit BMP pictures and 16-bit RIFF PCM
// sound, with the folders their names contain.
#pragma once

#include "tools/media/canvas.h"

#include <cstdint>
#include <string>
#include <vector>

// Makes every folder of the path below root; false with a message on failure.
bool makeFoldersFor(const std::string& root, const std::string& name);
// A bottom-up 24-bit BMP, rows padded to 4 bytes. False with a message.
bool writeBmp24(const std::string& path, const Canvas& picture);
// Mono 16-bit PCM at the given rate. False with a message.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate);
