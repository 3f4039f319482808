/*
 * Checks the selection-mode name stack and hit buffer, then the state queries, through the GL
 * calls on the fixture's context. The selection tests feed hits straight to addSelectHit and read
 * the raw buffer. Each record in it is a name count, the minimum and maximum depth, then the
 * names. glRenderMode returns the record count on leaving selection mode, or -1 when a record did
 * not fit.
 */
#include "renderer_fixture.h"

#include "renderer/select.h"

#include <string>

namespace {

class Selection : public RendererTest {};

// Outside GL_SELECT the name calls change nothing, not even a pop on the empty stack.
TEST_F(Selection, NameOpsDoNothingWhileRendering) {
    glPopName();
    glLoadName(4);
    glPushName(3);
    glInitNames();
    EXPECT_EQ(c->name_stack_size, 0);
    EXPECT_EQ(glRenderMode(GL_RENDER), 0);
}

TEST_F(Selection, AFullBufferDropsHitsAndReportsANegativeCount) {
    unsigned int buffer[5] = {9, 9, 9, 9, 9};
    glSelectBuffer(5, buffer);
    EXPECT_EQ(glRenderMode(GL_SELECT), 0);
    glInitNames();
    // With no names pushed the record takes three words: count 0, then depths 10 and 20.
    addSelectHit(c, 10, 20);
    EXPECT_EQ(buffer[0], 0u);
    EXPECT_EQ(buffer[1], 10u);
    EXPECT_EQ(buffer[2], 20u);
    glPushName(7);
    // This record needs four words but only two remain, so nothing is written and select_full is
    // set.
    addSelectHit(c, 1, 2);
    EXPECT_EQ(c->select_full, 1);
    EXPECT_EQ(buffer[3], 9u);
    EXPECT_EQ(glRenderMode(GL_RENDER), -1);
    // Leaving selection mode also empties the name stack.
    EXPECT_EQ(c->name_stack_size, 0);
    EXPECT_EQ(c->render_mode, GL_RENDER);
}

TEST_F(Selection, HitsWithoutANameOpBetweenShareOneRecord) {
    unsigned int buffer[32] = {};
    glSelectBuffer(32, buffer);
    glRenderMode(GL_SELECT);
    glPushName(5);
    glPushName(6);
    // With no name call between them, the three hits merge into one record holding the smallest
    // and largest depths, 50 and 300.
    addSelectHit(c, 100, 200);
    addSelectHit(c, 50, 150);
    addSelectHit(c, 120, 300);
    glLoadName(8);
    addSelectHit(c, 7, 7);
    glPopName();
    glPopName();
    addSelectHit(c, 1, 1);
    // The records are names 5 and 6 with depths 50 to 300, then names 5 and 8 after the load, then
    // no names after both pops.
    const unsigned int expected[] = {2, 50, 300, 5, 6, 2, 7, 7, 5, 8, 0, 1, 1};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(buffer[i], expected[i]) << i;
    EXPECT_EQ(glRenderMode(GL_RENDER), 3);
    // A new pass starts at the front of the buffer again.
    glRenderMode(GL_SELECT);
    addSelectHit(c, 4, 4);
    EXPECT_EQ(buffer[1], 4u);
    EXPECT_EQ(glRenderMode(GL_RENDER), 1);
}

class Queries : public RendererTest {};

TEST_F(Queries, MatricesComeOutInColumnOrder) {
    glTranslatef(1, 2, 3);
    float out[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, out);
    // The translation sits in entries 12 to 14, the fourth column.
    EXPECT_EQ(out[12], 1.0f);
    EXPECT_EQ(out[13], 2.0f);
    EXPECT_EQ(out[14], 3.0f);
    EXPECT_EQ(out[15], 1.0f);
    EXPECT_EQ(out[3], 0.0f);
    glMatrixMode(GL_PROJECTION);
    glScalef(2, 3, 4);
    glGetFloatv(GL_PROJECTION_MATRIX, out);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[5], 3.0f);
    EXPECT_EQ(out[10], 4.0f);
    // The projection scale leaves the texture matrix at identity.
    glGetFloatv(GL_TEXTURE_MATRIX, out);
    EXPECT_EQ(out[0], 1.0f);
    // 1/3 rounds to the nearest float.
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(std::vector<float>(16, 1.0f / 3).data());
    glGetFloatv(GL_TEXTURE_MATRIX, out);
    EXPECT_EQ(out[7], 1.0f / 3);
}

