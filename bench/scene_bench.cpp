// One frame of a lit, textured sphere of about 2,000 triangles drawn as a
// scene part through the scene state at 320 x 240 (setup, camera, one
// directional light, the sprite texture bound, drawMesh with normals),
// beside Mesa's off-screen library on one thread drawing the same triangles
// under the same view, light and texture, in alternating rounds: time per
// frame and frames per second of both, the ratio, how many pixels agree,
// and callgrind's instructions per frame of ours, the console's measure
// (its processor runs about 200 million simple instructions a second).
//
// scene_bench [ROUNDS]    ROUNDS rounds of 20 frames each side (30)
// scene_bench --count N   draws N frames only (what callgrind runs)
#include "bench/callgrind_count.h"
#include "bench/interleaved_rounds.h"
#include "engine3d/scene_state.h"
#include "graphics2d/graphics_context.h"
#include "graphics2d/image_rgba.h"
#include "renderer/context.h"
#include "renderer/gl.h"
#include "renderer/texture.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "tests/engine3d/sphere_mesh.h"
#include "tests/renderer/mesa_gl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = 320, H = 240;
constexpr int RINGS = 32, SEGMENTS = 32;  // 2,048 triangles, 64 of them at the poles degenerate
constexpr float RADIUS = 100, EYE_DISTANCE = 220, NEAR = 1, FAR = 1000, FOV = 60;
constexpr float LIGHT_DIRECTION[3] = {-0.4f, -0.3f, -1};
constexpr int SPRITE = 1;

// Squares of 16 pixels in 64 colours, as the sprite's picture.
void loadCheckerSprite(OpenGLVantrel& g) {
    ImageRgba image;
    image.prepare(256, 256);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            const int square = (y >> 4) % 8 * 8 + (x >> 4) % 8;
            uint8_t* p = image.pixelAt(x, y);
            p[0] = uint8_t(80 + square % 4 * 58);
            p[1] = uint8_t(80 + square / 4 % 4 * 58);
            p[2] = uint8_t(80 + square / 16 * 58);
            p[3] = 255;
        }
    g.sprites[SPRITE].fromRgba(image, NO_COLOUR_KEY);
}

// The scene state's set-up of the frame: projection, camera, light, texture.
void prepareOurs(Vantrel3D& scene) {
    scene.setup3d(NEAR, FAR, FOV);
    scene.setCamera(0, 0, EYE_DISTANCE, 0, 0, 0);
    scene.setLight(0, 0xFFFFFF, 0, 0, 0, LIGHT_DIRECTION[0], LIGHT_DIRECTION[1], LIGHT_DIRECTION[2], 180, 0);
    scene.context->bindSpriteTexture(SPRITE, -1, 0);
}

__attribute__((noinline)) void countedClear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

__attribute__((noinline)) void countedFrame(Vantrel3D& scene, MeshObjectX& mesh) {
    countedClear();
    scene.drawMesh(mesh, 0, 0, 0, 0, nullptr);
}

