// The rasterisers on screen points: pixel sets of triangles and lines,
// colours, depth, texture addressing, and writes kept inside the buffers.
#include "guarded_buffer.h"

#include "renderer/rasterise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Depths carry 14 fraction bits: depthOf(10) is 163840, and the tests expect b.depth to read it
// back as 10.
constexpr int32_t depthOf(int d) { return d << 14; }

// The positions whose pixel differs from the background.
Pixels drawn(GuardedBuffer& b, uint16_t background = 0) {
    Pixels out;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != background) out.insert({x, y});
    return out;
}

using Filler = void (*)(RasterBuffer*, ScreenPoint*, ScreenPoint*, ScreenPoint*);

// The name tags failure messages, since the shared tests loop over every filler.
struct NamedFiller {
    const char* name;
    Filler fill;
};

const NamedFiller FILLERS[] = {{"flat", fillTriangleFlat},
                               {"smooth", fillTriangleSmooth},
                               {"textured", fillTriangleTextured},
                               {"affine", fillTriangleTexturedAffine}};

// Texel (column, row) holds row * 256 + column, so a pixel names its texel.
std::vector<uint16_t> addressTexture() {
    std::vector<uint16_t> t(256 * 256);
    // i runs up to 65535, so every index fits uint16_t exactly.
    for (int i = 0; i < 256 * 256; ++i) t[i] = static_cast<uint16_t>(i);
    return t;
}

TEST(Rasterise, FlatTriangleFillsInclusiveRowsInTheLowestVertexColourInAnyOrder) {
    ScreenPoint red = screenPoint(0, 0, depthOf(10), 255, 0, 0);
    ScreenPoint green = screenPoint(10, 0, depthOf(10), 0, 255, 0);
    ScreenPoint blue = screenPoint(0, 10, depthOf(10), 0, 0, 255);
    Pixels expected;
    // Rows 0 to 10 inclusive, with row y covering x from 0 to 10 − y: 66 pixels in all, the
    // hypotenuse included.
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 10 - y; ++x) expected.insert({x, y});
    ScreenPoint* order[3] = {&red, &green, &blue};
    // Sorting the pointers first makes next_permutation visit all 6 orders before it returns
    // false.
    std::sort(order, order + 3);
    do {
        GuardedBuffer b(16, 16);
        fillTriangleFlat(b.get(), order[0], order[1], order[2]);
        EXPECT_EQ(drawn(b), expected);
        // (0, 10) is the lowest vertex, so every argument order must give blue.
        EXPECT_EQ(b.pixel(0, 0), 0x001F) << "every pixel blue, the colour of (0, 10)";
        EXPECT_EQ(b.pixel(10, 0), 0x001F);
        EXPECT_EQ(b.depth(0, 10), 10);
        // No write may land outside the buffer for any of the six orders.
        EXPECT_TRUE(b.intact());
    } while (std::next_permutation(order, order + 3));
}

TEST(Rasterise, FlatColourOnEqualBottomRowsIsTheLaterPoint) {
    ScreenPoint top = screenPoint(0, 0, depthOf(1), 255, 0, 0);
    ScreenPoint right = screenPoint(10, 10, depthOf(1), 0, 255, 0);
    ScreenPoint left = screenPoint(0, 10, depthOf(1), 0, 0, 255);
    // right and left share the bottom row y = 10, and the colour is that of whichever of them
    // comes later in the argument list: (top, right, left) gives left's blue, and (top, left,
    // right) gives right's green.
    struct {
        ScreenPoint *a, *b, *c;
        uint16_t colour;
    } cases[] = {{&top, &right, &left, 0x001F}, {&top, &left, &right, 0x07E0}, {&right, &top, &left, 0x001F},
                 {&left, &right, &top, 0x07E0}};
    for (auto& k : cases) {
        GuardedBuffer b(16, 16);
        fillTriangleFlat(b.get(), k.a, k.b, k.c);
        // (5, 8) lies well inside the triangle, away from its edges.
        EXPECT_EQ(b.pixel(5, 8), k.colour);
    }
}

