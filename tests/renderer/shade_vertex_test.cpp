// The lit colour of single vertices: exact values worked out by hand, the
// cases where a light must add nothing or everything, and random scenes
// against the same lighting equation evaluated in double precision.
#include "renderer/shade_vertex.h"
#include "renderer_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

namespace {

constexpr sll ONE = FIXED_ONE;

sll fixed(float f) { return fixedFromFloat(f); }

class VertexLighting : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        glEnable(GL_LIGHTING);
    }

    FixedVector4 shade(const std::array<float, 3>& eye, const std::array<float, 3>& normal) {
        PipelineVertex v{};
        v.eye = vector4Make(fixed(eye[0]), fixed(eye[1]), fixed(eye[2]), ONE);
        v.normal = vector3Make(fixed(normal[0]), fixed(normal[1]), fixed(normal[2]));
        shadeVertex(c, &v);
        return v.color;
    }
    // At the origin with the normal towards the viewer.
    FixedVector4 shadeFacing() { return shade({0, 0, 0}, {0, 0, 1}); }

    void material(int pname, float r, float g, float b, float a = 1) {
        const float v[4] = {r, g, b, a};
        glMaterialfv(GL_FRONT_AND_BACK, pname, v);
    }
    void light(int i, int pname, float x, float y, float z, float w = 1) {
        const float v[4] = {x, y, z, w};
        glLightfv(GL_LIGHT0 + i, pname, v);
    }
    void modelAmbient(float r, float g, float b) {
        const float v[4] = {r, g, b, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, v);
    }
    // Only emission and the lights' own terms count.
    void blackMaterial() {
        material(GL_AMBIENT, 0, 0, 0);
        material(GL_DIFFUSE, 0, 0, 0);
        material(GL_SPECULAR, 0, 0, 0);
    }
};

void expectColour(const FixedVector4& got, sll r, sll g, sll b, const std::string& what) {
    EXPECT_EQ(got.x, r) << what;
    EXPECT_EQ(got.y, g) << what;
    EXPECT_EQ(got.z, b) << what;
}

void expectSameColour(const FixedVector4& got, const FixedVector4& want, const std::string& what) {
    expectColour(got, want.x, want.y, want.z, what);
    EXPECT_EQ(got.w, want.w) << what;
}

TEST_F(VertexLighting, WorkedValues) {
    // Default light and material: 0.2 x 0.2 floored is 0x0A3D70A3, the
    // diffuse 0.8 from the unit light straight on the normal is 0xCCCCCCCC;
    // the specular material is black.
    glEnable(GL_LIGHT0);
    FixedVector4 lit = shadeFacing();
    expectColour(lit, 0xD70A3D6FLL, 0xD70A3D6FLL, 0xD70A3D6FLL, "default light");
    EXPECT_EQ(lit.w, ONE);

    // The diffuse product is (cosine x light) x material, floored twice:
    // floor(floor(0.8 x 0.55) x 0.45) is 0x32B020CD, one unit above the
    // other groupings (0x32B020CC), with the single floats' fixed values.
    material(GL_AMBIENT, 0, 0, 0);
    material(GL_DIFFUSE, 0.45f, 0.45f, 0.45f);
    light(0, GL_DIFFUSE, 0.55f, 0.55f, 0.55f);
    expectColour(shade({0, 0, 0}, {0, 0.6f, 0.8f}), 0x32B020CDLL, 0x32B020CDLL, 0x32B020CDLL, "diffuse grouping");
    light(0, GL_DIFFUSE, 1, 1, 1);

    // A positional light 2 above the vertex, linear attenuation 0.5: the
    // distance 2.0 is exact, the unit direction 2 x 0x7FFFFFFF = 0xFFFFFFFE,
    // the attenuation 1 / (1 + 2 x 0.5) = 0x7FFFFFFF, and their product
    // floor(0x7FFFFFFF x 0xFFFFFFFE / 2^32) = 0x7FFFFFFE.
    modelAmbient(0, 0, 0);
    material(GL_AMBIENT, 0, 0, 0);
    material(GL_DIFFUSE, 1, 1, 1);
    light(0, GL_POSITION, 0, 0, 2, 1);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.5f);
    expectColour(shadeFacing(), 0x7FFFFFFELL, 0x7FFFFFFELL, 0x7FFFFFFELL, "attenuated positional light");
}

