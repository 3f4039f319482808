// Times the screen driver's blitter copy, keyed copy and fill of whole
// 320 x 240 RGB565 frames on the host stand-in beside SDL's software blit
// and fill of 16-bit surfaces, in alternating rounds, after checking that
// both leave the same pixels. SDL's opaque blit uses non-temporal stores,
// which look far slower while other work shares the memory bus; it is timed
// in a child process that does nothing else.
#include "bench/interleaved_rounds.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/gp2x/upper_memory.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int W = 320, H = 240;
constexpr uint16_t KEY = 0xF810;
constexpr int ROUNDS = 15, CALLS = 200;

// Every fourth pixel the key, the rest scattered colours.
void fillPattern(uint16_t* pixels, size_t count, uint32_t seed) {
    uint32_t x = seed;
    for (size_t i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        pixels[i] = i % 4 == 0 ? KEY : static_cast<uint16_t>(x >> 8);
    }
}

uint16_t* sdlRow(SDL_Surface* s, int y) { return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch); }

void setBoth(SDL_Surface* target, uint32_t seed) {
    fillPattern(gp2xScreen.backBuffer, static_cast<size_t>(W) * H, seed);
    for (int y = 0; y < H; ++y) std::memcpy(sdlRow(target, y), gp2xScreen.backBuffer + y * W, W * 2);
}

const char* sameOutput(SDL_Surface* target) {
    for (int y = 0; y < H; ++y)
        if (std::memcmp(sdlRow(target, y), gp2xScreen.backBuffer + y * W, W * 2) != 0) return "DIFFERENT PIXELS";
    return "same pixels";
}

// Runs one operation once on each side from the same destination and
// compares, then times it.
void compare(const char* what, double goal, SDL_Surface* target, const std::function<void()>& ours,
             const std::function<void()>& peer) {
    setBoth(target, 99);
    ours();
    peer();
    const char* output = sameOutput(target);
    printComparison(what, interleavedRounds(ROUNDS, CALLS, ours, peer), goal, output);
}

}  // namespace

int main() {
    gp2xScreen.open(0, W, H, 0);
    std::fflush(stdout);
    auto* surface = static_cast<uint16_t*>(UpperMalloc(FRAME_BUFFER_BYTES));
    if (!surface) {
        std::fprintf(stderr, "no upper memory for the source frame\n");
        return 1;
    }
    fillPattern(surface, W * H, 12345);
    const uint32_t physical = upperToPhysical(surface);

    SDL_Surface* sdlSource = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Surface* sdlTarget = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Surface* sdlKeyed = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (!sdlSource || !sdlTarget || !sdlKeyed) {
        std::fprintf(stderr, "SDL surfaces: %s\n", SDL_GetError());
        return 1;
    }
    for (SDL_Surface* s : {sdlSource, sdlKeyed})
        for (int y = 0; y < H; ++y) std::memcpy(sdlRow(s, y), surface + y * W, W * 2);
    SDL_SetColorKey(sdlKeyed, SDL_SRCCOLORKEY, KEY);

    std::printf("320 x 240 RGB565 frame, %d alternating rounds of %d calls\n", ROUNDS, CALLS);
    printComparisonHeader("SDL best");
    std::fflush(stdout);
    // The opaque copy in a process of its own.
    const pid_t child = fork();
    if (child == 0) {
        compare("blitter copy / SDL_BlitSurface", 0, sdlTarget,
                [&] { gp2xScreen.blitCopy(physical, 0, 0, W * 2, 0, 0, W, H); },
                [&] { SDL_BlitSurface(sdlSource, nullptr, sdlTarget, nullptr); });
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    compare("blitter keyed copy / SDL_BlitSurface, key", 2.0, sdlTarget,
            [&] { gp2xScreen.blitCopyKeyed(physical, 0, 0, W * 2, 0, 0, W, H, KEY); },
            [&] { SDL_BlitSurface(sdlKeyed, nullptr, sdlTarget, nullptr); });
    compare("blitter fill / SDL_FillRect", 1.0, sdlTarget, [&] { gp2xScreen.fillRect(0, 0, W, H, 0x1234); },
            [&] { SDL_FillRect(sdlTarget, nullptr, 0x1234); });

    SDL_FreeSurface(sdlSource);
    SDL_FreeSurface(sdlTarget);
    SDL_FreeSurface(sdlKeyed);
    UpperFree(surface);
    return 0;
}