TEST(Rasterise, ZeroAreaDrawsNothingInEveryFiller) {
    const int32_t z = depthOf(5);
    // A horizontal, a diagonal and a vertical run of three collinear points, plus three equal
    // points: none of them has any area.
    ScreenPoint cases[][3] = {{screenPoint(1, 4, z), screenPoint(9, 4, z), screenPoint(5, 4, z)},
                              {screenPoint(0, 0, z), screenPoint(3, 3, z), screenPoint(6, 6, z)},
                              {screenPoint(2, 2, z), screenPoint(2, 2, z), screenPoint(2, 2, z)},
                              {screenPoint(7, 1, z), screenPoint(7, 9, z), screenPoint(7, 5, z)}};
    std::vector<uint16_t> texture = addressTexture();
    for (const NamedFiller& f : FILLERS)
        for (auto& tri : cases) {
            // The background 0x1234 makes a write of colour 0 visible, and the texture lets the
            // textured fillers sample if they draw at all.
            GuardedBuffer b(12, 12, 0x1234);
            b.get()->texture = texture.data();
            f.fill(b.get(), &tri[0], &tri[1], &tri[2]);
            EXPECT_TRUE(drawn(b, 0x1234).empty()) << f.name;
        }
}

TEST(Rasterise, DepthTestKeepsTheNearerFragmentAndLetsTiesThrough) {
    for (const NamedFiller& f : FILLERS) {
        GuardedBuffer b(8, 8);
        // Two triangles sharing the diagonal (0, 0)–(7, 7) cover the 8 × 8 buffer at one depth and
        // colour.
        auto square = [&](int depth, int r, int g, int bl) {
            ScreenPoint p[4] = {screenPoint(0, 0, depthOf(depth), r, g, bl), screenPoint(7, 0, depthOf(depth), r, g, bl),
                                screenPoint(7, 7, depthOf(depth), r, g, bl), screenPoint(0, 7, depthOf(depth), r, g, bl)};
            f.fill(b.get(), &p[0], &p[1], &p[2]);
            f.fill(b.get(), &p[0], &p[2], &p[3]);
        };
        square(200, 255, 0, 0);
        uint16_t first = b.pixel(3, 3);
        EXPECT_EQ(b.depth(3, 3), 200) << f.name;
        // Depth 100 loses to the stored 200, because larger depths count as nearer here.
        square(100, 0, 255, 0);
        EXPECT_EQ(b.pixel(3, 3), first) << f.name << ": farther fragment rejected";
        EXPECT_EQ(b.depth(3, 3), 200);
        // A tie at 200 is drawn, so the blue square replaces the red.
        square(200, 0, 0, 255);
        EXPECT_EQ(b.pixel(3, 3), 0x001F) << f.name << ": equal depth passes";
    }
    // Depth 65536 (on the near plane) passes everything and stores 0.
    GuardedBuffer b(4, 4, 0, 0xFFFF);
    ScreenPoint near = screenPoint(1, 1, depthOf(65536), 255, 255, 255);
    plotPoint(b.get(), &near);
    EXPECT_EQ(b.pixel(1, 1), 0xFFFF);
    EXPECT_EQ(b.depth(1, 1), 0);
}