TEST_F(VertexLighting, WithoutLightsEmissionPlusAmbientClampedAndTheDiffuseAlpha) {
    struct {
        float emission[3], diffuseAlpha;
        sll r, g, b, alpha;
    } cases[] = {
        {{0, 0, 0}, 1, 0x0A3D70A3LL, 0x0A3D70A3LL, 0x0A3D70A3LL, ONE},
        {{0.5f, 0.25f, 0}, 0.5f, ONE / 2 + 0x0A3D70A3LL, ONE / 4 + 0x0A3D70A3LL, 0x0A3D70A3LL, ONE / 2},
        {{2, -1, 0.97f}, 1.5f, ONE, 0, ONE, ONE},  // clamped above 1 and below 0
        {{-0.05f, 3, 0}, -0.25f, 0, ONE, 0x0A3D70A3LL, 0},
    };
    for (auto& k : cases) {
        material(GL_EMISSION, k.emission[0], k.emission[1], k.emission[2]);
        material(GL_DIFFUSE, 0.8f, 0.8f, 0.8f, k.diffuseAlpha);
        FixedVector4 got = shadeFacing();
        std::string what = std::to_string(k.emission[0]) + " " + std::to_string(k.emission[1]);
        expectColour(got, k.r, k.g, k.b, what);
        EXPECT_EQ(got.w, k.alpha) << what;
    }
    // Lights add to the sum before the clamp: a negative light pulls a
    // bright emission back below 1.
    blackMaterial();
    material(GL_EMISSION, 2, 2, 2);
    material(GL_AMBIENT, 1, 1, 1);
    light(0, GL_AMBIENT, -1.3f, -3, 0);
    glEnable(GL_LIGHT0);
    FixedVector4 got = shadeFacing();
    EXPECT_GT(got.x, ONE * 3 / 4);
    EXPECT_LT(got.x, ONE);
    EXPECT_EQ(got.y, 0);
    EXPECT_EQ(got.z, ONE);
}

TEST_F(VertexLighting, ADirectionalLightUsesItsUnitDirectionWhateverItsLength) {
    material(GL_DIFFUSE, 0.05f, 0.05f, 0.05f);
    glEnable(GL_LIGHT0);
    FixedVector4 unit = shadeFacing();
    light(0, GL_POSITION, 0, 0, 10, 0);
    FixedVector4 far = shadeFacing();
    // Ten times the diffuse light (0.5 and more) if the stored position
    // served as the direction.
    for (sll channel : {far.x, far.y, far.z}) {
        EXPECT_NEAR(double(channel), double(unit.x), 16.0);
        EXPECT_LT(channel, ONE / 8);
    }
    // The same through a rotated modelview: the light follows the matrix.
    glRotatef(90, 1, 0, 0);
    light(0, GL_POSITION, 0, 10, 0, 0);
    FixedVector4 turned = shadeFacing();
    EXPECT_NEAR(double(turned.x), double(unit.x), 64.0);
}

