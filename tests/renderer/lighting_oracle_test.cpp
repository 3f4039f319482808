// Lit drawing through the GL calls against Mesa's off-screen library given
// the same calls: a bumpy surface of smooth-shaded triangles seen from above
// under directional, positional, attenuated and spot lights, with specular
// highlights, two-sided lighting, the local viewer, colour material and a
// display list. Vertices sit on pixel centres, so both implementations
// interpolate the same vertex colours over the same pixels. Intended
// differences, which the scenes keep out of the way:
//  - two-sided lighting folds the sign per vertex (the back of a surface is
//    lit as its front) and always uses the front material, where Mesa picks
//    the material and the normal's sign by the triangle's facing; the
//    scenes give both sides one material and normals that face out of the
//    side the triangle shows;
//  - a spot light's ambient part is cut off by the cone only for vertices
//    the light falls on; the scenes' spot lights have no ambient part;
//  - specular powers come from a table of 1025 cosines, floored to an
//    entry, so highlights may be a few steps apart;
//  - every light starts with white diffuse and specular colours, where
//    Mesa starts lights other than light 0 black; the scenes set them;
//  - enabling colour material copies nothing until the next colour, where
//    Mesa copies the current colour at once; the scenes give each vertex
//    its colour.
#include "mesa_oracle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa\nleak:libgallium\nleak:libglapi\nleak:libLLVM\n";
}

namespace {

constexpr int W = 320, H = 240;

int steps(uint16_t a, uint16_t b) {
    return std::max({std::abs((a >> 11) - (b >> 11)), std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
                     std::abs((a & 31) - (b & 31))});
}

// How far apart two frames are over the pixels whose whole 3 x 3
// neighbourhood is drawn in both (the interiors).
struct Agreement {
    int compared = 0, withinOne = 0, worst = 0;
    double shareWithinOne() const { return double(withinOne) / compared; }
};

Agreement agreement(const std::vector<uint16_t>& ours, const std::vector<uint16_t>& mesa) {
    Agreement a;
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            bool inside = true;
            for (int dy = -1; dy <= 1 && inside; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && ours[(y + dy) * W + x + dx] != 0 && mesa[(y + dy) * W + x + dx] != 0;
            if (!inside) continue;
            int d = steps(ours[y * W + x], mesa[y * W + x]);
            ++a.compared;
            a.withinOne += d <= 1;
            a.worst = std::max(a.worst, d);
        }
    return a;
}

std::string describe(const Agreement& a) {
    return std::to_string(a.compared) + " compared, " + std::to_string(a.withinOne) + " within 1 step, worst " +
           std::to_string(a.worst);
}

// Pixels of the rectangle [x0, x1) x [y0, y1) (by default the surface's
// inside) that differ by more than `threshold` steps between two frames.
int changed(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int threshold, int x0 = 12,
            int x1 = 308, int y0 = 12, int y1 = 228) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += steps(a[y * W + x], b[y * W + x]) > threshold;
    return n;
}

constexpr int SURFACE_INSIDE = 296 * 216;

// A grid of 15 x 11 cells of 20 pixels on pixel centres, each cell two
// triangles, with the normals of the height field 18 sin(x / 23) cos(y / 19)
// and a colour per vertex.
struct MeshVertex {
    float x, y, n[3], rgb[3];
};

MeshVertex meshVertex(int i, int j) {
    MeshVertex v;
    v.x = 10.5f + 20.0f * float(i);
    v.y = 10.5f + 20.0f * float(j);
    double dx = 18.0 / 23 * std::cos(v.x / 23.0) * std::cos(v.y / 19.0);
    double dy = -18.0 / 19 * std::sin(v.x / 23.0) * std::sin(v.y / 19.0);
    double length = std::sqrt(dx * dx + dy * dy + 1);
    v.n[0] = float(-dx / length), v.n[1] = float(-dy / length), v.n[2] = float(1 / length);
    v.rgb[0] = float(i) / 15, v.rgb[1] = float(j) / 11, v.rgb[2] = float((i * 7 + j * 3) % 10) / 9;
    return v;
}

struct MeshOptions {
    bool colours = false;       // a glColor before each vertex
    bool backOnTheRight = false;  // the right half wound clockwise, its normals turned away
};