TEST(Rasterise, TextureCoordinatesWrapEvery256Texels) {
    // s keeps its texel in bits 14 and up, and 0x2000 is half a texel, so each value sits
    // mid-texel; 1.0 is 255 texels plus that half.
    constexpr int32_t ONE_S = (255 << 14) + 0x2000;  // s of 1.0
    // 255 << 6 is 16320, just under one texel of 16384.
    constexpr int32_t STEP_S = 255 << 6;             // 1/256 of s
    // t keeps its texel row in bits 22 and up, with 0x200000 as the half; 1.0 is row 255.
    constexpr int32_t ONE_T = (255 << 22) + 0x200000;
    // ONE_S + STEP_S is 255.5 + 0.996 texels, whose integer part 256 wraps to column 0. 0x2000 −
    // STEP_S is −8128, which shifts to −1 and wraps to 255. ONE_T + (255 << 14) likewise reaches
    // row 256 and wraps to 0.
    struct {
        int32_t s, t;
        int column, row;
    } cases[] = {
        {0x2000, 0x200000, 0, 0},
        {ONE_S, 0x200000, 255, 0},
        {ONE_S + STEP_S, 0x200000, 0, 0},
        {0x2000 - STEP_S, 0x200000, 255, 0},
        {0x2000 + 3 * STEP_S, ONE_T, 3, 255},
        {0x2000 + 3 * STEP_S, ONE_T + (255 << 14), 3, 0},
    };
    std::vector<uint16_t> texture = addressTexture();
    for (Filler fill : {fillTriangleTextured, fillTriangleTexturedAffine})
        for (auto& k : cases) {
            GuardedBuffer b(8, 8);
            b.get()->texture = texture.data();
            // All three vertices share s and t, so every pixel of the triangle should show the
            // same texel.
            ScreenPoint p[3] = {screenPoint(0, 0, depthOf(3000), 0, 0, 0, k.s, k.t),
                                screenPoint(7, 0, depthOf(3000), 0, 0, 0, k.s, k.t),
                                screenPoint(0, 7, depthOf(3000), 0, 0, 0, k.s, k.t)};
            fill(b.get(), &p[0], &p[1], &p[2]);
            // The texel-naming texture turns the pixel value back into row × 256 + column.
            EXPECT_EQ(b.pixel(0, 0), k.row * 256 + k.column) << k.s << " " << k.t;
            EXPECT_EQ(b.pixel(6, 0), k.row * 256 + k.column);
        }
}

TEST(Rasterise, TexturedFillersWithoutAnImageFillFlat) {
    for (Filler fill : {fillTriangleTextured, fillTriangleTexturedAffine}) {
        // The same triangle drawn flat into a second buffer is the reference for the pixel set.
        GuardedBuffer b(16, 16), flat(16, 16);
        ScreenPoint p[3] = {screenPoint(0, 0, depthOf(9), 255, 0, 0), screenPoint(12, 2, depthOf(9), 0, 255, 0),
                            screenPoint(3, 11, depthOf(9), 0, 0, 255)};
        fill(b.get(), &p[0], &p[1], &p[2]);
        fillTriangleFlat(flat.get(), &p[0], &p[1], &p[2]);
        EXPECT_EQ(drawn(b), drawn(flat));
        // (4, 4) gets the flat colour, blue from the lowest vertex (3, 11).
        EXPECT_EQ(b.pixel(4, 4), 0x001F);
    }
}