TEST_F(VertexLighting, ASpotConeThatExcludesTheVertexAddsNothingNotEvenAmbient) {
    light(0, GL_AMBIENT, 0.5f, 0.5f, 0.5f);
    light(0, GL_POSITION, 0, 0, 5, 1);
    glEnable(GL_LIGHT0);
    const FixedVector4 unlit = [&] {
        glDisable(GL_LIGHT0);
        FixedVector4 colour = shadeFacing();
        glEnable(GL_LIGHT0);
        return colour;
    }();
    struct {
        float direction[3], cutoff, exponent;
        bool adds;
    } cases[] = {
        {{0, 0, -1}, 10, 0, true},     // straight down on the vertex
        {{0, 0, -1}, 10, 8, true},     // the exponent only weakens it
        {{0.5f, 0, -1}, 10, 0, false},  // 26.6 degrees away
        {{0.5f, 0, -1}, 30, 0, true},
        {{0, 0, 1}, 90, 0, false},     // pointing away
        {{1, 0, 0}, 90, 2, false},     // on the cone's edge: sdot 0 is below cos 90 = 0x78
    };
    for (auto& k : cases) {
        light(0, GL_SPOT_DIRECTION, k.direction[0], k.direction[1], k.direction[2]);
        glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, k.cutoff);
        glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, k.exponent);
        FixedVector4 got = shadeFacing();
        std::string what = std::to_string(k.direction[0]) + " cutoff " + std::to_string(k.cutoff);
        if (k.adds) {
            EXPECT_GT(got.x, unlit.x + ONE / 2) << what;
        } else {
            expectSameColour(got, unlit, what);
        }
    }
    // With cutoff 180 the light is no spot, wherever it points and whatever
    // cosine an earlier cutoff left behind.
    light(0, GL_SPOT_DIRECTION, 0, 0, 1);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
    FixedVector4 away = shadeFacing();
    light(0, GL_SPOT_DIRECTION, 0, 0, -1);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0);
    expectSameColour(away, shadeFacing(), "cutoff 180 pointing away and pointing at the vertex");
    EXPECT_GT(away.x, unlit.x + ONE / 2);
}

TEST_F(VertexLighting, ALightCloserThanAThousandthKeepsItsShortDirection) {
    blackMaterial();
    material(GL_DIFFUSE, 1, 1, 1);
    modelAmbient(0, 0, 0);
    glEnable(GL_LIGHT0);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 1);
    struct {
        float height;
        bool normalised;
    } cases[] = {{0.0005f, false}, {0.0009f, false}, {0.0011f, true}, {0.5f, true}};
    for (auto& k : cases) {
        light(0, GL_POSITION, 0, 0, k.height, 1);
        FixedVector4 got = shadeFacing();
        // Diffuse = (direction . normal) x attenuation, with the direction
        // of length 1 or, close by, of the distance itself.
        double distance = fixedToDouble(fixed(k.height));
        double want = (k.normalised ? 1.0 : distance) / (1.0 + distance);
        // A tiny vector's squared length keeps few significant bits, so
        // its distance is good only to about 1e-4 of itself.
        EXPECT_NEAR(fixedToDouble(got.x), want, 1e-3 * want) << k.height;
    }
    // At the vertex itself: no direction, no light, no division by zero.
    light(0, GL_POSITION, 0, 0, 0, 1);
    EXPECT_EQ(shadeFacing().x, 0);
}

TEST_F(VertexLighting, ShininessZeroGivesTheFullSpecularWheneverTheHalfVectorFacesTheNormal) {
    blackMaterial();
    material(GL_SPECULAR, 1, 0.5f, 0.25f);
    modelAmbient(0, 0, 0);
    glEnable(GL_LIGHT0);
    for (const std::array<float, 3>& normal :
         std::array<std::array<float, 3>, 3>{{{0, 0, 1}, {0, 0.6f, 0.8f}, {0.96f, 0, 0.28f}}}) {
        expectColour(shade({0, 0, 0}, normal), ONE, ONE / 2, ONE / 4, std::to_string(normal[0]));
    }
    // A light from behind the surface gives no specular either.
    light(0, GL_POSITION, 0, 0, -1, 0);
    expectColour(shadeFacing(), 0, 0, 0, "from behind");
    // Shininess 8 on a normal four times too long: the index stops at the
    // last entry, the table's power of (a hair below) 1.0.
    light(0, GL_POSITION, 0, 0, 1, 0);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 8);
    sll last = fixedPow(1024 * 0x003FFFFFLL, 8 * ONE);
    expectColour(shade({0, 0, 0}, {0, 0, 4}), last, fixedMul(last, ONE / 2), fixedMul(last, ONE / 4), "long normal");
    // Normals so long that the index product would wrap round 64 bits.
    for (int k = 18; k <= 24; ++k) {
        float length = 1.5f * float(1 << k);
        FixedVector4 got = shade({0, 0, 0}, {0, 0, length});
        EXPECT_EQ(got.x, last) << length;
    }
}

