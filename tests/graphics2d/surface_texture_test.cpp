// Surfaces turned into renderer textures: the texels read back from the
// texture object the renderer draws with, for pictures smaller, larger and
// exactly the size of a texture, key pixels, empty surfaces and no renderer.
#include "graphics2d/surface.h"
#include "renderer/context.h"
#include "renderer/gl.h"
#include "renderer/screen_context.h"
#include "renderer/texture.h"
#include "tests/graphics2d/screen_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A renderer context on a frame of its own, released after each test (every
// surface of a test is gone by then, as the window closes with it).
class SurfaceTexture : public ::testing::Test {
protected:
    void SetUp() override {
        frame.assign(320 * 240, 0);
        ASSERT_EQ(createScreenContext(320, 240, frame.data()), 1);
        c = getCurrentContext();
        ASSERT_NE(c, nullptr);
    }
    void TearDown() override { shutdownRenderer(); }

    int objectCount() const {
        int n = 0;
        for (int i = 0; i < TEXTURE_HASH_SIZE; ++i)
            for (TextureObject* t = c->texture_hash[i]; t; t = t->next) ++n;
        return n;
    }
    const uint16_t* texelsOf(uint32_t name) const {
        TextureObject* t = findTextureObject(c, static_cast<int32_t>(name));
        return t ? t->levels[0].pixels : nullptr;
    }

    std::vector<uint16_t> frame;
    GLContext* c = nullptr;
};

// Texel (row, column) and the picture pixel it must show.
struct TexelCase {
    int32_t row, column;
    int32_t x, y;
};

struct PictureCase {
    std::string name;
    int32_t w, h;
    std::vector<TexelCase> texels;
};

TEST_F(SurfaceTexture, TexelsShowTheNearestPixelWithRowsFlipped) {
    const PictureCase cases[] = {
        // 3 columns over 256: 0..85, 86..170, 171..255; 5 rows flipped:
        // texture rows 0..51 show the bottom row.
        {"3 x 5", 3, 5, {{0, 0, 0, 4}, {51, 85, 0, 4}, {52, 86, 1, 3}, {102, 170, 1, 3},
                          {103, 171, 2, 2}, {153, 200, 2, 2}, {154, 0, 0, 1}, {204, 255, 2, 1},
                          {205, 10, 0, 0}, {255, 255, 2, 0}}},
        // Wider than a texture: columns are skipped, 255 x 300 / 256 = 298.
        {"300 x 2", 300, 2, {{0, 0, 0, 1}, {0, 1, 1, 1}, {0, 128, 150, 1}, {127, 255, 298, 1},
                             {128, 0, 0, 0}, {255, 255, 298, 0}}},
        // Taller than a texture: 257 rows, row 255 reads 256 - (255 x 257 >> 8).
        {"2 x 257", 2, 257, {{0, 0, 0, 256}, {1, 128, 1, 255}, {255, 0, 0, 1}, {128, 1, 0, 128}}},
    };
    for (const PictureCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        // Every pixel tells its position.
        const auto code = [&pc](int32_t x, int32_t y) { return static_cast<uint16_t>(1 + x + pc.w * y); };
        Surface s;
        makeSurface(s, pc.w, pc.h, code);
        const uint32_t name = s.makeTexture();
        ASSERT_NE(name, 0u);
        EXPECT_EQ(s.textureId, name);
        const uint16_t* texels = texelsOf(name);
        ASSERT_NE(texels, nullptr);
        for (const TexelCase& t : pc.texels)
            EXPECT_EQ(texels[t.row * 256 + t.column], code(t.x, t.y))
                << "texel row " << t.row << " column " << t.column;
        glDeleteTextures(1, &name);
    }
}

TEST_F(SurfaceTexture, WholeTexturesOfOnePixelAndOfAFullSizePicture) {
    const auto any = [](int32_t x, int32_t y) { return static_cast<uint16_t>(x + 256 * y); };
    struct WholeCase {
        std::string name;
        int32_t w, h;
        std::function<uint16_t(int32_t, int32_t)> pixel;
        std::function<uint16_t(int32_t, int32_t)> texel;  // of (row, column)
    };
    const WholeCase cases[] = {
        {"1 x 1", 1, 1, [](int32_t, int32_t) { return uint16_t{0x1234}; },
         [](int32_t, int32_t) { return uint16_t{0x1234}; }},
        // Every RGB565 value once, the key's included; pixel for pixel.
        {"256 x 256", 256, 256, any, [&](int32_t i, int32_t j) { return any(j, 255 - i); }},
    };
    for (const WholeCase& wc : cases) {
        SCOPED_TRACE(wc.name);
        Surface s;
        makeSurface(s, wc.w, wc.h, wc.pixel);
        const uint32_t name = s.makeTexture();
        const uint16_t* texels = texelsOf(name);
        ASSERT_NE(texels, nullptr);
        TextureObject* t = findTextureObject(c, static_cast<int32_t>(name));
        EXPECT_EQ(t->levels[0].width, 256);
        EXPECT_EQ(t->levels[0].height, 256);
        int wrong = 0;
        for (int32_t i = 0; i < 256; ++i)
            for (int32_t j = 0; j < 256; ++j) wrong += texels[i * 256 + j] != wc.texel(i, j);
        EXPECT_EQ(wrong, 0);
        glDeleteTextures(1, &name);
    }
}

