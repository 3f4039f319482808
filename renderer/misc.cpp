// Handlers of the simple state ops: current attributes, enables, viewport,
// clearing, face and polygon modes, polygon offset.
#include "renderer/gl_assert.h"
#include "renderer/gl_constants.h"
#include "renderer/op_handlers.h"

namespace {

// Nonzero on sets the bit and zero clears it. The offset bits are 1 for fill, 2 for line and 4 for
// point, the same bits that glIsEnabled tests.
void setBit(int32_t* bits, int32_t bit, int32_t on) { *bits = on ? (*bits | bit) : (*bits & ~bit); }

// floor(channel x 65535), the 16-bit channel of a clear colour.
int32_t clearChannel(sll channel) { return fixedHighWord(fixedMul(channel, fixedFromInt(65535))); }

}  // namespace

// The record holds four colour floats in p[1..4] and three integer channels in p[5..7]. The floats
// feed the vertex colour; the ints go straight to unlit screen points.
void glopColor(GLContext* c, GLParam* p) {
    c->current_color = recordVector(p + 1);
    for (int i = 0; i < 3; ++i) c->current_color_ints[i] = p[5 + i].ui;
    // With colour material on, the current colour is replayed as a Material record, so the chosen
    // face and mode follow every colour change.
    if (c->color_material_on) {
        // Seven cells match the record length the op table gives glMaterial.
        GLParam material[7] = {};
        material[0].op = OP_Material;
        material[1].i = c->color_material_face;
        material[2].i = c->color_material_mode;
        for (int i = 0; i < 4; ++i) material[3 + i].f = p[1 + i].f;
        glopMaterial(c, material);
    }
}

void glopTexCoord(GLContext* c, GLParam* p) { c->current_texcoord = recordVector(p + 1); }

void glopEdgeFlag(GLContext* c, GLParam* p) { c->current_edge_flag = p[1].i; }

void glopNormal(GLContext* c, GLParam* p) { c->current_normal = vector4Make(p[1].f, p[2].f, p[3].f, 0); }

// A nonzero p[2] enables. GL_LIGHT0 up to MAX_LIGHTS - 1 is passed on to the lighting module, and
// any other capability is ignored without error.
void glopEnableDisable(GLContext* c, GLParam* p) {
    int32_t capability = p[1].i;
    int32_t value = p[2].i;
    switch (capability) {
        case GL_CULL_FACE: c->cull_face_on = value; break;
        case GL_LIGHTING: c->lighting_on = value; break;
        case GL_COLOR_MATERIAL: c->color_material_on = value; break;
        case GL_DEPTH_TEST: c->depth_test_on = value; break;
        case GL_NORMALIZE: c->normalize_on = value; break;
        case GL_TEXTURE_2D: c->texture_2d_on = value; break;
        case GL_POLYGON_OFFSET_POINT: setBit(&c->offset_bits, 4, value); break;
        case GL_POLYGON_OFFSET_LINE: setBit(&c->offset_bits, 2, value); break;
        case GL_POLYGON_OFFSET_FILL: setBit(&c->offset_bits, 1, value); break;
        default:
            if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + MAX_LIGHTS)
                setLightEnabled(c, capability - GL_LIGHT0, value);
            break;
    }
}

// An unchanged rectangle returns early, so viewport_changed stays clear and glopBegin skips
// recomputing the scale and offset.
void glopViewport(GLContext* c, GLParam* p) {
    int32_t x = p[1].i, y = p[2].i, width = p[3].i, height = p[4].i;
    Viewport& v = c->viewport;
    if (x == v.x && y == v.y && width == v.width && height == v.height) return;
    // Sums and differences wrap instead of overflowing.
    auto add = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    int32_t xr = add(x, width);
    int32_t yr = add(y, height);
    // The callback may move the right and bottom edges, and the stored size is taken from the
    // moved edges. Example: x 10 and width 100 give xr 110; if the callback sets xr to 90, the
    // width becomes 80.
    if (c->resize_callback) c->resize_callback(c, &xr, &yr);
    v.x = x;
    v.y = y;
    v.width = add(xr, -x);
    v.height = add(yr, -y);
    // glopBegin reads this flag and rebuilds the viewport's scale and offset before the next
    // primitive.
    c->viewport_changed = 1;
}

// Only the depth and colour bits of the mask are acted on; other bits have no effect.
void glopClear(GLContext* c, GLParam* p) {
    int32_t mask = p[1].i;
    // The depth clear writes the farthest value; the stored clear depth is
    // not used.
    clearRasterBuffer(c->raster_buffer, mask & GL_DEPTH_BUFFER_BIT, 0, mask & GL_COLOR_BUFFER_BIT,
                      clearChannel(c->clear_rgba.x), clearChannel(c->clear_rgba.y), clearChannel(c->clear_rgba.z));
}

void glopClearColor(GLContext* c, GLParam* p) { c->clear_rgba = recordVector(p + 1); }

void glopClearDepth(GLContext* c, GLParam* p) { c->clear_depth_value = p[1].f; }

void glopShadeModel(GLContext* c, GLParam* p) { c->shade_model = p[1].i; }

void glopCullFace(GLContext* c, GLParam* p) { c->cull_face_mode = p[1].i; }

void glopFrontFace(GLContext* c, GLParam* p) { c->front_face_cw = p[1].i; }

// The modes take effect at the next glopBegin, which picks the triangle routines from them. An
// unknown face fails the check.
void glopPolygonMode(GLContext* c, GLParam* p) {
    switch (p[1].i) {
        case GL_BACK: c->back_polygon_mode = p[2].i; break;
        case GL_FRONT: c->front_polygon_mode = p[2].i; break;
        case GL_FRONT_AND_BACK:
            c->back_polygon_mode = p[2].i;
            c->front_polygon_mode = p[2].i;
            break;
        default: GL_CHECK(false, "0", "void glopPolygonMode(GLContext*, GLParam*)");
    }
}

// Hints are accepted and have no effect.
void glopHint(GLContext*, GLParam*) {}

// The factor and units are stored here; the offset bits set through glopEnableDisable choose which
// kinds of primitive they apply to.
void glopPolygonOffset(GLContext* c, GLParam* p) {
    c->polygon_offset_factor = p[1].f;
    c->polygon_offset_units = p[2].f;
}
