// Figures for the renderer's fixed-point functions beside the same functions
// in double on this machine, for a full clear of colour and depth beside
// memset of the same bytes (the limit a clear can reach), and for drawing
// scenes beside Mesa's off-screen library on one thread (see drawing_bench).
#include "drawing_bench.h"
#include "renderer/fixed_point.h"
#include "renderer/raster_buffer.h"
#include "runtime/gp2x/upper_memory.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Each function is timed over INPUTS values taken ROUNDS times, so 4096 × 400 = 1,638,400 calls
// per side.
constexpr int INPUTS = 4096;
constexpr int ROUNDS = 400;

// The results are summed and the sum is stored through sink, so the calls have a use and cannot be
// dropped; elapsed time is divided by the total call count.
template <typename T, typename F>
double nanosecondsPerCall(const std::vector<T>& inputs, F f, T* sink) {
    T sum{};
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < ROUNDS; ++round)
        for (const T& x : inputs) sum += f(x);
    auto end = std::chrono::steady_clock::now();
    *sink = sum;
    return std::chrono::duration<double, std::nano>(end - start).count() / (double(ROUNDS) * inputs.size());
}

struct Pair {
    const char* name;
    double lo, hi;
    sll (*fixed)(sll);
    double (*real)(double);
};

sll fixedSquare(sll x) { return fixedMul(x, x + 12345); }
double realSquare(double x) { return x * (x + 2.9e-6); }
double realReciprocal(double x) { return 1.0 / x; }
double realSqrt(double x) { return std::sqrt(x); }
double realSin(double x) { return std::sin(x); }
double realExp(double x) { return std::exp(x); }

}  // namespace

int main(int argc, char** argv) {
    // Given the drawing-count option and a count, only the counted drawing runs and its result is
    // the exit code; none of the figures below are printed.
    if (argc >= 3 && std::strcmp(argv[1], DRAWING_COUNT_OPTION) == 0) return countedDrawing(std::atoi(argv[2]));
    const Pair pairs[] = {
        {"multiply", -1000, 1000, fixedSquare, realSquare},
        {"reciprocal", 0.01, 1000, fixedReciprocal, realReciprocal},
        {"sqrt", 0.001, 100000, fixedSqrt, realSqrt},
        {"sin", -20, 20, fixedSin, realSin},
        {"exp", -10, 10, fixedExp, realExp},
    };
    // A fixed seed gives the same inputs on every run, so figures from different runs are
    // comparable.
    std::mt19937_64 rng(7);
    std::printf("%-12s %14s %14s\n", "function", "fixed ns/call", "double ns/call");
    for (const Pair& p : pairs) {
        std::uniform_real_distribution<double> spread(p.lo, p.hi);
        std::vector<double> reals(INPUTS);
        std::vector<sll> fixed(INPUTS);
        for (int i = 0; i < INPUTS; ++i) {
            reals[i] = spread(rng);
            // Both sides get the same sample: the double is scaled by 2^32 into the raw fixed
            // value, so 1.5 becomes 6,442,450,944.
            fixed[i] = static_cast<sll>(reals[i] * 4294967296.0);
        }
        sll fixedSink;
        double realSink;
        double fixedTime = nanosecondsPerCall(fixed, p.fixed, &fixedSink);
        double realTime = nanosecondsPerCall(reals, p.real, &realSink);
        // The sinks are printed so that both sums, and so both timed loops, are used.
        std::printf("%-12s %14.2f %14.2f   (sums %g %g)\n", p.name, fixedTime, realTime, fixedToDouble(fixedSink),
                    realSink);
    }

    // A 320 x 240 buffer over a frame in the window, as the screen has it.
    upperMemInit();
    const int width = 320, height = 240, frames = 2000;
    // RGB565 takes two bytes a pixel: 320 × 240 × 2 = 153,600 bytes.
    auto* frame = static_cast<uint16_t*>(UpperMalloc(width * height * 2));
    RasterBuffer* buffer = openRasterBuffer(width, height, RASTER_MODE_RGB565, 0, nullptr, nullptr, frame);
    if (!frame || !buffer) {
        std::printf("no upper memory for the clear figures\n");
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) clearRasterBuffer(buffer, 1, i, 1, i * 32, i * 16, i * 8);
    auto middle = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        // Depth and colour are each set with memset, the 307,200 bytes a full clear writes, which
        // is the bound a clear is measured against.
        std::memset(buffer->depthBuffer, i, width * height * 2);
        std::memset(frame, i, width * height * 2);
    }
    auto end = std::chrono::steady_clock::now();
    double clearUs = std::chrono::duration<double, std::micro>(middle - start).count() / frames;
    double memsetUs = std::chrono::duration<double, std::micro>(end - middle).count() / frames;
    std::printf("full clear of colour and depth (320 x 240): %.2f us; memset of the same %d bytes: %.2f us "
                "(pixel %04x)\n",
                clearUs, 2 * width * height * 2, memsetUs, frame[100]);
    // The buffer is closed before the frame under it is freed, and upper memory is closed last.
    closeRasterBuffer(buffer);
    UpperFree(frame);
    upperMemClose();
    return drawingFigures(argv[0]);
}
