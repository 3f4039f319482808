// The triangle routines and the point rule on pipeline vertices: which
// filler the context's state picks, edge flags, and selection depths.
#include "renderer_fixture.h"

#include "guarded_buffer.h"
#include "renderer/gl_constants.h"
#include "renderer/rasterise.h"

#include <algorithm>

namespace {

// Builds pipeline vertices straight in screen space and inspects the fixture's frame and depth
// buffer after each triangle routine.
class TriangleRoutine : public RendererTest {
protected:
    // The depth is shifted left 14 bits into the screen point. The edge flag defaults to set.
    PipelineVertex vertex(int x, int y, int depth, int r, int g, int b, int edge = 1) {
        PipelineVertex v{};
        v.edge_flag = edge;
        v.screen = screenPoint(x, y, depth << 14, r, g, b);
        return v;
    }
    // The frame is row-major, WIDTH pixels per row.
    uint16_t& at(int x, int y) { return frame[y * WIDTH + x]; }
    int count(uint16_t value) { return int(std::count(frame.begin(), frame.end(), value)); }
    // Zeroes both colour and depth, so any drawn depth passes against the cleared buffer.
    void clearAll() {
        std::fill(frame.begin(), frame.end(), 0);
        std::fill_n(c->raster_buffer->depthBuffer, WIDTH * HEIGHT, 0);
    }
};

// Flat shading takes the last vertex's colour: v is pure blue, 0x001F. Smooth shading mixes red in
// from a at (10, 10).
TEST_F(TriangleRoutine, FilledFollowsShadeModelAndTexturing) {
    PipelineVertex a = vertex(0, 0, 5, 255, 0, 0), b = vertex(40, 0, 5, 0, 255, 0), v = vertex(0, 40, 5, 0, 0, 255);
    clearAll();
    c->shade_model = GL_FLAT;
    drawTriangleFilled(c, &a, &b, &v);
    EXPECT_EQ(at(10, 10), 0x001F);
    clearAll();
    c->shade_model = GL_SMOOTH;
    drawTriangleFilled(c, &a, &b, &v);
    EXPECT_NE(at(10, 10), 0x001F);
    EXPECT_GT(at(10, 10) >> 11, 0) << "red mixed in";
    // Texturing with no texture bound: the buffer's texture is reset and the
    // triangle drawn flat.
    clearAll();
    // A stale texture pointer that the routine must drop.
    std::vector<uint16_t> stale(256 * 256, 0x7777);
    c->raster_buffer->texture = stale.data();
    c->texture_2d_on = 1;
    c->bound_texture = nullptr;
    drawTriangleFilled(c, &a, &b, &v);
    EXPECT_EQ(c->raster_buffer->texture, nullptr);
    EXPECT_EQ(at(10, 10), 0x001F);
}

// b's edge flag is 0. Points are drawn only at flagged vertices, so there are 2. An edge is drawn
// only when its starting vertex is flagged.
TEST_F(TriangleRoutine, EdgesAndCornersHonourEdgeFlags) {
    PipelineVertex a = vertex(10, 10, 5, 255, 255, 255), b = vertex(20, 10, 5, 255, 255, 255, 0),
                   v = vertex(10, 20, 5, 255, 255, 255);
    clearAll();
    drawTriangleAsPoints(c, &a, &b, &v);
    EXPECT_EQ(count(0xFFFF), 2);
    EXPECT_EQ(at(10, 10), 0xFFFF);
    EXPECT_EQ(at(20, 10), 0);
    EXPECT_EQ(at(10, 20), 0xFFFF);
    clearAll();
    drawTriangleEdges(c, &a, &b, &v);
    // Edge a-b is drawn (a's flag), b-v is not, v-a is: 11 + 11 - 1 pixels.
    EXPECT_EQ(count(0xFFFF), 21);
    EXPECT_EQ(at(15, 10), 0xFFFF);
    EXPECT_EQ(at(15, 15), 0) << "the hypotenuse starts at b, whose flag is 0";
    EXPECT_EQ(at(10, 15), 0xFFFF);
}

// The stored 100 hides a vertex depth of 5 when depth testing is on. With it off the edges are
// drawn, and the depth buffer is not written.
TEST_F(TriangleRoutine, EdgesAreDepthTestedOnlyWithTheDepthTestOn) {
    PipelineVertex a = vertex(10, 10, 5, 255, 255, 255), b = vertex(20, 10, 5, 255, 255, 255),
                   v = vertex(10, 20, 5, 255, 255, 255);
    clearAll();
    std::fill_n(c->raster_buffer->depthBuffer, WIDTH * HEIGHT, 100);
    c->depth_test_on = 1;
    drawTriangleEdges(c, &a, &b, &v);
    EXPECT_EQ(count(0xFFFF), 0);
    c->depth_test_on = 0;
    drawTriangleEdges(c, &a, &b, &v);
    EXPECT_GT(count(0xFFFF), 20);
    EXPECT_EQ(c->raster_buffer->depthBuffer[10 * WIDTH + 15], 100);
}

// A selection record is the name count, then the complemented largest and smallest depths, then
// the names. The larger depth is nearer, so 300 gives the minimum.
TEST_F(TriangleRoutine, SelectionRecordsHoldTheComplementedNearAndFarDepths) {
    unsigned int records[32] = {};
    glSelectBuffer(32, records);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(7);
    PipelineVertex a = vertex(0, 0, 300, 0, 0, 0), b = vertex(9, 0, 100, 0, 0, 0), v = vertex(0, 9, 200, 0, 0, 0);
    drawTriangleSelect(c, &a, &b, &v);
    EXPECT_EQ(records[0], 1u);
    EXPECT_EQ(records[1], ~uint32_t(300 << 14)) << "nearest depth gives the minimum";
    EXPECT_EQ(records[2], ~uint32_t(100 << 14));
    EXPECT_LE(records[1], records[2]);
    EXPECT_EQ(records[3], 7u);
    glPushName(8);
    PipelineVertex p = vertex(3, 3, 50, 0, 0, 0);
    // The point's record starts at records[4] with two names, and its near and far depths are the
    // same.
    drawPoint(c, &p);
    EXPECT_EQ(records[5], ~uint32_t(50 << 14));
    EXPECT_EQ(records[6], ~uint32_t(50 << 14));
    p.clip_code = 4;
    glPushName(9);
    drawPoint(c, &p);
    // A point with a nonzero clip code makes no hit, so only two hits are counted.
    EXPECT_EQ(glRenderMode(GL_RENDER), 2) << "the clipped point made no record";
}

// Points and filled triangles compare against the depth buffer even with depth_test_on at 0. A
// depth of 50 loses to the stored 100, and 150 wins.
TEST_F(TriangleRoutine, PointsAndFilledTrianglesAreDepthTestedWhateverTheSwitch) {
    clearAll();
    c->depth_test_on = 0;
    std::fill_n(c->raster_buffer->depthBuffer, WIDTH * HEIGHT, 100);
    PipelineVertex far = vertex(5, 5, 50, 255, 255, 255), near = vertex(6, 5, 150, 255, 255, 255);
    drawPoint(c, &far);
    drawPoint(c, &near);
    EXPECT_EQ(at(5, 5), 0);
    EXPECT_EQ(at(6, 5), 0xFFFF);
    PipelineVertex outside = vertex(7, 5, 150, 255, 255, 255);
    outside.clip_code = 1;
    drawPoint(c, &outside);
    EXPECT_EQ(at(7, 5), 0);
    PipelineVertex a = vertex(20, 20, 50, 255, 255, 255), b = vertex(40, 20, 50, 255, 255, 255),
                   v = vertex(20, 40, 50, 255, 255, 255);
    drawTriangleFilled(c, &a, &b, &v);
    EXPECT_EQ(count(0xFFFF), 1) << "only the near point; the far triangle is hidden";
}

}  // namespace
