/*
 * Times the renderer beside Mesa's off-screen library on the same scenes, and counts the
 * renderer's instructions for the small flat scene. The triangle makers build the scenes once. The
 * templated prepare, prepareLights and submit helpers drive OursCalls and MesaCalls through the
 * same GL-style calls, so both sides get identical state and vertices. drawingFigures times each
 * Scene in alternating rounds and keeps each side's fastest round. It compares the last frames
 * within one step per channel. Then it reruns this program with DRAWING_COUNT_OPTION under
 * callgrind, where countedDrawing repeats the small flat set-up and only countedScene is counted.
 */
#include "drawing_bench.h"

#include "bench/callgrind_count.h"
#include "renderer/context.h"
#include "renderer/screen_context.h"
#include "tests/renderer/mesa_gl.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Both frames are W * H 16-bit pixels: ours in `frame`, Mesa's from mesa.pixels().
constexpr int W = 320, H = 240;

// Chooses the shade model, texturing and lighting in prepare, and which per-vertex attributes
// submit sends.
enum class Shading { Flat, Smooth, Textured, Lit };

// The lit scenes' lights.
enum class Lights { OneDirectional, FourPositional, SpotWithSpecular };

// Corners are in screen pixels; one depth serves the whole triangle, while colour and texture
// coordinates are per corner.
struct Triangle {
    float x[3], y[3], z;
    float rgb[3][3];
    float s[3], t[3];
};

// Half the cross product's magnitude: (0,0), (10,0), (0,10) gives |10 * 10 - 0 * 0| / 2 = 50.
double area(const Triangle& t) {
    return std::fabs((t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0])) / 2;
}

// `count` triangles of about `pixels` pixels each, at random places and
// turns wholly inside the screen (no clipping), each at its own depth.
std::vector<Triangle> smallTriangles(int count, double pixels, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // A right triangle with legs `leg` covers leg² / 2 = pixels; for 100 pixels, leg ≈ 14.1.
    const float leg = float(std::sqrt(2 * pixels));
    std::vector<Triangle> out(count);
    for (Triangle& t : out) {
        float angle = unit(random) * 6.2831853f, c = std::cos(angle), s = std::sin(angle);
        // The corners lie at most about 0.75 leg from the centroid, so keeping the centre `leg`
        // from each edge keeps every turn on screen.
        float cx = leg + unit(random) * (W - 2 * leg), cy = leg + unit(random) * (H - 2 * leg);
        const float corner[3][2] = {{-leg / 3, -leg / 3}, {2 * leg / 3, -leg / 3}, {-leg / 3, 2 * leg / 3}};
        for (int k = 0; k < 3; ++k) {
            t.x[k] = cx + c * corner[k][0] - s * corner[k][1];
            t.y[k] = cy + s * corner[k][0] + c * corner[k][1];
            for (float& v : t.rgb[k]) v = unit(random);
            // Texture coordinates fall in [0, 2), so a triangle may span up to twice the texture's
            // extent.
            t.s[k] = unit(random) * 2;
            t.t[k] = unit(random) * 2;
        }
        // Depth in [-0.9, 0.9) stays inside the projection's -1 to 1 range.
        t.z = unit(random) * 1.8f - 0.9f;
    }
    return out;
}

// Half-screen triangles, each nearer than the one before, so that every
// fragment passes and is written.
std::vector<Triangle> largeTriangles(int count) {
    std::vector<Triangle> out(count);
    for (int i = 0; i < count; ++i) {
        Triangle& t = out[i];
        // Even triangles take the upper-left half and odd ones the lower-right half, with corners
        // on pixel centres.
        bool upper = i % 2 == 0;
        const float xs[3] = {0.5f, W - 0.5f, upper ? 0.5f : W - 0.5f};
        const float ys[3] = {upper ? 0.5f : H - 0.5f, upper ? 0.5f : H - 0.5f, upper ? H - 0.5f : 0.5f};
        for (int k = 0; k < 3; ++k) {
            t.x[k] = xs[k];
            t.y[k] = ys[k];
            // The channels cycle with periods 7, 5 and 3, so neighbouring triangles differ in
            // colour.
            t.rgb[k][0] = float(i % 7) / 6, t.rgb[k][1] = float(i % 5) / 4, t.rgb[k][2] = float(i % 3) / 2;
            t.s[k] = t.t[k] = 0;
        }
        // Depth grows by 1.8 / count per triangle (0.009 for 200) and stays below 0.9.
        t.z = -0.9f + 1.8f * float(i) / float(count);
    }
    return out;
}

