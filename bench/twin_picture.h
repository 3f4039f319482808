// Benchmark help: one picture made twice, as RGBA bytes for the runtime's
// surfaces and as an RGB565 SDL software surface, so both sides draw the
// same pixels.
#pragma once

#include "graphics2d/image_rgba.h"

#include <SDL/SDL.h>

#include <cstdint>
#include <functional>

inline uint16_t twinPatternPixel(int32_t x, int32_t y) { return static_cast<uint16_t>((x * 37) ^ (y * 91) ^ (x * y)); }

// Pixels where isKey holds are the key 0xF810 (alpha 0 in the RGBA form, the
// SDL surface's colour key); without isKey there is no key.
inline SDL_Surface* makeTwinPicture(int32_t w, int32_t h, const std::function<bool(int32_t, int32_t)>& isKey,
                                    ImageRgba& image) {
    image.prepare(w, h);
    SDL_Surface* sdl = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_LockSurface(sdl);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const bool key = isKey && isKey(x, y);
            const uint16_t p = key ? 0xF810 : twinPatternPixel(x, y);
            uint8_t* out = image.pixelAt(x, y);
            out[0] = static_cast<uint8_t>((p >> 11) << 3);
            out[1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
            out[2] = static_cast<uint8_t>((p & 31) << 3);
            out[3] = key ? 0 : 255;
            static_cast<uint16_t*>(sdl->pixels)[y * (sdl->pitch / 2) + x] = p;
        }
    }
    SDL_UnlockSurface(sdl);
    if (isKey) SDL_SetColorKey(sdl, SDL_SRCCOLORKEY, 0xF810);
    return sdl;
}
