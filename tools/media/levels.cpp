// The fifteen level pictures: landscapes, patterns and space, five of each.
// Whatever the zoom and the level's random offset, the probe reads the
// picture inside x 30..153, y 70..150 when the player does not pan; every
// picture puts bright and dark shapes there, so panning changes the score.
#include "tools/media/game_media.h"

#include <cmath>

namespace {

constexpr int W = 320, H = 240;
constexpr double PI = 3.14159265358979323846;

struct Sky {
    Rgb top, horizon, sun, hills, ground;
};

const Sky SKIES[5] = {
    {{40, 110, 220}, {170, 220, 255}, {255, 250, 200}, {40, 110, 50}, {20, 60, 30}},   // noon
    {{30, 20, 80}, {255, 130, 60}, {255, 220, 120}, {60, 25, 50}, {25, 10, 25}},       // sunset
    {{5, 5, 30}, {40, 50, 110}, {240, 240, 255}, {15, 20, 40}, {5, 5, 15}},            // moonlight
    {{120, 200, 255}, {255, 255, 230}, {255, 255, 255}, {200, 200, 210}, {90, 90, 110}}, // snow
    {{90, 30, 10}, {250, 180, 60}, {255, 255, 180}, {120, 60, 20}, {50, 20, 5}},       // desert
};

void label(Canvas& c, int level) {
    std::string text = std::to_string(level);
    c.text(text, W - 6 - Canvas::textWidth(text, 2), H - 16, 2, {255, 255, 255}, {0, 0, 0});
}

Canvas landscape(int i, int level) {
    const Sky& s = SKIES[i];
    Rng rng(1000 + level);
    Canvas c(W, H, {});
    c.verticalGradient(0, 150, s.top, s.horizon);
    c.verticalGradient(150, H, s.hills, s.ground);
    double sunX = 60 + 15 * i, sunY = 88 + 4 * i;
    c.disc(sunX, sunY, 30, mix(s.sun, s.horizon, 0.3));
    c.disc(sunX, sunY, 24, s.sun);
    double phase = rng.unit() * 2 * PI;
    c.fillBelow([&](int x) { return 128 + 16 * std::sin(x * 0.045 + phase) + 6 * std::sin(x * 0.13); }, 160, s.hills);
    // Trees, or rocks in the desert and dunes in the snow: dark shapes
    // standing on the hills.
    for (int t = 0; t < 9; ++t) {
        double x = 24 + t * 34 + rng.range(-8, 8), base = 150 + rng.range(0, 30), size = 14 + rng.range(0, 12);
        Rgb dark = mix(s.ground, {0, 0, 0}, 0.5);
        c.triangle(x, base - 2.2 * size, x - size * 0.7, base, x + size * 0.7, base, dark);
        c.fillRect(static_cast<int>(x) - 2, static_cast<int>(base), 4, 8, {40, 25, 10});
    }
    // A lake mirrors the sky.
    for (int y = 196; y < 226; ++y)
        for (int x = 170; x < 300; ++x)
            if (std::hypot((x - 235) / 65.0, (y - 211) / 15.0) < 1)
                c.set(x, y, mix(s.horizon, s.top, (y - 196) / 30.0 + 0.1 * std::sin(x * 0.5)));
    label(c, level);
    return c;
}

Canvas pattern(int i, int level) {
    const Rgb palette[5][2] = {{{250, 250, 240}, {20, 20, 60}},
                               {{255, 170, 90}, {10, 40, 30}},
                               {{150, 240, 255}, {40, 0, 40}},
                               {{255, 240, 80}, {30, 30, 30}},
                               {{200, 120, 255}, {0, 20, 10}}};
    const Rgb light = palette[i][0], dark = palette[i][1];
    Canvas c(W, H, dark);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double v = 0;
            switch (i) {
                case 0: v = ((x / 24) + (y / 24)) % 2; break;                                   // checkerboard
                case 1: v = std::fmod(std::hypot(x - 96.0, y - 110.0), 28) < 14; break;         // rings
                case 2: v = std::fmod(x + y * 0.7, 36) < 18; break;                             // stripes
                case 3: v = std::hypot(std::fmod(x, 32) - 16, std::fmod(y, 32) - 16) < 11; break; // dots
                case 4: {                                                                        // spiral
                    double a = std::atan2(y - 110.0, x - 92.0), r = std::hypot(x - 92.0, y - 110.0);
                    v = std::fmod(a / (2 * PI) * 40 + r + 400, 40) < 20;
                    break;
                }
            }
            // A gentle glow keeps the shapes from looking flat.
            double glow = 0.15 * std::sin(x * 0.02 + level) * std::cos(y * 0.03);
            c.set(x, y, mix(dark, light, std::min(1.0, std::max(0.0, v * (0.85 + glow) + (1 - v) * (0.05 + glow)))));
        }
    c.frameRect(0, 0, W, H, 4, light);
    label(c, level);
    return c;
}

