// The scene's lights, fog and shading state: what Vantrel3D::setLight leaves
// in the renderer's light sources for each kind of light, the light mask
// and the shading light's ids, the debug marks, the fog a call asks for,
// and a lit sphere drawn after setLight beside Mesa's off-screen library
// given the GL calls that light stands for.
#include "engine3d/scene_lights.h"
#include "engine3d/scene_state.h"
#include "graphics2d/colour.h"
#include "renderer/context.h"
#include "renderer/fixed_point.h"
#include "renderer/gl.h"
#include "tests/engine3d/compiled_records.h"
#include "tests/engine3d/scene_fixture.h"
#include "tests/engine3d/sphere_mesh.h"
#include "tests/renderer/mesa_gl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr int W = 320, H = 240;

GLContext* gl() { return getCurrentContext(); }

int modelviewDepth() { return static_cast<int>(gl()->matrix_stack_ptr[0] - gl()->matrix_stack[0]); }

void expectVector(const FixedVector4& v, const float (&want)[4], const std::string& what) {
    const double got[4] = {fixedToDouble(v.x), fixedToDouble(v.y), fixedToDouble(v.z), fixedToDouble(v.w)};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << what << " [" << i << "]";
}

int steps(uint16_t a, uint16_t b) {
    return std::max({std::abs((a >> 11) - (b >> 11)), std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
                     std::abs((a & 31) - (b & 31))});
}

int differing(const Frame& a, const Frame& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

class SceneLights : public SceneTest {};

TEST_F(SceneLights, EachKindOfLightReachesTheRendererAsItsCallsSay) {
    // Under a view that turns by 90 degrees about x and moves by (10, 20,
    // 30), so that positions and directions show that the renderer got them
    // through the modelview: (x, y, z, w) lands at (x + 10w, -z + 20w,
    // y + 30w, w).
    const uint32_t colour = 0x336699;
    const float diffuse[4] = {0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1};
    const float black[4] = {0, 0, 0, 1};
    struct Case {
        const char* name;
        float p[3], d[3], cutoff;
        float position[4];  // in eye space
        bool blackHighlight;
        float rendererCutoff;
        float spotDirection[3];  // as passed, for spots only
    } cases[] = {
        {"position and direction all 0", {0, 0, 0}, {0, 0, 0}, 45, {0, -1, 0, 0}, true, 180, {}},
        {"directional, from -d", {5, 5, 5}, {0, 0, -2}, 180, {0, -1, 0, 0}, true, 180, {}},
        {"directional, short d kept as it is", {1, 1, 1}, {0.0001f, 0, 0}, 180, {-0.0001f, 0, 0, 0}, true, 180, {}},
        {"point light above 90", {1, 2, 3}, {0, 0, 1}, 90.5f, {11, 17, 32, 1}, false, 180, {}},
        {"point light at 179", {1, 2, 3}, {0, 0, 1}, 179, {11, 17, 32, 1}, false, 180, {}},
        {"spot at 90", {-4, 0, 2}, {0, 3, 4}, 90, {6, 18, 30, 1}, false, 90, {0, 0.6f, 0.8f}},
        {"spot at 30", {-4, 0, 2}, {0, 0, -7}, 30, {6, 18, 30, 1}, false, 30, {0, 0, -1}},
        {"negative cutoff: a spot of 0", {-4, 0, 2}, {2, 0, 0}, -5, {6, 18, 30, 1}, false, 0, {1, 0, 0}},
        {"NaN cutoff: a spot of 0", {-4, 0, 2}, {2, 0, 0}, NaN, {6, 18, 30, 1}, false, 0, {1, 0, 0}},
    };
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(10, 20, 30);
    glRotatef(90, 1, 0, 0);
    const int depth = modelviewDepth();
    int32_t id = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int l = id % 8;
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glMatrixMode(GL_PROJECTION);  // setLight works on the modelview whatever is current
        scene->setLight(id, colour, k.p[0], k.p[1], k.p[2], k.d[0], k.d[1], k.d[2], k.cutoff, 0);
        const LightSource& s = gl()->light_sources[l];
        expectVector(s.position, k.position, "position");
        expectVector(s.diffuse, diffuse, "diffuse");
        expectVector(s.specular, k.blackHighlight ? black : diffuse, "highlight colour");
        EXPECT_NEAR(fixedToDouble(s.spot_cutoff), k.rendererCutoff, 1e-6);
        if (k.rendererCutoff <= 90) {
            const FixedVector3& d = s.spot_direction;
            const double got[3] = {fixedToDouble(d.x), fixedToDouble(d.y), fixedToDouble(d.z)};
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], k.spotDirection[i], 1e-5) << "spot direction";
        }
        EXPECT_TRUE(s.enabled);
        EXPECT_TRUE(scene->lightMask & (1u << l));
        EXPECT_TRUE(gl()->lighting_on);
        EXPECT_TRUE(gl()->color_material_on);
        EXPECT_EQ(gl()->color_material_face, GL_FRONT_AND_BACK);
        EXPECT_EQ(gl()->color_material_mode, GL_DIFFUSE);
        EXPECT_EQ(gl()->matrix_index, 0) << "left on the modelview";
        EXPECT_EQ(modelviewDepth(), depth);
        id += 9;  // 9, 18, ... reach every light in turn
    }
}

