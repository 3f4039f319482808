// Times the 2D layer's drawing and picture loading beside the same work done
// by SDL 1.2 (software stretch, colour-keyed blits), SDL_gfx (rotate and
// zoom) and SDL_image (loading), on the same 16-bit pictures, and prints
// each as a ratio: below 1 means the runtime is faster.
#include "graphics2d/bitmap_font.h"
#include "graphics2d/image_rgba.h"
#include "graphics2d/surface.h"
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

double millisecondsPerRun(int runs, const std::function<void()>& work) {
    work();  // warm caches and lazy set-up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) work();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / runs;
}

void report(const char* what, double ours, double theirs) {
    std::printf("%-34s runtime %9.4f ms   SDL %9.4f ms   ratio %6.2f\n", what, ours, theirs, ours / theirs);
}

uint16_t patternPixel(int32_t x, int32_t y) { return static_cast<uint16_t>((x * 37) ^ (y * 91) ^ (x * y)); }

// The same picture as a runtime surface and as an SDL surface, both RGB565;
// every `keyEvery`-th pixel is the key 0xF810.
void makePicture(int32_t w, int32_t h, int keyEvery, Surface& surface, SDL_Surface*& sdl) {
    ImageRgba image;
    image.prepare(w, h);
    sdl = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_LockSurface(sdl);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const bool key = keyEvery > 0 && (x + y * w) % keyEvery == 0;
            const uint16_t p = key ? 0xF810 : patternPixel(x, y);
            uint8_t* out = image.pixelAt(x, y);
            out[0] = static_cast<uint8_t>((p >> 11) << 3);
            out[1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
            out[2] = static_cast<uint8_t>((p & 31) << 3);
            out[3] = key ? 0 : 255;
            static_cast<uint16_t*>(sdl->pixels)[y * (sdl->pitch / 2) + x] = p;
        }
    }
    SDL_UnlockSurface(sdl);
    surface.fromRgba(image, DEFAULT_COLOUR_KEY);
    if (keyEvery > 0) SDL_SetColorKey(sdl, SDL_SRCCOLORKEY, 0xF810);
}

}  // namespace

int main(int argc, char** argv) {
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    gp2xScreen.open(0, 320, 240, 0);
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);

    // A 220 x 140 picture zoomed to 2.5 x 2.5 screens, centred and clipped:
    // 88 x 56 source pixels end up on the 320 x 240 screen.
    Surface level;
    SDL_Surface* sdlLevel;
    makePicture(220, 140, 0, level, sdlLevel);
    report("stretched blit 220x140 -> 800x600", millisecondsPerRun(200 * scale, [&] {
               level.blitStretched(-240, -180, 560, 420);
           }),
           millisecondsPerRun(200 * scale, [&] {
               SDL_Rect from{66, 42, 88, 56}, to{0, 0, 320, 240};
               SDL_SoftStretch(sdlLevel, &from, screen, &to);
           }));

    Surface sprite;
    SDL_Surface* sdlSprite;
    makePicture(64, 64, 5, sprite, sdlSprite);
    report("rotate and zoom 64x64 (30 deg, 1.5)", millisecondsPerRun(200 * scale, [&] {
               drawSurfaceRotoZoom(sprite, 120, 80, 30.0f, 1.5f);
           }),
           millisecondsPerRun(200 * scale, [&] {
               SDL_Surface* turned = rotozoomSurface(sdlSprite, 30.0, 1.5, 0);
               SDL_Rect at{static_cast<Sint16>(120 - 32), static_cast<Sint16>(80 - 32), 0, 0};
               SDL_BlitSurface(turned, nullptr, screen, &at);
               SDL_FreeSurface(turned);
           }));

    report("keyed blit 64x64", millisecondsPerRun(5000 * scale, [&] { sprite.blit(100, 50); }),
           millisecondsPerRun(5000 * scale, [&] {
               SDL_Rect at{100, 50, 0, 0};
               SDL_BlitSurface(sdlSprite, nullptr, screen, &at);
           }));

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
    report("print 40 characters", millisecondsPerRun(2000 * scale, [&] { font.print(text, 4, 100); }),
           millisecondsPerRun(2000 * scale, [&] {
               Sint16 x = 4;
               for (const char* p = text; *p; ++p, x += 8) {
                   SDL_Rect at{x, 100, 0, 0};
                   SDL_BlitSurface(sdlGlyphs[static_cast<unsigned char>(*p) % 128], nullptr, screen, &at);
               }
           }));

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
    report("load BMP 320x240", millisecondsPerRun(100 * scale, [&] { loaded.loadBmp(bmp.c_str(), NO_COLOUR_KEY); }),
           millisecondsPerRun(100 * scale, [&] { SDL_FreeSurface(IMG_Load(bmp.c_str())); }));
    report("load PNG 320x240", millisecondsPerRun(100 * scale, [&] { loaded.loadPng(png.c_str(), NO_COLOUR_KEY); }),
           millisecondsPerRun(100 * scale, [&] { SDL_FreeSurface(IMG_Load(png.c_str())); }));
    std::remove(bmp.c_str());
    std::remove(png.c_str());

    for (SDL_Surface* g : sdlGlyphs) SDL_FreeSurface(g);
    SDL_FreeSurface(sdlSprite);
    SDL_FreeSurface(sdlLevel);
    SDL_FreeSurface(screen);
    return 0;
}
