// Polygons drawn through the polygon commands on the console stand-in: the
// presented frame against the pixels it must show and against Mesa given
// the same geometry; the vertex records, the renderer state the drawing
// leaves, and the sprite textures the drawing makes and binds.
#include "graphics2d/commands_2d.h"
#include "graphics2d/polygon_vertices.h"
#include "renderer/context.h"
#include "renderer/fixed_point.h"
#include "renderer/gl.h"
#include "renderer/texture.h"
#include "tests/graphics2d/gl_drawing_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using PolygonTest = GlDrawingTest;

// Full green in RGB565: the six middle bits set, red and blue zero.
constexpr uint16_t GREEN = 0x07E0;

// A wanted colour as three fractions, compared with frame pixels through stepsApart.
struct Channels {
    double r, g, b;  // 0..1
};

// Unpacks the RGB565 pixel (red in the top 5 bits, green in the middle 6, blue in the low 5),
// scales each wanted fraction to 31, 63 or 31 and rounds, and returns the largest channel
// difference. Example: a quarter green wants g = round(0.25 * 63) = 16, so a pixel with g 15 is
// one step apart.
int stepsApart(uint16_t p, const Channels& c) {
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return std::max({std::abs(r - static_cast<int>(std::lround(c.r * 31))),
                     std::abs(g - static_cast<int>(std::lround(c.g * 63))),
                     std::abs(b - static_cast<int>(std::lround(c.b * 31)))});
}

// A polygon corner in screen pixels with the colour number given to addPolygonVertex.
struct ColouredCorner {
    int32_t x, y;
    uint32_t colour;  // colour number 0x00BBGGRR
};

Channels channelsOf(uint32_t colour, double factor) {
    return {(colour & 0xFF) / 255.0 * factor, (colour >> 8 & 0xFF) / 255.0 * factor,
            (colour >> 16 & 0xFF) / 255.0 * factor};
}

// The colour at (px, py) interpolated in the fan triangle (0, i, i + 1) that
// holds it; false outside the fan.
bool fanColour(const std::vector<ColouredCorner>& v, double factor, double px, double py, Channels& out) {
    // Barycentric weights: each is a signed sub-area over the triangle's signed area, so the
    // winding does not matter. Fewer than three corners give no triangle and false.
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        const ColouredCorner &a = v[0], &b = v[i], &c = v[i + 1];
        // Twice the signed area of the triangle (a, b, c).
        const double area = double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y);
        const double wb = ((px - a.x) * (c.y - a.y) - (c.x - a.x) * (py - a.y)) / area;
        const double wc = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / area;
        const double wa = 1 - wb - wc;
        // A point on a diagonal shared by two fan triangles has weight 0 in both; the first one
        // found is used, and both give the same colour there.
        if (wa < 0 || wb < 0 || wc < 0) continue;
        const Channels ca = channelsOf(a.colour, factor), cb = channelsOf(b.colour, factor),
                       cc = channelsOf(c.colour, factor);
        out = {wa * ca.r + wb * cb.r + wc * cc.r, wa * ca.g + wb * cb.g + wc * cc.g, wa * ca.b + wb * cb.b + wc * cc.b};
        return true;
    }
    return false;
}