TEST_F(SceneLights, TheLightMaskFollowsTheLightsSwitchedOnAndOff) {
    auto on = [&](int32_t id) { scene->setLight(id, 0xFFFFFF, 1, 2, 3, 0, 0, -1, 120, 0); };
    auto off = [&](int32_t id) { scene->setLight(id, 0xFFFFFF, 1, 2, 3, 0, 0, -1, 0, 0); };
    on(9);
    EXPECT_EQ(scene->lightMask, 0x02) << "9 is light 1";
    EXPECT_TRUE(gl()->light_sources[1].enabled);
    on(INT32_MAX);
    EXPECT_EQ(scene->lightMask, 0x82);
    EXPECT_TRUE(gl()->light_sources[7].enabled);
    off(1);
    EXPECT_FALSE(gl()->light_sources[1].enabled);
    EXPECT_EQ(scene->lightMask, 0x80);
    EXPECT_TRUE(gl()->lighting_on) << "light 7 still shines";
    off(15);
    EXPECT_EQ(scene->lightMask, 0);
    EXPECT_FALSE(gl()->lighting_on) << "the last light off switches lighting off";
    glEnable(GL_LIGHTING);
    off(4);
    EXPECT_EQ(scene->lightMask, 0);
    EXPECT_FALSE(gl()->lighting_on) << "a light never on, with none on, still switches lighting off";
    EXPECT_FALSE(gl()->light_sources[4].enabled);
}

TEST_F(SceneLights, NegativeIdsSetTheShadingLightAndTouchNoRendererLight) {
    struct {
        int32_t id;
        float cutoff;
        uint8_t shadingOn, shadingMode, frameFlag;
    } cases[] = {
        {-1, 1, 1, 1, 7},  {-3, 1, 1, 3, 1},   {-3, 0, 0, 3, 0},        {-5, 2, 1, 2, 7},
        {-2, NaN, 1, 2, 7}, {-1, 0, 0, 1, 7}, {INT32_MIN, -4, 1, 2, 7},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.id) + " cutoff " + std::to_string(k.cutoff));
        scene->setFrameFlag(7);
        scene->setLight(k.id, 0xFFFFFF, 1, 2, 3, 4, 5, 6, k.cutoff, 1);
        EXPECT_EQ(scene->shadingOn, k.shadingOn);
        EXPECT_EQ(scene->shadingMode, k.shadingMode);
        EXPECT_EQ(scene->frameFlag, k.frameFlag);
        EXPECT_EQ(scene->lightMask, 0);
        EXPECT_FALSE(gl()->lighting_on);
        for (int l = 0; l < 8; ++l) EXPECT_FALSE(gl()->light_sources[l].enabled) << l;
    }
}