// The triangles are wound counter-clockwise on the screen (their front),
// unless turned round on the right half.
template <class G>
void submitMesh(const G& g, MeshOptions options = {}) {
    g.begin(GL_TRIANGLES);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 15; ++i) {
            const MeshVertex corners[4] = {meshVertex(i, j), meshVertex(i, j + 1), meshVertex(i + 1, j + 1),
                                           meshVertex(i + 1, j)};
            const int order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
            const bool back = options.backOnTheRight && i >= 8;
            for (int k : order[back]) {
                const MeshVertex& v = corners[k];
                if (options.colours) g.color(v.rgb[0], v.rgb[1], v.rgb[2]);
                float sign = back ? -1.0f : 1.0f;
                g.normal(sign * v.n[0], sign * v.n[1], sign * v.n[2]);
                g.vertex(v.x, v.y, 0);
            }
        }
    g.end();
}

template <class G>
void light(const G& g, int l, int pname, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    g.light(l, pname, v);
}

// Light 0's colours for another light.
template <class G>
void white(const G& g, int l) {
    light(g, l, GL_DIFFUSE, 1, 1, 1, 1);
    light(g, l, GL_SPECULAR, 1, 1, 1, 1);
}

template <class G>
void material(const G& g, int pname, float r, float gr, float b) {
    const float v[4] = {r, gr, b, 1};
    g.material(GL_FRONT_AND_BACK, pname, v);
}

template <class G>
void shiny(const G& g, float shininess) {
    material(g, GL_SPECULAR, 1, 1, 1);
    g.material(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}

class LightingOracle : public MesaOracle {
protected:
    // Both get the same calls: an orthographic view from 200 above the
    // middle of the screen (object (x, y, 0) is pixel (x, y) from the top
    // left, the eye at object (160, 120, 200)), smooth shading, lighting
    // on, the depth test and a black clear; the scene sets its lights in
    // object coordinates.
    template <class Scene>
    void draw(Scene scene) {
        auto run = [&](const auto& g) {
            g.viewport(0, 0, W, H);
            g.matrixMode(GL_PROJECTION);
            g.loadIdentity();
            g.ortho(-160, 160, 120, -120, 100, 300);
            g.matrixMode(GL_MODELVIEW);
            g.loadIdentity();
            g.translate(-160, -120, -200);
            g.depthTest();
            g.shadeModel(GL_SMOOTH);
            g.enable(GL_LIGHTING);
            g.clearColor(0, 0, 0);
            g.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            scene(g);
            g.finish();
        };
        onBoth(run);
    }
};

TEST_F(LightingOracle, TheDefaultLightAndMaterialOnAFlatTriangle) {
    draw([](const auto& g) {
        g.shadeModel(GL_FLAT);
        g.enable(GL_LIGHT0);
        g.begin(GL_TRIANGLES);
        g.normal(0, 0, 1);
        g.vertex(20.5f, 20.5f, 0);
        g.vertex(60.5f, 210.5f, 0);
        g.vertex(290.5f, 100.5f, 0);
        g.end();
    });
    // 0.2 x 0.2 ambient plus 0.8 diffuse: 0.84 in every channel.
    int covered = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == 0) continue;
        ++covered;
        ASSERT_EQ(frame[i], 0xD6BA) << "pixel " << i % W << "," << i / W;
    }
    EXPECT_GT(covered, 20000);
    int theirCovered = 0;
    for (uint16_t p : theirs()) {
        if (p == 0) continue;
        ++theirCovered;
        ASSERT_EQ(p, 0xD6BA);
    }
    EXPECT_NEAR(theirCovered, covered, covered / 50);
}

TEST_F(LightingOracle, AmbientAndDiffuseAgreeWithinOneStep) {
    draw([](const auto& g) {
        light(g, GL_LIGHT0, GL_POSITION, -0.3f, 0.4f, 1, 0);
        light(g, GL_LIGHT0, GL_AMBIENT, 0.1f, 0.2f, 0.3f, 1);
        light(g, GL_LIGHT0, GL_DIFFUSE, 0.9f, 0.8f, 0.6f, 1);
        material(g, GL_AMBIENT, 0.3f, 0.25f, 0.2f);
        material(g, GL_DIFFUSE, 0.7f, 0.9f, 0.5f);
        material(g, GL_EMISSION, 0.05f, 0, 0.1f);
        g.enable(GL_LIGHT0);
        submitMesh(g);
    });
    Agreement a = agreement(frame, theirs());
    EXPECT_GT(a.compared, 280 * 200);
    EXPECT_LE(a.worst, 1) << describe(a);
}