TEST_F(SurfaceTexture, KeyPixelsGoInAsTheKeyColour) {
    // 2 x 1: the left pixel transparent under a green key.
    Surface s;
    makeSurface(s, 2, 1, [](int32_t x, int32_t) { return x == 0 ? uint16_t{0x1111} : uint16_t{0x2222}; },
                0x00FF00, 0x1111);
    ASSERT_EQ(s.hasKey, 1);
    const uint16_t* texels = texelsOf(s.makeTexture());
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels[0], 0x07E0);
    EXPECT_EQ(texels[127], 0x07E0);
    EXPECT_EQ(texels[128], 0x2222);
    EXPECT_EQ(texels[255 * 256 + 255], 0x2222);
}

TEST_F(SurfaceTexture, TheNewTextureIsBoundAndAMadeOneIsReplaced) {
    Surface s;
    makeSurface(s, 4, 4, [](int32_t, int32_t) { return uint16_t{0x0101}; });
    const int before = objectCount();
    const uint32_t first = s.makeTexture();
    EXPECT_EQ(objectCount(), before + 1);
    ASSERT_NE(c->bound_texture, nullptr);
    EXPECT_EQ(c->bound_texture->handle, static_cast<int32_t>(first));
    // Remade after a change: the old object goes, the new one shows the change.
    s.pixels[15] = 0x0202;
    const uint32_t second = s.makeTexture();
    EXPECT_EQ(objectCount(), before + 1);
    EXPECT_EQ(s.textureId, second);
    ASSERT_NE(texelsOf(second), nullptr);
    // The changed pixel (3, 3) is in the bottom row, texture rows 0..63.
    EXPECT_EQ(texelsOf(second)[0 * 256 + 255], 0x0202);
    EXPECT_EQ(texelsOf(second)[63 * 256 + 192], 0x0202);
    EXPECT_EQ(texelsOf(second)[63 * 256 + 191], 0x0101);
    EXPECT_EQ(texelsOf(second)[64 * 256 + 255], 0x0101);
    glDeleteTextures(1, &second);
    EXPECT_EQ(objectCount(), before);
}

TEST_F(SurfaceTexture, EmptySurfacesAndNoRendererGiveNoTexture) {
    const int before = objectCount();
    Surface empty;
    EXPECT_EQ(empty.makeTexture(), 0u);
    // Sizes without pixels, as a grab wholly outside the screen leaves them.
    Surface outside;
    outside.width = 8;
    outside.height = 8;
    EXPECT_EQ(outside.makeTexture(), 0u);
    EXPECT_EQ(objectCount(), before);

    Surface s;
    makeSurface(s, 2, 2, [](int32_t, int32_t) { return uint16_t{0x4444}; });
    releaseScreenContext();
    ASSERT_EQ(getCurrentContext(), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.makeTexture(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "makeTexture: no renderer context\n");
    EXPECT_EQ(s.textureId, 0u);
}

TEST_F(SurfaceTexture, ADisplayListBeingCompiledLeavesOtherTexturesAlone) {
    // Only recorded while compiling: the bind does not happen, yet the
    // texture of the new name is the one that is filled.
    Surface s;
    makeSurface(s, 1, 1, [](int32_t, int32_t) { return uint16_t{0x5555}; });
    TextureObject* bound = c->bound_texture;
    glNewList(1, GL_COMPILE);
    const uint32_t name = s.makeTexture();
    glEndList();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(c->bound_texture, bound);
    TextureObject* zero = findTextureObject(c, 0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->levels[0].pixels, nullptr);
    ASSERT_NE(texelsOf(name), nullptr);
    EXPECT_EQ(texelsOf(name)[256 * 256 - 1], 0x5555);
    // Calling the list binds the texture that holds the picture.
    glCallList(1);
    ASSERT_NE(c->bound_texture, nullptr);
    EXPECT_EQ(c->bound_texture->handle, static_cast<int32_t>(name));
    EXPECT_EQ(c->bound_texture->levels[0].pixels[0], 0x5555);
}

}  // namespace