TEST_F(SceneLights, ALightAtTheCameraShinesFromTheEyeTowardTheOrigin) {
    const float green[4] = {0, 1, 0, 1}, black[4] = {0, 0, 0, 1};
    auto expectDirectional = [&](const float (&position)[4]) {
        const LightSource& s = gl()->light_sources[2];
        expectVector(s.position, position, "position");
        expectVector(s.diffuse, green, "diffuse");
        expectVector(s.specular, black, "highlight colour");
        EXPECT_EQ(fixedToDouble(s.spot_cutoff), 180);
    };
    // With the view as the modelview the light is given in world space; a
    // camera looking at the origin sees it come from straight behind
    // itself, whatever its place.
    const float eyes[][3] = {{0, 0, 10}, {3, 0, -4}, {-20, 35, 6}};
    for (auto& e : eyes) {
        SCOPED_TRACE(std::to_string(e[0]) + "," + std::to_string(e[1]) + "," + std::to_string(e[2]));
        scene->setup3d(1, 1000, 60);
        scene->setCamera(e[0], e[1], e[2], 0, 0, 0);
        scene->setLightAtCamera(2, 0x00FF00);
        expectDirectional({0, 0, 1, 0});
    }
    // Under an identity modelview the eye-space position is the world one.
    struct {
        float eye[3];
        float position[4];
    } cases[] = {
        {{0, 0, 10}, {0, 0, 1, 0}},
        {{3, 0, -4}, {0.6f, 0, -0.8f, 0}},
        {{0, 0, 0}, {0, 0, 1, 0}},  // no direction: the light from the front
    };
    for (auto& k : cases) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        std::copy(k.eye, k.eye + 3, scene->eye);
        scene->setLightAtCamera(2, 0x00FF00);
        expectDirectional(k.position);
    }
}

TEST_F(SceneLights, FogSettingsForEachCall) {
    struct {
        const char* name;
        uint32_t colour;
        int32_t exponential;
        float a, b;
        FogSettings want;
    } cases[] = {
        {"off", FOG_OFF_COLOUR, 1, 0.5f, 2, {false, 0, 0, 0, 0, {0, 0, 0, 0}}},
        {"exponential", 0x0000FF, 1, 0.05f, 9, {true, 0x0800, 0.05f, 0, 0, {1, 0, 0, 0}}},
        {"any non-zero flag is exponential", 0xFF0000, -1, 0.2f, 0, {true, 0x0800, 0.2f, 0, 0, {0, 0, 1, 0}}},
        {"linear", 0x00FF00, 0, 10, 200, {true, GL_LINEAR, 0, 10, 200, {0, 1, 0, 0}}},
        {"linear, both 0: the setup's range", 0x808080, 0, 0, 0,
         {true, GL_LINEAR, 0, 1.5f, 750, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 0}}},
        {"linear from 0", 0x000000, 0, 0, 5, {true, GL_LINEAR, 0, 0, 5, {0, 0, 0, 0}}},
        {"the top byte plays no part", 0xFE0000FF, 0, 1, 2, {true, GL_LINEAR, 0, 1, 2, {1, 0, 0, 0}}},
        {"one below off is white fog", 0xFFFFFFFE, 0, 1, 2,
         {true, GL_LINEAR, 0, 1, 2, {254 / 255.0f, 1, 1, 0}}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        const FogSettings f = fogSettingsFor(k.colour, k.exponential, k.a, k.b, 1.5f, 750);
        EXPECT_EQ(f.on, k.want.on);
        if (!f.on) continue;
        EXPECT_EQ(f.mode, k.want.mode);
        EXPECT_FLOAT_EQ(f.density, k.want.density);
        EXPECT_FLOAT_EQ(f.start, k.want.start);
        EXPECT_FLOAT_EQ(f.end, k.want.end);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(f.colour[i], k.want.colour[i]) << i;
    }
}

TEST_F(SceneLights, SpotCutoffsTheRendererAccepts) {
    struct {
        float given, want;
    } cases[] = {{0, 0},     {45, 45},  {90, 90},   {90.5f, 90}, {179, 90},          {180, 180}, {181, 90},
                 {-5, 0},    {-180, 0}, {NaN, 0},   {-0.0f, 0},  {INFINITY, 90},     {-INFINITY, 0}};
    for (auto& k : cases) EXPECT_EQ(spotCutoff(k.given), k.want) << k.given;
}

