// The peer of startup_program: SDL and SDL_mixer opened as a game opens
// them, one 320 x 240 16-bit frame shown, the monotonic clock printed
// ("first frame <seconds>"), everything closed.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <cstdio>
#include <ctime>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
    if (!screen) return 1;
    const bool audio = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    SDL_FillRect(screen, nullptr, 0);
    SDL_Flip(screen);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first frame %.6f\n", static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9);
    std::fflush(stdout);
    if (audio) Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
