// Times the 2D layer's drawing and picture loading beside the same work done
// by SDL 1.2 (software stretch, colour-keyed blits), SDL_gfx (rotate and
// zoom, given its own 32-bit format) and SDL_image (loading), on the same
// pictures, in alternating rounds; each line gives both sides' best and
// median, the ratio of the peer's time to ours (above 1: ours is faster)
// and whether both drew the same pixels.
#include "graphics2d/bitmap_font.h"
#include "graphics2d/image_rgba.h"
#include "graphics2d/surface.h"
#include "bench/interleaved_rounds.h"
#include "bench/twin_picture.h"
#include "runtime/gp2x/gp2x_screen.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <SDL/SDL_rotozoom.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

uint16_t* sdlRow(SDL_Surface* s, int y) { return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch); }

// Both screens cleared to one colour, one drawing on each, and how many
// of their pixels differ.
std::string differingPixels(SDL_Surface* screen, const std::function<void()>& ours, const std::function<void()>& peer) {
    std::fill(gp2xScreen.backBuffer, gp2xScreen.backBuffer + 320 * 240, 0x0841);
    SDL_FillRect(screen, nullptr, 0x0841);
    ours();
    peer();
    long differ = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) differ += sdlRow(screen, y)[x] != gp2xScreen.backBuffer[y * 320 + x];
    return differ == 0 ? "same pixels" : std::to_string(differ) + " pixels differ";
}

// The same picture as a runtime surface and as an SDL surface, both RGB565;
// every `keyEvery`-th pixel is the key 0xF810.
void makePicture(int32_t w, int32_t h, int keyEvery, Surface& surface, SDL_Surface*& sdl) {
    ImageRgba image;
    std::function<bool(int32_t, int32_t)> isKey;
    if (keyEvery > 0) isKey = [w, keyEvery](int32_t x, int32_t y) { return (x + y * w) % keyEvery == 0; };
    sdl = makeTwinPicture(w, h, isKey, image);
    surface.fromRgba(image, DEFAULT_COLOUR_KEY);
}

}  // namespace