TEST_F(VertexLighting, TwoSidedLightingLightsTheBackAsTheFront) {
    light(0, GL_AMBIENT, 0.25f, 0.25f, 0.25f);
    material(GL_SPECULAR, 0.5f, 0.5f, 0.5f);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 4);
    glEnable(GL_LIGHT0);
    FixedVector4 front = shade({0, 0, 0}, {0, 0.6f, 0.8f});
    glDisable(GL_LIGHT0);
    FixedVector4 none = shade({0, 0, 0}, {0, -0.6f, -0.8f});
    glEnable(GL_LIGHT0);
    // One-sided, from behind: only the light's ambient term.
    FixedVector4 behind = shade({0, 0, 0}, {0, -0.6f, -0.8f});
    sll ambient = fixedMul(fixed(0.25f), 0x33333333LL);
    expectColour(behind, none.x + ambient, none.y + ambient, none.z + ambient, "one-sided from behind");
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    expectSameColour(shade({0, 0, 0}, {0, -0.6f, -0.8f}), front, "two-sided from behind");
    expectSameColour(shade({0, 0, 0}, {0, 0.6f, 0.8f}), front, "two-sided from the front");
}

TEST_F(VertexLighting, TheLocalViewerAimsTheHighlightAtTheEye) {
    blackMaterial();
    material(GL_SPECULAR, 1, 1, 1);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
    modelAmbient(0, 0, 0);
    glEnable(GL_LIGHT0);
    // Light straight above a vertex off to the side of the eye: with the
    // viewer at infinity the highlight is full, with it local the half
    // vector leans towards the eye and the highlight fades.
    const std::array<float, 3> eye = {3, 0, -3}, up = {0, 0, 1};
    FixedVector4 infinite = shade(eye, up);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    FixedVector4 local = shade(eye, up);
    EXPECT_GT(infinite.x, ONE * 9 / 10);
    EXPECT_LT(local.x, ONE / 10);
    // The viewer on the reflected ray: full highlight again.
    light(0, GL_POSITION, 1, 0, 1, 0);
    EXPECT_GT(shade({1, 0, -1}, up).x, ONE * 9 / 10);
}

// The lighting equation in double precision over the context's state as
// the GL calls left it: lights and directions normalised in double, the
// cone cosine from the cutoff, the specular power on the table's index.
struct Reference {
    std::array<double, 4> colour;
    bool onAnEdge = false;  // a comparison or the table index sits on a boundary
};

double d(sll v) { return fixedToDouble(v); }