// Squares of 32 texels in 64 colours: texel mapping differences show only
// at the squares' borders.
std::vector<uint8_t> checkerTexture() {
    std::vector<uint8_t> rgb(256 * 256 * 3);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &rgb[(y * 256 + x) * 3];
            // An 8 x 8 grid of squares, each channel taking 0, 85, 170 or 255: at x 40, y 70 the
            // square is 17, giving red 85, green 0, blue 85.
            int square = (y >> 5) * 8 + (x >> 5);
            p[0] = uint8_t((square % 4) * 85);
            p[1] = uint8_t((square / 4 % 4) * 85);
            p[2] = uint8_t((square / 16) * 85);
        }
    return rgb;
}

template <class G>
void prepare(const G& g, Shading shading) {
    g.viewport(0, 0, W, H);
    g.matrixMode(GL_PROJECTION);
    g.loadIdentity();
    // Top at 0 and bottom at H make y grow downwards in pixels, as the triangles' coordinates do.
    g.ortho(0, float(W), float(H), 0, -1, 1);
    g.matrixMode(GL_MODELVIEW);
    g.loadIdentity();
    g.depthTest();
    g.shadeModel(shading == Shading::Smooth || shading == Shading::Lit ? GL_SMOOTH : GL_FLAT);
    if (shading == Shading::Textured)
        g.enable(GL_TEXTURE_2D);
    else
        g.disable(GL_TEXTURE_2D);
    // Lighting is left as it was for Lit; prepareLights must follow prepare to enable it.
    if (shading != Shading::Lit) g.disable(GL_LIGHTING);
    g.clearColor(0, 0, 0);
}

template <class G>
void setLight(const G& g, int light, int pname, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    g.light(GL_LIGHT0 + light, pname, v);
}

