// State queries for the 2D layer and the 3D engine.
#include "renderer/context.h"
#include "renderer/gl.h"

// The viewport is the stored rectangle, so its width and height already include any change made by
// the resize callback. An unknown pname leaves out untouched.
void glGetIntegerv(int pname, int* out) {
    GLContext* c = currentContext;
    switch (pname) {
        case GL_VIEWPORT:
            out[0] = c->viewport.x;
            out[1] = c->viewport.y;
            out[2] = c->viewport.width;
            out[3] = c->viewport.height;
            break;
        case GL_MAX_LIGHTS: out[0] = MAX_LIGHTS; break;
        case GL_MAX_TEXTURE_SIZE: out[0] = TEXTURE_SIZE; break;
        case GL_MAX_MODELVIEW_STACK_DEPTH: out[0] = MODELVIEW_STACK_DEPTH; break;
        case GL_MAX_PROJECTION_STACK_DEPTH: out[0] = PROJECTION_STACK_DEPTH; break;
        case GL_MAX_TEXTURE_STACK_DEPTH: out[0] = TEXTURE_STACK_DEPTH; break;
        default: break;
    }
}

// Line and point sizes and their ranges always report 1. An unknown pname prints a warning and
// writes nothing.
void glGetFloatv(int pname, float* out) {
    GLContext* c = currentContext;
    int stack = -1;
    switch (pname) {
        case GL_MODELVIEW_MATRIX: stack = 0; break;
        case GL_PROJECTION_MATRIX: stack = 1; break;
        case GL_TEXTURE_MATRIX: stack = 2; break;
        case GL_LINE_WIDTH:
        case GL_POINT_SIZE: out[0] = 1.0f; return;
        case GL_LINE_WIDTH_RANGE:
        case GL_POINT_SIZE_RANGE:
            out[0] = out[1] = 1.0f;
            return;
        default: std::fprintf(stderr, "warning: unknown pname in glGetFloatv()\n"); return;
    }
    // 0 is the modelview stack, 1 the projection stack and 2 the texture stack, as the switch
    // assigns them.
    const FixedMatrix4* t = c->matrix_stack_ptr[stack];
    // Output is column-major: out[4j + i] holds row i, column j, so the translation column
    // m[0..2][3] lands in out[12..14].
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) out[4 * j + i] = static_cast<float>(fixedToDouble(t->m[i][j]));
}

// Reads the same fields that glopEnableDisable writes. Lights and unknown capabilities report 0.
int glIsEnabled(int capability) {
    GLContext* c = currentContext;
    switch (capability) {
        case GL_CULL_FACE: return c->cull_face_on;
        case GL_LIGHTING: return c->lighting_on;
        case GL_COLOR_MATERIAL: return c->color_material_on;
        case GL_DEPTH_TEST: return c->depth_test_on;
        case GL_NORMALIZE: return c->normalize_on;
        case GL_TEXTURE_2D: return c->texture_2d_on;
        case GL_POLYGON_OFFSET_POINT: return (c->offset_bits & 4) ? 1 : 0;
        case GL_POLYGON_OFFSET_LINE: return (c->offset_bits & 2) ? 1 : 0;
        case GL_POLYGON_OFFSET_FILL: return (c->offset_bits & 1) ? 1 : 0;
        default: return 0;
    }
}

// The returned pointers are string literals, so the caller must not free them. Unknown names give
// an empty string.
const char* glGetString(int name) {
    switch (name) {
        case GL_VENDOR: return "Vantrel";
        case GL_RENDERER: return "Vantrel fixed-point renderer";
        case GL_VERSION: return "Dec 18 2007";
        default: return "";
    }
}
