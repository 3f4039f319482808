// Hostile geometry (huge, NaN and infinite coordinates, w of 0 or nearly 0,
// triangles far outside the view) through every primitive mode, polygon mode
// and filler: whatever is drawn, no byte outside the colour and depth
// buffers changes. Meant to run under the sanitizers.
#include "guarded_buffer.h"
#include "renderer_fixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// The guarded buffer and the viewport share this size, so the viewport covers exactly the guarded
// colour buffer.
constexpr int W = 40;
constexpr int H = 30;

class HostileGeometry : public RendererTest {
protected:
    // The base SetUp must run first because it provides the context c, and the screen buffer is
    // kept so TearDown can put it back. The 16 x 16 RGB texture bound to name 1 gives the textured
    // setting real texels to sample with the hostile texture coordinates.
    void SetUp() override {
        RendererTest::SetUp();
        screen = c->raster_buffer;
        c->raster_buffer = guarded.get();
        glViewport(0, 0, W, H);
        std::vector<uint8_t> rgb(16 * 16 * 3);
        // The product wraps on the cast to uint8_t, so the bytes vary: i = 7 gives 259, stored as
        // 3.
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37);
        glBindTexture(GL_TEXTURE_2D, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    }
    // The context is pointed back at its own buffer before the base teardown, since the guarded
    // buffer is a member that goes away with the fixture.
    void TearDown() override {
        c->raster_buffer = screen;
        RendererTest::TearDown();
    }

    GuardedBuffer guarded{W, H};
    RasterBuffer* screen = nullptr;
};

struct Vertex {
    float x, y, z, w;
};

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float BIG = std::numeric_limits<float>::max();

struct Shape {
    const char* name;
    std::vector<Vertex> vertices;
};

// Each shape has four vertices, matching the four colours and texture coordinates picked by index
// mod 4. In "huge but inside", the division by a w of 1e30 brings the first three vertices to
// coordinates of magnitude 1.
const Shape SHAPES[] = {
    {"huge", {{1e30f, 1e30f, 0, 1}, {-1e30f, 1e30f, 0, 1}, {0, -1e30f, 0, 1}, {BIG, -BIG, BIG, 1}}},
    {"huge but inside", {{1e30f, 1e30f, 0, 1e30f}, {-1e30f, 1e30f, 0, 1e30f}, {0, -1e30f, 0, 1e30f}, {0, 0, 0, 1}}},
    {"not a number", {{NaN, 0, 0, 1}, {0.5f, NaN, 0, 1}, {0, 0.5f, NaN, 1}, {0, 0, 0, NaN}}},
    {"infinite", {{INF, 0, 0, 1}, {-INF, INF, 0, 1}, {0.5f, 0.5f, -INF, 1}, {0, 0, 0, INF}}},
    {"w of zero", {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0.5f, 0, 0}, {0.5f, 0.5f, 0, 1}}},
    {"w nearly zero", {{1e-9f, 0, 0, 1e-9f}, {-1e-9f, 1e-9f, 0, 1e-9f}, {0, -1e-9f, 1e-9f, 1e-9f}, {0, 0, 0, 1e-12f}}},
    {"negative w", {{0.5f, 0.5f, 0, -1}, {-0.5f, 0.5f, 0, 1}, {0, -0.5f, 0, 1}, {0, 0, 0, -1e-9f}}},
    {"far outside", {{1e6f, 1e6f, 0, 1}, {1e6f + 10, 1e6f, 0, 1}, {1e6f, -1e6f, 0, 1}, {-3e5f, 2, 0, 1}}},
    {"on the widened planes", {{-1.000009f, 1.000009f, -1.000009f, 1}, {1.000009f, 1.000009f, 1.000009f, 1},
                               {1.000009f, -1.000009f, 0, 1}, {-1.000009f, -1.000009f, 1.000009f, 1}}},
    {"across the view", {{-3, 3, 0, 1}, {3, -3, 0, 1}, {3, 3, 0.5f, 1}, {-3, -3, -3, 1}}},
    {"behind and in front", {{0.5f, 0.5f, -5, 1}, {-0.5f, 0.2f, 5, 1}, {0.1f, -0.6f, -0.5f, 1}, {0, 0, 20, 1}}},
};

struct Setting {
    const char* name;
    int polygonMode;
    int shadeModel;
    bool texture;
    bool depthTest;
};

