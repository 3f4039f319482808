// The title, the five intro pages (the first also the end screen's
// background, the last also the stage transition's) and the two sprites.
#include "tools/media/game_media.h"

#include <cmath>

namespace {

constexpr int W = 320, H = 240;
constexpr double PI = 3.14159265358979323846;
const Rgb WHITE{255, 255, 255}, SHADOW{20, 10, 40};

// The same seed gives the same stars; they fall only in rows 0..yLimit-1, each blended at a weight
// from 0.4 to 1 so brightness varies.
void starfield(Canvas& c, uint32_t seed, int count, int yLimit) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        int x = rng.range(0, W - 1), y = rng.range(0, yLimit - 1);
        c.blend(x, y, WHITE, 0.4 + 0.6 * rng.unit());
    }
}

// Two summed sines give a ridge within base ± height, filled from it to the bottom of the picture.
void mountains(Canvas& c, double base, double height, double phase, Rgb colour) {
    c.fillBelow([&](int x) { return base - height * (0.6 * std::sin(x * 0.031 + phase) + 0.4 * std::sin(x * 0.077 + 2 * phase)); },
                H, colour);
}

// A box with a bright border and a darker inside, where texts are shown.
void panel(Canvas& c, int x, int y, int w, int h, Rgb inside, Rgb border) {
    // Blending at 0.75 darkens the inside while a quarter of the background still shows; the frame
    // is then set over the edge.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) c.blend(x + i, y + j, inside, 0.75);
    c.frameRect(x, y, w, h, 2, border);
}

Canvas title() {
    Canvas c(W, H, {});
    // Drawing order matters: the sun, mountains and ground are drawn over the lower sky in turn.
    c.verticalGradient(0, 170, {12, 18, 64}, {250, 140, 70});
    starfield(c, 11, 90, 80);
    c.disc(236, 150, 38, {255, 230, 120});
    // The ring starts at the disc's radius, a halo just outside the sun.
    c.ring(236, 150, 38, 46, {255, 200, 110});
    mountains(c, 165, 22, 0.5, {70, 30, 80});
    mountains(c, 190, 14, 2.1, {35, 15, 45});
    c.verticalGradient(205, H, {30, 12, 38}, {8, 4, 12});
    // At scale 5 the eight characters are 240 pixels wide, so they start at x 40.
    c.textCentred("WOBBET 1", 34, 5, {255, 215, 60}, SHADOW);
    c.textCentred("A PICTURE GAME", 80, 2, WHITE, SHADOW);
    c.textCentred("PRESS A BUTTON", 214, 2, {255, 240, 200}, SHADOW);
    return c;
}

// Page 1: the story; its two empty panels take the end screen's texts.
Canvas pageStory() {
    Canvas c(W, H, {});
    c.verticalGradient(0, H, {20, 24, 90}, {60, 10, 70});
    starfield(c, 21, 60, H);
    panel(c, 24, 28, 280, 28, {10, 10, 40}, {120, 150, 255});
    panel(c, 4, 148, 300, 28, {10, 10, 40}, {120, 150, 255});
    c.textCentred("FIFTEEN PICTURES", 72, 2, WHITE, SHADOW);
    c.textCentred("IN THREE STAGES", 94, 2, WHITE, SHADOW);
    c.textCentred("LOOK CLOSER...", 118, 2, {255, 210, 90}, SHADOW);
    c.textCentred("WOBBET 1", 200, 3, {255, 215, 60}, SHADOW);
    return c;
}

Canvas pageZoom() {
    Canvas c(W, H, {});
    c.radialGradient(160, 120, 220, {255, 190, 80}, {90, 20, 20});
    // Six rings 2 pixels thick, fading from white towards the gradient's edge colour.
    for (int i = 0; i < 6; ++i) c.ring(160, 130, 10 + 14 * i, 12 + 14 * i, mix(WHITE, {90, 20, 20}, i / 6.0));
    c.textCentred("THE PICTURE ZOOMS IN", 24, 2, WHITE, SHADOW);
    c.textCentred("FASTER AND FASTER", 46, 2, WHITE, SHADOW);
    c.textCentred("UNTIL TIME IS UP", 210, 2, {255, 240, 160}, SHADOW);
    return c;
}

Canvas pagePad() {
    Canvas c(W, H, {});
    c.verticalGradient(0, H, {10, 70, 60}, {5, 20, 30});
    // A direction pad.
    const Rgb pad{200, 210, 220}, edge{40, 50, 60};
    // The dark rectangles are 4 pixels larger on every side than the light ones drawn next, which
    // leaves a dark border round the cross.
    c.fillRect(136, 76, 48, 128, edge);
    c.fillRect(96, 116, 128, 48, edge);
    c.fillRect(140, 80, 40, 120, pad);
    c.fillRect(100, 120, 120, 40, pad);
    // Four arrows, one in each arm, pointing up, down, left and right.
    c.triangle(160, 86, 148, 104, 172, 104, edge);
    c.triangle(160, 194, 148, 176, 172, 176, edge);
    c.triangle(106, 140, 124, 128, 124, 152, edge);
    c.triangle(214, 140, 196, 128, 196, 152, edge);
    c.textCentred("MOVE THE PICTURE", 20, 2, WHITE, SHADOW);
    c.textCentred("WITH THE PAD", 42, 2, WHITE, SHADOW);
    c.textCentred("SELECT QUITS", 216, 2, {255, 200, 160}, SHADOW);
    return c;
}