int main(int argc, char** argv) {
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    gp2xScreen.open(0, 320, 240, 0);
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);

    const int rounds = 11;
    printComparisonHeader("peer best");

    // The game's zoom: a 220 x 140 picture zoomed to 2.5 x 2.5 screens,
    // centred and clipped: 88 x 56 source pixels end up on the screen.
    Surface level;
    SDL_Surface* sdlLevel;
    makePicture(220, 140, 0, level, sdlLevel);
    {
        const auto ours = [&] { level.blitStretched(-240, -180, 560, 420); };
        const auto peer = [&] {
            SDL_Rect from{66, 42, 88, 56}, to{0, 0, 320, 240};
            SDL_SoftStretch(sdlLevel, &from, screen, &to);
        };
        const std::string same = differingPixels(screen, ours, peer) + " (SDL steps from a rectangle's corner)";
        printComparison("stretch 220x140 -> 800x600 / SDL_SoftStretch", interleavedRounds(rounds, 200 * scale, ours, peer),
                        1.5, same.c_str());
    }

    Surface sprite;
    SDL_Surface* sdlSprite;
    makePicture(64, 64, 5, sprite, sdlSprite);
    {
        // SDL_gfx turns 32-bit pictures; it is given one, converted once.
        SDL_Surface* sdlSprite32 = makeRgba32(sdlSprite);
        const auto ours = [&] { drawSurfaceRotoZoom(sprite, 120, 80, 30.0f, 1.5f); };
        const auto peer = [&] {
            SDL_Surface* turned = rotozoomSurface(sdlSprite32, 30.0, 1.5, 0);
            SDL_Rect at{static_cast<Sint16>(120 - (turned->w - 64) / 2), static_cast<Sint16>(80 - (turned->h - 64) / 2), 0, 0};
            blitTurnedKeyed(turned, screen, &at);
            SDL_FreeSurface(turned);
        };
        const std::string same = differingPixels(screen, ours, peer) + " (other sampling and placement rules)";
        printComparison("rotate+zoom 64x64, 30 deg, 1.5 / SDL_gfx", interleavedRounds(rounds, 200 * scale, ours, peer),
                        1.5, same.c_str());
        SDL_FreeSurface(sdlSprite32);
    }
    {
        const auto ours = [&] { sprite.blit(100, 50); };
        const auto peer = [&] {
            SDL_Rect at{100, 50, 0, 0};
            SDL_BlitSurface(sdlSprite, nullptr, screen, &at);
        };
        const std::string same = differingPixels(screen, ours, peer);
        printComparison("keyed blit 64x64 / SDL_BlitSurface", interleavedRounds(rounds, 5000 * scale, ours, peer), 0,
                        same.c_str());
    }

    // Text: 40 characters of the built-in font, and the same 8 x 8 keyed
    // glyphs blitted one by one by SDL.
    static BitmapFont font;
    {
        ImageRgba picture;
        buildBuiltinFontImage(picture);
        font.fromImage(picture);
    }
    std::vector<SDL_Surface*> sdlGlyphs(128);
    for (int g = 0; g < 128; ++g) {
        const Surface& glyph = font.glyphs[g];
        sdlGlyphs[g] = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 16, 0xF800, 0x07E0, 0x001F, 0);
        SDL_LockSurface(sdlGlyphs[g]);
        for (int y = 0; y < 8; ++y)
            std::memcpy(static_cast<uint8_t*>(sdlGlyphs[g]->pixels) + y * sdlGlyphs[g]->pitch, glyph.pixels + y * 8, 16);
        SDL_UnlockSurface(sdlGlyphs[g]);
        SDL_SetColorKey(sdlGlyphs[g], SDL_SRCCOLORKEY, 0);
    }
    const char* text = "Score: 12345 Meilleur : 67890 Loading...";
    {
        const auto ours = [&] { font.print(text, 4, 100); };
        const auto peer = [&] {
            Sint16 x = 4;
            for (const char* p = text; *p; ++p, x += 8) {
                SDL_Rect at{x, 100, 0, 0};
                SDL_BlitSurface(sdlGlyphs[static_cast<unsigned char>(*p) % 128], nullptr, screen, &at);
            }
        };
        const std::string same = differingPixels(screen, ours, peer);
        printComparison("print 40 characters / SDL_BlitSurface", interleavedRounds(rounds, 2000 * scale, ours, peer), 0,
                        same.c_str());
    }

    // Loading a 320 x 240 picture in both formats.
    const std::string stem = "/tmp/graphics2d_bench_" + std::to_string(getpid());
    const std::string bmp = stem + ".bmp", png = stem + ".png";
    {
        Surface picture;
        SDL_Surface* unused;
        makePicture(320, 240, 0, picture, unused);
        SDL_FreeSurface(unused);
        picture.saveBmp(bmp.c_str());
        std::vector<uint32_t> words(320 * 240);
        for (int32_t i = 0; i < 320 * 240; ++i) {
            const uint16_t p = picture.pixels[i];
            words[i] = static_cast<uint32_t>((p & 31) << 3) | static_cast<uint32_t>(((p >> 5) & 63) << 2) << 8 |
                       static_cast<uint32_t>((p >> 11) << 3) << 16 | 0xFF000000u;
        }
        savePngRgba(png.c_str(), words.data(), 320, 240);
    }
    ImageRgba loaded;
    // Loading: the outputs are pictures in memory, not screens; both read
    // the same file.
    printComparison("load BMP 320x240 / IMG_Load",
                    interleavedRounds(rounds, 100 * scale, [&] { loaded.loadBmp(bmp.c_str(), NO_COLOUR_KEY); },
                                      [&] { SDL_FreeSurface(IMG_Load(bmp.c_str())); }),
                    0, "not compared (pictures in memory)");
    printComparison("load PNG 320x240 / IMG_Load",
                    interleavedRounds(rounds, 100 * scale, [&] { loaded.loadPng(png.c_str(), NO_COLOUR_KEY); },
                                      [&] { SDL_FreeSurface(IMG_Load(png.c_str())); }),
                    0, "not compared (pictures in memory)");
    std::remove(bmp.c_str());
    std::remove(png.c_str());

    for (SDL_Surface* g : sdlGlyphs) SDL_FreeSurface(g);
    SDL_FreeSurface(sdlSprite);
    SDL_FreeSurface(sdlLevel);
    SDL_FreeSurface(screen);
    return 0;
}
