// What the entry points record and what the simple state handlers do.
#include "renderer_fixture.h"

#include <cmath>

namespace {

constexpr sll ONE = FIXED_ONE;

class EntryPoints : public RendererTest {};

// Each case sets a colour with glColor4f and checks the first three entries of current_color_ints.
// Red and blue map to v * 63488 + 1024 and green to v * 64512 + 512, so 0.5 red gives 32768 and
// 0.25 green gives 16128 + 512 = 16640. Values above one keep scaling (2 gives 128000), while -1
// and NaN give 0 and 1e30 gives UINT32_MAX.
TEST_F(EntryPoints, ColourRecordsRealsAndRasteriserChannels) {
    struct {
        float r, g, b, a;
        uint32_t channels[3];
    } cases[] = {
        {1, 1, 1, 1, {64512, 65024, 64512}},
        {0, 0, 0, 0, {1024, 512, 1024}},
        {0.5f, 0.25f, 0.75f, 1, {32768, 16640, 48640}},
        // Out of range and NaN saturate instead of converting undefinedly.
        {2, -1, NAN, 1, {128000, 0, 0}},
        {1e30f, 0, 0, 1, {UINT32_MAX, 512, 1024}},
    };
    for (auto& k : cases) {
        glColor4f(k.r, k.g, k.b, k.a);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c->current_color_ints[i], k.channels[i]) << k.r << " channel " << i;
    }
    // glColor3f stores its reals as fixed values with alpha set to ONE; glColor4fv reads alpha
    // from the fourth array element.
    glColor3f(0.5f, 0, 0);
    EXPECT_EQ(c->current_color.x, ONE / 2);
    EXPECT_EQ(c->current_color.w, ONE);
    const float v[4] = {0, 1, 0, 0.5f};
    glColor4fv(v);
    EXPECT_EQ(c->current_color.w, ONE / 2);
}

// Shorter forms fill the rest of the current texture coordinate with z = 0 and w = ONE, so
// glTexCoord1f clears the y that glTexCoord3fv had set to 2; a normal stores w as 0.
TEST_F(EntryPoints, MissingComponentsAreFilledIn) {
    glTexCoord2f(0.5f, 0.25f);
    EXPECT_EQ(c->current_texcoord.x, ONE / 2);
    EXPECT_EQ(c->current_texcoord.y, ONE / 4);
    EXPECT_EQ(c->current_texcoord.z, 0);
    EXPECT_EQ(c->current_texcoord.w, ONE);
    const float three[3] = {1, 2, 3};
    glTexCoord3fv(three);
    EXPECT_EQ(c->current_texcoord.z, 3 * ONE);
    EXPECT_EQ(c->current_texcoord.w, ONE);
    glTexCoord1f(4);
    EXPECT_EQ(c->current_texcoord.y, 0);
    glNormal3fv(three);
    EXPECT_EQ(c->current_normal.y, 2 * ONE);
    EXPECT_EQ(c->current_normal.w, 0);
    glEdgeFlag(0);
    EXPECT_EQ(c->current_edge_flag, 0);
}

TEST_F(EntryPoints, ContextDefaults) {
    // A fresh context's green channel entry is 0xFFFF, which differs from the 65024 that glColor4f
    // stores for green 1.
    EXPECT_EQ(c->current_color.x, ONE);
    EXPECT_EQ(c->current_color_ints[1], 0xFFFFu);
    EXPECT_EQ(c->current_normal.x, ONE);
    EXPECT_EQ(c->current_texcoord.w, ONE);
    EXPECT_EQ(c->current_edge_flag, 1);
    EXPECT_EQ(c->shade_model, GL_SMOOTH);
    EXPECT_EQ(c->cull_face_mode, GL_BACK);
    EXPECT_EQ(c->front_polygon_mode, GL_FILL);
    EXPECT_EQ(c->back_polygon_mode, GL_FILL);
    EXPECT_EQ(c->render_mode, GL_RENDER);
    EXPECT_EQ(c->viewport.width, WIDTH);
    EXPECT_EQ(c->viewport.height, HEIGHT);
    EXPECT_EQ(c->viewport_changed, 1);
    EXPECT_EQ(c->vertex_capacity, 16);
    EXPECT_NE(c->vertices, nullptr);
    EXPECT_EQ(c->execute_flag, 1);
    EXPECT_EQ(c->print_ops, 0);
}