Canvas pageProbe() {
    Canvas c(W, H, {});
    c.verticalGradient(0, H, {40, 20, 60}, {10, 5, 20});
    // A bar from dark to bright, and the probe's cross over it.
    for (int x = 30; x < 290; ++x) {
        // t runs from 0 at x 30 to 1 at x 289, so the bar's ends are pure black and white.
        Rgb v = mix({0, 0, 0}, WHITE, (x - 30) / 259.0);
        for (int y = 110; y < 150; ++y) c.set(x, y, v);
    }
    // Two pixels outside the bar on every side.
    c.frameRect(28, 108, 264, 44, 2, {200, 200, 255});
    c.ring(240, 130, 10, 13, {255, 60, 60});
    c.line(240, 108, 240, 152, 2, {255, 60, 60});
    c.textCentred("THE LIGHT UNDER THE PROBE", 24, 2, WHITE, SHADOW);
    c.textCentred("IS YOUR SCORE", 46, 2, WHITE, SHADOW);
    c.text("DARK", 30, 160, 2, {140, 140, 160}, SHADOW);
    // Right-aligned so the word ends at x 290.
    c.text("BRIGHT", 290 - Canvas::textWidth("BRIGHT", 2), 160, 2, WHITE, SHADOW);
    c.textCentred("GOOD LUCK", 206, 3, {255, 215, 60}, SHADOW);
    return c;
}

// Also the stage transition's background: rays about the centre.
Canvas pageReady() {
    Canvas c(W, H, {});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double a = std::atan2(y - 120.0, x - 160.0);
            // Taking cos of twelve times the angle gives twelve bright rays about the centre.
            double ray = 0.5 + 0.5 * std::cos(a * 12);
            // Distance from the centre, capped at 200 pixels, fades both colour pairs outwards.
            double d = std::min(1.0, std::hypot(x - 160.0, y - 120.0) / 200);
            c.set(x, y, mix(mix({255, 120, 40}, {120, 20, 90}, d), mix({255, 230, 120}, {200, 60, 60}, d), ray));
        }
    c.textCentred("GET READY", 20, 3, WHITE, SHADOW);
    c.textCentred("NEXT STAGE", 196, 3, WHITE, SHADOW);
    return c;
}

// The probe's reticle, drawn at the screen centre in every level.
Canvas reticle() {
    // With hard edges every pixel is either the key colour or a full drawn colour.
    Canvas c(64, 64, KEY_MAGENTA);
    c.setHardEdges(true);
    c.ring(32, 32, 24, 28, {20, 20, 20});
    // The cyan ring sits inside the dark one, leaving a one-pixel dark outline either side; the
    // lines below do the same, 3 pixels dark then 1 cyan, their ends one pixel short so the dark
    // caps show.
    c.ring(32, 32, 25, 27, {120, 255, 255});
    c.line(32, 2, 32, 20, 3, {20, 20, 20});
    c.line(32, 44, 32, 62, 3, {20, 20, 20});
    c.line(2, 32, 20, 32, 3, {20, 20, 20});
    c.line(44, 32, 62, 32, 3, {20, 20, 20});
    c.line(32, 3, 32, 19, 1, {120, 255, 255});
    c.line(32, 45, 32, 61, 1, {120, 255, 255});
    c.line(3, 32, 19, 32, 1, {120, 255, 255});
    c.line(45, 32, 61, 32, 1, {120, 255, 255});
    c.disc(32, 32, 3, {255, 60, 60});
    return c;
}

// A five-pointed star, turned during the stage transition: deep blue with a
// white rim, so that it stands out from the warm rays behind it.
Canvas star() {
    Canvas c(64, 64, KEY_MAGENTA);
    c.setHardEdges(true);
    auto points = [](double outer, double inner, double* x, double* y) {
        for (int i = 0; i < 10; ++i) {
            // Ten points alternating outer and inner radius, 36 degrees apart, starting straight
            // up.
            double r = i % 2 == 0 ? outer : inner, a = -PI / 2 + i * PI / 5;
            x[i] = 32 + r * std::cos(a);
            y[i] = 32 + r * std::sin(a);
        }
    };
    double x[10], y[10];
    points(31, 13, x, y);
    // A fan of triangles from the centre fills the star; the larger white one drawn first is left
    // showing as a rim about 2.5 pixels wide round the blue one.
    for (int i = 0; i < 10; ++i) c.triangle(32, 32, x[i], y[i], x[(i + 1) % 10], y[(i + 1) % 10], {255, 255, 255});
    points(28.5, 11.5, x, y);
    for (int i = 0; i < 10; ++i)
        c.triangle(32, 32, x[i], y[i], x[(i + 1) % 10], y[(i + 1) % 10], i % 2 ? Rgb{30, 20, 110} : Rgb{60, 50, 170});
    // Two characters at scale 1 are 12 pixels wide, so x 26 puts the text about the centre.
    c.text("GO", 26, 29, 1, {255, 255, 255}, {20, 10, 60});
    return c;
}

}  // namespace

std::vector<Picture> makePages() {
    return {{"debut/intro.bmp", title()},      {"debut/page0a.bmp", pageStory()}, {"debut/page0b.bmp", pageZoom()},
            {"debut/page0c.bmp", pagePad()},   {"debut/page0e.bmp", pageProbe()}, {"debut/page0f.bmp", pageReady()}};
}

std::vector<Picture> makeSprites() { return {{"pd.bmp", reticle()}, {"Pf.bmp", star()}}; }