TEST_F(LightingOracle, SpecularHighlightsAgreeWithinThreeSteps) {
    std::vector<uint16_t> matte;
    for (bool specular : {false, true}) {
        draw([&](const auto& g) {
            light(g, GL_LIGHT0, GL_POSITION, 0.3f, -0.2f, 1, 0);
            material(g, GL_DIFFUSE, 0.5f, 0.4f, 0.6f);
            if (specular) shiny(g, 30);
            g.enable(GL_LIGHT0);
            submitMesh(g);
        });
        if (!specular) matte = frame;
    }
    Agreement a = agreement(frame, theirs());
    EXPECT_LE(a.worst, 3) << describe(a);
    EXPECT_GE(a.shareWithinOne(), 0.99) << describe(a);
    EXPECT_GT(changed(frame, matte, 6), 5000) << "the highlights show";
}

TEST_F(LightingOracle, PositionalAttenuatedAndSpotLights) {
    struct {
        const char* name;
        float position[4];
        float constant, linear, quadratic;
        float spot[3], cutoff, exponent;
        bool specular;
    } cases[] = {
        {"positional", {160, 120, 150, 1}, 1, 0, 0, {0, 0, -1}, 180, 0, false},
        {"attenuated", {80, 60, 120, 1}, 0.3f, 0.003f, 0.00002f, {0, 0, -1}, 180, 0, false},
        {"spot", {120, 100, 180, 1}, 1, 0, 0, {0.3f, 0.1f, -1}, 25, 6, false},
        {"spot with specular", {200, 140, 160, 1}, 1, 0.001f, 0, {-0.2f, -0.1f, -1}, 40, 2, true},
    };
    for (auto& k : cases) {
        std::vector<uint16_t> unlit;
        for (bool on : {false, true}) {
            draw([&](const auto& g) {
                g.light(GL_LIGHT1, GL_POSITION, k.position);
                white(g, GL_LIGHT1);
                g.light(GL_LIGHT1, GL_CONSTANT_ATTENUATION, k.constant);
                g.light(GL_LIGHT1, GL_LINEAR_ATTENUATION, k.linear);
                g.light(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, k.quadratic);
                g.light(GL_LIGHT1, GL_SPOT_DIRECTION, k.spot);
                g.light(GL_LIGHT1, GL_SPOT_CUTOFF, k.cutoff);
                g.light(GL_LIGHT1, GL_SPOT_EXPONENT, k.exponent);
                material(g, GL_DIFFUSE, 0.8f, 0.7f, 0.9f);
                if (k.specular)
                    shiny(g, 12);
                else
                    material(g, GL_SPECULAR, 0, 0, 0);
                if (on)
                    g.enable(GL_LIGHT1);
                else
                    g.disable(GL_LIGHT1);
                submitMesh(g);
            });
            if (!on) unlit = frame;
        }
        Agreement a = agreement(frame, theirs());
        EXPECT_LE(a.worst, k.specular ? 3 : 1) << k.name << ": " << describe(a);
        EXPECT_GE(a.shareWithinOne(), 0.99) << k.name << ": " << describe(a);
        EXPECT_GT(changed(frame, unlit, 3), 5000) << k.name << ": the light shows";
        if (k.cutoff < 180) {
            EXPECT_GT(SURFACE_INSIDE - changed(frame, unlit, 0), 5000) << k.name << ": outside the cone";
        }
    }
}

TEST_F(LightingOracle, SeveralLightsAddUp) {
    draw([](const auto& g) {
        light(g, GL_LIGHT0, GL_POSITION, 1, 0, 1, 0);
        light(g, GL_LIGHT0, GL_DIFFUSE, 0.6f, 0, 0, 1);
        light(g, GL_LIGHT2, GL_POSITION, 60, 180, 80, 1);
        light(g, GL_LIGHT2, GL_DIFFUSE, 0, 0.7f, 0.2f, 1);
        light(g, GL_LIGHT0 + 5, GL_POSITION, 260, 40, 60, 1);
        light(g, GL_LIGHT0 + 5, GL_DIFFUSE, 0.1f, 0.2f, 0.9f, 1);
        g.light(GL_LIGHT0 + 5, GL_LINEAR_ATTENUATION, 0.004f);
        for (int l : {GL_LIGHT0, GL_LIGHT2, GL_LIGHT0 + 5}) g.enable(l);
        submitMesh(g);
    });
    Agreement a = agreement(frame, theirs());
    EXPECT_LE(a.worst, 1) << describe(a);
}