// A lat-long sphere of radius 100 about the origin, its faces wound
// counter-clockwise from outside, with normals and a colour per vertex.
template <class Calls>
void sphere(const Calls& g) {
    constexpr int RINGS = 24, SEGMENTS = 36;
    auto vertex = [&](int ring, int segment) {
        const double theta = M_PI * ring / RINGS, phi = 2 * M_PI * segment / SEGMENTS;
        const float n[3] = {float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                            float(std::sin(theta) * std::sin(phi))};
        g.color(0.6f + 0.4f * n[0], 0.7f, 0.6f + 0.4f * n[1]);
        g.normal(n[0], n[1], n[2]);
        g.vertex(100 * n[0], 100 * n[1], 100 * n[2]);
    };
    g.begin(GL_TRIANGLES);
    for (int r = 0; r < RINGS; ++r)
        for (int s = 0; s < SEGMENTS; ++s) {
            const int quad[6][2] = {{r, s}, {r + 1, s + 1}, {r + 1, s}, {r, s}, {r, s + 1}, {r + 1, s + 1}};
            for (auto& v : quad) vertex(v[0], v[1]);
        }
    g.end();
}

// An orthographic view of the sphere from 500 along z, a white material
// highlight so that a light's highlight colour shows.
template <class Calls>
void prepareSphereView(const Calls& g) {
    g.viewport(0, 0, W, H);
    g.matrixMode(GL_PROJECTION);
    g.loadIdentity();
    g.ortho(-160, 160, -120, 120, 1, 1000);
    g.matrixMode(GL_MODELVIEW);
    g.loadIdentity();
    g.translate(0, 0, -500);
    g.depthTest();
    g.enable(GL_CULL_FACE);
    g.shadeModel(GL_SMOOTH);
    g.clearColor(0, 0, 0);
    g.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float white[4] = {1, 1, 1, 1};
    g.material(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    g.material(GL_FRONT_AND_BACK, GL_SHININESS, 20.0f);
}

// How far apart two frames are over the pixels whose 3 x 3 neighbourhood
// both drew. The renderer snaps vertices to whole pixels, so a colour may sit
// a pixel away from where Mesa puts it: `worstNearby` takes for every pixel
// the closest colour within one pixel in the other frame, both ways.
struct Agreement {
    int compared = 0, withinOne = 0, worst = 0, worstNearby = 0;
    std::string text() const {
        return std::to_string(compared) + " compared, " + std::to_string(withinOne) + " within one step, worst " +
               std::to_string(worst) + ", worst within a pixel " + std::to_string(worstNearby);
    }
};

int closestNearby(const Frame& frame, int x, int y, uint16_t value) {
    int best = INT_MAX;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) best = std::min(best, steps(frame[(y + dy) * W + x + dx], value));
    return best;
}

Agreement agreement(const Frame& ours, const Frame& theirs) {
    Agreement a;
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x) {
            bool inside = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && ours[(y + dy) * W + x + dx] != 0 && theirs[(y + dy) * W + x + dx] != 0;
            if (!inside) continue;
            const int d = steps(ours[y * W + x], theirs[y * W + x]);
            ++a.compared;
            a.withinOne += d <= 1;
            a.worst = std::max(a.worst, d);
            a.worstNearby = std::max({a.worstNearby, closestNearby(theirs, x, y, ours[y * W + x]),
                                      closestNearby(ours, x, y, theirs[y * W + x])});
        }
    return a;
}