Canvas space(int i, int level) {
    Rng rng(3000 + level);
    Canvas c(W, H, {0, 0, 8});
    // Nebulae: soft coloured clouds.
    const Rgb cloud[5] = {{120, 40, 160}, {30, 90, 180}, {170, 50, 50}, {40, 140, 110}, {160, 120, 40}};
    for (int k = 0; k < 4; ++k) {
        double cx = rng.range(0, W), cy = rng.range(0, H), r = 60 + rng.range(0, 60);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double d = std::hypot(x - cx, y - cy) / r;
                if (d < 1) c.blend(x, y, cloud[(i + k) % 5], 0.45 * (1 - d) * (1 - d));
            }
    }
    for (int s = 0; s < 260; ++s) c.blend(rng.range(0, W - 1), rng.range(0, H - 1), {255, 255, 255}, 0.3 + 0.7 * rng.unit());
    // A lit planet across the probe's area, dark on its night side.
    const Rgb body[5] = {{250, 200, 120}, {140, 200, 255}, {255, 120, 80}, {200, 255, 200}, {255, 240, 250}};
    double px = 70 + 12 * i, py = 100 + 5 * i, pr = 46 - 3 * i;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double dx = (x - px) / pr, dy = (y - py) / pr, d2 = dx * dx + dy * dy;
            if (d2 > 1) continue;
            double light = std::max(0.0, (-dx * 0.6 - dy * 0.5 + std::sqrt(1 - d2) * 0.62));
            double band = 0.12 * std::sin((dy + 0.2 * dx) * 12 + level);
            c.set(x, y, mix({2, 2, 6}, body[i], std::min(1.0, light + band * light)));
        }
    if (i % 2 == 0) c.ring(px, py, pr * 1.35, pr * 1.5, mix(body[i], {0, 0, 0}, 0.3));
    c.disc(250 - 10 * i, 50 + 8 * i, 9, {220, 220, 230});
    label(c, level);
    return c;
}

std::string levelName(int stage, int n) { return std::to_string(stage) + "/" + std::to_string(stage * 10 + n) + ".bmp"; }

}  // namespace

std::vector<Picture> makeLevels() {
    std::vector<Picture> levels;
    for (int i = 0; i < 5; ++i) levels.push_back({levelName(1, i + 1), landscape(i, 1 + i)});
    for (int i = 0; i < 5; ++i) levels.push_back({levelName(2, i + 1), pattern(i, 6 + i)});
    for (int i = 0; i < 5; ++i) levels.push_back({levelName(3, i + 1), space(i, 11 + i)});
    return levels;
}

std::vector<Picture> makeTestLevels() {
    // Colours that the screen's RGB565 keeps exactly (red and blue multiples
    // of 8, green of 4), so the pixel read back is the pixel drawn.
    const Rgb flat[15] = {{248, 252, 248}, {0, 0, 0},       {128, 64, 32},  {200, 100, 40}, {16, 200, 248},
                          {96, 96, 96},    {240, 0, 0},     {0, 252, 0},    {0, 0, 248},    {136, 136, 8},
                          {8, 4, 8},       {255 & ~7, 128, 64}, {72, 180, 224}, {160, 40, 200}, {232, 232, 0}};
    std::vector<Picture> levels;
    for (int k = 0; k < 15; ++k) {
        Canvas c(W, H, flat[k]);
        // The level's number in the corner, far from what the probe can read.
        Rgb ink = (flat[k].r + flat[k].g + flat[k].b) > 380 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
        c.text("TEST " + std::to_string(k + 1), 2, 2, 1, ink, ink);
        levels.push_back({levelName(k / 5 + 1, k % 5 + 1), std::move(c)});
    }
    return levels;
}
