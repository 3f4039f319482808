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

// The 32-bit RGBA form SDL_gfx turns pictures in, made once from a 16-bit
// twin picture: key pixels become 0 (transparent black), the rest opaque.
inline SDL_Surface* makeRgba32(SDL_Surface* picture16) {
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, picture16->w, picture16->h, 32, 0x000000FF, 0x0000FF00,
                                            0x00FF0000, 0xFF000000);
    const bool keyed = (picture16->flags & SDL_SRCCOLORKEY) != 0;
    SDL_LockSurface(picture16);
    SDL_LockSurface(out);
    for (int32_t y = 0; y < picture16->h; ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(picture16->pixels) + y * picture16->pitch);
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        for (int32_t x = 0; x < picture16->w; ++x) {
            const uint16_t p = in[x];
            row[x] = keyed && p == picture16->format->colorkey
                         ? 0
                         : static_cast<uint32_t>((p >> 11) << 3) | static_cast<uint32_t>(((p >> 5) & 63) << 2) << 8 |
                               static_cast<uint32_t>((p & 31) << 3) << 16 | 0xFF000000u;
        }
    }
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(picture16);
    return out;
}

// A turned 32-bit picture drawn as a keyed one: transparent black is the key,
// no per-pixel blending, as the runtime draws its turned sprites.
inline void blitTurnedKeyed(SDL_Surface* turned, SDL_Surface* screen, SDL_Rect* at) {
    SDL_SetAlpha(turned, 0, 255);
    SDL_SetColorKey(turned, SDL_SRCCOLORKEY, 0);
    SDL_BlitSurface(turned, nullptr, screen, at);
}