TEST_F(SceneLights, ALitSphereAgreesWithMesaGivenTheLightsCalls) {
    setenv("LP_NUM_THREADS", "0", 0);
    struct Case {
        const char* name;
        uint32_t colour;
        float p[3], d[3], cutoff;
        // What Mesa is given for that light.
        float position[4], highlight[4], spotDirection[3], spotCutoff;
        int worst;  // steps within a pixel; highlights come from a table of cosines
        double share;  // within one step in place; a spot's rim is sharp
    } cases[] = {
        {"directional", 0xC0E0FF, {0, 0, 0}, {-0.5f, -0.4f, -1}, 180,
         {0.5f / 1.1874342f, 0.4f / 1.1874342f, 1 / 1.1874342f, 0}, {0, 0, 0, 1}, {0, 0, -1}, 180, 1, 0.99},
        {"from the front", 0xFFFFFF, {0, 0, 0}, {0, 0, 0}, 30, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, -1}, 180, 1, 0.99},
        {"point", 0x80FFFF, {-150, 120, 250}, {0, 0, 0}, 120, {-150, 120, 250, 1},
         {1, 1, 128 / 255.0f, 1}, {0, 0, -1}, 180, 2, 0.99},
        {"spot", 0xFFFFFF, {40, -30, 400}, {-0.1f, 0.1f, -1}, 12, {40, -30, 400, 1}, {1, 1, 1, 1},
         {-0.1f / 1.00995f, 0.1f / 1.00995f, -1 / 1.00995f}, 12, 2, 0.97},
    };
    MesaGl mesa(W, H);
    ASSERT_TRUE(mesa.ready()) << "the off-screen library could not be loaded and set up";
    MesaCalls theirs{&mesa};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        prepareSphereView(OursCalls{});
        prepareSphereView(theirs);

        sphere(OursCalls{});
        const Frame unlit = backPixels();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene->setLight(0, k.colour, k.p[0], k.p[1], k.p[2], k.d[0], k.d[1], k.d[2], k.cutoff, 0);
        sphere(OursCalls{});
        const Frame ours = backPixels();

        float diffuse[4];
        lightColour(k.colour, 1, diffuse);
        mesa.Enable(GL_LIGHTING);
        mesa.Enable(GL_LIGHT0);
        mesa.ColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        mesa.Enable(GL_COLOR_MATERIAL);
        mesa.Lightfv(GL_LIGHT0, GL_POSITION, k.position);
        mesa.Lightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        mesa.Lightfv(GL_LIGHT0, GL_SPECULAR, k.highlight);
        mesa.Lightfv(GL_LIGHT0, GL_SPOT_DIRECTION, k.spotDirection);
        mesa.Lightf(GL_LIGHT0, GL_SPOT_CUTOFF, k.spotCutoff);
        sphere(theirs);
        mesa.Finish();

        const Agreement a = agreement(ours, mesa.pixels());
        EXPECT_GT(a.compared, 25000) << a.text();
        EXPECT_LE(a.worstNearby, k.worst) << a.text();
        EXPECT_GE(a.withinOne, a.compared * k.share) << a.text();
        EXPECT_GT(differing(ours, unlit), 20000) << "the light shows";
    }
}

