// The cost of the game's level frames with its real media and the
// background its levels play over, at an unlimited frame rate: all 15
// levels played whole, each through its full zoom range (1 to about 7),
// giving frames per second, CPU microseconds per frame, and, when valgrind
// is there, the instructions per frame of one whole level counted by
// callgrind, so the cost on the console's 240 MHz processor stays known.
//
// game_bench [FRAMES]       FRAMES per level (100), then counts under callgrind
// game_bench --count N      plays one level in N frames only (what callgrind runs)
#include "game/game_main.h"
#include "graphics2d/commands_2d.h"
#include "graphics2d/graphics_context.h"
#include "runtime/lifecycle.h"
#include "runtime/program_entry.h"
#include "runtime/settings.h"
#include "runtime/system_commands.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

constexpr double LEVEL_MS = 3500;  // a level's length, over which its zoom grows
constexpr int LEVELS = 15;

// The given levels in turn, each played whole in framesPerLevel frames: the
// level's clock is set before each frame so that the frames spread evenly
// over its length (the frame itself adds the last frame's duration).
void playLevels(int firstLevel, int levels, long framesPerLevel) {
    for (int l = 0; l < levels; ++l) {
        game.level = firstLevel + l;
        game.panX = 0;
        game.panY = 0;
        for (long k = 0; k < framesPerLevel; ++k) {
            game.levelElapsedMs = LEVEL_MS * static_cast<double>(k) / static_cast<double>(framesPerLevel) - lastFrameDuration();
            playLevelFrame();
        }
    }
}

std::string ownPath() {
    std::vector<char> path(4096);
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), static_cast<size_t>(n)) : std::string();
}

// Runs this program under callgrind for count frames, collecting only inside
// the frame function, and returns the instructions counted (0 on failure).
unsigned long long callgrindInstructions(long count) {
    std::string self = ownPath(), out = "/tmp/game_bench.callgrind." + std::to_string(getpid());
    std::string countText = std::to_string(count), outOption = "--callgrind-out-file=" + out;
    pid_t child = fork();
    if (child == 0) {
        // The runtime finds its folder through "_", as under a shell.
        setenv("_", self.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        execlp("valgrind", "valgrind", "-q", "--tool=callgrind", "--collect-atstart=no", "--toggle-collect=playLevelFrame*",
               outOption.c_str(), self.c_str(), "--count", countText.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    unsigned long long total = 0;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) total = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
    std::remove(out.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return 0;
    return total;
}

long requestedFrames = 100;
long countOnly = 0;

// The command line comes joined, each word followed by one blank.
void readArguments(const char* commandLine) {
    std::vector<std::string> args;
    std::string word;
    for (const char* p = commandLine; *p; ++p) {
        if (*p != ' ') {
            word += *p;
        } else if (!word.empty()) {
            args.push_back(word);
            word.clear();
        }
    }
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--count" && i + 1 < args.size()) countOnly = std::atol(args[++i].c_str());
        else requestedFrames = std::max(1L, std::atol(args[i].c_str()));
    }
}

}  // namespace

void gameEntry(const char* commandLine) {
    readArguments(commandLine);
    commandLineText.assignCString(commandLine);
    screenWidthSetting = 320;
    screenHeightSetting = 240;
    rendererModeSetting = 2;
    frameRateSetting = 30;
    initRuntime(0, "wobbet1");
    startGame();
    loadFont(RtText("minifont.bmp").get(), 1);
    setCurrentFont(1);
    loadGameSprites();
    // The levels play over the last page of the introduction.
    loadBackground(RtText("debut/page0f.bmp").get());
    if (graphicsContext->backgrounds[0].height == 0) std::fprintf(stderr, "game_bench: the levels' background did not load\n");
    // As good as no limit: the frame deadline moves by a microsecond.
    setFrameRateLimit(1000000);

    if (countOnly > 0) {
        playLevels(1, 1, countOnly);
        endProgram();
    }
    playLevels(1, 1, 20);
    double wall = seconds(CLOCK_MONOTONIC), cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    playLevels(1, LEVELS, requestedFrames);
    wall = seconds(CLOCK_MONOTONIC) - wall;
    cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    const long frames = requestedFrames * LEVELS;
    std::fprintf(stderr, "level frames: %d whole levels, %ld frames, zoom 1 to %.2f, %.1f frames/s, %.1f CPU us/frame\n",
                 LEVELS, frames, game.zoom, frames / wall, cpu * 1e6 / frames);
    const long counted = 30;
    unsigned long long instructions = callgrindInstructions(counted);
    if (instructions > 0)
        std::fprintf(stderr, "level frame under callgrind (one level in 30 frames): %llu instructions/frame (%.2f ms at 240 MHz, one a cycle)\n",
                     instructions / counted, instructions / counted / 240e3);
    else
        std::fprintf(stderr, "level frame under callgrind: valgrind not available\n");
    endProgram();
}