// Lights in the screen's coordinates (the view's eye space): positional
// ones stand 100 to 150 pixels in front of the screen.
template <class G>
void prepareLights(const G& g, Lights lights) {
    g.enable(GL_LIGHTING);
    // All four lights are switched off first so that a scene using fewer lights does not keep a
    // previous scene's.
    for (int l = 0; l < 4; ++l) g.disable(GL_LIGHT0 + l);
    const float diffuse[4] = {0.8f, 0.7f, 0.9f, 1}, black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    g.material(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    // The specular colour is black except for the spot, so only that scene pays for specular
    // highlights.
    g.material(GL_FRONT_AND_BACK, GL_SPECULAR, lights == Lights::SpotWithSpecular ? white : black);
    g.material(GL_FRONT_AND_BACK, GL_SHININESS, 20.0f);
    switch (lights) {
        case Lights::OneDirectional:
            // A w of 0 makes this light directional.
            setLight(g, 0, GL_POSITION, 0.3f, -0.2f, 1, 0);
            setLight(g, 0, GL_DIFFUSE, 1, 1, 1, 1);
            g.enable(GL_LIGHT0);
            break;
        case Lights::FourPositional:
            for (int l = 0; l < 4; ++l) {
                // l % 2 picks x 80 or 240 and l / 2 picks y 60 or 180, placing one light over each
                // quarter's centre; the lights are tinted red, green, blue and grey.
                setLight(g, l, GL_POSITION, l % 2 ? 240.0f : 80.0f, l / 2 ? 180.0f : 60.0f, 100, 1);
                setLight(g, l, GL_DIFFUSE, l == 0 ? 0.6f : 0.2f, l == 1 ? 0.6f : 0.2f, l == 2 ? 0.6f : 0.2f, 1);
                g.light(GL_LIGHT0 + l, GL_LINEAR_ATTENUATION, 0.002f);
                g.enable(GL_LIGHT0 + l);
            }
            break;
        case Lights::SpotWithSpecular:
            setLight(g, 0, GL_POSITION, 160, 120, 150, 1);
            setLight(g, 0, GL_DIFFUSE, 1, 1, 1, 1);
            setLight(g, 0, GL_SPECULAR, 1, 1, 1, 1);
            setLight(g, 0, GL_SPOT_DIRECTION, 0, 0, -1, 0);
            g.light(GL_LIGHT0, GL_SPOT_CUTOFF, 40.0f);
            g.light(GL_LIGHT0, GL_SPOT_EXPONENT, 4.0f);
            g.light(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
            g.enable(GL_LIGHT0);
            break;
    }
}

// Unit normals leaning up to 60 degrees from the view direction, three a
// triangle.
std::vector<std::array<float, 3>> vertexNormals(size_t triangles, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<std::array<float, 3>> out(triangles * 3);
    for (auto& n : out) {
        // A lean of up to 0.866 (sin 60°) leaves z = sqrt(1 − lean²) ≥ 0.5, so every normal has
        // unit length and points towards the viewer.
        float angle = unit(random) * 6.2831853f, lean = unit(random) * 0.866f;
        n = {lean * std::cos(angle), lean * std::sin(angle), std::sqrt(1 - lean * lean)};
    }
    return out;
}

template <class G>
void submitLit(const G& g, const std::vector<Triangle>& tris, const std::vector<std::array<float, 3>>& normals) {
    // No colour is sent: the lit colour comes from the material and the lights.
    g.begin(GL_TRIANGLES);
    for (size_t i = 0; i < tris.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const std::array<float, 3>& n = normals[i * 3 + k];
            g.normal(n[0], n[1], n[2]);
            g.vertex(tris[i].x[k], tris[i].y[k], tris[i].z);
        }
    g.end();
}

template <class G>
void submit(const G& g, const std::vector<Triangle>& tris, Shading shading) {
    g.begin(GL_TRIANGLES);
    // Textured triangles get white once, before all vertices; flat ones take their first corner's
    // colour.
    if (shading == Shading::Textured) g.color(1, 1, 1);
    for (const Triangle& t : tris) {
        if (shading == Shading::Flat) g.color(t.rgb[0][0], t.rgb[0][1], t.rgb[0][2]);
        for (int k = 0; k < 3; ++k) {
            if (shading == Shading::Smooth) g.color(t.rgb[k][0], t.rgb[k][1], t.rgb[k][2]);
            if (shading == Shading::Textured) g.texCoord(t.s[k], t.t[k]);
            g.vertex(t.x[k], t.y[k], t.z);
        }
    }
    g.end();
}

// `triangles` and `pixels` divide the best round's time into rates; `rounds` is the number of
// alternations.
struct Scene {
    const char* name;
    double triangles, pixels;  // per round
    int rounds;
    // Draws one round through the given calls.
    std::function<void(const OursCalls&)> ours;
    std::function<void(const MesaCalls&)> mesa;
    double goal = 0;  // the ratio this scene should reach, 0 for none
};

template <class F>
double seconds(F f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A pixel matches when each RGB565 channel differs by at most 1 (0xF800 against 0xF000: red 31
// against 30, a match). `b` must hold at least as many pixels as `a`.
double matchingShare(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int dr = std::abs((a[i] >> 11) - (b[i] >> 11)), dg = std::abs(((a[i] >> 5) & 63) - ((b[i] >> 5) & 63)),
            db = std::abs((a[i] & 31) - (b[i] & 31));
        same += dr <= 1 && dg <= 1 && db <= 1;
    }
    return 100.0 * double(same) / double(a.size());
}

// callgrind's instruction count of this program's GL calls drawing
// `triangles` small flat triangles, or -1 when valgrind is not there.
double instructions(const char* self, int triangles) {
    // The pattern matches countedScene, which is kept out of line so that callgrind can find it.
    return callgrindInstructions(std::string(self) + " " + DRAWING_COUNT_OPTION + " " + std::to_string(triangles),
                                 "*countedScene*");
}

const int SMALL_COUNT = 20000;
const double SMALL_PIXELS = 100;

}  // namespace

// What the instruction count covers: the GL calls of the scene, nothing of
// the set-up or of making the triangles.
static __attribute__((noinline)) void countedScene(const std::vector<Triangle>& tris) {
    submit(OursCalls{}, tris, Shading::Flat);
}

// Seed 1 and SMALL_PIXELS give the same triangles as the timed small scene.
int countedDrawing(int triangles) {
    std::vector<uint16_t> frame(W * H);
    createScreenContext(W, H, frame.data());
    std::vector<Triangle> tris = smallTriangles(triangles, SMALL_PIXELS, 1);
    OursCalls g;
    prepare(g, Shading::Flat);
    g.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    countedScene(tris);
    shutdownRenderer();
    return 0;
}

int drawingFigures(const char* self) {
    // llvmpipe on the calling thread alone.
    setenv("LP_NUM_THREADS", "0", 1);
    // The variable is set before the Mesa context is made, so that the context is created with it.
    MesaGl mesa(W, H);
    if (!mesa.ready()) {
        std::printf("Mesa's off-screen library is not available: no drawing figures\n");
        return 1;
    }
    std::vector<uint16_t> frame(W * H);
    // Our renderer draws into `frame`, which is later compared with Mesa's pixels.
    createScreenContext(W, H, frame.data());
    OursCalls ours;
    MesaCalls theirs{&mesa};
    std::vector<uint8_t> texture = checkerTexture();
    // Both sides receive the same texture before any textured scene.
    ours.texture(texture.data());
    theirs.texture(texture.data());

    const std::vector<Triangle> small = smallTriangles(SMALL_COUNT, SMALL_PIXELS, 1);
    const std::vector<Triangle> large = largeTriangles(200);
    const std::vector<Triangle> listed = smallTriangles(2000, SMALL_PIXELS, 2);
    double smallPixels = 0, largePixels = 0, listedPixels = 0;
    for (const Triangle& t : small) smallPixels += area(t);
    for (const Triangle& t : large) largePixels += area(t);
    for (const Triangle& t : listed) listedPixels += area(t);

    // The lists are recorded once with flat state, outside the timing.
    unsigned ourList = ours.genLists(1), theirList = theirs.genLists(1);
    prepare(ours, Shading::Flat);
    prepare(theirs, Shading::Flat);
    ours.newList(ourList);
    submit(ours, listed, Shading::Flat);
    ours.endList();
    theirs.newList(theirList);
    submit(theirs, listed, Shading::Flat);
    theirs.endList();

    // The returned generic lambda serves both call types and sets its state up again each round,
    // since the lit scenes change it.
    auto drawing = [](const std::vector<Triangle>* tris, Shading shading) {
        return [tris, shading](const auto& g) {
            prepare(g, shading);
            g.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            submit(g, *tris, shading);
            g.finish();
        };
    };
    auto replay = [](unsigned list) {
        return [list](const auto& g) {
            prepare(g, Shading::Flat);
            g.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // 100 replays of 2000 triangles give the 200000 triangles and listedPixels * 100 that
            // the scene table states.
            for (int i = 0; i < 100; ++i) g.callList(list);
            g.finish();
        };
    };
    const std::vector<std::array<float, 3>> normals = vertexNormals(small.size(), 3);
    auto lit = [&small, &normals](Lights lights) {
        return [&small, &normals, lights](const auto& g) {
            prepare(g, Shading::Lit);
            prepareLights(g, lights);
            g.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            submitLit(g, small, normals);
            g.finish();
        };
    };
    auto clearing = [](const auto& g) {
        g.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        g.finish();
    };
    // Only the directional lit scene has a goal, a ratio above 1.0.
    const Scene scenes[] = {
        {"20000 small flat", SMALL_COUNT, smallPixels, 7, drawing(&small, Shading::Flat),
         drawing(&small, Shading::Flat)},
        {"20000 small smooth", SMALL_COUNT, smallPixels, 7, drawing(&small, Shading::Smooth),
         drawing(&small, Shading::Smooth)},
        {"20000 small textured", SMALL_COUNT, smallPixels, 7, drawing(&small, Shading::Textured),
         drawing(&small, Shading::Textured)},
        {"200 large flat", 200, largePixels, 7, drawing(&large, Shading::Flat), drawing(&large, Shading::Flat)},
        {"20000 lit, 1 directional", SMALL_COUNT, smallPixels, 7, lit(Lights::OneDirectional),
         lit(Lights::OneDirectional), 1.0},
        {"20000 lit, 4 positional", SMALL_COUNT, smallPixels, 7, lit(Lights::FourPositional),
         lit(Lights::FourPositional)},
        {"20000 lit, spot+specular", SMALL_COUNT, smallPixels, 7, lit(Lights::SpotWithSpecular),
         lit(Lights::SpotWithSpecular)},
        {"clear alone", 0, double(W) * H, 200, clearing, clearing},
        {"list of 2000 x 100", 200000, listedPixels * 100, 3, replay(ourList), replay(theirList)},
    };
    std::printf("\n%-25s %12s %12s %14s %14s %8s %9s  %s\n", "drawing at 320 x 240", "ours tri/s", "Mesa tri/s",
                "ours pixel/s", "Mesa pixel/s", "ratio", "same px %", "goal");
    for (const Scene& s : scenes) {
        // Rounds alternate between the two; the fastest of each counts.
        double best[2] = {1e30, 1e30};
        for (int r = 0; r < s.rounds; ++r) {
            best[0] = std::min(best[0], seconds([&] { s.ours(ours); }));
            best[1] = std::min(best[1], seconds([&] { s.mesa(theirs); }));
        }
        // Only the frames of each scene's last round are compared.
        double same = matchingShare(frame, mesa.pixels());
        // The clear scene has no triangles; its rate prints as 0 instead of dividing zero by a
        // time.
        auto rate = [](double n, double t) { return n > 0 ? n / t : 0.0; };
        // Mesa's best over ours: above 1 means ours is faster.
        const double ratio = best[1] / best[0];
        char goal[32] = "";
        if (s.goal > 0) std::snprintf(goal, sizeof goal, ">%.1f %s", s.goal, ratio > s.goal ? "met" : "missed");
        std::printf("%-25s %12.3g %12.3g %14.3g %14.3g %8.2f %9.1f  %s\n", s.name, rate(s.triangles, best[0]),
                    rate(s.triangles, best[1]), rate(s.pixels, best[0]), rate(s.pixels, best[1]), ratio, same, goal);
    }
    // The renderer is shut down here; the counted run makes its own in a separate process.
    shutdownRenderer();

    // Instruction counts of the GL calls alone (callgrind collects only
    // inside countedScene).
    const int counted = 4000;
    double total = instructions(self, counted);
    if (total < 0) {
        std::printf("valgrind not found: no instruction counts\n");
        return 0;
    }
    // The per-pixel figure also carries each triangle's fixed cost: 50000 instructions for a
    // 100-pixel triangle print as 500 per pixel.
    double perTriangle = total / counted, pixelsPerTriangle = smallPixels / SMALL_COUNT;
    std::printf("callgrind, small flat scene: %.0f instructions per triangle, %.1f per pixel "
                "(%.0f pixels a triangle)\n",
                perTriangle, perTriangle / pixelsPerTriangle, pixelsPerTriangle);
    return 0;
}
