#include "runtime/gp2x/host/host_window.h"

#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_log.h"
#include "runtime/gp2x/host/host_settings.h"

#include <SDL/SDL.h>

#include <cstring>

namespace {

constexpr uint32_t EXIT_COMBINATION = (1u << 16) | (1u << 17);

struct Window {
    SDL_Surface* surface = nullptr;
    int scale = 1;
    bool tried = false;
    bool closed = false;  // the person closed it: the exit combination holds
};

Window window;

void closeVideo() {
    if (window.surface) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    window.surface = nullptr;
}

bool open() {
    if (window.surface) return true;
    if (window.tried) return false;
    window.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        hostLog("no window: %s", SDL_GetError());
        return false;
    }
    window.scale = hostSettings().windowScale;
    window.surface = SDL_SetVideoMode(static_cast<int>(SCREEN_W) * window.scale,
                                      static_cast<int>(SCREEN_H) * window.scale, 16, SDL_SWSURFACE);
    if (!window.surface) {
        hostLog("no window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_WM_SetCaption("wobbet1", "wobbet1");
    std::atexit(closeVideo);
    return true;
}

void pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) window.closed = true;
}

uint32_t directionBit(int dx, int dy) {
    // Bits 0..7 run clockwise from up; a diagonal is its own bit.
    static const int bitOf[3][3] = {{1, 2, 3}, {0, -1, 4}, {7, 6, 5}};
    int bit = bitOf[dx + 1][dy + 1];
    return bit < 0 ? 0 : 1u << bit;
}

}  // namespace

uint32_t buttonWordFromKeys(const uint8_t* keys) {
    auto down = [keys](SDLKey k) { return keys[k] != 0; };
    int dx = (down(SDLK_RIGHT) || down(SDLK_KP6)) - (down(SDLK_LEFT) || down(SDLK_KP4));
    int dy = (down(SDLK_DOWN) || down(SDLK_KP2)) - (down(SDLK_UP) || down(SDLK_KP8));
    if (down(SDLK_KP7)) dx = -1, dy = -1;
    if (down(SDLK_KP9)) dx = 1, dy = -1;
    if (down(SDLK_KP1)) dx = -1, dy = 1;
    if (down(SDLK_KP3)) dx = 1, dy = 1;
    uint32_t word = directionBit(dx, dy);
    struct Mapping {
        SDLKey key;
        int bit;
    };
    static const Mapping map[] = {
        {SDLK_RETURN, 8}, {SDLK_TAB, 9},     {SDLK_LSHIFT, 10}, {SDLK_RSHIFT, 11},
        {SDLK_a, 12},     {SDLK_z, 12},      {SDLK_x, 13},      {SDLK_d, 13},
        {SDLK_s, 14},     {SDLK_LCTRL, 14},  {SDLK_w, 15},      {SDLK_CAPSLOCK, 15},
        {SDLK_PAGEDOWN, 16}, {SDLK_PAGEUP, 17}, {SDLK_SPACE, 18},
    };
    for (const Mapping& m : map)
        if (down(m.key)) word |= 1u << m.bit;
    if (down(SDLK_ESCAPE)) word |= EXIT_COMBINATION;
    return word;
}

void hostWindowShow(const uint8_t* pixels) {
    if (!open()) return;
    SDL_Surface* s = window.surface;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    const SDL_PixelFormat* f = s->format;
    bool rgb565 = f->BytesPerPixel == 2 && f->Rmask == 0xF800 && f->Gmask == 0x07E0 && f->Bmask == 0x001F;
    int scale = window.scale;
    for (uint32_t y = 0; y < SCREEN_H * scale; ++y) {
        const uint8_t* row = pixels + (y / scale) * SCREEN_W * 2;
        uint8_t* out = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (uint32_t x = 0; x < SCREEN_W * scale; ++x) {
            uint16_t p;
            std::memcpy(&p, row + (x / scale) * 2, 2);
            if (rgb565) {
                std::memcpy(out + 2 * x, &p, 2);
                continue;
            }
            uint32_t r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
            Uint32 mapped = SDL_MapRGB(s->format, static_cast<Uint8>(r << 3 | r >> 2),
                                       static_cast<Uint8>(g << 2 | g >> 4), static_cast<Uint8>(b << 3 | b >> 2));
            std::memcpy(out + f->BytesPerPixel * x, &mapped, f->BytesPerPixel);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_Flip(s);
    pumpEvents();
}

bool hostWindowInput(HostWindowInput& input) {
    if (!window.surface) return false;
    pumpEvents();
    input.buttons = buttonWordFromKeys(SDL_GetKeyState(nullptr));
    if (window.closed) input.buttons |= EXIT_COMBINATION;
    int x = 0, y = 0;
    Uint8 mouse = SDL_GetMouseState(&x, &y);
    input.touching = (mouse & SDL_BUTTON(1)) != 0;
    input.x = x / window.scale;
    input.y = y / window.scale;
    return true;
}
