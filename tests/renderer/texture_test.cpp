/*
 * Tests texture objects through the GL entry points and the context's fields. It covers name
 * generation, binding into hashed chains, deletion that falls back to object 0, and upload, which
 * turns RGB bytes into RGB565 and resamples to 256x256 by nearest texel. The fixture counts chain
 * lengths and reads level 0 of the bound texture. coordinatePicture and texelOf build pictures
 * whose converted texels name the source coordinate they came from, so each resampling choice can
 * be checked exactly.
 */
#include "renderer_fixture.h"

#include <algorithm>
#include <cmath>

namespace {

class Textures : public RendererTest {
protected:
    // Counts the objects linked through next from the chain's head in texture_hash.
    int chainLength(int chain) {
        int n = 0;
        for (TextureObject* t = c->texture_hash[chain]; t; t = t->next) ++n;
        return n;
    }
    // Needs a bound texture; reads the first mip level of whatever is bound.
    const uint16_t* level0() { return c->bound_texture->levels[0].pixels; }
};

// A width x height RGB picture whose texel tells its source: red holds
// x mod 32, green y mod 64.
std::vector<uint8_t> coordinatePicture(int width, int height) {
    // Three bytes per texel, rows stored one after another with no padding.
    std::vector<uint8_t> p(width * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* rgb = &p[(y * width + x) * 3];
            // The cast wraps x*8 modulo 256, so red's top five bits give x mod 32. For x=77: 616
            // wraps to 104, and 104>>3 = 13 = 77&31.
            rgb[0] = static_cast<uint8_t>(x * 8);
            // y*4 wraps the same way, and green's top six bits give y mod 64.
            rgb[1] = static_cast<uint8_t>(y * 4);
            // Blue 8 keeps the value 1 in its five bits, which is the trailing 1 in texelOf.
            rgb[2] = 8;
        }
    return p;
}

// The RGB565 texel that coordinatePicture's pixel at (x, y) must become.
int texelOf(int x, int y) { return (x & 31) << 11 | (y & 63) << 5 | 1; }

// A new name is one past the largest handle in use. Binding 7 creates that object, so the next
// name is 8. A count of 0 writes nothing.
TEST_F(Textures, GeneratedNamesFollowTheLargestHandle) {
    unsigned names[2];
    glGenTextures(2, names);
    EXPECT_EQ(names[0], 1u);
    EXPECT_EQ(names[1], 2u);
    glBindTexture(GL_TEXTURE_2D, 7);
    glGenTextures(1, names);
    EXPECT_EQ(names[0], 8u);
    names[0] = 99;
    glGenTextures(0, names);
    EXPECT_EQ(names[0], 99u);
}

// Object 0 exists before any bind, yet nothing is bound until glBindTexture. Handle 300 falls in
// chain 44 with 44 itself (300 - 256 = 44). Binding an existing handle finds the object instead of
// making another one, and new objects go to the head of their chain.
TEST_F(Textures, BindingFindsOrCreatesObjectsInTheirChain) {
    TextureObject* zero = c->texture_hash[0];
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(c->bound_texture, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(c->bound_texture, zero);
    EXPECT_EQ(chainLength(0), 1);
    glBindTexture(GL_TEXTURE_2D, 300);
    TextureObject* t = c->bound_texture;
    glBindTexture(GL_TEXTURE_2D, 300);
    EXPECT_EQ(c->bound_texture, t);
    EXPECT_EQ(t->handle, 300);
    EXPECT_EQ(chainLength(44), 1);
    glBindTexture(GL_TEXTURE_2D, 44);
    EXPECT_EQ(chainLength(44), 2);
    EXPECT_EQ(c->texture_hash[44]->handle, 44) << "newest first";
}

// The list holds 0, a duplicate 44 and a handle 555 that was never made. Object 0 survives, and
// deleting the bound 44 rebinds object 0. 300 is left alone at the chain's head with no previous
// link.
TEST_F(Textures, DeletingTheBoundTextureRebindsObjectZero) {
    glBindTexture(GL_TEXTURE_2D, 300);
    glBindTexture(GL_TEXTURE_2D, 44);
    const uint8_t white[3] = {255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    const unsigned doomed[4] = {0, 44, 555, 44};
    glDeleteTextures(4, doomed);
    EXPECT_EQ(c->bound_texture, c->texture_hash[0]);
    EXPECT_EQ(c->bound_texture->handle, 0);
    EXPECT_EQ(chainLength(44), 1);
    EXPECT_EQ(c->texture_hash[44]->handle, 300);
    EXPECT_EQ(c->texture_hash[44]->previous, nullptr);
}

// The delete acts at once while compiling, and the list records a bind as its first cell.
TEST_F(Textures, DeletingDuringCompileRebindsAtOnce) {
    glBindTexture(GL_TEXTURE_2D, 5);
    glNewList(1, GL_COMPILE);
    const unsigned name = 5;
    glDeleteTextures(1, &name);
    EXPECT_EQ(c->bound_texture, c->texture_hash[0]);
    glEndList();
    EXPECT_EQ(c->list_table[1]->first->cells[0].op, OP_BindTexture);
}

// A 256x256 source maps one to one. Sources of other sizes step in 16.16 fixed point: source x =
// (i * (width*256 - 1)) >> 16.
TEST_F(Textures, ImagesConvertToRgb565AndResampleToTheNearestTexel) {
    glBindTexture(GL_TEXTURE_2D, 1);
    std::vector<uint8_t> exact = coordinatePicture(256, 256);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, exact.data());
    ASSERT_NE(level0(), nullptr);
    EXPECT_EQ(c->bound_texture->levels[0].width, 256);
    for (int y : {0, 1, 100, 255})
        for (int x : {0, 1, 77, 255})
            EXPECT_EQ(level0()[y * 256 + x], texelOf(x, y)) << x << "," << y;

    const uint8_t small[3] = {8, 4, 8};
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, small);
    // A 1x1 source fills all 65536 texels. 8 and 4 keep 1 in red and green, 8 keeps 1 in blue:
    // 0x0800 | 0x0020 | 0x0001 = 0x0821.
    EXPECT_TRUE(std::all_of(level0(), level0() + 65536, [](uint16_t t) { return t == 0x0821; }));

    std::vector<uint8_t> wide = coordinatePicture(300, 3);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 300, 3, 0, GL_RGB, GL_UNSIGNED_BYTE, wide.data());
    const int first[6] = {0, 1, 2, 3, 4, 5}, last[3] = {296, 297, 298};
    // Width 300 gives step 76799. For i=5, 383995>>16 = 5. For i=253, 19430147>>16 = 296.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(level0()[i], texelOf(first[i], 0)) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(level0()[253 + i], texelOf(last[i], 0)) << i;
    // Rows of a 3-row picture: row 255 takes row 2.
    EXPECT_EQ(level0()[255 * 256], texelOf(0, 2));