// Texels that map perspective depth straight into a texel row: a quad that
// recedes keeps straight texel columns while its rows crowd together.
TEST(Rasterise, PerspectiveTexturingFollowsDepthAndNeverDividesByZero) {
    std::vector<uint16_t> texture = addressTexture();
    GuardedBuffer b(64, 8);
    b.get()->texture = texture.data();
    // s runs 0..63 texels across, depth from 2^28 down to 0 at the right end.
    ScreenPoint p[3] = {screenPoint(0, 0, 1 << 28, 0, 0, 0, 0x2000, 0x200000),
                        screenPoint(63, 0, 0, 0, 0, 0, 0x2000 + (63 << 14), 0x200000),
                        screenPoint(0, 7, 1 << 28, 0, 0, 0, 0x2000, 0x200000 + (7 << 22))};
    // p[1] has depth 0, so the perspective divide meets a zero depth at the right end.
    fillTriangleTextured(b.get(), &p[0], &p[1], &p[2]);
    EXPECT_TRUE(b.intact());
    // Pixel (0, 0) is at a vertex with s and t half a texel in, which gives texel 0.
    EXPECT_EQ(b.pixel(0, 0), 0);
    EXPECT_NE(p[0].scratch0, 0.0f) << "the float fields hold s x z";
    // Depth 0 at one corner and negative interpolated depths are survived.
    ScreenPoint q[3] = {screenPoint(0, 0, -5, 0, 0, 0, INT32_MAX, INT32_MIN),
                        screenPoint(63, 0, 0, 0, 0, 0, INT32_MIN, INT32_MAX),
                        screenPoint(10, 7, 1 << 30, 0, 0, 0, 0, 0)};
    // s and t sit at the int32 limits and depths are −5, 0 and 2^30; only the guards are checked,
    // so no write may leave the buffer.
    fillTriangleTextured(b.get(), &q[0], &q[1], &q[2]);
    EXPECT_TRUE(b.intact());
}

// A textured right triangle with its legs on the axes, receding to the
// right, drawn with the texel-naming texture.
class TexelWalk : public ::testing::Test {
protected:
    // Half a texel in s and in t, so truncation lands mid-texel rather than on a texel edge.
    static constexpr int32_t S0 = 0x2000, T0 = 0x200000;
    TexelWalk() : texture(addressTexture()), b(64, 40) {
        b.get()->texture = texture.data();
        // Depths are 2^29 at the origin, 2^27 at the right and 2^28 at the bottom, so the quotient
        // curves along both legs.
        p[0] = screenPoint(0, 0, 1 << 29, 0, 0, 0, S0, T0);
        // s advances 50 texels and t 3 rows over the 60 pixels to the right.
        p[1] = screenPoint(60, 0, 1 << 27, 0, 0, 0, S0 + (50 << 14), T0 + (3 << 22));
        // Down the 36 rows, s advances 5 texels and t 30 rows.
        p[2] = screenPoint(0, 36, 1 << 28, 0, 0, 0, S0 + (5 << 14), T0 + (30 << 22));
    }
    void fill(Filler f) {
        // The fillers write into their points, as the scratch0 check shows, so each call gets
        // copies and p stays unchanged for the reference sums.
        ScreenPoint q[3] = {p[0], p[1], p[2]};
        f(b.get(), &q[0], &q[1], &q[2]);
    }
    // Linear on the screen: the barycentric weights are x / 60 and y / 36.
    static double linear(double x, double y, double v0, double v1, double v2) {
        // At (60, 0) this gives v1, and at (0, 36) it gives v2.
        return v0 + x / 60.0 * (v1 - v0) + y / 36.0 * (v2 - v0);
    }
    // Pixels near the long edge are left out, because there rounding decides coverage; on row 0, x
    // stops at 57, since 57 / 60 = 0.95.
    static bool inside(int x, int y) { return x < 60 && x / 60.0 + y / 36.0 <= 0.95; }  // off the long edge
    // How many texels the pixel's texel lies from the one of (s, t).
    int texelsOff(int x, int y, double s, double t) {
        uint16_t px = b.pixel(x, y);
        // The larger of the column and row distances: a pixel's low byte is its column and its
        // high byte its row, matched against s >> 14 and t >> 22, each wrapped to 0–255.
        return std::max(std::abs((px & 255) - (int(s) >> 14 & 255)), std::abs((px >> 8) - (int(t) >> 22 & 255)));
    }
    std::vector<uint16_t> texture;
    GuardedBuffer b;
    ScreenPoint p[3];
};