struct Vec {
    double x, y, z;
};
Vec vec(const FixedVector3& v) { return {d(v.x), d(v.y), d(v.z)}; }
Vec vec(const FixedVector4& v) { return {d(v.x), d(v.y), d(v.z)}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec scaled(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
Vec minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double length(Vec a) { return std::sqrt(dot(a, a)); }
Vec unit(Vec a) { return length(a) > 0 ? scaled(a, 1 / length(a)) : a; }
double at(const FixedVector4& v, int k) { return d(k == 0 ? v.x : k == 1 ? v.y : v.z); }

Reference referenceShade(const GLContext* c, Vec eye, Vec n) {
    const double near = d(LIGHT_NEAR_DISTANCE), edge = 1e-6;
    const MaterialState& m = c->materials[0];
    const bool twoSide = c->model_two_side != 0;
    Reference out;
    auto near0 = [&](double x) {
        if (std::fabs(x) < edge) out.onAnEdge = true;
        return x;
    };
    double sum[3];
    for (int k = 0; k < 3; ++k) sum[k] = at(m.emission, k) + at(m.ambient, k) * at(c->model_ambient, k);
    for (const LightSource* l = c->enabled_lights; l; l = l->next) {
        double lit[3];
        for (int k = 0; k < 3; ++k) lit[k] = at(l->ambient, k) * at(m.ambient, k);
        Vec dir;
        double att = 1;
        if (l->position.w == 0) {
            dir = unit(vec(l->position));
        } else {
            dir = minus(vec(l->position), eye);
            double distance = length(dir);
            if (distance > near) dir = scaled(dir, 1 / distance);
            att = 1 / (d(l->attenuation[0]) + distance * (d(l->attenuation[1]) + distance * d(l->attenuation[2])));
        }
        double diffuse = near0(dot(dir, n));
        if (twoSide && diffuse < 0) diffuse = -diffuse;
        if (diffuse > 0) {
            for (int k = 0; k < 3; ++k) lit[k] += diffuse * at(l->diffuse, k) * at(m.diffuse, k);
            if (l->spot_cutoff != 180 * ONE) {
                double spot = -dot(dir, unit(vec(l->spot_direction)));
                if (twoSide && spot < 0) spot = -spot;
                near0(spot - std::cos(d(l->spot_cutoff) * M_PI / 180));
                if (spot < std::cos(d(l->spot_cutoff) * M_PI / 180)) continue;
                if (l->spot_exponent > 0) att *= std::pow(spot, d(l->spot_exponent));
            }
            Vec s = c->model_local_viewer ? minus(dir, unit(eye)) : Vec{dir.x, dir.y, dir.z + 1};
            double cosine = near0(dot(n, s));
            if (twoSide && cosine < 0) cosine = -cosine;
            if (cosine > 0) {
                if (length(s) > near) cosine /= length(s);
                double scaledIndex = cosine * 1024;
                double fraction = scaledIndex - std::floor(scaledIndex);
                if (scaledIndex < 1025 && (fraction < 1e-5 || fraction > 1 - 1e-5)) out.onAnEdge = true;
                double index = std::min(std::floor(scaledIndex), 1024.0);
                // The table steps by the reciprocal of 1024, one unit short.
                double t = m.shininess == 0 ? 1 : std::pow(index * (1.0 / 1024 - 0x1p-32), d(m.shininess));
                for (int k = 0; k < 3; ++k) lit[k] += t * at(l->specular, k) * at(m.specular, k);
            }
        }
        for (int k = 0; k < 3; ++k) sum[k] += att * lit[k];
    }
    for (int k = 0; k < 3; ++k) out.colour[k] = std::clamp(sum[k], 0.0, 1.0);
    out.colour[3] = std::clamp(d(m.diffuse.w), 0.0, 1.0);
    return out;
}

TEST_F(VertexLighting, RandomScenesAgreeWithTheEquationInDoublePrecision) {
    std::mt19937 random(21);
    std::uniform_real_distribution<float> unitRange(0, 1), signedRange(-1, 1);
    auto colour = [&](float scale) { return std::array<float, 4>{scale * unitRange(random), scale * unitRange(random),
                                                                 scale * unitRange(random), 1}; };
    int compared = 0, skipped = 0;
    double worst = 0;
    for (int scene = 0; scene < 120; ++scene) {
        for (int i = 0; i < 4; ++i) glDisable(GL_LIGHT0 + i);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, scene % 3 == 1);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, scene % 4 == 2);
        const std::array<float, 4> emission = colour(0.2f), ambient = colour(0.6f), diffuse = colour(0.7f),
                                   specular = colour(0.8f), model = colour(0.3f);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission.data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient.data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse.data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular.data());
        // Each scene its own table key: a cached table keeps the shininess it
        // was first filled for, which need not be this scene's.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, scene % 5 == 0 ? 0 : 1 + 0.5f * float(scene));
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model.data());
        int lights = 1 + scene % 4;
        for (int i = 0; i < lights; ++i) {
            int kind = (scene / 4 + i) % 4;  // directional, positional, attenuated, spot
            const std::array<float, 4> position = {5 * signedRange(random), 5 * signedRange(random),
                                                   5 * signedRange(random), kind == 0 ? 0.0f : 1.0f};
            glLightfv(GL_LIGHT0 + i, GL_POSITION, position.data());
            glLightfv(GL_LIGHT0 + i, GL_AMBIENT, colour(0.3f).data());
            glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, colour(0.8f).data());
            glLightfv(GL_LIGHT0 + i, GL_SPECULAR, colour(0.8f).data());
            glLightf(GL_LIGHT0 + i, GL_CONSTANT_ATTENUATION, kind >= 2 ? 0.5f + unitRange(random) : 1);
            glLightf(GL_LIGHT0 + i, GL_LINEAR_ATTENUATION, kind >= 2 ? 0.3f * unitRange(random) : 0);
            glLightf(GL_LIGHT0 + i, GL_QUADRATIC_ATTENUATION, kind >= 2 ? 0.1f * unitRange(random) : 0);
            // Pointing roughly at the middle of the vertices.
            const std::array<float, 3> spot = {-position[0] + signedRange(random), -position[1] + signedRange(random),
                                               -position[2] + signedRange(random)};
            glLightfv(GL_LIGHT0 + i, GL_SPOT_DIRECTION, spot.data());
            glLightf(GL_LIGHT0 + i, GL_SPOT_CUTOFF, kind == 3 ? 20 + 60 * unitRange(random) : 180);
            glLightf(GL_LIGHT0 + i, GL_SPOT_EXPONENT, kind == 3 ? float(scene % 3) * 5 * unitRange(random) : 0);
            glEnable(GL_LIGHT0 + i);
        }
        // The scene's first vertex, lit again after the others, comes out
        // bit for bit the same: nothing of one vertex carries over to the
        // next.
        std::array<float, 3> firstEye{}, firstNormal{};
        FixedVector4 firstColour{};
        for (int vertex = 0; vertex < 24; ++vertex) {
            Vec normal = unit({signedRange(random), signedRange(random), signedRange(random)});
            if (vertex % 6 == 5) normal = scaled(normal, 0.5 + 2 * unitRange(random));  // not unit length
            const std::array<float, 3> eye = {2 * signedRange(random), 2 * signedRange(random),
                                              2 * signedRange(random)};
            const std::array<float, 3> n = {float(normal.x), float(normal.y), float(normal.z)};
            FixedVector4 got = shade(eye, n);
            if (vertex == 0) firstEye = eye, firstNormal = n, firstColour = got;
            Reference want = referenceShade(c, {d(fixed(eye[0])), d(fixed(eye[1])), d(fixed(eye[2]))},
                                            {d(fixed(n[0])), d(fixed(n[1])), d(fixed(n[2]))});
            if (want.onAnEdge) {
                ++skipped;
                continue;
            }
            ++compared;
            const sll channels[4] = {got.x, got.y, got.z, got.w};
            for (int k = 0; k < 4; ++k) {
                double error = std::fabs(d(channels[k]) - want.colour[k]);
                worst = std::max(worst, error);
                ASSERT_LT(error, 1e-7) << "scene " << scene << " vertex " << vertex << " channel " << k;
            }
        }
        expectSameColour(shade(firstEye, firstNormal), firstColour, "scene " + std::to_string(scene));
    }
    EXPECT_LT(skipped, compared / 50);
    EXPECT_GT(worst, 0) << "the comparison reached values that are not exact in fixed point";
}