// How far (px, py) lies inside the convex polygon of the corners: the least
// distance to the lines of its edges, negative outside.
double edgeDistance(const std::vector<ColouredCorner>& v, double px, double py) {
    // Shoelace sum: its sign gives the corners' winding, used below so that inside is positive for
    // either order.
    double area = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const ColouredCorner &a = v[i], &b = v[(i + 1) % v.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    // With no corners this start value is returned unchanged.
    double least = 1e9;
    for (size_t i = 0; i < v.size(); ++i) {
        const ColouredCorner &a = v[i], &b = v[(i + 1) % v.size()];
        const double ex = b.x - a.x, ey = b.y - a.y;
        // Signed distance from the edge's line: the cross product of the edge with the point's
        // offset, divided by the edge length. For the positive-area order, points on the interior
        // side come out positive.
        const double d = (ex * (py - a.y) - ey * (px - a.x)) / std::hypot(ex, ey);
        // For a convex polygon the least of these is the distance to the nearest edge, and at
        // least one is negative outside.
        least = std::min(least, area > 0 ? d : -d);
    }
    return least;
}

// Copies the recorded vertices into the form mesaFrame takes, with a zero third coordinate and
// without the vertex alpha; it reads the records after endPolygon, which keeps them until the next
// startPolygon.
std::vector<OracleVertex> oracleVertices() {
    std::vector<OracleVertex> out;
    for (int32_t i = 0; i < polygonVertices->count; ++i) {
        const PolygonVertex& v = polygonVertices->data[i];
        out.push_back({v.x, v.y, 0, v.s, v.t, v.r, v.g, v.b});
    }
    return out;
}

TEST_F(PolygonTest, UntexturedPolygonShowsItsVertexColours) {
    // Sprite 5 textures the small triangle drawn first in each pass.
    loadBlocks(5, 16, 16);
    // A convex pentagon with a different colour at each corner: red, green, blue, white and
    // yellow.
    const std::vector<ColouredCorner> corners = {
        {40, 40, 0x0000FF}, {220, 30, 0x00FF00}, {250, 200, 0xFF0000}, {60, 210, 0xFFFFFF}, {20, 120, 0x00FFFF}};
    for (const double alpha : {0.0, -0.5}) {
        SCOPED_TRACE(alpha);
        orthoView(true);
        // A textured polygon first leaves texturing on.
        startPolygon(5);
        // A triangle at x 300..316, y 0..16, right of the scanned area, its texture coordinates
        // running 0..16 over the 16 x 16 sprite.
        for (const auto& p : std::vector<std::array<int32_t, 2>>{{300, 0}, {316, 0}, {316, 16}})
            addPolygonVertex(p[0], p[1], p[0] - 300, p[1], 0xFFFFFF);
        endPolygon();
        // Texturing is left on here, so the untextured polygon must turn it off itself.
        ASSERT_EQ(glIsEnabled(GL_TEXTURE_2D), 1);

        setAlphaMode(alpha);
        startPolygon(-1);
        for (const ColouredCorner& p : corners) addPolygonVertex(p.x, p.y, 0, 0, p.colour);
        endPolygon();
        const std::vector<OracleVertex> geometry = oracleVertices();
        const Frame f = presented();

        // As the expectations take it, alpha mode 0 leaves the colours whole and -0.5 halves them.
        const double factor = alpha == 0 ? 1.0 : 0.5;
        int inside = 0, worst = 0, strayOutside = 0;
        // The scan stops at x 290, left of the textured triangle.
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 290; ++x) {
                // Pixels two away from every edge are surely in or out.
                const double inset = edgeDistance(corners, x + 0.5, y + 0.5);
                // A pixel more than 2.5 outside every edge line must stay black.
                if (inset < -2.5) strayOutside += at(f, x, y) != 0;
                Channels want{};
                // Pixels within 2.5 of an edge are skipped, since which of them are lit depends on
                // the rasteriser's edge rules.
                if (inset < 2.5 || !fanColour(corners, factor, x + 0.5, y + 0.5, want)) continue;
                worst = std::max(worst, stepsApart(at(f, x, y), want));
                ++inside;
            }
        // Guards against a scan that matched nothing: the pentagon covers well over 30000 inside
        // pixels.
        EXPECT_GT(inside, 30000);
        EXPECT_LE(worst, 2) << "every channel within two RGB565 steps of the interpolated colour";
        EXPECT_EQ(strayOutside, 0);

        // The peer sees the same geometry at either alpha: once is enough.
        if (alpha != 0) continue;
        const Frame theirs = mesaFrame(true, GL_TRIANGLE_FAN, geometry, nullptr);
        ASSERT_FALSE(theirs.empty()) << "the off-screen library could not be loaded";
        Frame ours = f;
        // The small textured polygon is not part of the comparison.
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 295; x < 320; ++x) ours[y * 320 + x] = 0;
        const FrameDifference d = compareFrames(ours, theirs, 1);
        EXPECT_GT(d.lit, 30000);
        EXPECT_LE(d.unexplained, 10) << d.first;
    }
}