// The texel is that of s x z over z, both interpolated linearly on the
// screen: exactly (to a texel) where a block of 8 pixels starts, where the
// quotient is taken, and close in between, where it is stepped by its
// derivative at the block's start and so lags a little behind the curve,
// never going back.
TEST_F(TexelWalk, PerspectiveTexelsFollowTheInterpolatedQuotient) {
    fill(fillTriangleTextured);
    int checked = 0, worstAtStarts = 0, worst = 0;
    for (int y = 0; y < 36; ++y) {
        int previous = -1;
        for (int x = 0; inside(x, y); ++x) {
            double z = linear(x, y, p[0].z, p[1].z, p[2].z);
            // The reference interpolates s × z and z linearly on the screen, then divides one by
            // the other.
            double s = linear(x, y, double(p[0].s) * p[0].z, double(p[1].s) * p[1].z, double(p[2].s) * p[2].z) / z;
            double t = linear(x, y, double(p[0].t) * p[0].z, double(p[1].t) * p[1].z, double(p[2].t) * p[2].z) / z;
            int off = texelsOff(x, y, s, t);
            worst = std::max(worst, off);
            // Block starts are where the filler takes the exact quotient, so they are held to
            // within one texel, while other pixels may be up to 3 off.
            if (x % 8 == 0) worstAtStarts = std::max(worstAtStarts, off);
            // s grows along each row and stays near 55 texels at most, far below a wrap, so the
            // column must never decrease.
            EXPECT_GE(b.pixel(x, y) & 255, previous) << x << "," << y;
            previous = b.pixel(x, y) & 255;
            ++checked;
        }
    }
    // Checking over 900 pixels guards against inside() or the loop bounds leaving too little to
    // test.
    EXPECT_GT(checked, 900);
    EXPECT_LE(worstAtStarts, 1);
    EXPECT_LE(worst, 3);
    EXPECT_TRUE(b.intact());
}

TEST_F(TexelWalk, AffineTexelsFollowLinearInterpolation) {
    fill(fillTriangleTexturedAffine);
    int worst = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; inside(x, y); ++x)
            worst = std::max(worst, texelsOff(x, y, linear(x, y, p[0].s, p[1].s, p[2].s),
                                              linear(x, y, p[0].t, p[1].t, p[2].t)));
    EXPECT_LE(worst, 1);
    EXPECT_TRUE(b.intact());
}