const Setting SETTINGS[] = {
    {"flat fill", GL_FILL, GL_FLAT, false, true},
    {"smooth fill", GL_FILL, GL_SMOOTH, false, false},
    {"textured fill", GL_FILL, GL_SMOOTH, true, true},
    {"edges", GL_LINE, GL_SMOOTH, false, true},
    {"edges without depth", GL_LINE, GL_FLAT, false, false},
    {"corners", GL_POINT, GL_SMOOTH, false, true},
};

const int MODES[] = {GL_POINTS,         GL_LINES,        GL_LINE_LOOP, GL_LINE_STRIP, GL_TRIANGLES,
                     GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,     GL_QUAD_STRIP, GL_POLYGON};

// With four vertices this issues 16 pairs of 3 vertices, 48 in all. GL_TRIANGLES then draws 16
// triangles, each with two shape vertices and the ordinary one. GL_QUADS groups them in 12 fours,
// and the strip and fan modes join neighbouring vertices across the pairs.
void issue(const Shape& shape, int mode, const float colours[4][3], const float texcoords[4][2]) {
    glBegin(mode);
    // Every pairing of the shape's vertices with each other and with one
    // ordinary vertex, in both orders.
    for (size_t i = 0; i < shape.vertices.size(); ++i) {
        for (size_t j = 0; j < shape.vertices.size(); ++j) {
            // When i equals j the same vertex goes out twice, giving zero-length edges and
            // degenerate triangles.
            for (size_t k : {i, j}) {
                const Vertex& v = shape.vertices[k];
                glColor3fv(colours[k % 4]);
                glTexCoord2fv(texcoords[k % 4]);
                glVertex4f(v.x, v.y, v.z, v.w);
            }
            // The ordinary vertex is white, so whatever is drawn around it leaves non-zero pixels
            // for the count at the end of the first test.
            glColor3f(1, 1, 1);
            glVertex2f(0.1f, 0.1f);
        }
    }
    glEnd();
}

// Two projections times six settings times eleven shapes times ten modes make 1320 draws. Each is
// checked at once, so a failure names the exact combination.
TEST_F(HostileGeometry, NothingOutsideTheBuffersIsWritten) {
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    // The texture coordinates are hostile too: huge, NaN and infinite.
    const float texcoords[4][2] = {{0, 0}, {1e9f, -3}, {NaN, INF}, {-1e30f, 0.5f}};
    // The projection matrix is current at the top of each pass; the modelview is selected only for
    // its load and translate.
    glMatrixMode(GL_PROJECTION);
    for (bool perspective : {false, true}) {
        glLoadIdentity();
        if (perspective) glFrustum(-0.1f, 0.1f, -0.1f, 0.1f, 0.1f, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The translation puts the shapes' z of 0 at distance 1, between the frustum's near plane
        // at 0.1 and far plane at 100.
        if (perspective) glTranslatef(0, 0, -1);
        glMatrixMode(GL_PROJECTION);
        for (const Setting& s : SETTINGS) {
            glPolygonMode(GL_FRONT_AND_BACK, s.polygonMode);
            glShadeModel(s.shadeModel);
            s.texture ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
            s.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            for (const Shape& shape : SHAPES) {
                for (int mode : MODES) {
                    // Only depth is cleared, so earlier draws cannot hide later ones under the
                    // depth test, while colour builds up across all draws.
                    glClear(GL_DEPTH_BUFFER_BIT);
                    issue(shape, mode, colours, texcoords);
                    ASSERT_TRUE(guarded.intact())
                        << shape.name << ", " << s.name << ", mode " << mode << (perspective ? ", perspective" : "");
                }
            }
        }
    }
    // The ordinary vertices among the hostile ones did draw.
    int drawn = 0;
    // More than W * H / 4 = 300 non-zero pixels must be left.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) drawn += guarded.pixel(x, y) != 0;
    EXPECT_GT(drawn, W * H / 4);
}

// Every pixel gets a marker value first, so any write during selection shows as a changed pixel.
TEST_F(HostileGeometry, SelectionOfHostileGeometryWritesNoPixel) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) guarded.pixel(x, y) = 0x1234;
    unsigned int hits[256];
    glSelectBuffer(256, hits);
    glRenderMode(GL_SELECT);
    const float colours[4][3] = {};
    const float texcoords[4][2] = {};
    for (const Shape& shape : SHAPES)
        for (int mode : MODES) issue(shape, mode, colours, texcoords);
    // On leaving selection, glRenderMode returns the number of hit records, or a negative value if
    // the 256 entries overflowed. Non-zero means the geometry reached the selection path.
    EXPECT_NE(glRenderMode(GL_RENDER), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(guarded.pixel(x, y), 0x1234) << x << " " << y;
    EXPECT_TRUE(guarded.intact());
}

}  // namespace
