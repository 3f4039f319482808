// Client arrays: the handlers that keep the array descriptions and enable
// bits, and the element op that reads one index of every enabled array into
// the current attributes and a vertex.
#include "renderer/colour_channel.h"
#include "renderer/op_handlers.h"
#include "renderer/pipeline.h"

namespace {

// Bits of client_state_bits, one per array, tested before that array is read.
constexpr int32_t VERTEX_ARRAY_BIT = 1;
constexpr int32_t COLOR_ARRAY_BIT = 2;
constexpr int32_t NORMAL_ARRAY_BIT = 4;
constexpr int32_t TEXCOORD_ARRAY_BIT = 8;

// Element i of an array of `components` floats, `stride` bytes apart (0:
// packed); null when the array's pointer was never set.
const float* element(const float* pointer, int32_t components, int32_t stride, int32_t i) {
    // Example: 3 components, stride 0, i = 2 gives a step of 12 bytes and an offset of 24. The
    // step is 64-bit, so step times i does not overflow 32 bits.
    if (!pointer) return nullptr;
    int64_t step = stride != 0 ? stride : static_cast<int64_t>(components) * 4;
    return reinterpret_cast<const float*>(reinterpret_cast<const char*>(pointer) + step * i);
}

// Four sll cells from the first `count` floats, then the given defaults.
void fillCells(GLParam* cells, const float* v, int32_t count, sll third, sll fourth) {
    // v[0] and v[1] are always read, so count must be at least 2. Example: a two-component (s, t)
    // fills s, t, third, fourth.
    cells[0].f = fixedFromFloat(v[0]);
    cells[1].f = fixedFromFloat(v[1]);
    cells[2].f = count >= 3 ? fixedFromFloat(v[2]) : third;
    cells[3].f = count >= 4 ? fixedFromFloat(v[3]) : fourth;
}

bool enabled(const GLContext* c, int32_t bit) { return (c->client_state_bits & bit) != 0; }

}  // namespace

void glopArrayElement(GLContext* c, GLParam* p) {
    // Without the vertex array enabled, nothing is done, not even the attribute updates.
    if (!enabled(c, VERTEX_ARRAY_BIT)) return;
    int32_t i = p[1].i;
    // Attributes are set first, through their own op handlers, so the vertex emitted last takes
    // them as current values.
    if (enabled(c, COLOR_ARRAY_BIT)) {
        if (const float* v = element(c->color_pointer, c->color_components, c->color_stride_bytes, i)) {
            // Cells are the op, four fixed-point components, then three integer channels from the
            // same floats. Three components give alpha FIXED_ONE, and more than four are read as
            // four.
            GLParam record[8] = {};
            record[0].op = OP_Color;
            fillCells(record + 1, v, c->color_components > 3 ? 4 : 3, 0, FIXED_ONE);
            record[5].ui = redChannel(v[0]);
            record[6].ui = greenChannel(v[1]);
            record[7].ui = blueChannel(v[2]);
            glopColor(c, record);
        }
    }
    if (enabled(c, NORMAL_ARRAY_BIT)) {
        // The normal array has no component count: three floats per element.
        if (const float* v = element(c->normal_pointer, 3, c->normal_stride_bytes, i)) {
            GLParam record[4] = {};
            record[0].op = OP_Normal;
            for (int k = 0; k < 3; ++k) record[1 + k].f = fixedFromFloat(v[k]);
            glopNormal(c, record);
        }
    }
    if (enabled(c, TEXCOORD_ARRAY_BIT)) {
        if (const float* v = element(c->texcoord_pointer, c->texcoord_components, c->texcoord_stride_bytes, i)) {
            GLParam record[5] = {};
            record[0].op = OP_TexCoord;
            fillCells(record + 1, v, c->texcoord_components, 0, FIXED_ONE);
            glopTexCoord(c, record);
        }
    }
    // A null vertex pointer keeps the attribute updates above but emits no vertex.
    if (const float* v = element(c->vertex_pointer, c->vertex_components, c->vertex_stride_bytes, i)) {
        GLParam record[5] = {};
        record[0].op = OP_Vertex;
        fillCells(record + 1, v, c->vertex_components, 0, FIXED_ONE);
        glopVertex(c, record);
    }
}

// p[1] is a mask of the *_ARRAY_BIT values; bits already set stay set.
void glopEnableClientState(GLContext* c, GLParam* p) { c->client_state_bits |= p[1].i; }

void glopDisableClientState(GLContext* c, GLParam* p) { c->client_state_bits &= p[1].i; }

void glopVertexPointer(GLContext* c, GLParam* p) {
    // Only the pointer is stored; the floats are read when glopArrayElement runs, so they must
    // still be there then.
    c->vertex_components = p[1].i;
    c->vertex_stride_bytes = p[2].i;
    c->vertex_pointer = static_cast<const float*>(p[3].p);
}

void glopColorPointer(GLContext* c, GLParam* p) {
    c->color_components = p[1].i;
    c->color_stride_bytes = p[2].i;
    c->color_pointer = static_cast<const float*>(p[3].p);
}

void glopNormalPointer(GLContext* c, GLParam* p) {
    c->normal_stride_bytes = p[1].i;
    c->normal_pointer = static_cast<const float*>(p[2].p);
}

void glopTexCoordPointer(GLContext* c, GLParam* p) {
    c->texcoord_components = p[1].i;
    c->texcoord_stride_bytes = p[2].i;
    c->texcoord_pointer = static_cast<const float*>(p[3].p);
}