TEST(Rasterise, LinePixelSetsAreTheSameForAllFourRasterisersAndBothDirections) {
    // (0, 0)–(3, 1) moves down one row halfway, at x = 2, and (3, 0)–(0, 3) is an exact
    // anti-diagonal; both endpoints are drawn in every case, as the 5 pixels of the last case
    // show.
    struct {
        int x1, y1, x2, y2;
        Pixels expected;
    } cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {2, 2, 2, 2, {{2, 2}}},
        {1, 0, 1, 3, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        {4, 1, 0, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    };
    using Line = void (*)(RasterBuffer*, const ScreenPoint*, const ScreenPoint*);
    // The two flat forms draw the fixed colour 0x1111, which stands out from the zero background.
    Line lines[] = {rasterLineDepth, rasterLine, rasterLineSmooth, rasterLineSmoothDepth,
                    [](RasterBuffer* r, const ScreenPoint* a, const ScreenPoint* c) { rasterLineFlat(r, a, c, 0x1111); },
                    [](RasterBuffer* r, const ScreenPoint* a, const ScreenPoint* c) {
                        rasterLineFlatDepth(r, a, c, 0x1111);
                    }};
    for (auto& k : cases)
        for (Line line : lines)
            for (bool reversed : {false, true}) {
                GuardedBuffer b(6, 6);
                ScreenPoint a = screenPoint(k.x1, k.y1, depthOf(1)), c = screenPoint(k.x2, k.y2, depthOf(1));
                // Swapping the ends must give the same pixels, so a line covers one set whichever
                // end it starts from.
                if (reversed) std::swap(a, c);
                line(b.get(), &a, &c);
                EXPECT_EQ(drawn(b), k.expected) << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2;
            }
}

TEST(Rasterise, SmoothLineRunsFromItsUpperToItsLowerEndColour) {
    for (bool reversed : {false, true}) {
        GuardedBuffer b(8, 8);
        ScreenPoint red = screenPoint(0, 0, depthOf(1), 255, 0, 0), blue = screenPoint(5, 5, depthOf(1), 0, 0, 255);
        if (reversed)
            rasterLine(b.get(), &blue, &red);
        else
            rasterLine(b.get(), &red, &blue);
        // Whatever the argument order, (0, 0) is red and (5, 5) is blue, so colour runs from the
        // upper end to the lower one.
        EXPECT_EQ(b.pixel(0, 0), 0xF800);
        EXPECT_EQ(b.pixel(5, 5), 0x001F);
        uint16_t middle = b.pixel(2, 2);
        // The middle mixes both, so red and blue are each nonzero there.
        EXPECT_GT(middle >> 11, 0);
        EXPECT_GT(middle & 0x1F, 0);
    }
}

TEST(Rasterise, OnlyTheDepthFormsOfLinesReadAndWriteTheDepthBuffer) {
    // The depth buffer starts at 500 everywhere.
    GuardedBuffer b(8, 2, 0, 500);
    ScreenPoint a = screenPoint(0, 0, depthOf(100)), c = screenPoint(7, 0, depthOf(100));
    // Depth 100 loses to 500, so the depth form draws nothing.
    rasterLineDepth(b.get(), &a, &c);
    EXPECT_TRUE(drawn(b).empty()) << "farther than the stored depth";
    // The plain form draws all 8 pixels without testing or storing depth.
    rasterLine(b.get(), &a, &c);
    EXPECT_EQ(drawn(b).size(), 8u);
    EXPECT_EQ(b.depth(3, 0), 500) << "kept";
    ScreenPoint d = screenPoint(0, 1, depthOf(600), 255, 0, 0), e = screenPoint(7, 1, depthOf(600), 255, 0, 0);
    // 600 beats 500, so the depth form draws red and stores 600.
    rasterLineDepth(b.get(), &d, &e);
    EXPECT_EQ(b.pixel(4, 1), 0xF800);
    EXPECT_EQ(b.depth(4, 1), 600);
}

// Exact linear interpolation between the vertex colours along one row.
TEST(Rasterise, SmoothColourStaysWithinOneStepOfExactInterpolationAlongA300PixelSpan) {
    struct {
        int from, to;
    } ramps[] = {{0, 255}, {255, 0}, {40, 200}};
    for (auto& k : ramps) {
        GuardedBuffer b(320, 3);
        // The third vertex shares the first one's colour, so row 0 blends only between x = 0 and x
        // = 300.
        ScreenPoint p[3] = {screenPoint(0, 0, depthOf(1), k.from, k.from, k.from),
                            screenPoint(300, 0, depthOf(1), k.to, k.to, k.to),
                            screenPoint(0, 2, depthOf(1), k.from, k.from, k.from)};
        fillTriangleSmooth(b.get(), &p[0], &p[1], &p[2]);
        int worst = 0;
        for (int x = 0; x <= 300; ++x) {
            uint16_t px = b.pixel(x, 0);
            double f = x / 300.0;
            double r = p[0].r + f * (p[1].r - p[0].r), g = p[0].g + f * (p[1].g - p[0].g),
                   bl = p[0].b + f * (p[1].b - p[0].b);
            // Colour fields are on a 16-bit scale: dividing by 2048 keeps the 5 red and blue bits,
            // and dividing by 1024 keeps the 6 green bits.
            int dr = std::abs((px >> 11) - int(r) / 2048);
            int dg = std::abs(((px >> 5) & 0x3F) - int(g) / 1024);
            int db = std::abs((px & 0x1F) - int(bl) / 2048);
            worst = std::max({worst, dr, dg, db});
            ASSERT_LE(std::max({dr, dg, db}), 1) << "pixel " << x << " of " << k.from << "->" << k.to;
        }
        EXPECT_LE(worst, 1);
    }
    GuardedBuffer b(320, 3);
    ScreenPoint p[3] = {screenPoint(0, 0, depthOf(1), 0, 0, 0), screenPoint(300, 0, depthOf(1), 255, 255, 255),
                        screenPoint(0, 2, depthOf(1), 0, 0, 0)};
    fillTriangleSmooth(b.get(), &p[0], &p[1], &p[2]);
    // 0xF7BE holds red 30, green 61 and blue 30, and pixel 299 must reach at least that value.
    EXPECT_GE(b.pixel(299, 0), 0xF7BE) << "the end of the span reaches white";
}

// Triangles across every edge of a small buffer against the same triangles,
// shifted, inside a larger one: the visible window must match pixel for
// pixel (smooth colour within one step, because its exact restarts fall at
// the first visible pixel; perspective texels by depth only), with every
// guard intact.
TEST(Rasterise, SpansClippedAtBufferEdgesMatchTheUnclippedDrawing) {
    // Coordinates run from −30 to 50 against a 24 × 20 buffer, so triangles cross every edge;
    // shifted by 40, they run from 10 to 90 inside the 104 × 100 buffer and are never clipped.
    constexpr int W = 24, H = 20, OFF = 40;
    // A fixed seed makes the 60 trials per filler the same on every run.
    std::mt19937 random(21);
    std::uniform_int_distribution<int> coord(-30, 50), depth(20000, 60000), channel(0, 255), tex(0, 40 << 14);
    std::vector<uint16_t> texture = addressTexture();
    for (const NamedFiller& f : FILLERS)
        for (int trial = 0; trial < 60; ++trial) {
            GuardedBuffer small(W, H), large(W + 2 * OFF, H + 2 * OFF);
            small.get()->texture = large.get()->texture = texture.data();
            ScreenPoint p[3], q[3];
            for (int i = 0; i < 3; ++i) {
                // t gets the s range shifted left by 8, so 40 << 14 becomes 40 << 22 and both span
                // up to 40 texels.
                p[i] = screenPoint(coord(random), coord(random), depthOf(depth(random)), channel(random),
                                   channel(random), channel(random), tex(random), tex(random) << 8);
                q[i] = p[i];
                q[i].x += OFF;
                q[i].y += OFF;
            }
            f.fill(small.get(), &p[0], &p[1], &p[2]);
            f.fill(large.get(), &q[0], &q[1], &q[2]);
            ASSERT_TRUE(small.intact()) << f.name << " trial " << trial;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // Depth must match exactly for every filler.
                    ASSERT_EQ(small.depth(x, y), large.depth(x + OFF, y + OFF)) << f.name << " " << x << "," << y;
                    uint16_t s = small.pixel(x, y), l = large.pixel(x + OFF, y + OFF);
                    if (f.fill == fillTriangleSmooth) {
                        // Smooth colour may differ by one step in each channel.
                        ASSERT_LE(std::abs((s >> 11) - (l >> 11)), 1);
                        ASSERT_LE(std::abs(((s >> 5) & 63) - ((l >> 5) & 63)), 1);
                        ASSERT_LE(std::abs((s & 31) - (l & 31)), 1);
                    } else if (f.fill == fillTriangleTextured) {
                        // Its blocks of 8 start at the first visible pixel,
                        // so texels may move where the quotient is steep;
                        // depth and the guards are what this case checks.
                    } else {
                        // Flat and affine output must match exactly.
                        ASSERT_EQ(s, l) << f.name << " " << x << "," << y;
                    }
                }
        }
}

