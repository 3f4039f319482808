// Times the screen driver's blitter copy, keyed copy and fill of whole
// 320 x 240 RGB565 frames on the host stand-in, beside memcpy of the same
// bytes (the limit) and SDL's software blit of 16-bit surfaces, with and
// without a colour key. Each figure is printed with its ratio to memcpy.
#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/gp2x/upper_memory.h"

#include <SDL/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int W = 320, H = 240;
constexpr uint16_t KEY = 0xF810;

// Nanoseconds per call, the best of several rounds.
double timeIt(const std::function<void()>& work, int calls) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) work();
        std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / calls);
    }
    return best;
}

void fillPattern(uint16_t* pixels, size_t count) {
    uint32_t x = 12345;
    for (size_t i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        pixels[i] = i % 4 == 0 ? KEY : static_cast<uint16_t>(x >> 8);
    }
}

}  // namespace

int main() {
    gp2xScreen.open(0, W, H, 0);
    std::fflush(stdout);
    const size_t bytes = FRAME_BUFFER_BYTES;
    auto* surface = static_cast<uint16_t*>(UpperMalloc(bytes));
    if (!surface) {
        std::fprintf(stderr, "no upper memory for the source frame\n");
        return 1;
    }
    fillPattern(surface, W * H);
    uint32_t physical = upperToPhysical(surface);

    std::vector<uint16_t> from(W * H), to(W * H);
    fillPattern(from.data(), from.size());

    SDL_Surface* sdlSource = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Surface* sdlTarget = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Surface* sdlKeyed = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (!sdlSource || !sdlTarget || !sdlKeyed) {
        std::fprintf(stderr, "SDL surfaces: %s\n", SDL_GetError());
        return 1;
    }
    for (SDL_Surface* s : {sdlSource, sdlKeyed})
        for (int y = 0; y < H; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, from.data() + y * W, W * 2);
    SDL_SetColorKey(sdlKeyed, SDL_SRCCOLORKEY, KEY);

    const int calls = 200;
    double memcpyNs = timeIt([&] { std::memcpy(to.data(), from.data(), bytes); }, calls);
    struct Row {
        const char* name;
        double ns;
    };
    const Row rows[] = {
        {"memcpy of one frame", memcpyNs},
        {"blitter copy", timeIt([&] { gp2xScreen.blitCopy(physical, 0, 0, W * 2, 0, 0, W, H); }, calls)},
        {"blitter keyed copy", timeIt([&] { gp2xScreen.blitCopyKeyed(physical, 0, 0, W * 2, 0, 0, W, H, KEY); }, calls)},
        {"blitter fill", timeIt([&] { gp2xScreen.fillRect(0, 0, W, H, 0x1234); }, calls)},
        {"SDL_BlitSurface", timeIt([&] { SDL_BlitSurface(sdlSource, nullptr, sdlTarget, nullptr); }, calls)},
        {"SDL_BlitSurface, colour key", timeIt([&] { SDL_BlitSurface(sdlKeyed, nullptr, sdlTarget, nullptr); }, calls)},
    };
    std::printf("%-30s %12s %10s\n", "320 x 240 RGB565 frame", "us per call", "x memcpy");
    for (const Row& r : rows) std::printf("%-30s %12.1f %10.2f\n", r.name, r.ns / 1000.0, r.ns / memcpyNs);

    SDL_FreeSurface(sdlSource);
    SDL_FreeSurface(sdlTarget);
    SDL_FreeSurface(sdlKeyed);
    UpperFree(surface);
    return 0;
}
