/*
 * Drawing-test help built on ContextTest: a blank back buffer after set-up, orthographic views,
 * the presented front buffer as a Frame, and a texture's level-0 texels. Tests render the same
 * vertices through Mesa's off-screen library and compare the two frames within a pixel radius.
 * emptySprites gives sprite numbers and set-ups under which a sprite has no picture to draw.
 */
#include "tests/graphics2d/gl_drawing_fixture.h"

#include "renderer/context.h"
#include "renderer/gl.h"
#include "renderer/texture.h"
#include "runtime/lifecycle.h"
#include "tests/renderer/frame_compare.h"
#include "tests/renderer/mesa_gl.h"

#include <climits>
#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
    // Keeps LeakSanitizer from reporting allocations held inside the off-screen GL library and the
    // libraries it loads.
    return "leak:libOSMesa\nleak:libgallium\nleak:libglapi\nleak:libLLVM\n";
}

void GlDrawingTest::SetUp() {
    ContextTest::SetUp();
    presentFrame();
    fillBack(0);
}

void GlDrawingTest::orthoView(bool yDown) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With yDown, row 0 is the top of the screen; otherwise y grows upward from the bottom row.
    if (yDown)
        glOrtho(0, 320, 240, 0, -1, 1);
    else
        glOrtho(0, 320, 0, 240, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GlDrawingTest::loadBlocks(int32_t n, int32_t w, int32_t h) {
    const std::string path = writePicture("blocks" + std::to_string(n) + ".bmp", w, h,
                                          [](int32_t x, int32_t y) { return blockColour(x / 8 + 8 * (y / 8)); });
    ASSERT_EQ(g->loadSprite(n, path.c_str(), DEFAULT_COLOUR_KEY), 1);
}

Frame GlDrawingTest::presented() {
    presentFrame();
    return {gp2xScreen.front, gp2xScreen.front + 320 * 240};
}

std::vector<uint16_t> GlDrawingTest::texels(uint32_t name) {
    TextureObject* t = findTextureObject(getCurrentContext(), static_cast<int32_t>(name));
    // An unknown name or a texture without level-0 data gives an empty vector; otherwise 256 x 256
    // texels are copied.
    if (t == nullptr || t->levels[0].pixels == nullptr) return {};
    return {t->levels[0].pixels, t->levels[0].pixels + 256 * 256};
}

std::vector<EmptySprite> emptySprites() {
    const auto none = [](OpenGLVantrel*) {};
    return {
        {"never loaded", 3, none},
        {"the last sprite, never loaded", SPRITE_COUNT - 1, none},
        {"past the sprites", SPRITE_COUNT, none},
        {"far past the sprites", INT32_MAX, none},
        {"negative", -7, none},
        {"far negative", INT32_MIN, none},
        {"grabbed with no width", 4, [](OpenGLVantrel* g) { g->grabSprite(4, 0, 0, 0, 10); }},
        {"grabbed with a negative height", 4, [](OpenGLVantrel* g) { g->grabSprite(4, 0, 0, 10, -10); }},
        {"grabbed outside the screen", 4, [](OpenGLVantrel* g) { g->grabSprite(4, 400, 300, 8, 8); }},
        {"freed", 4,
         [](OpenGLVantrel* g) {
             g->grabSprite(4, 0, 0, 8, 8);
             g->freeSprite(4);
         }},
    };
}

Frame mesaFrame(bool yDown, int mode, const std::vector<OracleVertex>& vertices, const uint16_t* texels) {
    // One thread: nothing to gain on scenes this small.
    setenv("LP_NUM_THREADS", "0", 0);
    MesaGl mesa(320, 240);
    // An empty frame tells the caller that the library could not be loaded.
    if (!mesa.ready()) return {};
    mesa.Viewport(0, 0, 320, 240);
    mesa.MatrixMode(GL_PROJECTION);
    mesa.LoadIdentity();
    // The same projection that orthoView sets, so both renderers map vertices to the same pixels.
    mesa.Ortho(0, 320, yDown ? 240 : 0, yDown ? 0 : 240, -1, 1);
    mesa.MatrixMode(GL_MODELVIEW);
    mesa.LoadIdentity();
    mesa.ClearColor(0, 0, 0, 1);
    mesa.Clear(GL_COLOR_BUFFER_BIT);
    mesa.ShadeModel(GL_SMOOTH);
    if (texels != nullptr) {
        // The RGB565 texels are widened to RGB before upload.
        MesaCalls{&mesa}.texture(rgbFromRgb565(texels, 256 * 256).data());
        mesa.Enable(GL_TEXTURE_2D);
    }
    mesa.Begin(static_cast<unsigned>(mode));
    for (const OracleVertex& v : vertices) {
        mesa.Color3f(v.r, v.g, v.b);
        mesa.TexCoord2f(v.s, v.t);
        mesa.Vertex3f(v.x, v.y, v.z);
    }
    mesa.End();
    mesa.Finish();
    return mesa.pixels();
}

FrameDifference compareFrames(const Frame& ours, const Frame& theirs, int radius) {
    const frame_compare::Difference c = frame_compare::compare(ours, theirs, radius);
    FrameDifference d;
    // Counts pixels lit in either frame, over the shorter one's length; a pixel that is 0 in ours
    // and non-zero in theirs counts once.
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        if (ours[i] != 0 || theirs[i] != 0) ++d.lit;
    d.unexplained = c.unexplained;
    d.first = c.where;
    return d;
}