// The remembered square roots and reciprocals never leak from one
// light state, material, vertex or context into another: every case gives
// the same bits whatever was shaded before it, forwards, backwards and in a
// fresh context.
TEST(VertexLightingCache, ResultsDoNotDependOnWhatWasShadedBefore) {
    struct Case {
        float position[4];
        float attenuation[3];
        float specular;
        float shininess;
        int localViewer;
        float eye[3], normal[3];
        int lights;  // lights 0..lights-1 enabled, all with this state
    };
    const Case cases[] = {
        {{0, 0, 2, 1}, {1, 0, 0}, 0, 0, 0, {0, 0, 0}, {0, 0, 1}, 1},
        {{0, 0, 2, 1}, {2, 0, 0}, 0, 0, 0, {0, 0, 0}, {0, 0, 1}, 1},      // only the constant changes
        {{0, 0, 2, 1}, {1, 0.5f, 0}, 0, 0, 0, {0, 0, 0}, {0, 0, 1}, 1},   // divisor 2 by another route
        {{0, 0, 2, 1}, {1, 0, 0.25f}, 0, 0, 0, {0, 0, 0}, {0, 0, 1}, 1},
        {{0, 0, 1, 0}, {1, 0, 0}, 1, 10, 0, {0, 0, 0}, {0, 0.6f, 0.8f}, 1},
        {{0.6f, 0, 0.8f, 0}, {1, 0, 0}, 1, 10, 0, {0, 0, 0}, {0, 0.6f, 0.8f}, 1},  // other half vector
        {{0.6f, 0, 0.8f, 0}, {1, 0, 0}, 1, 10, 1, {1, 2, -3}, {0, 0.6f, 0.8f}, 1},  // local viewer
        {{0.6f, 0, 0.8f, 0}, {1, 0, 0}, 0.5f, 40, 0, {0, 0, 0}, {0.6f, 0, 0.8f}, 3},
        {{3, -1, 2, 1}, {0.5f, 0.2f, 0.1f}, 1, 5, 0, {0.5f, 0.5f, 0}, {0, 0, 1}, 4},
    };
    const int n = int(sizeof cases / sizeof cases[0]);
    auto shadeCase = [](const Case& k) {
        GLContext* c = currentContext;
        glEnable(GL_LIGHTING);
        for (int i = 0; i < 4; ++i) glDisable(GL_LIGHT0 + i);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, k.localViewer);
        const float specularColour[4] = {k.specular, k.specular, k.specular, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specularColour);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, k.shininess);
        for (int i = 0; i < k.lights; ++i) {
            glLightfv(GL_LIGHT0 + i, GL_POSITION, k.position);
            glLightf(GL_LIGHT0 + i, GL_CONSTANT_ATTENUATION, k.attenuation[0]);
            glLightf(GL_LIGHT0 + i, GL_LINEAR_ATTENUATION, k.attenuation[1]);
            glLightf(GL_LIGHT0 + i, GL_QUADRATIC_ATTENUATION, k.attenuation[2]);
            glEnable(GL_LIGHT0 + i);
        }
        PipelineVertex v{};
        v.eye = vector4Make(fixed(k.eye[0]), fixed(k.eye[1]), fixed(k.eye[2]), ONE);
        v.normal = vector3Make(fixed(k.normal[0]), fixed(k.normal[1]), fixed(k.normal[2]));
        shadeVertex(c, &v);
        return v.color;
    };
    std::vector<uint16_t> frame(320 * 240);
    auto freshContext = [&] {
        shutdownRenderer();
        EXPECT_EQ(createScreenContext(320, 240, frame.data()), 1);
    };
    freshContext();
    std::vector<FixedVector4> forwards, backwards(n), fresh(n);
    for (int i = 0; i < n; ++i) forwards.push_back(shadeCase(cases[i]));
    for (int i = n - 1; i >= 0; --i) backwards[i] = shadeCase(cases[i]);
    for (int i = 0; i < n; ++i) {
        freshContext();
        shadeCase(cases[(i + 3) % n]);  // something else lit first
        fresh[i] = shadeCase(cases[i]);
    }
    for (int i = 0; i < n; ++i) {
        expectSameColour(backwards[i], forwards[i], "backwards " + std::to_string(i));
        expectSameColour(fresh[i], forwards[i], "fresh context " + std::to_string(i));
    }
    // The changes do reach the colour: constant 2 halves the light.
    EXPECT_NEAR(double(forwards[1].x), double(forwards[0].x - 0x0A3D70A3LL) / 2 + 0x0A3D70A3LL, 1 << 12);
    EXPECT_EQ(forwards[1].x, forwards[2].x) << "the same divisor by another route";
    EXPECT_NE(forwards[4].x, forwards[5].x);
    EXPECT_NE(forwards[5].x, forwards[6].x);
    shutdownRenderer();
}