// A resize that ran out of memory leaves the buffer without its depth
// buffer or its pixels; drawing into it then does nothing.
TEST(Rasterise, ABufferMissingPixelsOrDepthDrawsNothing) {
    std::vector<uint16_t> texture = addressTexture();
    for (int missing = 0; missing < 2; ++missing) {
        GuardedBuffer b(8, 8, 0x1234, 7);
        // The copied struct still points at b's memory, with one pointer cleared: the depth buffer
        // when missing is 0, the pixels when it is 1.
        RasterBuffer broken = *b.get();
        (missing ? broken.pixels : broken.depthBuffer) = nullptr;
        broken.texture = texture.data();
        ScreenPoint p[3] = {screenPoint(0, 0, depthOf(9)), screenPoint(7, 0, depthOf(9)), screenPoint(0, 7, depthOf(9))};
        for (const NamedFiller& f : FILLERS) f.fill(&broken, &p[0], &p[1], &p[2]);
        rasterLineDepth(&broken, &p[0], &p[1]);
        rasterLine(&broken, &p[1], &p[2]);
        plotPoint(&broken, &p[2]);
        // b keeps pixels of 0x1234 and a depth of 7, so nothing reached its memory through the
        // pointer that was left.
        EXPECT_TRUE(drawn(b, 0x1234).empty());
        EXPECT_EQ(b.depth(1, 1), 7);
    }
}

