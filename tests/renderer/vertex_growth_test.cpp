// The vertex array a polygon is held in, grown vertex by vertex from upper
// memory: the bytes its blocks take add up to a small multiple of the
// block it ends with, and a tight window still takes the vertex.
#include "renderer/vertex.h"
#include "runtime/gp2x/upper_memory.h"
#include "tests/renderer/renderer_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class VertexGrowth : public RendererTest {
protected:
    // The polygon's triangles are not the concern here: drawing them
    // would only cost time.
    void beginPolygon() {
        glBegin(GL_POLYGON);
        c->front_triangle_routine = ignoreTriangle;
        c->back_triangle_routine = ignoreTriangle;
    }

    void vertex(int k) {
        const double a = 6.283185307179586 * k / 4096;
        glVertex3f(static_cast<float>(0.5 * std::cos(a)), static_cast<float>(0.5 * std::sin(a)),
                   static_cast<float>(k % 16) / 16.0f);
    }

    static void ignoreTriangle(GLContext*, PipelineVertex*, PipelineVertex*, PipelineVertex*) {}
};

TEST_F(VertexGrowth, BytesOfEveryBlockStayWithinAFewTimesTheLastOne) {
    const int counts[] = {300, 5000, 40000};
    for (int count : counts) {
        SCOPED_TRACE(count);
        beginPolygon();
        size_t taken = 0;
        const PipelineVertex* block = c->vertices;
        for (int k = 0; k < count; ++k) {
            vertex(k);
            if (c->vertices != block) {
                block = c->vertices;
                taken += static_cast<size_t>(c->vertex_capacity) * sizeof(PipelineVertex);
            }
        }
        ASSERT_EQ(c->held_vertices, count);
        const size_t last = static_cast<size_t>(c->vertex_capacity) * sizeof(PipelineVertex);
        EXPECT_LE(taken, 3 * last) << taken << " bytes taken for a last block of " << last;
        glEnd();
    }
}

TEST_F(VertexGrowth, WithoutRoomForADoubledBlockTheNextStepServes) {
    beginPolygon();
    for (int k = 0; k < 512; ++k) vertex(k);
    ASSERT_EQ(c->vertex_capacity, 512);
    // Only room for the step above the array remains in the window.
    testing::internal::CaptureStdout();
    void* hole = UpperMalloc(768 * sizeof(PipelineVertex));
    ASSERT_NE(hole, nullptr);
    std::vector<void*> taken;
    for (uint32_t size = 1u << 24; size >= UPPER_BLOCK_SIZE; size /= 2)
        while (void* block = UpperMalloc(size)) taken.push_back(block);
    UpperFree(hole);
    vertex(512);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c->held_vertices, 513) << printed;
    EXPECT_EQ(c->vertex_capacity, 768);
    EXPECT_EQ(c->vertices[512].object.z, c->vertices[0].object.z);
    EXPECT_NE(c->vertices[512].object.x, c->vertices[511].object.x);
    glEnd();
    for (void* block : taken) UpperFree(block);
}

}  // namespace