struct PictureCase {
    std::string name;
    int32_t w, h;
    // The quad path binds the texture itself and gives normalised s and t; the polygon path gives
    // picture pixels.
    bool viaQuad;  // the textured quad instead of the polygon commands
};

TEST_F(PolygonTest, TexturedPolygonShowsTheSpriteUpright) {
    const PictureCase cases[] = {
        {"64 x 64 polygon", 64, 64, false},
        {"48 x 40 polygon", 48, 40, false},
        {"64 x 64 textured quad", 64, 64, true},
    };
    for (const PictureCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        loadBlocks(7, pc.w, pc.h);
        orthoView(true);
        const int32_t x0 = 100, y0 = 60;
        // Picture corners in picture pixels, from top-left round to bottom-left.
        const std::array<std::array<int32_t, 2>, 4> corners = {{{0, 0}, {pc.w, 0}, {pc.w, pc.h}, {0, pc.h}}};
        std::vector<OracleVertex> geometry;
        if (pc.viaQuad) {
            g->bindSpriteTexture(7, -1, 0);
            TexturedQuad quad{};
            for (size_t i = 0; i < 4; ++i) {
                // s = x / w and t = 1 - y / h, so the top-left corner gets (0, 1) and the
                // bottom-right (1, 0), as the polygon commands produce.
                const float s = static_cast<float>(corners[i][0]) / static_cast<float>(pc.w);
                const float t = 1.0f - static_cast<float>(corners[i][1]) / static_cast<float>(pc.h);
                quad.corners[i] = {static_cast<float>(x0 + corners[i][0]), static_cast<float>(y0 + corners[i][1]), s,
                                   t};
                geometry.push_back({quad.corners[i].x, quad.corners[i].y, 0, s, t, 1, 1, 1});
            }
            g->drawTexturedQuad(quad);
        } else {
            startPolygon(7);
            for (const auto& c : corners) addPolygonVertex(x0 + c[0], y0 + c[1], c[0], c[1], 0xFFFFFF);
            endPolygon();
            // The texture holds the picture bottom row first: the top row is t = 1.
            EXPECT_FLOAT_EQ(polygonVertices->data[0].t, 1.0f);
            EXPECT_FLOAT_EQ(polygonVertices->data[2].t, 0.0f);
            EXPECT_FLOAT_EQ(polygonVertices->data[1].s, 1.0f);
            geometry = oracleVertices();
        }
        // The same texels go to Mesa below, so both renderers sample one texture.
        const std::vector<uint16_t> texture = texels(g->textureIds[7].first);
        ASSERT_EQ(texture.size(), 256u * 256u);
        const Frame f = presented();
        // Samples the centre of each 8 x 8 block; blocks are numbered row by row, eight to a row,
        // so an upright picture shows block bx + 8 * by there. A 48 x 40 picture has 6 x 5 blocks.
        for (int32_t by = 0; by < pc.h / 8; ++by)
            for (int32_t bx = 0; bx < pc.w / 8; ++bx)
                ASSERT_EQ(at(f, x0 + 8 * bx + 4, y0 + 8 * by + 4), blockColour(bx + 8 * by)) << bx << "," << by;
        // Two pixels past each side must be black: nothing drawn outside the picture.
        EXPECT_EQ(at(f, x0 - 2, y0 + 4), 0);
        EXPECT_EQ(at(f, x0 + pc.w + 2, y0 + 4), 0);
        EXPECT_EQ(at(f, x0 + 4, y0 - 2), 0);
        EXPECT_EQ(at(f, x0 + 4, y0 + pc.h + 2), 0);

        // drawTexturedQuad's four corners are compared as GL_QUADS, the polygon as a fan.
        const Frame theirs = mesaFrame(true, pc.viaQuad ? GL_QUADS : GL_TRIANGLE_FAN, geometry, texture.data());
        ASSERT_FALSE(theirs.empty()) << "the off-screen library could not be loaded";
        const FrameDifference d = compareFrames(f, theirs, 1);
        // At least w * h lit pixels: the whole picture area.
        EXPECT_GT(d.lit, pc.w * pc.h - 1);
        EXPECT_LE(d.unexplained, 4) << d.first;
    }
}