TEST_F(Queries, SizesAndUnknownNames) {
    float sizes[2] = {0, 0};
    testing::internal::CaptureStderr();
    glGetFloatv(GL_POINT_SIZE_RANGE, sizes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(sizes[0], 1.0f);
    EXPECT_EQ(sizes[1], 1.0f);
    // Only the first entry is written, so the second keeps its 5.
    float width[2] = {0, 5};
    glGetFloatv(GL_LINE_WIDTH, width);
    EXPECT_EQ(width[0], 1.0f);
    EXPECT_EQ(width[1], 5.0f);
    testing::internal::CaptureStderr();
    float untouched = 7;
    // An unknown name warns on stderr and writes nothing.
    glGetFloatv(0x1234, &untouched);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: unknown pname in glGetFloatv()\n");
    EXPECT_EQ(untouched, 7.0f);

    int ints[4] = {-1, -1, -1, -1};
    // The integer query also leaves its output untouched for an unknown name.
    glGetIntegerv(0x1234, ints);
    EXPECT_EQ(ints[0], -1);
    struct {
        int pname, value;
    } limits[] = {{GL_MAX_LIGHTS, 16}, {GL_MAX_TEXTURE_SIZE, 256}, {GL_MAX_MODELVIEW_STACK_DEPTH, 32},
                  {GL_MAX_PROJECTION_STACK_DEPTH, 8}, {GL_MAX_TEXTURE_STACK_DEPTH, 8}};
    for (auto& k : limits) {
        glGetIntegerv(k.pname, ints);
        EXPECT_EQ(ints[0], k.value) << k.pname;
    }
    glViewport(5, 6, 70, 80);
    glGetIntegerv(GL_VIEWPORT, ints);
    // The viewport comes back as x, y, width and height, so entry 3 is the height 80.
    EXPECT_EQ(ints[0], 5);
    EXPECT_EQ(ints[3], 80);
}

TEST_F(Queries, EnabledCapabilitiesAndStrings) {
    const int flags[] = {GL_CULL_FACE, GL_LIGHTING, GL_COLOR_MATERIAL, GL_DEPTH_TEST, GL_NORMALIZE, GL_TEXTURE_2D,
                         GL_POLYGON_OFFSET_POINT, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_FILL};
    for (int f : flags) {
        EXPECT_EQ(glIsEnabled(f), 0) << f;
        glEnable(f);
        EXPECT_EQ(glIsEnabled(f), 1) << f;
    }
    // After all three offset enables, clearing the line one leaves offset_bits at 5.
    glDisable(GL_POLYGON_OFFSET_LINE);
    EXPECT_EQ(c->offset_bits, 5);
    glEnable(GL_LIGHT0);
    // glIsEnabled does not report lights, though GL_LIGHT0 was enabled.
    EXPECT_EQ(glIsEnabled(GL_LIGHT0), 0);
    EXPECT_EQ(glIsEnabled(GL_BLEND), 0);
    EXPECT_EQ(std::string(glGetString(GL_VENDOR)), "Vantrel");
    EXPECT_EQ(std::string(glGetString(GL_RENDERER)), "Vantrel fixed-point renderer");
    EXPECT_EQ(std::string(glGetString(GL_VERSION)), "Dec 18 2007");
    EXPECT_EQ(std::string(glGetString(GL_EXTENSIONS)), "");
    // An unknown string name gives an empty string that can still be copied into std::string.
    EXPECT_EQ(std::string(glGetString(0x1234)), "");
}

}  // namespace