// The same view, light, material source and texture given to Mesa; the
// projection and view are read back from the renderer, so both draw from
// the same matrices.
void prepareMesa(MesaGl& mesa, const std::vector<uint16_t>& texels) {
    MesaCalls m{&mesa};
    float projection[16], view[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    m.viewport(0, 0, W, H);
    m.matrixMode(GL_PROJECTION);
    mesa.LoadMatrixf(projection);
    m.matrixMode(GL_MODELVIEW);
    mesa.LoadMatrixf(view);
    m.depthTest();
    m.shadeModel(GL_SMOOTH);
    m.clearColor(0, 0, 0);
    mesa.Enable(GL_LIGHTING);
    mesa.Enable(GL_LIGHT0);
    mesa.ColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    mesa.Enable(GL_COLOR_MATERIAL);
    float d[3] = {-LIGHT_DIRECTION[0], -LIGHT_DIRECTION[1], -LIGHT_DIRECTION[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float position[4] = {d[0] / length, d[1] / length, d[2] / length, 0};
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    mesa.Lightfv(GL_LIGHT0, GL_POSITION, position);
    mesa.Lightfv(GL_LIGHT0, GL_DIFFUSE, white);
    mesa.Lightfv(GL_LIGHT0, GL_SPECULAR, black);
    m.texture(rgbFromRgb565(texels.data(), texels.size()).data());
    // The renderer's textured fill writes the texel as it is (decal), after
    // lighting the vertices all the same.
    mesa.TexEnvi(0x2300 /* texture environment */, 0x2200 /* its mode */, 0x2101 /* decal */);
    mesa.Enable(GL_TEXTURE_2D);
    mesa.Color3f(1, 1, 1);
}

void mesaFrame(MesaGl& mesa, const DynArray<RenderVertex>& triangles) {
    mesa.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mesa.Begin(GL_TRIANGLES);
    for (int32_t i = 0; i < triangles.count; ++i) {
        const RenderVertex& v = triangles.data[i];
        mesa.Normal3f(v.normal[0], v.normal[1], v.normal[2]);
        mesa.TexCoord2f(v.u, v.v);
        mesa.Vertex3f(v.position[0], v.position[1], v.position[2]);
    }
    mesa.End();
    mesa.Finish();
}

struct Coverage {
    int ours = 0, theirs = 0, close = 0;
};

Coverage compare(const uint16_t* ours, const std::vector<uint16_t>& theirs) {
    Coverage c;
    for (int i = 0; i < W * H; ++i) {
        const uint16_t a = ours[i], b = theirs[i];
        c.ours += a != 0;
        c.theirs += b != 0;
        const bool near = std::abs((a >> 11) - (b >> 11)) <= 2 && std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) <= 2 &&
                          std::abs((a & 31) - (b & 31)) <= 2;
        c.close += (a != 0 || b != 0) && near;
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const bool countOnly = argc >= 3 && std::strcmp(argv[1], "--count") == 0;
    const int rounds = !countOnly && argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    // The context as start-up makes it, with the frame-rate limit off.
    graphicsContext = new OpenGLVantrel();
    graphicsContext->init(0, W, H, 0, INT32_MAX, 2, 0);
    loadCheckerSprite(*graphicsContext);
    scene3d = new Vantrel3D(graphicsContext);
    MeshObjectX mesh;
    buildSphereMesh(mesh, RADIUS, RINGS, SEGMENTS, 2);
    prepareOurs(*scene3d);

    if (countOnly) {
        const int frames = std::max(1, std::atoi(argv[2]));
        for (int i = 0; i < frames; ++i) countedFrame(*scene3d, mesh);
        return 0;
    }

    setenv("LP_NUM_THREADS", "0", 1);  // llvmpipe on the calling thread alone
    MesaGl mesa(W, H);
    if (!mesa.ready()) {
        std::printf("Mesa's off-screen library is not available: no figures\n");
        return 1;
    }
    const TextureObject* texture =
        findTextureObject(getCurrentContext(), int32_t(graphicsContext->textureIds[SPRITE].first));
    if (texture == nullptr || texture->levels[0].pixels == nullptr) {
        std::printf("the sprite's texture was not made\n");
        return 1;
    }
    const std::vector<uint16_t> texels(texture->levels[0].pixels, texture->levels[0].pixels + 256 * 256);
    prepareMesa(mesa, texels);
    const DynArray<RenderVertex>& triangles = mesh.frames.data[0].triangles;

    const int frames = 20;
    const RoundComparison c = interleavedRounds(
        rounds, frames, [&] { countedFrame(*scene3d, mesh); }, [&] { mesaFrame(mesa, triangles); },
        RoundClock::ThreadCpu);
    const Coverage cover = compare(gp2xScreen.backBuffer, mesa.pixels());
    char output[160];
    std::snprintf(output, sizeof output, "covered %d ours, %d Mesa; %d within 2 steps", cover.ours, cover.theirs,
                  cover.close);
    std::printf("lit textured sphere, %d triangles, 320 x 240, Mesa on one thread (both show the texels as they are)\n",
                triangles.count / 3);
    printComparisonHeader("Mesa", "us per frame");
    printComparison("clear and draw one frame", c, 0, output);
    std::printf("frames per second: ours %.0f (best) %.0f (median), Mesa %.0f (best) %.0f (median)\n",
                1e6 / c.ours.best, 1e6 / c.ours.median, 1e6 / c.peer.best, 1e6 / c.peer.median);

    const int counted = 20;
    const std::string counting = std::string(argv[0]) + " --count " + std::to_string(counted);
    const double total = callgrindInstructions(counting, "*countedFrame*") / counted;
    const double clear = callgrindInstructions(counting, "*countedClear*") / counted;
    if (total < 0 || clear < 0)
        std::printf("valgrind not found: no instruction count\n");
    else
        std::printf("callgrind: %.0f instructions per frame (%.0f of them the clear), %.1f ms a frame at 200 million "
                    "a second (%.1f frames/s)\n",
                    total, clear, total / 200e3, 200e6 / total);
    return 0;
}