TEST_F(LightingOracle, TwoSidedLightingLightsBackFacesAsMesaDoes) {
    std::vector<uint16_t> oneSided;
    for (bool twoSided : {false, true}) {
        draw([&](const auto& g) {
            g.lightModel(GL_LIGHT_MODEL_TWO_SIDE, twoSided ? 1 : 0);
            light(g, GL_LIGHT0, GL_POSITION, -0.2f, 0.3f, 1, 0);
            material(g, GL_DIFFUSE, 0.9f, 0.6f, 0.3f);
            shiny(g, 20);
            g.enable(GL_LIGHT0);
            submitMesh(g, {false, true});
        });
        if (!twoSided) oneSided = frame;
        Agreement a = agreement(frame, theirs());
        EXPECT_LE(a.worst, 3) << twoSided << ": " << describe(a);
        EXPECT_GE(a.shareWithinOne(), 0.99) << twoSided << ": " << describe(a);
    }
    // The right half, seen from behind, is lit only with two-sided lighting.
    EXPECT_GT(changed(frame, oneSided, 3, 175, 308), 133 * 216 * 9 / 10);
    EXPECT_EQ(changed(frame, oneSided, 0, 12, 165), 0) << "the front faces stay as they were";
}

TEST_F(LightingOracle, TheLocalViewerMovesTheHighlights) {
    std::vector<uint16_t> distant;
    for (bool local : {false, true}) {
        draw([&](const auto& g) {
            g.lightModel(GL_LIGHT_MODEL_LOCAL_VIEWER, local ? 1 : 0);
            light(g, GL_LIGHT0, GL_POSITION, 0.2f, 0.2f, 1, 0);
            light(g, GL_LIGHT1, GL_POSITION, 100, 160, 120, 1);
            white(g, GL_LIGHT1);
            material(g, GL_DIFFUSE, 0.4f, 0.4f, 0.4f);
            shiny(g, 40);
            g.enable(GL_LIGHT0);
            g.enable(GL_LIGHT1);
            submitMesh(g);
        });
        if (!local) distant = frame;
        Agreement a = agreement(frame, theirs());
        EXPECT_LE(a.worst, 3) << local << ": " << describe(a);
        EXPECT_GE(a.shareWithinOne(), 0.99) << local << ": " << describe(a);
    }
    EXPECT_GT(changed(frame, distant, 3), 3000);
}

TEST_F(LightingOracle, ColourMaterialTakesTheCurrentColour) {
    struct {
        int face, mode;
    } cases[] = {{GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE}, {GL_FRONT, GL_DIFFUSE}, {GL_FRONT_AND_BACK, GL_EMISSION}};
    for (auto& k : cases) {
        draw([&](const auto& g) {
            light(g, GL_LIGHT0, GL_POSITION, 0.3f, 0.3f, 1, 0);
            light(g, GL_LIGHT0, GL_AMBIENT, 0.3f, 0.3f, 0.3f, 1);
            material(g, GL_DIFFUSE, 0.3f, 0.3f, 0.3f);
            g.enable(GL_LIGHT0);
            g.colorMaterial(k.face, k.mode);
            g.enable(GL_COLOR_MATERIAL);
            submitMesh(g, {true, false});
            g.disable(GL_COLOR_MATERIAL);
        });
        Agreement a = agreement(frame, theirs());
        EXPECT_LE(a.worst, 1) << k.mode << ": " << describe(a);
        EXPECT_GT(a.compared, 280 * 200);
    }
}

TEST_F(LightingOracle, ALitDisplayListDrawsAsTheCallsDoAndAsMesaDoes) {
    auto lights = [](const auto& g) {
        light(g, GL_LIGHT0, GL_POSITION, 140, 90, 100, 1);
        g.light(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.00003f);
        g.enable(GL_LIGHT0);
    };
    draw([&](const auto& g) {
        lights(g);
        shiny(g, 16);
        submitMesh(g);
    });
    const std::vector<uint16_t> immediate = frame;
    draw([&](const auto& g) {
        lights(g);
        unsigned list = g.genLists(1);
        g.newList(list);
        shiny(g, 16);  // materials are recorded too
        submitMesh(g);
        g.endList();
        material(g, GL_SPECULAR, 0, 0, 0);
        g.callList(list);
    });
    EXPECT_TRUE(frame == immediate);
    Agreement a = agreement(frame, theirs());
    EXPECT_LE(a.worst, 3) << describe(a);
    EXPECT_GE(a.shareWithinOne(), 0.99) << describe(a);
}

}  // namespace