struct RecordCase {
    std::string name;
    std::function<void(PolygonTest*, OpenGLVantrel*)> setUp;  // before startPolygon
    // Doubles, as addPolygonVertex takes them, so truncation and negative colours can be given.
    double n, x, y, tx, ty, colour;
    // Fields x, y, s, t, r, g, b, a, in the order compared below.
    PolygonVertex want;
};

TEST_F(PolygonTest, VertexRecordsFollowTheConversionsSizesKeyAndAlpha) {
    const auto none = [](PolygonTest*, OpenGLVantrel*) {};
    // The byte 0x80 as a fraction.
    const float third = 128.0f / 255.0f;
    // Worked numbers: 0x4080FF gives r 1, g 0x80/255, b 0x40/255; texture x 8 on a 32-wide sprite
    // gives s 8/32 = 0.25, y 0 gives t 1; the 48 x 40 target in a 64 x 64 texture gives s = 12/64
    // = 0.1875 and t = 40/64 = 0.625 at y 0.
    const RecordCase cases[] = {
        {"positions truncated, a negative colour is 0", none, -1, 10.9, -3.7, 5, 5, -1, {10, -3, 0, 0, 0, 0, 0, 1}},
        {"red in the low byte", none, -1, 0, 0, 0, 0, 0x4080FF, {0, 0, 0, 0, 1, 0.5019608f, 0.2509804f, 1}},
        {"the default key gives alpha 0", none, -1, 1, 2, 0, 0, 0x8000FF, {1, 2, 0, 0, 1, 0, third, 0}},
        {"a changed key", [](PolygonTest*, OpenGLVantrel*) { setTransparentColour(0xFF00FF); }, -1, 0, 0, 0, 0,
         0x8000FF, {0, 0, 0, 0, 1, 0, third, 1}},
        {"the changed key itself", [](PolygonTest*, OpenGLVantrel*) { setTransparentColour(0xFF00FF); }, -1, 0, 0, 0,
         0, 0xFF00FF, {0, 0, 0, 0, 1, 0, 1, 0}},
        {"global alpha scales the colour, not the alpha", [](PolygonTest*, OpenGLVantrel*) { setAlphaMode(0.25); },
         -1, 0, 0, 0, 0, 0xFFFFFF, {0, 0, 0, 0, 0.25f, 0.25f, 0.25f, 1}},
        {"texture y 0 of a 64-high sprite", [](PolygonTest* t, OpenGLVantrel*) { t->loadBlocks(2, 32, 64); },
         2, 0, 0, 8, 0, 0xFFFFFF, {0, 0, 0.25f, 1, 1, 1, 1, 1}},
        {"texture y 64 of a 64-high sprite", [](PolygonTest* t, OpenGLVantrel*) { t->loadBlocks(2, 32, 64); },
         2, 0, 0, 32, 64, 0xFFFFFF, {0, 0, 1, 0, 1, 1, 1, 1}},
        // A render target's sprite divides by its power-of-two texture size
        // but counts from its picture's top row.
        {"a render target's sprite", [](PolygonTest*, OpenGLVantrel*) { createRenderTarget(0, 9, 48, 40); }, 9, 0, 0,
         12, 0, 0xFFFFFF, {0, 0, 0.1875f, 0.625f, 1, 1, 1, 1}},
        {"a sprite without texture sizes sends nothing", none, 3, 0, 0, 12, 0, 0xFFFFFF, {0, 0, 0, 0, 1, 1, 1, 1}},
    };
    for (const RecordCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        // Earlier cases' setUp changes the alpha mode and key, so both are reset for every case.
        setAlphaMode(0);
        setTransparentColour(DEFAULT_COLOUR_KEY);
        rc.setUp(this, g);
        startPolygon(rc.n);
        // startPolygon empties the records, whatever the previous case left.
        ASSERT_EQ(polygonVertices->count, 0);
        addPolygonVertex(rc.x, rc.y, rc.tx, rc.ty, rc.colour);
        ASSERT_EQ(polygonVertices->count, 1);
        const PolygonVertex& v = polygonVertices->data[0];
        const float got[8] = {v.x, v.y, v.s, v.t, v.r, v.g, v.b, v.a};
        const float want[8] = {rc.want.x, rc.want.y, rc.want.s, rc.want.t,
                               rc.want.r, rc.want.g, rc.want.b, rc.want.a};
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "field " << i;
    }
    // Growth as every growable array grows: one block of 512 first.
    startPolygon(-1);
    for (int i = 0; i < 513; ++i) addPolygonVertex(i, 0, 0, 0, 0);
    EXPECT_EQ(polygonVertices->count, 513);
    // The 513th vertex forces one growth, to 640 rather than a doubling.
    EXPECT_EQ(polygonVertices->capacity, 640);
    // The element past the first block holds its value after the growth.
    EXPECT_FLOAT_EQ(polygonVertices->data[512].x, 512.0f);
}

