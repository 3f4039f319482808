// Times one game-like frame through the graphics context (background blit, a
// 220 x 140 picture stretched over the screen, a rotated and zoomed sprite,
// a pixel read, four rectangles, a line of text, the frame step with the
// frame-rate limit off) beside the same frame drawn with SDL 1.2 and SDL_gfx
// into an SDL software surface. Prints frames per second and CPU time per
// frame for both.
#include "bench/twin_picture.h"
#include "graphics2d/commands_2d.h"
#include "graphics2d/graphics_context.h"
#include "graphics2d/image_rgba.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/lifecycle.h"

#include <SDL/SDL.h>
#include <SDL/SDL_gfxPrimitives.h>
#include <SDL/SDL_rotozoom.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

struct Figures {
    double framesPerSecond;
    double cpuMsPerFrame;
};

Figures timeFrames(int frames, const std::function<void(int)>& frame) {
    frame(0);  // warm caches and lazy set-up
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame(i);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return {frames / wall.count(), cpu * 1000.0 / frames};
}

// A sprite whose four corners are the key.
bool keyedCorner(int32_t x, int32_t y, int32_t w, int32_t h) {
    return (x < w / 4 || x >= w - w / 4) && (y < h / 4 || y >= h - h / 4);
}

constexpr const char* TEXT = "Score: 12345  Meilleur : 67890";

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    // The context as start-up makes it, with the limit off: a period far
    // below a microsecond, so no frame waits.
    graphicsContext = new OpenGLVantrel();
    graphicsContext->init(0, 320, 240, 0, INT32_MAX, 2, 0);
    OpenGLVantrel& g = *graphicsContext;
    g.loadBuiltinFont(0);

    ImageRgba image;
    SDL_Surface* sdlBackground = makeTwinPicture(320, 240, nullptr, image);
    g.backgrounds[0].fromRgba(image, NO_COLOUR_KEY);
    SDL_Surface* sdlLevel = makeTwinPicture(220, 140, nullptr, image);
    g.sprites[1].fromRgba(image, DEFAULT_COLOUR_KEY);
    SDL_Surface* sdlSprite = makeTwinPicture(32, 32, [](int32_t x, int32_t y) { return keyedCorner(x, y, 32, 32); }, image);
    g.sprites[2].fromRgba(image, DEFAULT_COLOUR_KEY);
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);

    volatile double sink = 0;
    const Figures ours = timeFrames(frames, [&](int i) {
        const float angle = static_cast<float>(i % 360);
        // The level picture zoomed 2.5 times about the screen's centre.
        g.drawSpriteStretched(1, -240, -180, 800, 600);
        g.drawSpriteRotoZoom(2, 150, 100, angle, 1.5f);
        sink = sink + g.getPixel(160, 120);
        for (int r = 0; r < 4; ++r) g.fillRectangle(10 + 40 * r, 200, 30, 8, 0x00FF00u * static_cast<uint32_t>(r));
        g.printText(0, TEXT, 10, 10);
        // The frame step: flip, background 0 into the new back buffer, no
        // wait, and background 0 drawn again at the viewport.
        presentFrame();
    });

    const Figures theirs = timeFrames(frames, [&](int i) {
        SDL_BlitSurface(sdlBackground, nullptr, screen, nullptr);
        SDL_Rect from{66, 42, 88, 56}, to{0, 0, 320, 240};
        SDL_SoftStretch(sdlLevel, &from, screen, &to);
        SDL_Surface* turned = rotozoomSurface(sdlSprite, i % 360, 1.5, 0);
        SDL_SetColorKey(turned, SDL_SRCCOLORKEY, 0xF810);
        SDL_Rect at{static_cast<Sint16>(150 - (turned->w - 32) / 2), static_cast<Sint16>(100 - (turned->h - 32) / 2),
                    0, 0};
        SDL_BlitSurface(turned, nullptr, screen, &at);
        SDL_FreeSurface(turned);
        SDL_LockSurface(screen);
        sink = sink + static_cast<uint16_t*>(screen->pixels)[120 * (screen->pitch / 2) + 160];
        SDL_UnlockSurface(screen);
        for (int r = 0; r < 4; ++r) {
            SDL_Rect box{static_cast<Sint16>(10 + 40 * r), 200, 30, 8};
            SDL_FillRect(screen, &box, static_cast<Uint32>(0x07E0 * r));
        }
        stringRGBA(screen, 10, 10, TEXT, 255, 255, 255, 255);
    });

    std::printf("one game-like frame, %d frames each\n", frames);
    std::printf("  graphics context: %9.1f frames/s   %8.4f ms CPU per frame\n", ours.framesPerSecond,
                ours.cpuMsPerFrame);
    std::printf("  SDL + SDL_gfx:    %9.1f frames/s   %8.4f ms CPU per frame\n", theirs.framesPerSecond,
                theirs.cpuMsPerFrame);
    std::printf("  ratio (context / SDL) of CPU time: %.2f\n", ours.cpuMsPerFrame / theirs.cpuMsPerFrame);
    (void)sink;

    SDL_FreeSurface(screen);
    SDL_FreeSurface(sdlSprite);
    SDL_FreeSurface(sdlLevel);
    SDL_FreeSurface(sdlBackground);
    delete graphicsContext;
    graphicsContext = nullptr;
    return 0;
}
