// Times a game-like frame through the graphics context (background blit, a
// 220 x 140 picture stretched over the screen, a turned and zoomed sprite,
// a pixel read, four rectangles, a line of text, the frame step with the
// frame-rate limit off) beside the same frame drawn with SDL 1.2 and SDL_gfx
// into an SDL software surface, in alternating rounds, SDL_gfx given its
// 32-bit format. Two cases: the sprite turned by another angle every frame,
// and at the same angle every frame as the game's probe is (then SDL's side
// turns it once too). Prints best and median time per frame for both
// and the ratio; the pictures differ, as the stretch, the turn and the font
// follow other rules, and the count of differing pixels is printed.
#include "bench/interleaved_rounds.h"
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
#include <string>

namespace {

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

    SDL_Surface* sdlSprite32 = makeRgba32(sdlSprite);
    volatile double sink = 0;
    int frame = 0;
    float fixedAngle = -1;  // the angle of every frame, or -1: one more degree each frame
    const auto ours = [&] {
        const float angle = fixedAngle >= 0 ? fixedAngle : static_cast<float>(frame++ % 360);
        // The level picture zoomed 2.5 times about the screen's centre.
        g.drawSpriteStretched(1, -240, -180, 800, 600);
        g.drawSpriteRotoZoom(2, 150, 100, angle, 1.5f);
        sink = sink + g.getPixel(160, 120);
        for (int r = 0; r < 4; ++r) g.fillRectangle(10 + 40 * r, 200, 30, 8, 0x00FF00u * static_cast<uint32_t>(r));
        g.printText(0, TEXT, 10, 10);
        // The frame step: flip, background 0 into the new back buffer, no
        // wait, and background 0 drawn again at the viewport.
        presentFrame();
    };
    SDL_Surface* kept = nullptr;  // the turned sprite, at a fixed angle
    const auto theirs = [&] {
        const double angle = fixedAngle >= 0 ? fixedAngle : frame++ % 360;
        SDL_BlitSurface(sdlBackground, nullptr, screen, nullptr);
        SDL_Rect from{66, 42, 88, 56}, to{0, 0, 320, 240};
        SDL_SoftStretch(sdlLevel, &from, screen, &to);
        SDL_Surface* turned = kept;
        if (!turned) turned = rotozoomSurface(sdlSprite32, angle, 1.5, 0);
        SDL_Rect at{static_cast<Sint16>(150 - (turned->w - 32) / 2), static_cast<Sint16>(100 - (turned->h - 32) / 2),
                    0, 0};
        blitTurnedKeyed(turned, screen, &at);
        if (fixedAngle >= 0)
            kept = turned;
        else
            SDL_FreeSurface(turned);
        SDL_LockSurface(screen);
        sink = sink + static_cast<uint16_t*>(screen->pixels)[120 * (screen->pitch / 2) + 160];
        SDL_UnlockSurface(screen);
        for (int r = 0; r < 4; ++r) {
            SDL_Rect box{static_cast<Sint16>(10 + 40 * r), 200, 30, 8};
            SDL_FillRect(screen, &box, static_cast<Uint32>(0x07E0 * r));
        }
        stringRGBA(screen, 10, 10, TEXT, 255, 255, 255, 255);
    };

    // The last frame each side drew, compared: ours is the shown buffer.
    const auto differing = [&] {
        frame = 0;
        ours();
        frame = 0;
        theirs();
        long differ = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                differ += reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(screen->pixels) + y * screen->pitch)[x] !=
                          gp2xScreen.front[y * 320 + x];
        return std::to_string(differ) + " pixels differ (other stretch, turn and font rules)";
    };

    const int rounds = 11, perRound = std::max(1, frames / rounds);
    std::printf("a game-like frame, %d alternating rounds of %d frames\n", rounds, perRound);
    printComparisonHeader("SDL best");
    std::string output = differing();
    printComparison("frame, sprite turned anew each frame", interleavedRounds(rounds, perRound, ours, theirs), 2.0,
                    output.c_str());
    fixedAngle = 0;
    output = differing();
    printComparison("frame, sprite at one angle (the game's)", interleavedRounds(rounds, perRound, ours, theirs), 2.0,
                    output.c_str());
    if (kept) SDL_FreeSurface(kept);
    SDL_FreeSurface(sdlSprite32);
    (void)sink;

    SDL_FreeSurface(screen);
    SDL_FreeSurface(sdlSprite);
    SDL_FreeSurface(sdlLevel);
    SDL_FreeSurface(sdlBackground);
    delete graphicsContext;
    graphicsContext = nullptr;
    return 0;
}