TEST_F(PolygonTest, EndPolygonLeavesTexturingOnAndTheArraysOff) {
    loadBlocks(5, 16, 16);
    GLContext* c = getCurrentContext();
    for (const int32_t n : {-1, 5}) {
        SCOPED_TRACE(n);
        orthoView(true);
        setAlphaMode(-0.25);
        // A known texture coordinate, to see whether the polygon sends its own.
        glTexCoord2f(0.25f, 0.75f);
        startPolygon(n);
        // startPolygon enables texturing only for a sprite and colour material only without one.
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), n >= 0 ? 1 : 0);
        EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL), n >= 0 ? 0 : 1);
        addPolygonVertex(10, 10, 0, 0, 0x00FF00);
        addPolygonVertex(50, 10, 16, 0, 0x00FF00);
        addPolygonVertex(50, 50, 16, 8, 0x00FF00);
        endPolygon();
        // After endPolygon both cases leave the same state: texturing on, colour material off,
        // flat shading and no client arrays enabled.
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), 1);
        EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL), 0);
        EXPECT_EQ(c->shade_model, GL_FLAT);
        EXPECT_EQ(c->client_state_bits, 0);
        // The alpha mode's quarter is left as the current colour on all four channels, alpha
        // included.
        for (const sll channel : {c->current_color.x, c->current_color.y, c->current_color.z, c->current_color.w})
            EXPECT_DOUBLE_EQ(fixedToDouble(channel), 0.25);
        // Untextured, no texture coordinate reached the renderer; textured,
        // the last vertex's did.
        EXPECT_NEAR(fixedToDouble(c->current_texcoord.x), n >= 0 ? 1.0 : 0.25, 1e-6);
        EXPECT_NEAR(fixedToDouble(c->current_texcoord.y), n >= 0 ? 0.5 : 0.75, 1e-6);
        // The vertices stay until the next polygon starts.
        EXPECT_EQ(polygonVertices->count, 3);
        const Frame f = presented();
        // Untextured it shows its colour at a quarter, textured the picture.
        if (n >= 0) {
            // (45, 14) maps to texel about (14, 0.8), in the picture's second block of the top
            // row.
            EXPECT_EQ(at(f, 45, 14), blockColour(1));
        } else {
            EXPECT_LE(stepsApart(at(f, 45, 14), Channels{0, 0.25, 0}), 1) << at(f, 45, 14);
        }
    }
}

