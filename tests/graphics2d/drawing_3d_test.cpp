// Sprites and text placed in 3D space, drawn on the console stand-in: the
// presented frame against the rectangle, glyphs and text position they must
// show (and against Mesa given the same quad), the capabilities put back on
// every way out of the text drawing, and empty or out-of-range sprites and
// fonts drawing nothing.
#include "graphics2d/commands_2d.h"
#include "renderer/context.h"
#include "renderer/gl.h"
#include "tests/graphics2d/gl_drawing_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using Drawing3dTest = GlDrawingTest;

using Rotation = std::array<float, 4>;  // angle, axis

void rotate(const std::vector<Rotation>& turns) {
    for (const Rotation& r : turns) glRotatef(r[0], r[1], r[2], r[3]);
}

int litCount(const Frame& f) { return static_cast<int>(f.size() - std::count(f.begin(), f.end(), 0)); }

// m (column order) applied to a point.
std::array<float, 3> applied(const float* m, float x, float y, float z) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

TEST_F(Drawing3dTest, SpriteStandsOnItsPointFacingTheCamera) {
    // 64 x 32 in quadrants of four colours.
    const std::string path = writePicture("quadrants.bmp", 64, 32, [](int32_t x, int32_t y) {
        return blockColour(x / 32 + 2 * (y / 16));
    });
    ASSERT_EQ(g->loadSprite(6, path.c_str(), DEFAULT_COLOUR_KEY), 1);
    struct TurnCase {
        std::string name;
        std::vector<Rotation> turns;
    };
    const TurnCase cases[] = {
        {"unturned", {}},
        {"turned a quarter about y", {{90, 0, 1, 0}}},
        {"turned about every axis", {{30, 0, 0, 1}, {50, 0, 1, 0}, {20, 1, 0, 0}}},
    };
    for (const TurnCase& tc : cases) {
        for (const float scale : {1.0f, 0.5f}) {
            SCOPED_TRACE(tc.name + " at scale " + std::to_string(scale));
            // The model point (7, -4, 3) lands on the eye point (150, 100, 0).
            orthoView(false);
            rotate(tc.turns);
            float m[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            const std::array<float, 3> turned = applied(m, 7, -4, 3);
            glLoadIdentity();
            glTranslatef(150 - turned[0], 100 - turned[1], -turned[2]);
            rotate(tc.turns);
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            g->drawSprite3d(6, 7, -4, 3, scale);
            ASSERT_EQ(g->quadVertices.count, 4);
            std::vector<OracleVertex> geometry;
            for (int32_t i = 0; i < 4; ++i) {
                const QuadVertex& q = g->quadVertices.data[i];
                const std::array<float, 3> eye = applied(m, q.x, q.y, q.z);
                geometry.push_back({eye[0], eye[1], eye[2], q.s, q.t, 1, 1, 1});
            }
            const std::vector<uint16_t> texture = texels(g->textureIds[6].first);
            ASSERT_EQ(texture.size(), 256u * 256u);
            const Frame f = presented();

            // Half the picture's width and height, centred on the point's
            // column and rising from its row (row 140 from the top).
            const int32_t half = static_cast<int32_t>(16 * scale), high = static_cast<int32_t>(16 * scale);
            const int32_t left = 150 - half, right = 150 + half, bottom = 140, top = 140 - high;
            EXPECT_NEAR(litCount(f), 2 * half * high, 2 * (2 * half + high) + 4);
            for (int32_t y = 0; y < 240; ++y)
                for (int32_t x = 0; x < 320; ++x) {
                    const bool inside = x >= left + 1 && x < right - 1 && y > top + 1 && y < bottom - 1;
                    const bool outside = x < left - 1 || x > right + 1 || y < top - 1 || y > bottom + 1;
                    if (inside) {
                        ASSERT_NE(at(f, x, y), 0) << x << "," << y;
                    }
                    if (outside) {
                        ASSERT_EQ(at(f, x, y), 0) << x << "," << y;
                    }
                }
            // Upright and not mirrored: the picture's top left is up and left.
            for (int32_t q = 0; q < 4; ++q) {
                const int32_t x = q % 2 == 0 ? 150 - half / 2 : 150 + half / 2;
                const int32_t y = q < 2 ? top + high / 4 : bottom - high / 4;
                EXPECT_EQ(at(f, x, y), blockColour(q)) << "quadrant " << q;
            }

            const Frame theirs = mesaFrame(false, GL_QUADS, geometry, texture.data());
            ASSERT_FALSE(theirs.empty()) << "the off-screen library could not be loaded";
            const FrameDifference d = compareFrames(f, theirs, 1);
            EXPECT_LE(d.unexplained, 4) << d.first;
        }
    }
}

struct ProjectedCase {
    std::string name;
    std::array<int, 4> viewport;
    int32_t fontPictureWidth, fontPictureHeight;  // of the font's texture sprite; 0: none
    int32_t x, y;                                 // where the text must be printed
};

TEST_F(Drawing3dTest, ProjectedTextIsCentredOnThePointAndStandsOnIt) {
    g->loadBuiltinFont(1);
    // The eye point (0.7, 0.35, -3) projects to window (197.33, 101.33) from
    // the top left in the full viewport; in (40, 20, 200, 160) to (163.33,
    // 47.56). The text "Hi" is 2 glyphs of the font sprite's width / 16, and
    // stands on the point by the sprite's height / 8.
    const ProjectedCase cases[] = {
        {"128 x 64 font picture", {0, 0, 320, 240}, 128, 64, 189, 93},
        {"256 x 128 font picture", {0, 0, 320, 240}, 256, 128, 181, 85},
        {"no font picture", {0, 0, 320, 240}, 0, 0, 197, 101},
        {"a viewport of its own", {40, 20, 200, 160}, 128, 64, 115, 59},
    };
    for (const ProjectedCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        g->freeSprite(FONT_TEXTURE_SPRITE_BASE + 1);
        if (pc.fontPictureWidth > 0)
            loadBlocks(FONT_TEXTURE_SPRITE_BASE + 1, pc.fontPictureWidth, pc.fontPictureHeight);
        // What the text must look like: printed in 2D at its place.
        fillBack(0);
        g->printText(1, "Hi", static_cast<float>(pc.x), static_cast<float>(pc.y));
        const Frame want = backPixels();
        ASSERT_GT(litCount(want), 20);
        fillBack(0);

        glViewport(pc.viewport[0], pc.viewport[1], pc.viewport[2], pc.viewport[3]);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -0.75f, 0.75f, 1, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.2f, -0.1f, -1);
        float projection[16], modelview[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        g->printText3d(1, "Hi", 0.5f, 0.45f, -2, 0);
        // Both matrices come back as they were.
        float after[16];
        glGetFloatv(GL_PROJECTION_MATRIX, after);
        EXPECT_TRUE(std::equal(after, after + 16, projection));
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_TRUE(std::equal(after, after + 16, modelview));
        const Frame f = presented();
        for (size_t i = 0; i < f.size(); ++i) ASSERT_EQ(f[i], want[i]) << i % 320 << "," << i / 320;
    }
}

// A colour per glyph cell of the font pictures.
uint16_t glyphColour(int32_t g) { return static_cast<uint16_t>(0x1000 + g * 0x00B3); }

struct GlyphCase {
    std::string name;
    int32_t w, h;  // font picture; 16 rows of glyphs when higher than wide
    std::string text;
    std::vector<int32_t> glyphs;
    bool cullFront;  // front faces culled while the program draws
};

TEST_F(Drawing3dTest, GlyphQuadsShowTheFontPictureCentredOnThePoint) {
    const GlyphCase cases[] = {
        {"128 glyphs", 128, 64, "AB", {65, 66}, false},
        {"a byte past the glyph count wraps", 128, 64, "\xC8", {72}, false},
        {"256 glyphs in a taller picture", 128, 256, "\xC8z", {200, 122}, false},
        {"drawn with culling off", 128, 64, "AB", {65, 66}, true},
    };
    for (const GlyphCase& gc : cases) {
        SCOPED_TRACE(gc.name);
        const int32_t rows = gc.w < gc.h ? 16 : 8, cellW = gc.w / 16, cellH = gc.h / rows;
        const std::string path = writePicture("font.bmp", gc.w, gc.h, [&](int32_t x, int32_t y) {
            return glyphColour(x / cellW + 16 * (y / cellH));
        });
        ASSERT_EQ(g->loadSprite(FONT_TEXTURE_SPRITE_BASE + 2, path.c_str(), DEFAULT_COLOUR_KEY), 1);
        orthoView(false);
        if (gc.cullFront) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
        }
        // Size 2 of an 8-wide glyph: quads of 16 x 16, the line centred on
        // (160, 100) and standing on it (row 140 from the top).
        g->printText3d(2, gc.text.c_str(), 160, 100, 0, 2);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), gc.cullFront ? 1 : 0);
        glDisable(GL_CULL_FACE);
        const Frame f = presented();
        const int32_t n = static_cast<int32_t>(gc.glyphs.size()), left = 160 - 8 * n;
        EXPECT_NEAR(litCount(f), 256 * n, 2 * (16 * n + 16) + 4);
        for (int32_t i = 0; i < n; ++i) {
            for (const auto& d : std::vector<std::array<int32_t, 2>>{{8, 8}, {3, 3}, {12, 3}, {3, 12}, {12, 12}})
                EXPECT_EQ(at(f, left + 16 * i + d[0], 124 + d[1]), glyphColour(gc.glyphs[i])) << "glyph " << i;
        }
        EXPECT_EQ(at(f, left - 2, 132), 0);
        EXPECT_EQ(at(f, left + 16 * n + 2, 132), 0);
        EXPECT_EQ(at(f, 160, 142), 0);
        EXPECT_EQ(at(f, 160, 122), 0);
    }
}