TEST_F(VertexLighting, ExtremeValuesStayDefinedAndClamped) {
    const float big[] = {0, 1e-9f, 1e-3f, 1, 1e4f, 3e9f, -3e9f, 1e30f};
    int i = 0;
    for (float a : big)
        for (float b : big) {
            ++i;
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, i % 2);
            glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, (i / 2) % 2);
            material(GL_SPECULAR, 1, a, b);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, i % 3 ? 128 : 0);
            light(0, GL_POSITION, a, b, -a, i % 4 == 0 ? 0.0f : 1.0f);
            glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, b);
            glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, a);
            glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, a * b);
            glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, i % 5 ? 45.0f : 180.0f);
            glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, i % 7 ? 128.0f : 0.0f);
            light(0, GL_SPOT_DIRECTION, b, a, -1);
            glEnable(GL_LIGHT0);
            FixedVector4 got = shade({a, -b, a}, {b, a, 1});
            for (sll ch : {got.x, got.y, got.z, got.w}) {
                EXPECT_GE(ch, 0);
                EXPECT_LE(ch, ONE);
            }
        }
}


TEST_F(VertexLighting, TwoSidedFoldsTheSpotCosineToo) {
    // A spot light pointing straight away from the vertex: one-sided it
    // adds nothing; two-sided, the negative spot cosine is folded like the
    // others, so the vertex lies on the cone's axis.
    light(0, GL_POSITION, 0, 0, 5, 1);
    light(0, GL_SPOT_DIRECTION, 0, 0, 1);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 30);
    glDisable(GL_LIGHT0);
    FixedVector4 unlit = shadeFacing();
    glEnable(GL_LIGHT0);
    expectSameColour(shadeFacing(), unlit, "one-sided, behind the spot");
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    EXPECT_GT(shadeFacing().x, unlit.x + ONE / 2) << "two-sided, behind the spot";
}