    // The largest size taken: its last texel comes from well inside the row.
    std::vector<uint8_t> widest = coordinatePicture(TEXTURE_SOURCE_MAX, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, TEXTURE_SOURCE_MAX, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, widest.data());
    const int64_t widestStep = int64_t(TEXTURE_SOURCE_MAX) * 256 - 1;
    // The last texel lands well short of the row's end: texel 255 reads source x (255*step)>>16,
    // which stays under the width.
    EXPECT_EQ(level0()[255], texelOf(static_cast<int>((255 * widestStep) >> 16), 0));

    std::vector<uint8_t> narrow = coordinatePicture(3, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 3, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, narrow.data());
    // Width 3 gives step 767, and 255*767 = 195585, which >> 16 gives 2, the last source texel.
    EXPECT_EQ(level0()[255], texelOf(2, 0));
    EXPECT_EQ(level0()[0], texelOf(0, 0));
}

// Rejected uploads leave the levels untouched. Levels outside 0..10, zero or negative sizes, and
// widths or heights above TEXTURE_SOURCE_MAX are all rejected.
TEST_F(Textures, UploadsOutsideTheRulesAreIgnoredOrSafe) {
    const uint8_t white[3] = {255, 255, 255};
    // Nothing bound: object 0 takes the image.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    TextureObject* zero = c->texture_hash[0];
    ASSERT_NE(zero->levels[0].pixels, nullptr);
    // Texel 1234 lies far beyond the 1x1 source, so the white texel was spread over the whole
    // 256x256 level.
    EXPECT_EQ(zero->levels[0].pixels[1234], 0xFFFF);

    glBindTexture(GL_TEXTURE_2D, 3);
    TextureObject* t = c->bound_texture;
    for (int level : {-1, 11}) glTexImage2D(GL_TEXTURE_2D, level, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 0, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, -4, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    for (const TextureImage& image : t->levels) EXPECT_EQ(image.pixels, nullptr);

    // Sizes whose resampling step would overflow: ignored, and the picture
    // behind them never read.
    for (int32_t big : {TEXTURE_SOURCE_MAX + 1, 65536, INT32_MAX}) {
        glTexImage2D(GL_TEXTURE_2D, 0, 3, big, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, big, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    }
    EXPECT_EQ(t->levels[0].pixels, nullptr);

    // With no pixel data the level is still allocated at 256x256 and zero-filled, even at level
    // 10.
    glTexImage2D(GL_TEXTURE_2D, 10, 3, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    ASSERT_NE(t->levels[10].pixels, nullptr);
    EXPECT_TRUE(std::all_of(t->levels[10].pixels, t->levels[10].pixels + 65536, [](uint16_t v) { return v == 0; }));
}

// Wrap, filter, environment and unpack settings, a NAN mode included, leave the bound object byte
// for byte as it was.
TEST_F(Textures, EnvironmentParametersAndPixelStoreChangeNothing) {
    glBindTexture(GL_TEXTURE_2D, 2);
    TextureObject before = *c->bound_texture;
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, NAN);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    EXPECT_EQ(std::memcmp(&before, c->bound_texture, sizeof before), 0);
}

}  // namespace