TEST_F(EntryPoints, ModesAndFacesReachTheirFields) {
    glFrontFace(GL_CW);
    EXPECT_EQ(c->front_face_cw, 1);
    glFrontFace(GL_CCW);
    EXPECT_EQ(c->front_face_cw, 0);
    glShadeModel(GL_FLAT);
    EXPECT_EQ(c->shade_model, GL_FLAT);
    glCullFace(GL_FRONT_AND_BACK);
    EXPECT_EQ(c->cull_face_mode, GL_FRONT_AND_BACK);
    glPolygonMode(GL_FRONT, GL_LINE);
    EXPECT_EQ(c->front_polygon_mode, GL_LINE);
    EXPECT_EQ(c->back_polygon_mode, GL_FILL);
    glPolygonMode(GL_BACK, GL_POINT);
    EXPECT_EQ(c->back_polygon_mode, GL_POINT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EXPECT_EQ(c->front_polygon_mode, GL_FILL);
    EXPECT_EQ(c->back_polygon_mode, GL_FILL);
    // Offsets are stored in fixed point: 1.5 becomes 3 * ONE / 2 and -2 becomes -2 * ONE.
    glPolygonOffset(1.5f, -2);
    EXPECT_EQ(c->polygon_offset_factor, 3 * ONE / 2);
    EXPECT_EQ(c->polygon_offset_units, -2 * ONE);
}

TEST_F(EntryPoints, EnableAndDisableSetTheirFlags) {
    // Each case pairs a capability with a pointer to the GLContext field it toggles, so one loop
    // checks every flag.
    struct {
        int capability;
        int32_t GLContext::*field;
    } cases[] = {{GL_CULL_FACE, &GLContext::cull_face_on},     {GL_LIGHTING, &GLContext::lighting_on},
                 {GL_COLOR_MATERIAL, &GLContext::color_material_on}, {GL_DEPTH_TEST, &GLContext::depth_test_on},
                 {GL_NORMALIZE, &GLContext::normalize_on},       {GL_TEXTURE_2D, &GLContext::texture_2d_on}};
    for (auto& k : cases) {
        glEnable(k.capability);
        EXPECT_EQ(c->*k.field, 1) << k.capability;
        glDisable(k.capability);
        EXPECT_EQ(c->*k.field, 0) << k.capability;
    }
    // Both polygon offset capabilities write into offset_bits; enabling both leaves 5 there.
    glEnable(GL_POLYGON_OFFSET_POINT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    EXPECT_EQ(c->offset_bits, 5);
    // Unknown capabilities and those drawing never uses change nothing.
    GLContext before = *c;
    glEnable(GL_BLEND);
    glDisable(GL_FOG);
    glEnable(GL_LIGHT0 + 16);
    glPointSize(4);
    glLineWidth(3);
    glDepthFunc(GL_LESS);
    glAlphaFunc(GL_GREATER, 0);
    glFogf(0x0B62, 1);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    EXPECT_EQ(std::memcmp(&before, c, sizeof before), 0);
}

TEST_F(EntryPoints, ViewportChangesOnlyWithNewValues) {
    c->viewport_changed = 0;
    // The fixture's viewport is already WIDTH x HEIGHT at the origin, so repeating it must leave
    // viewport_changed at 0.
    glViewport(0, 0, WIDTH, HEIGHT);
    EXPECT_EQ(c->viewport_changed, 0);
    glViewport(10, 20, 100, 50);
    EXPECT_EQ(c->viewport_changed, 1);
    EXPECT_EQ(c->viewport.x, 10);
    EXPECT_EQ(c->viewport.y, 20);
    EXPECT_EQ(c->viewport.width, 100);
    EXPECT_EQ(c->viewport.height, 50);

    // With a resize callback set, the stored size comes from the callback's 64 x 48 less the
    // origin (4, 8), giving 60 x 40 instead of the requested 1000 x 1000.
    c->resize_callback = [](GLContext*, int32_t* xr, int32_t* yr) {
        *xr = 64;
        *yr = 48;
    };
    glViewport(4, 8, 1000, 1000);
    EXPECT_EQ(c->viewport.width, 60);
    EXPECT_EQ(c->viewport.height, 40);
    // The lambda captures nothing, so it converts to a plain function pointer; clearing it leaves
    // the context with no callback.
    c->resize_callback = nullptr;
}

}  // namespace