TEST_F(VertexLighting, SpecularAndAttenuationGroupings) {
    blackMaterial();
    modelAmbient(0, 0, 0);
    glEnable(GL_LIGHT0);
    // Specular (t x light) x material, with t the last entry of the
    // shininess-2 table, 0xFFFFF7FC (a normal four long takes index 1024):
    // floor(floor(t x 0.1) x 0.7) is 0x11EB848D; both other groupings give
    // one unit more.
    material(GL_SPECULAR, 0.7f, 0.7f, 0.7f);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 2);
    light(0, GL_SPECULAR, 0.1f, 0.1f, 0.1f);
    expectColour(shade({0, 0, 0}, {0, 0, 4}), 0x11EB848DLL, 0x11EB848DLL, 0x11EB848DLL, "specular grouping");
    // Attenuation 1 / (1 + d x (0.078 + d x 0.001)) at distance 3.5 with
    // the unit direction 0xFFFFFFFF: 0xC72EDB8D; the divisor spelled
    // 1 + d x 0.078 + d x d x 0.001 gives 0xC72EDB8C.
    material(GL_SPECULAR, 0, 0, 0);
    material(GL_DIFFUSE, 1, 1, 1);
    light(0, GL_POSITION, 0, 0, 3.5f, 1);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.078f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.001f);
    expectColour(shadeFacing(), 0xC72EDB8DLL, 0xC72EDB8DLL, 0xC72EDB8DLL, "attenuation grouping");
}

}  // namespace