// Coordinates no pipeline produces, straight into every rasteriser: nothing
// lands outside the two buffers and nothing takes long.
TEST(Rasterise, HostileCoordinatesNeverWriteOutsideTheBuffers) {
    const int32_t big = 1000000000;
    // Ten values ranging from the int32 limits through far off-screen to on-screen.
    const int32_t xs[] = {INT32_MIN, -big, -70000, -1, 0, 5, 15, 70000, big, INT32_MAX};
    std::vector<uint16_t> texture = addressTexture();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 9);
    GuardedBuffer b(16, 12);
    b.get()->texture = texture.data();
    for (int trial = 0; trial < 400; ++trial) {
        ScreenPoint p[3];
        for (auto& point : p) {
            // Depth alternates between the two int32 limits, and s, t and red get extreme values
            // too.
            point = screenPoint(xs[pick(random)], xs[pick(random)], trial % 2 ? INT32_MAX : INT32_MIN);
            point.s = xs[pick(random)];
            point.t = xs[pick(random)];
            point.r = xs[pick(random)];
        }
        for (const NamedFiller& f : FILLERS) f.fill(b.get(), &p[0], &p[1], &p[2]);
        rasterLineDepth(b.get(), &p[0], &p[1]);
        rasterLine(b.get(), &p[1], &p[2]);
        plotPoint(b.get(), &p[2]);
        // The guards are checked after every trial, so the first trial that writes out of bounds
        // is the one named.
        ASSERT_TRUE(b.intact()) << "trial " << trial;
    }
    // A huge triangle covering the buffer still fills all of it.
    GuardedBuffer cover(16, 12, 0x1234);
    ScreenPoint p[3] = {screenPoint(-big, -big, depthOf(5)), screenPoint(big, 3, depthOf(5)),
                        screenPoint(2, big, depthOf(5))};
    fillTriangleFlat(cover.get(), &p[0], &p[1], &p[2]);
    // All 16 × 12 = 192 pixels are drawn, so clipping a huge triangle loses none of it.
    EXPECT_EQ(drawn(cover, 0x1234).size(), 16u * 12u);
    // A long diagonal line crossing the buffer puts its in-buffer pixels.
    GuardedBuffer line(16, 12);
    ScreenPoint a = screenPoint(-big, -big, depthOf(5)), c = screenPoint(big, big, depthOf(5));
    rasterLine(line.get(), &a, &c);
    Pixels diagonal;
    // The line has slope 1 through the origin, so in a 16 × 12 buffer it lands on (i, i) for i
    // from 0 to 11.
    for (int i = 0; i < 12; ++i) diagonal.insert({i, i});
    EXPECT_EQ(drawn(line), diagonal);
    EXPECT_TRUE(cover.intact() && line.intact());
}

}  // namespace
