// The game's media drawn and synthesised from fixed seeds: pages, level
// pictures, sprites, the three font pictures and the tunes. Two sets share
// everything but the level pictures: the real game's, and a test set whose
// levels are each one flat colour, so that the pixel read under the probe is
// known whatever the zoom and the random offset.
#pragma once

#include "tools/media/canvas.h"

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    std::string name;  // as the game names it, folders included
    Canvas canvas;
};

struct Sound {
    std::string name;
    std::vector<int16_t> samples;
};

constexpr uint32_t SOUND_RATE = 22050;

// The colour the game's transparent key stands for (colour number 0xFF00FF).
constexpr Rgb KEY_MAGENTA{255, 0, 255};

std::vector<Picture> makePages();
std::vector<Picture> makeSprites();
std::vector<Picture> makeFonts();
// The fifteen level pictures "1/11.bmp" .. "3/35.bmp".
std::vector<Picture> makeLevels();
std::vector<Picture> makeTestLevels();
// The title and end-screen music and, under "tunes/", the three level tunes
// that the build encodes to MPEG audio.
std::vector<Sound> makeSounds();
