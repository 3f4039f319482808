#include "runtime/gp2x/host/host_window.h"

#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_input.h"
#include "runtime/gp2x/host/host_log.h"
#include "runtime/gp2x/host/host_settings.h"

#include <SDL/SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t EXIT_COMBINATION = (1u << 16) | (1u << 17);

// A tap that came and went between two reads stays pressed for the reads
// of the frame that follows it, so that a game sampling its keys once a
// frame sees it; within a wait that presents nothing it lasts this long.
constexpr uint32_t TAP_KEPT_PRESENTATIONS = 2;
constexpr auto TAP_KEPT_FOR = std::chrono::milliseconds(60);

struct Window {
    SDL_Surface* surface = nullptr;
    int scale = 1;
    bool tried = false;
    // Escape or a close asked for the end: the exit combination holds from
    // then on, however briefly the key was down.
    bool exitHeld = false;
    uint32_t tapped = 0;  // buttons whose key went down since the last read
    uint32_t kept = 0;    // taps still reported
    uint32_t keptAtPresentation = 0;
    std::chrono::steady_clock::time_point keptSince;
    uint32_t inputGeneration = 0;
};

Window window;

void closeVideo() {
    if (window.surface) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    window.surface = nullptr;
}

[[noreturn]] void noWindow(const char* why) {
    const char* display = std::getenv("DISPLAY");
    hostLog("no window: cannot open the X display \"%s\" (%s)", display ? display : "", why);
    std::exit(HOST_NO_WINDOW_STATUS);
}

bool open() {
    if (window.surface) return true;
    if (window.tried) return false;
    window.tried = true;
    // Only the X11 driver: SDL's fall-backs draw the game as characters on
    // the terminal or wait for a console that is not there.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) noWindow(SDL_GetError());
    window.scale = hostSettings().windowScale;
    window.inputGeneration = hostSettingsGeneration();
    window.surface = SDL_SetVideoMode(static_cast<int>(SCREEN_W) * window.scale,
                                      static_cast<int>(SCREEN_H) * window.scale, 16, SDL_SWSURFACE);
    if (!window.surface) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        noWindow(why.c_str());
    }
    SDL_WM_SetCaption("wobbet1", "wobbet1");
    std::atexit(closeVideo);
    return true;
}

uint32_t buttonsOfKey(SDLKey key) {
    static uint8_t keys[SDLK_LAST];
    keys[key] = 1;
    uint32_t word = buttonWordFromKeys(keys);
    keys[key] = 0;
    return word;
}

void pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) window.exitHeld = true;
        if (event.type != SDL_KEYDOWN) continue;
        if (event.key.keysym.sym == SDLK_ESCAPE) window.exitHeld = true;
        if (event.key.keysym.sym < SDLK_LAST) window.tapped |= buttonsOfKey(event.key.keysym.sym);
    }
}

// The taps to report with a read that finds the keys held.
uint32_t keptTaps(uint32_t held) {
    auto now = std::chrono::steady_clock::now();
    if (window.kept != 0 && (hostPresentedCount() - window.keptAtPresentation >= TAP_KEPT_PRESENTATIONS ||
                             now - window.keptSince >= TAP_KEPT_FOR))
        window.kept = 0;
    uint32_t gone = window.tapped & ~held;
    window.tapped = 0;
    if (gone & ~window.kept) {
        window.kept |= gone;
        window.keptAtPresentation = hostPresentedCount();
        window.keptSince = now;
    }
    return window.kept;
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
    if (window.inputGeneration != hostSettingsGeneration()) {
        // New settings (tests) start without the last run's keys.
        window.inputGeneration = hostSettingsGeneration();
        window.exitHeld = false;
        window.tapped = window.kept = 0;
    }
    pumpEvents();
    uint32_t held = buttonWordFromKeys(SDL_GetKeyState(nullptr));
    input.buttons = held | keptTaps(held);
    if (window.exitHeld) input.buttons |= EXIT_COMBINATION;
    int x = 0, y = 0;
    Uint8 mouse = SDL_GetMouseState(&x, &y);
    input.touching = (mouse & SDL_BUTTON(1)) != 0;
    input.x = x / window.scale;
    input.y = y / window.scale;
    return true;
}