TEST_F(PolygonTest, SpriteTextureIsMadeOnFirstUseAndGoesWithTheSprite) {
    GLContext* c = getCurrentContext();
    // Texture objects already present, so each check counts only this sprite's.
    const int before = textureObjectCount(c);
    loadBlocks(11, 16, 16);
    // Loading a picture makes no texture; the first startPolygon does.
    EXPECT_EQ(g->textureIds[11].first, 0u);
    startPolygon(11);
    const uint32_t name = g->textureIds[11].first;
    ASSERT_NE(name, 0u);
    EXPECT_EQ(g->sprites[11].textureId, name);
    EXPECT_EQ(getSpriteTextureId(11), static_cast<int32_t>(name));
    ASSERT_NE(c->bound_texture, nullptr);
    EXPECT_EQ(c->bound_texture->handle, static_cast<int32_t>(name));
    // Exactly one texture object was made.
    EXPECT_EQ(textureObjectCount(c), before + 1);
    // The picture changing in place does not remake it while the id stands.
    g->sprites[11].pixels[0] = GREEN;
    g->bindSpriteTexture(11, 4, 0);
    EXPECT_EQ(g->textureIds[11].first, name);
    // The texture keeps the picture bottom row first, so row 255 holds the top-left pixel; it is
    // still block 0, not the new green, so nothing was uploaded again.
    EXPECT_EQ(texels(name)[255 * 256], blockColour(0));
    EXPECT_EQ(g->boundSprites[0], 11);
    // The second argument of bindSpriteTexture is kept as the second bound sprite.
    EXPECT_EQ(g->boundSprites[1], 4);
    EXPECT_EQ(textureObjectCount(c), before + 1);

    // Loading another picture releases the texture; the next use makes one
    // of the new picture.
    const std::string path = writePicture("green.bmp", 8, 8, [](int32_t, int32_t) { return GREEN; });
    // Reloading the sprite releases its texture object.
    g->loadSprite(11, path.c_str(), DEFAULT_COLOUR_KEY);
    EXPECT_EQ(findTextureObject(c, static_cast<int32_t>(name)), nullptr);
    EXPECT_EQ(textureObjectCount(c), before);
    startPolygon(11);
    ASSERT_NE(g->textureIds[11].first, 0u);
    // Every pixel of the new picture is green, so any texel will do.
    EXPECT_EQ(texels(g->textureIds[11].first)[0], GREEN);
    EXPECT_EQ(textureObjectCount(c), before + 1);
    // Freeing the sprite releases the texture again and clears its id.
    g->freeSprite(11);
    EXPECT_EQ(textureObjectCount(c), before);
    EXPECT_EQ(g->textureIds[11].first, 0u);
}

TEST_F(PolygonTest, EmptyAndOutOfRangeSpritesDrawUntextured) {
    for (const EmptySprite& ec : emptySprites()) {
        SCOPED_TRACE(ec.name);
        orthoView(true);
        ec.setUp(g);
        g->startPolygon(ec.n);
        // A negative bound sprite means the polygon is untextured.
        EXPECT_LT(boundSprite, 0);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), 0);
        g->addPolygonVertex(100, 100, 16, 16, 0x00FF00);
        g->addPolygonVertex(140, 100, 32, 16, 0x00FF00);
        g->addPolygonVertex(140, 140, 32, 32, 0x00FF00);
        // With nothing bound, texture coordinates 32, 32 are recorded as 0.
        EXPECT_EQ(polygonVertices->data[2].s, 0.0f);
        EXPECT_EQ(polygonVertices->data[2].t, 0.0f);
        g->endPolygon();
        const Frame f = presented();
        // (135, 110) lies inside the triangle and shows its colour at full strength.
        EXPECT_EQ(at(f, 135, 110), GREEN);
    }
}

TEST_F(PolygonTest, ATextureTableNamesTheBoundTexture) {
    loadBlocks(1, 8, 8);
    const uint32_t made = g->sprites[1].makeTexture();
    ASSERT_NE(made, 0u);
    // Entry n gives the texture name used for sprite n: entry 0 the name 0, entry 1 the texture
    // just made.
    DynArray<int32_t> table;
    table.add(0);
    table.add(static_cast<int32_t>(made));
    GLContext* c = getCurrentContext();

    g->bindSpriteTexture(1, -1, 0, &table);
    EXPECT_EQ(boundSprite, 1);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), 1);
    ASSERT_NE(c->bound_texture, nullptr);
    EXPECT_EQ(c->bound_texture->handle, static_cast<int32_t>(made));
    // A number past the table is untextured, even where a sprite has a picture.
    loadBlocks(2, 8, 8);
    // Sprite 2 lies past the table's two entries.
    g->bindSpriteTexture(2, -1, 0, &table);
    EXPECT_EQ(boundSprite, -1);
    EXPECT_EQ(g->boundSprites[0], -1);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), 0);
    EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL), 1);
    g->bindSpriteTexture(0, -1, 0, &table);
    // Entry 0's name 0 is bound as handle 0.
    EXPECT_EQ(c->bound_texture->handle, 0);
}

}  // namespace
