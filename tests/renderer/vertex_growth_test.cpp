// Long inputs and the upper memory they take. The vertex array a polygon
// is held in, grown vertex by vertex: the bytes its blocks take add up to a
// small multiple of the block it ends with, and a tight window still takes
// the vertex. A display list compiled from a 64k-triangle array: its blocks
// stay in proportion to the records it holds.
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
        // Near the window's end a doubled block may not be had; the
        // allocator says so before the step serves.
        testing::internal::CaptureStdout();
        for (int k = 0; k < count; ++k) {
            vertex(k);
            if (c->vertices != block) {
                block = c->vertices;
                taken += static_cast<size_t>(c->vertex_capacity) * sizeof(PipelineVertex);
            }
        }
        testing::internal::GetCapturedStdout();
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

using ListGrowth = RendererTest;

TEST_F(ListGrowth, ALongArrayCompilesIntoBlocksInProportionToItsRecords) {
    constexpr int VERTICES = 3 << 16;
    std::vector<float> positions(3 * VERTICES);
    for (int k = 0; k < VERTICES; ++k) positions[3 * k] = static_cast<float>(k % 97) / 97.0f;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glNewList(1, GL_COMPILE);
    glDrawArrays(GL_TRIANGLES, 0, VERTICES);
    glEndList();
    // The chain never moves what it holds: its blocks are all it took.
    size_t blocks = 0;
    for (const OpBlock* b = c->list_table[1]->first; b != nullptr; b = b->next) ++blocks;
    const size_t recordBytes = size_t(2) * VERTICES * sizeof(GLParam);  // one element record a vertex
    EXPECT_GE(blocks * sizeof(OpBlock), recordBytes);
    EXPECT_LE(blocks * sizeof(OpBlock), 2 * recordBytes) << blocks << " blocks";
    glDeleteLists(1, 1);
}

}  // namespace