TEST_F(Drawing3dTest, CullingAndLightingComeBackOnEveryWayOutOfTheText) {
    g->loadBuiltinFont(1);
    loadBlocks(FONT_TEXTURE_SPRITE_BASE + 1, 128, 64);
    struct WayOut {
        std::string name;
        int32_t font;
        float z;  // eye z of the point; 0 lies in the eye plane
        float size;
        bool draws;
    };
    const WayOut ways[] = {
        {"projected", 1, -3, 0, true},
        {"projected from the eye plane", 1, 0, 0, false},
        {"glyph quads", 1, -3, 0.05f, true},
        {"glyph quads of a font without its picture", 3, -3, 0.05f, false},
        {"a font past the slots", FONT_COUNT, -3, 0, false},
        {"a negative font", -1, -3, 0.05f, false},
    };
    for (const WayOut& w : ways) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(w.name + (on ? ", both on" : ", both off"));
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glFrustum(-1, 1, -0.75f, 0.75f, 1, 20);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            for (const int capability : {GL_CULL_FACE, GL_LIGHTING}) on ? glEnable(capability) : glDisable(capability);
            g->printText3d(w.font, "Hi", 0.3f, 0.2f, w.z, w.size);
            EXPECT_EQ(glIsEnabled(GL_CULL_FACE), on ? 1 : 0);
            EXPECT_EQ(glIsEnabled(GL_LIGHTING), on ? 1 : 0);
            glDisable(GL_LIGHTING);
            const Frame f = presented();
            if (w.draws) {
                EXPECT_GT(litCount(f), 20);
            } else {
                EXPECT_EQ(litCount(f), 0);
            }
        }
    }
}

TEST_F(Drawing3dTest, EmptyAndOutOfRangeSpritesDrawNothing) {
    for (const EmptySprite& ec : emptySprites()) {
        SCOPED_TRACE(ec.name);
        orthoView(false);
        ec.setUp(g);
        g->drawSprite3d(ec.n, 150, 100, 0, 1);
        EXPECT_EQ(litCount(presented()), 0);
    }
}

}  // namespace
