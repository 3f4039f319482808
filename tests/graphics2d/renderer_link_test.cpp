// What the graphics context and the 2D commands hand to the renderer: the
// drawing colour and the release of sprite textures.
#include "graphics2d/commands_2d.h"
#include "renderer/context.h"
#include "renderer/fixed_point.h"
#include "renderer/gl.h"
#include "renderer/texture.h"
#include "runtime/lifecycle.h"
#include "tests/graphics2d/context_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using RendererLinkTest = ContextTest;

// A texture name with its object made, as a bind makes it.
unsigned int madeTexture() {
    // `glGenTextures` only reserves the name. The first bind to `GL_TEXTURE_2D` creates the object
    // behind it, so `findTextureObject` can find it. Binding 0 afterwards leaves no texture bound
    // for the code under test.
    unsigned int name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// Converts all four fixed-point components of the current context's drawing colour and compares
// each with the one value. The `ASSERT_NE` returns only from this helper, not from the calling
// test.
void expectColour(double value) {
    GLContext* c = getCurrentContext();
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(fixedToDouble(c->current_color.x), value);
    EXPECT_DOUBLE_EQ(fixedToDouble(c->current_color.y), value);
    EXPECT_DOUBLE_EQ(fixedToDouble(c->current_color.z), value);
    EXPECT_DOUBLE_EQ(fixedToDouble(c->current_color.w), value);
}

// The test first requires the context to report neither multitexture nor fragment programs. The
// traced values: -0.5 gives a colour of 0.5, 3.0 gives 1.0, and 0.25 stays 0.25. Presenting a
// frame brings the colour back to 1.0, `globalAlpha` back to 1, and the screen's blend value back
// to 0.
TEST_F(RendererLinkTest, AlphaModeAndTheFrameStepSetTheDrawingColour) {
    EXPECT_FALSE(g->extensions.multitexture);
    EXPECT_FALSE(g->extensions.fragmentProgram);
    setAlphaMode(-0.5);
    expectColour(0.5);
    setAlphaMode(3.0);
    expectColour(1.0);
    setAlphaMode(0.25);
    expectColour(0.25);
    presentFrame();
    expectColour(1.0);
    EXPECT_EQ(g->globalAlpha, 1.0f);
    EXPECT_EQ(gp2xScreen.blendValue, 0);
}

// Each way of replacing or dropping a sprite, which must give its texture
// names back.
std::vector<std::function<void(int32_t)>> spriteReplacements(OpenGLVantrel* g, const std::string& path) {
    // `[=]` copies `g` and the string into each lambda, so `path.c_str()` stays valid for as long
    // as the returned functions exist. The `clearAllSprites` entry ignores the slot number it is
    // given.
    return {
        [=](int32_t n) { g->loadSprite(n, path.c_str(), DEFAULT_COLOUR_KEY); },
        [=](int32_t n) { g->freeSprite(n); },
        [=](int32_t n) { g->grabSprite(n, 0, 0, 8, 8); },
        [=](int32_t) { g->clearAllSprites(); },
        [=](int32_t n) { g->createRenderTarget(0, n, 8, 8); },
    };
}

TEST_F(RendererLinkTest, SpriteTexturesAreReleasedWithTheirSprite) {
    const std::string path =
        writePicture("t.bmp", 4, 4, [](int32_t, int32_t) { return static_cast<uint16_t>(0x07E0); });
    GLContext* c = getCurrentContext();
    ASSERT_NE(c, nullptr);
    for (const auto& replace : spriteReplacements(g, path)) {
        // Two fresh names are needed on every pass, because the previous replacement deleted the
        // objects behind the last pair.
        const unsigned int names[2] = {madeTexture(), madeTexture()};
        ASSERT_NE(findTextureObject(c, static_cast<int32_t>(names[0])), nullptr);
        // The names go straight into slot 20 without any loading, so only the replacement itself
        // can clear and delete them.
        g->textureIds[20] = SpriteTextureIds{names[0], names[1]};
        replace(20);
        EXPECT_EQ(g->textureIds[20].first, 0u);
        EXPECT_EQ(g->textureIds[20].second, 0u);
        EXPECT_EQ(findTextureObject(c, static_cast<int32_t>(names[0])), nullptr);
        EXPECT_EQ(findTextureObject(c, static_cast<int32_t>(names[1])), nullptr);
    }
    // An active render target ending is a grab as well.
    const unsigned int name = madeTexture();
    // Slot 21 is made render target 1 before it is begun. The name is stored after
    // `beginRenderTarget`, so only `endRenderTarget` can be what deletes it.
    g->createRenderTarget(1, 21, 8, 8);
    g->beginRenderTarget(1);
    g->textureIds[21].first = name;
    g->endRenderTarget();
    EXPECT_EQ(findTextureObject(c, static_cast<int32_t>(name)), nullptr);
}

TEST_F(RendererLinkTest, TexturesMadeFromSpritePicturesGoWithTheirSprite) {
    const std::string path =
        writePicture("t.bmp", 4, 4, [](int32_t, int32_t) { return static_cast<uint16_t>(0x07E0); });
    GLContext* c = getCurrentContext();
    ASSERT_NE(c, nullptr);
    const int before = textureObjectCount(c);
    for (const auto& replace : spriteReplacements(g, path)) {
        // The sprite is loaded again on each pass, because the previous replacement dropped it. A
        // return of 1 means the load succeeded.
        ASSERT_EQ(g->loadSprite(20, path.c_str(), DEFAULT_COLOUR_KEY), 1);
        // As textured drawing keeps it: the surface's texture is the
        // sprite's first name.
        const uint32_t name = g->sprites[20].makeTexture();
        ASSERT_NE(name, 0u);
        g->textureIds[20].first = name;
        TextureObject* t = findTextureObject(c, static_cast<int32_t>(name));
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->levels[0].pixels[0], 0x07E0);
        // The count shows that `makeTexture` created exactly one texture object. After the
        // replacement the count must be back at `before`.
        EXPECT_EQ(textureObjectCount(c), before + 1);
        replace(20);
        EXPECT_EQ(findTextureObject(c, static_cast<int32_t>(name)), nullptr);
        EXPECT_EQ(textureObjectCount(c), before);
        EXPECT_EQ(g->textureIds[20].first, 0u);
        EXPECT_EQ(g->sprites[20].textureId, 0u);
    }
}

// A vantrel made without start-up must leave the texture alone: `freeSprite` keeps the slot's
// name, and the object behind it is not deleted.
TEST_F(RendererLinkTest, BeforeInitNoTextureNameIsDeleted) {
    const unsigned int name = madeTexture();
    GLContext* c = getCurrentContext();
    {
        // Megabytes of tables: on the heap, as start-up makes it.
        const auto unready = std::make_unique<OpenGLVantrel>();
        unready->textureIds[3].first = name;
        unready->freeSprite(3);
        EXPECT_EQ(unready->textureIds[3].first, name);
    }
    EXPECT_NE(findTextureObject(c, static_cast<int32_t>(name)), nullptr);
    // The test deletes the name itself here, because `freeSprite` did not.
    glDeleteTextures(1, &name);
}

}  // namespace