TEST_F(SceneLights, ALitScenePartOnThePresentedFrameAgreesWithMesa) {
    // A sphere as slot 7's one scene part, under the scene state's setup and
    // camera, lit by a point light and a directional one, drawn with its
    // normals and presented; Mesa gets the renderer's matrices, the calls
    // those two lights stand for and the part's triangles.
    ObjectSlot& s = *scene->slot(7);
    s.meshes.add(MeshObjectX());
    buildSphereMesh(s.meshes.data[0], 90, 24, 32, 1);
    s.exists = 1;
    s.isScene = 1;
    scene->setup3d(1, 1000, 60);
    scene->setCamera(30, 40, 250, 0, 0, 0);
    float projection[16], view[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    scene->setLight(0, 0x80FFFF, -150, 120, 250, 0, 0, 0, 120, 0);
    scene->setLight(9, 0x603030, 0, 0, 0, 0.5f, -1, -0.3f, 180, 0);
    EXPECT_EQ(scene->lightMask, 0x03);
    scene->drawObject(7, 0, 0, 0, 0);
    const Frame ours = presented();

    MesaGl mesa(W, H);
    ASSERT_TRUE(mesa.ready()) << "the off-screen library could not be loaded and set up";
    MesaCalls theirs{&mesa};
    theirs.viewport(0, 0, W, H);
    theirs.matrixMode(GL_PROJECTION);
    mesa.LoadMatrixf(projection);
    theirs.matrixMode(GL_MODELVIEW);
    mesa.LoadMatrixf(view);
    theirs.depthTest();
    theirs.clearColor(0, 0, 0);
    theirs.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mesa.Enable(GL_LIGHTING);
    mesa.ColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    mesa.Enable(GL_COLOR_MATERIAL);
    float point[4], directional[4];
    lightColour(0x80FFFF, 1, point);
    lightColour(0x603030, 1, directional);
    const float pointPosition[4] = {-150, 120, 250, 1}, black[4] = {0, 0, 0, 1};
    const float length = std::sqrt(0.25f + 1 + 0.09f);
    const float directionalPosition[4] = {-0.5f / length, 1 / length, 0.3f / length, 0};
    mesa.Lightfv(GL_LIGHT0, GL_POSITION, pointPosition);
    mesa.Lightfv(GL_LIGHT0, GL_DIFFUSE, point);
    mesa.Lightfv(GL_LIGHT0, GL_SPECULAR, point);
    mesa.Lightfv(GL_LIGHT1, GL_POSITION, directionalPosition);
    mesa.Lightfv(GL_LIGHT1, GL_DIFFUSE, directional);
    mesa.Lightfv(GL_LIGHT1, GL_SPECULAR, black);
    mesa.Enable(GL_LIGHT0);
    mesa.Enable(GL_LIGHT1);
    mesa.Color3f(1, 1, 1);
    const DynArray<RenderVertex>& triangles = s.meshes.data[0].frames.data[0].triangles;
    mesa.Begin(GL_TRIANGLES);
    for (int32_t i = 0; i < triangles.count; ++i) {
        const RenderVertex& v = triangles.data[i];
        mesa.Normal3f(v.normal[0], v.normal[1], v.normal[2]);
        mesa.Vertex3f(v.position[0], v.position[1], v.position[2]);
    }
    mesa.End();
    mesa.Finish();

    const Agreement a = agreement(ours, mesa.pixels());
    // The part's quantised corners sit off the pixel centres, so more
    // colours than on the sphere above lie a pixel apart.
    EXPECT_GT(a.compared, 15000) << a.text();
    EXPECT_LE(a.worstNearby, 1) << a.text();
    EXPECT_GE(a.withinOne, a.compared * 0.97) << a.text();
}

TEST_F(SceneLights, FogChangesNoPixel) {
    auto drawLit = [&](bool fog) {
        prepareSphereView(OursCalls{});
        scene->setLight(0, 0xFFFFFF, 50, 60, 300, 0, 0, 0, 120, 0);
        if (fog) scene->setFog(0x404040, 0, 0, 0);
        sphere(OursCalls{});
        if (fog) scene->setFog(0x0000FF, 1, 0.01f, 0);
        sphere(OursCalls{});
        return backPixels();
    };
    const Frame clear = drawLit(false), fogged = drawLit(true);
    EXPECT_GT(differing(clear, Frame(clear.size(), 0)), 25000);
    EXPECT_EQ(differing(clear, fogged), 0);
}

TEST_F(SceneLights, SetFogSwitchesTheRenderersFogOnAndOff) {
    // The renderer keeps no fog settings, so the switch is all that reaches
    // it; the values setFog passes are fogSettingsFor's, checked above.
    struct {
        const char* name;
        uint32_t colour;
        int32_t exponential;
        int32_t on;
    } cases[] = {
        {"off", FOG_OFF_COLOUR, 0, 0},
        {"off, exponential asked", FOG_OFF_COLOUR, 1, 0},
        {"linear", 0x404040, 0, 1},
        {"exponential", 0x0000FF, 1, 1},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Records records =
            compiledRecords(GL_COMPILE, [&] { scene->setFog(k.colour, k.exponential, 0.01f, 0); });
        EXPECT_EQ(records, (Records{{OP_EnableDisable, GL_FOG, k.on}}));
    }
}

TEST_F(SceneLights, DebugMarksShowWhereALightIsAndWhereASpotPoints) {
    // Window-space view: object (x, y) is pixel (x, y) from the top left.
    orthoView(true);
    const uint16_t lineColour = colourToRgb565(0x6CAAE1);
    struct {
        const char* name;
        float p[3], d[3], cutoff;
        bool point, line;
    } cases[] = {
        // From off the left edge, so that the end of a line 500 along the
        // direction made unit (x 119.5) falls on the screen.
        {"spot", {-380.5f, 40.5f, 0}, {2, 0, 0}, 45, true, true},
        {"point light", {60.5f, 40.5f, 0}, {2, 0, 0}, 100, true, false},
        {"directional", {60.5f, 40.5f, 0}, {2, 0, 0}, 180, true, false},
        {"position and direction 0", {0, 0, 0}, {0, 0, 0}, 45, false, false},
    };
    // A sprite bound with texturing on, which the marks switch off and back
    // on, and nothing bound with texturing off, which they leave alone.
    struct {
        const char* name;
        int32_t sprite;
        bool texturing;
    } texturings[] = {{"sprite 2 bound", 2, true}, {"nothing bound", -1, false}};
    for (auto& t : texturings)
        for (auto& k : cases) {
            SCOPED_TRACE(std::string(t.name) + ", " + k.name);
            fillBack(0);
            glDisable(GL_TEXTURE_2D);
            scene->setLight(3, 0xFFFFFF, k.p[0], k.p[1], k.p[2], k.d[0], k.d[1], k.d[2], k.cutoff, 0);
            const Frame plain = backPixels();
            EXPECT_EQ(differing(plain, Frame(plain.size(), 0)), 0) << "no marks without debug";
            g->globalAlpha = 0.5f;
            g->boundSprites[0] = t.sprite;
            if (t.texturing) glEnable(GL_TEXTURE_2D);
            // The renderer textures no line or point, so the texturing the
            // marks are drawn under shows only in the calls.
            const Records records = compiledRecords(GL_COMPILE_AND_EXECUTE, [&] {
                scene->setLight(3, 0xFFFFFF, k.p[0], k.p[1], k.p[2], k.d[0], k.d[1], k.d[2], k.cutoff, 1);
            });
            const Frame marked = backPixels();
            bool texturing = t.texturing;
            int marks = 0, switches = 0;
            for (const std::vector<int32_t>& r : records) {
                if (r[0] == OP_EnableDisable && r[1] == GL_TEXTURE_2D) {
                    texturing = r[2] != 0;
                    ++switches;
                }
                if (r[0] != OP_Begin) continue;
                ++marks;
                EXPECT_FALSE(texturing) << "a mark is drawn untextured";
            }
            EXPECT_EQ(marks, (k.point ? 1 : 0) + (k.line ? 1 : 0));
            EXPECT_EQ(texturing, t.texturing) << "texturing is put back";
            if (!t.texturing) {
                EXPECT_EQ(switches, 0) << "texturing that is off is left alone";
            }
            if (!k.point) {
                EXPECT_EQ(differing(marked, plain), 0);
                continue;
            }
            int lastLit = -1, lit = 0;
            for (int x = 0; x < W; ++x)
                if (steps(at(marked, x, 40), lineColour) <= 1) {
                    lastLit = x;
                    ++lit;
                }
            if (k.line) {
                EXPECT_EQ(lit, lastLit + 1) << "the line runs on from the left edge without a gap";
                EXPECT_GE(lastLit, 118) << "a spot's line runs 500 along its direction";
                EXPECT_LE(lastLit, 120) << "a spot's line runs 500 along its direction";
            } else {
                EXPECT_EQ(lit, 0);
                EXPECT_EQ(differing(marked, plain), 1) << "one point";
            }
            // The drawing state is put back.
            EXPECT_TRUE(gl()->lighting_on);
            EXPECT_EQ(gl()->texture_2d_on, t.texturing);
            EXPECT_FALSE(gl()->color_material_on);
            const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
            expectVector(gl()->current_color, half, "colour");
        }
}

}  // namespace
