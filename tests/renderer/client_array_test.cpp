// Client arrays: their state calls, what an element reads from each enabled
// array, and draws by index, immediate and from display lists.
#include "renderer_fixture.h"
#include "triangle_recorder.h"

#include "renderer/op_handlers.h"

namespace {

// Expected values are fixed-point fractions of this one. For example, 0.5f is ONE / 2 and 0.75f is
// ONE * 3 / 4.
constexpr sll ONE = FIXED_ONE;

class ClientArrays : public RendererTest {};

TEST_F(ClientArrays, EnableAndDisableChangeOnlyTheirBit) {
    glEnableClientState(GL_COLOR_ARRAY);
    // Enabling twice and then disabling once leaves the bit clear, so a repeated enable is not
    // counted.
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    EXPECT_EQ(c->client_state_bits, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // As checked here, the bits are: vertex 1, normal 4, texture coordinates 8.
    EXPECT_EQ(c->client_state_bits, 1 | 8 | 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    EXPECT_EQ(c->client_state_bits, 1 | 4);
}

TEST_F(ClientArrays, PointersAreKeptAndAColourPointerOfBytesIsIgnored) {
    float v[8] = {};
    glVertexPointer(2, GL_FLOAT, 12, v);
    glColorPointer(4, GL_FLOAT, 0, v + 1);
    glNormalPointer(GL_FLOAT, 24, v + 2);
    glTexCoordPointer(3, GL_FLOAT, 16, v + 3);
    EXPECT_EQ(c->vertex_pointer, v);
    EXPECT_EQ(c->vertex_components, 2);
    EXPECT_EQ(c->vertex_stride_bytes, 12);
    EXPECT_EQ(c->color_pointer, v + 1);
    EXPECT_EQ(c->color_components, 4);
    EXPECT_EQ(c->normal_pointer, v + 2);
    EXPECT_EQ(c->normal_stride_bytes, 24);
    EXPECT_EQ(c->texcoord_pointer, v + 3);
    EXPECT_EQ(c->texcoord_components, 3);
    EXPECT_EQ(c->texcoord_stride_bytes, 16);

    // A colour pointer of unsigned bytes leaves the pointer, the components and the stride of 0
    // from the float call unchanged.
    glColorPointer(3, GL_UNSIGNED_BYTE, 4, v + 5);
    EXPECT_EQ(c->color_pointer, v + 1);
    EXPECT_EQ(c->color_components, 4);
    EXPECT_EQ(c->color_stride_bytes, 0);
}

// Interleaved records: x, y, z, then r, g, b, a, then s, t, then a normal.
struct Element {
    float position[3];
    float colour[4];
    float texcoord[2];
    float normal[3];
};

TEST_F(ClientArrays, AnElementReadsEveryEnabledArray) {
    const Element elements[3] = {
        {{0.5f, 0.25f, 0}, {1, 0, 0, 0.5f}, {0.25f, 0.75f}, {0, 1, 0}},
        {{-0.5f, 0.25f, 0.5f}, {0, 1, 0, 1}, {0.5f, 0.5f}, {0, 0, 1}},
        {{0, -0.5f, 0}, {0, 0, 1, 1}, {1, 0}, {1, 0, 0}},
    };
    // One stride serves all four arrays. Each array starts at its own field of element 0.
    const int stride = sizeof(Element);
    glVertexPointer(3, GL_FLOAT, stride, elements[0].position);
    glColorPointer(4, GL_FLOAT, stride, elements[0].colour);
    glTexCoordPointer(2, GL_FLOAT, stride, elements[0].texcoord);
    glNormalPointer(GL_FLOAT, stride, elements[0].normal);
    for (int array : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY})
        glEnableClientState(array);
    glEnable(GL_TEXTURE_2D);

    glBegin(GL_POLYGON);
    // Element 1 goes first, so vertices[0] holds element 1, and element 0 is current once both
    // have run.
    glArrayElement(1);
    glArrayElement(0);
    glEnd();
    // After glEnd, both vertices are still held and can be read back.
    EXPECT_EQ(c->held_vertices, 2);
    const PipelineVertex& second = c->vertices[0];
    EXPECT_EQ(second.object.x, -ONE / 2);
    EXPECT_EQ(second.object.z, ONE / 2);
    // A three-component position gets w = 1.
    EXPECT_EQ(second.object.w, ONE);
    EXPECT_EQ(second.color.y, ONE);
    EXPECT_EQ(second.texcoord.x, ONE / 2);
    // Two-component texture coordinates get w = 1.
    EXPECT_EQ(second.texcoord.w, ONE);
    // The last element stays current, with the rasteriser channels of its colour.
    EXPECT_EQ(c->current_color.x, ONE);
    EXPECT_EQ(c->current_color.w, ONE / 2);
    // These integer channels are read from element 0's colour, the last element read.
    EXPECT_EQ(c->current_color_ints[0], 64512u);
    EXPECT_EQ(c->current_color_ints[1], 512u);
    EXPECT_EQ(c->current_color_ints[2], 1024u);
    EXPECT_EQ(c->current_normal.y, ONE);
    EXPECT_EQ(c->current_texcoord.y, ONE * 3 / 4);
    // The held vertex's screen red matches the red channel in current_color_ints[0].
    EXPECT_EQ(c->vertices[1].screen.r, 64512);

    // Packed arrays of fewer components: z 0, w 1, alpha 1.
    const float positions[4] = {0.25f, 0.5f, -0.25f, 0};
    const float colours[6] = {0, 0, 0, 0.5f, 0.25f, 1};
    // A stride of 0 means packed: element 1 starts at float 2 of the positions and float 3 of the
    // colours.
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glColorPointer(3, GL_FLOAT, 0, colours);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBegin(GL_POLYGON);
    glArrayElement(1);
    glEnd();
    // Element 1 of the two-component array is (-0.25, 0), with z 0 and w 1 filled in.
    EXPECT_EQ(c->vertices[0].object.x, -ONE / 4);
    EXPECT_EQ(c->vertices[0].object.z, 0);
    EXPECT_EQ(c->vertices[0].object.w, ONE);
    // Element 1's colour is (0.5, 0.25, 1), and alpha becomes 1.
    EXPECT_EQ(c->current_color.x, ONE / 2);
    EXPECT_EQ(c->current_color.w, ONE);
}

TEST_F(ClientArrays, WithTheVertexArrayOffAnElementDoesNothing) {
    const float colours[4] = {0.5f, 0.5f, 0.5f, 1};
    glColorPointer(4, GL_FLOAT, 0, colours);
    glEnableClientState(GL_COLOR_ARRAY);
    FixedVector4 before = c->current_color;
    glBegin(GL_POLYGON);
    // With the vertex array disabled, the element adds no vertex, and the enabled colour array is
    // not read either.
    glArrayElement(0);
    glEnd();
    EXPECT_EQ(c->held_vertices, 0);
    EXPECT_EQ(c->current_color.x, before.x);
}

TEST_F(ClientArrays, AnEnabledArrayWithoutAPointerIsSkipped) {
    const float positions[2] = {0.5f, 0.5f};
    glVertexPointer(2, GL_FLOAT, 0, positions);
    for (int array : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY})
        glEnableClientState(array);
    // The colour array is enabled but has no pointer, so this colour must survive the element.
    glColor3f(0, 1, 0);
    glBegin(GL_POLYGON);
    glArrayElement(0);
    glEnd();
    EXPECT_EQ(c->held_vertices, 1);
    EXPECT_EQ(c->current_color.y, ONE);
    // The normal array likewise has no pointer, so the current normal keeps its x of one.
    EXPECT_EQ(c->current_normal.x, ONE);

    // Without a vertex pointer there is no vertex.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glBegin(GL_POLYGON);
    glArrayElement(0);
    glEnd();
    EXPECT_EQ(c->held_vertices, 0);
}

TEST_F(ClientArrays, DrawArraysDrawsTheRangeInOrder) {
    float positions[12];
    for (int i = 0; i < 6; ++i) {
        // Six points in two rows of three: x runs -0.5, 0, 0.5, and y is -0.5 for the first row
        // and 0.5 for the second.
        positions[2 * i] = 0.5f * static_cast<float>(i % 3) - 0.5f;
        positions[2 * i + 1] = i < 3 ? -0.5f : 0.5f;
    }
    // z carries the element number (triangle_recorder.h).
    float withIds[18];
    for (int i = 0; i < 6; ++i) {
        withIds[3 * i] = positions[2 * i];
        withIds[3 * i + 1] = positions[2 * i + 1];
        // z carries the element number, so vertexId tells which element became each vertex.
        withIds[3 * i + 2] = idDepth(i);
    }
    glVertexPointer(3, GL_FLOAT, 0, withIds);
    glEnableClientState(GL_VERTEX_ARRAY);
    // glDrawArrays issues its own glBegin, so record through a polygon: its
    // vertices stay in the vertex array.
    glDrawArrays(GL_POLYGON, 2, 3);
    // glDrawArrays closes its own begin before returning.
    EXPECT_EQ(c->in_begin, 0);
    ASSERT_EQ(c->held_vertices, 3);
    // Starting at element 2 with a count of 3 gives elements 2, 3 and 4, in order.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(vertexId(c->vertices[k]), 2 + k) << k;

    // A count of 0 still issues glBegin and glEnd.
    glNewList(1, GL_COMPILE);
    // In a compiled list the draw is recorded as ops, not run.
    glDrawArrays(GL_TRIANGLES, 0, 0);
    // A negative count also records a begin and an end with no vertices between them.
    glDrawArrays(GL_LINES, 4, -3);
    glEndList();
    // Begin takes two cells (op and mode) and End takes one. So the second Begin is at cell 3, its
    // End at 5, and EndList at 6.
    const GLParam* cells = c->list_table[1]->first->cells;
    EXPECT_EQ(cells[0].op, OP_Begin);
    EXPECT_EQ(cells[1].i, GL_TRIANGLES);
    EXPECT_EQ(cells[2].op, OP_End);
    EXPECT_EQ(cells[3].op, OP_Begin);
    EXPECT_EQ(cells[5].op, OP_End);
    EXPECT_EQ(cells[6].op, OP_EndList);
}

TEST_F(ClientArrays, AListReadsTheArraysWhenItRuns) {
    float positions[6] = {0, 0, idDepth(1), 0.5f, 0.5f, idDepth(2)};
    glNewList(3, GL_COMPILE);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDrawArrays(GL_POLYGON, 0, 2);
    glEndList();
    // The pointer and enable calls were only recorded, so the context's pointer and bits are still
    // empty.
    EXPECT_EQ(c->vertex_pointer, nullptr);
    EXPECT_EQ(c->client_state_bits, 0);

    glCallList(3);
    EXPECT_EQ(vertexId(c->vertices[0]), 1);
    EXPECT_EQ(vertexId(c->vertices[1]), 2);
    // Changing the data after compiling changes what the next replay draws, because the list reads
    // the array when it runs.
    positions[2] = idDepth(5);
    positions[5] = idDepth(6);
    glCallList(3);
    EXPECT_EQ(vertexId(c->vertices[0]), 5);
    EXPECT_EQ(vertexId(c->vertices[1]), 6);
}

TEST_F(ClientArrays, DrawnArraysPutTheSamePixelsAsImmediateCalls) {
    const float positions[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    const float colours[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glColor3fv(colours + 3 * i);
        glVertex2fv(positions + 2 * i);
    }
    glEnd();
    // The frame drawn by the immediate quad is kept for comparison.
    std::vector<uint16_t> immediate = frame;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glColorPointer(3, GL_FLOAT, 0, colours);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDrawArrays(GL_QUADS, 0, 4);
    // The array-drawn quad must match the immediate one pixel for pixel.
    EXPECT_TRUE(frame == immediate);
    int drawn = 0;
    // More than 1000 nonzero pixels show the quad covered the frame, so the match is not between
    // two black frames.
    for (uint16_t p : frame) drawn += p != 0;
    EXPECT_GT(drawn, 1000);
}

}  // namespace
