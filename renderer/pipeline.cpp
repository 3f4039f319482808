#include "renderer/pipeline.h"

#include "renderer/clip.h"
#include "renderer/gl_assert.h"
#include "renderer/gl_constants.h"
#include "renderer/rasterise.h"
#include "renderer/shade_vertex.h"
#include "renderer/upper_block.h"

#include <algorithm>
#include <cstring>

namespace {

// 1 + 42949 / 2^32: the widening of w in the clip test, about 1 + 1e-5.
constexpr sll CLIP_WIDENING = FIXED_ONE + 0xA7C5;

FixedMatrix4* stackTop(GLContext* c, int stack) { return c->matrix_stack_ptr[stack]; }

void refreshDerivedMatrices(GLContext* c) {
    if (c->matrices_changed) {
        c->normal_matrix_stale = 1;
        c->combined_matrix_stale = 1;
        c->texture_matrix_on = matrixIsIdentity(stackTop(c, 2)) ? 0 : 1;
        c->matrices_changed = 0;
    }
    if (c->lighting_on && c->normal_matrix_stale) {
        FixedMatrix4 inverse;
        matrixInvert(&inverse, stackTop(c, 0));
        matrixTranspose(&c->normal_matrix, &inverse);
        c->normal_matrix_stale = 0;
    }
    if (!c->lighting_on && c->combined_matrix_stale) {
        matrixMultiply(&c->combined_matrix, stackTop(c, 1), stackTop(c, 0));
        const sll* bottom = c->combined_matrix.m[3];
        c->combined_affine = bottom[0] == 0 && bottom[1] == 0 && bottom[2] == 0;
        c->combined_matrix_stale = 0;
    }
}

using TriangleRoutine = void (*)(GLContext*, PipelineVertex*, PipelineVertex*, PipelineVertex*);

TriangleRoutine triangleRoutine(int32_t polygonMode) {
    switch (polygonMode) {
        case GL_POINT: return drawTriangleAsPoints;
        case GL_LINE: return drawTriangleEdges;
        default: return drawTriangleFilled;
    }
}

// Room for entry n; false (the vertex array unchanged) when memory ran out.
// Past the first steps of 256 entries the array doubles, or a long polygon
// would copy its vertices once for every 256 and take upper memory in
// blocks adding up to the square of its length; when the window has no
// room for the doubled block, the next step of 256 still serves.
bool reserveVertex(GLContext* c, int32_t n) {
    if (n < c->vertex_capacity) return true;
    const int32_t step = (n + 383) & ~255;
    // The window holds a few hundred thousand entries at most, so the
    // doubled count and its bytes stay far inside 32 bits.
    int32_t capacity = std::max(step, 2 * c->vertex_capacity);
    auto take = [](int32_t entries) {
        return static_cast<PipelineVertex*>(UpperMalloc(static_cast<uint32_t>(entries) * sizeof(PipelineVertex)));
    };
    PipelineVertex* grown = take(capacity);
    if (!grown && capacity > step) {
        capacity = step;
        grown = take(capacity);
    }
    if (!grown) return false;
    std::memcpy(grown, c->vertices, static_cast<size_t>(n) * sizeof(PipelineVertex));
    releaseUpper(c->vertices);
    c->vertices = grown;
    c->vertex_capacity = capacity;
    return true;
}

// M applied to (x, y, z, w): a full 4 x 4 product in fixed point.
FixedVector4 transformPoint(const FixedMatrix4* m, const FixedVector4& v) {
    FixedVector4 r;
    matrixTimesVector(&r, m, &v);
    return r;
}

void transformVertex(GLContext* c, PipelineVertex* v) {
    const FixedVector4& o = v->object;
    if (!c->lighting_on) {
        const FixedMatrix4& m = c->combined_matrix;
        // A product by exactly 1.0 is the other factor, and w is nearly always 1.
        const bool unitW = o.w == FIXED_ONE;
        auto row = [&](int i) {
            sll translation = unitW ? m.m[i][3] : fixedMul(m.m[i][3], o.w);
            return fixedAdd(fixedAdd(fixedMul(m.m[i][0], o.x), fixedMul(m.m[i][1], o.y)),
                            fixedAdd(fixedMul(m.m[i][2], o.z), translation));
        };
        v->clip.x = row(0);
        v->clip.y = row(1);
        v->clip.z = row(2);
        v->clip.w = !c->combined_affine ? row(3) : unitW ? m.m[3][3] : fixedMul(m.m[3][3], o.w);
        return;
    }
    v->eye = transformPoint(stackTop(c, 0), o);
    v->clip = transformPoint(stackTop(c, 1), v->eye);
    FixedVector3 normal = vector3Make(c->current_normal.x, c->current_normal.y, c->current_normal.z);
    matrixTimesDirection(&v->normal, &c->normal_matrix, &normal);
    if (c->normalize_on) vectorNormalize(&v->normal);
}

// The Newton steps of a reciprocal are the dearest part of mapping a
// vertex, and consecutive vertices often share their w (always 1 under an
// orthographic projection): the last one is remembered. Main thread only,
// like the whole renderer.
sll reciprocalOfW(sll w) {
    static bool known = false;
    static sll lastW = 0;
    static sll lastInverse = 0;
    if (!known || w != lastW) {
        lastW = w;
        lastInverse = fixedReciprocal(w);
        known = true;
    }
    return lastInverse;
}

// The integer word of offset + scale x (coordinate / w).
int32_t mapAxis(sll offset, sll scale, sll coordinate, sll inverseW) {
    return fixedHighWord(fixedAdd(offset, fixedMul(scale, fixedMul(coordinate, inverseW))));
}

// The integer word of value x scale, plus bias, wrapping in 32 bits.
int32_t scaledWord(sll value, int32_t scale, uint32_t bias) {
    return static_cast<int32_t>(static_cast<uint32_t>(fixedHighWord(fixedMul(value, fixedFromInt(scale)))) + bias);
}

PipelineVertex* entry(GLContext* c, int i) { return &c->vertices[i]; }

void line(GLContext* c, int i, int j) { drawLine(c, entry(c, i), entry(c, j)); }

void triangle(GLContext* c, int i, int j, int k) { drawTriangle(c, entry(c, i), entry(c, j), entry(c, k)); }

void copyEntry(GLContext* c, int to, int from) { c->vertices[to] = c->vertices[from]; }

// Draws what the newest vertex completes; returns the new held count.
int32_t assemble(GLContext* c, int32_t n, int32_t count) {
    switch (c->begin_mode) {
        case GL_POINTS:
            drawPoint(c, entry(c, 0));
            return 0;
        case GL_LINES:
            if (n == 2) {
                line(c, 0, 1);
                return 0;
            }
            return n;
        case GL_LINE_LOOP:
        case GL_LINE_STRIP:
            if (n == 1) {
                copyEntry(c, 2, 0);
            } else if (n == 2) {
                line(c, 0, 1);
                copyEntry(c, 0, 1);
                return 1;
            }
            return n;
        case GL_TRIANGLES:
            if (n == 3) {
                triangle(c, 0, 1, 2);
                return 0;
            }
            return n;
        case GL_TRIANGLE_STRIP:
            if (count >= 3) {
                if (n == 3) n = 0;
                if (count % 2 == 0)
                    triangle(c, 2, 1, 0);
                else
                    triangle(c, 0, 1, 2);
            }
            return n;
        case GL_TRIANGLE_FAN:
            if (n == 3) {
                triangle(c, 0, 1, 2);
                copyEntry(c, 1, 2);
                return 2;
            }
            return n;
        case GL_QUADS:
            if (n == 4) {
                // The shared diagonal is hidden in line and point modes.
                c->vertices[2].edge_flag = 0;
                triangle(c, 0, 1, 2);
                c->vertices[2].edge_flag = 1;
                c->vertices[0].edge_flag = 0;
                triangle(c, 0, 2, 3);
                return 0;
            }
            return n;
        case GL_QUAD_STRIP:
            if (n == 4) {
                triangle(c, 0, 1, 2);
                triangle(c, 1, 3, 2);
                copyEntry(c, 0, 2);
                copyEntry(c, 1, 3);
                return 2;
            }
            return n;
        default:  // GL_POLYGON and unknown modes accumulate until glEnd
            return n;
    }
}

}  // namespace

int32_t clipCode(const FixedVector4& clip) {
    sll w = fixedMul(clip.w, CLIP_WIDENING);
    sll minusW = fixedNeg(w);
    return (clip.x < minusW ? 1 : 0) | (clip.x > w ? 2 : 0) | (clip.y < minusW ? 4 : 0) | (clip.y > w ? 8 : 0) |
           (clip.z < minusW ? 16 : 0) | (clip.z > w ? 32 : 0);
}

void updateViewport(GLContext* c) {
    Viewport& v = c->viewport;
    const sll half = fixedReciprocal(FIXED_TWO);
    const sll halfPixel = FIXED_HALF;
    sll width = fixedMul(fixedSub(fixedFromInt(v.width), halfPixel), half);
    sll height = fixedMul(fixedSub(fixedFromInt(v.height), halfPixel), half);
    sll depth = fixedMul(fixedSub(fixedFromInt(1 << 30), halfPixel), half);
    v.scale.x = width;
    v.offset.x = fixedAdd(width, fixedFromInt(v.x));
    v.scale.y = fixedNeg(height);
    v.offset.y = fixedAdd(height, fixedFromInt(v.y));
    v.scale.z = fixedNeg(depth);
    v.offset.z = fixedAdd(depth, fixedMul(fixedFromInt(1 << 14), half));
}

void screenColourFromVertex(PipelineVertex* v) {
    v->screen.r = scaledWord(v->color.x, 63488, 1024);
    v->screen.g = scaledWord(v->color.y, 64512, 512);
    v->screen.b = scaledWord(v->color.z, 63488, 1024);
}

void transformToViewport(GLContext* c, PipelineVertex* v) {
    const Viewport& vp = c->viewport;
    sll inverseW = reciprocalOfW(v->clip.w);
    ScreenPoint& s = v->screen;
    s.x = mapAxis(vp.offset.x, vp.scale.x, v->clip.x, inverseW);
    s.y = mapAxis(vp.offset.y, vp.scale.y, v->clip.y, inverseW);
    s.z = mapAxis(vp.offset.z, vp.scale.z, v->clip.z, inverseW);
    if (c->lighting_on) {
        screenColourFromVertex(v);
    } else {
        s.r = static_cast<int32_t>(c->current_color_ints[0]);
        s.g = static_cast<int32_t>(c->current_color_ints[1]);
        s.b = static_cast<int32_t>(c->current_color_ints[2]);
    }
    if (c->texture_2d_on) {
        s.s = scaledWord(v->texcoord.x, 255 << 14, 0x2000);
        s.t = scaledWord(v->texcoord.y, 255 << 22, 0x200000);
    }
}

void drawTriangle(GLContext* c, PipelineVertex* a, PipelineVertex* b, PipelineVertex* cv) {
    int32_t any = a->clip_code | b->clip_code | cv->clip_code;
    if (any != 0) {
        if ((a->clip_code & b->clip_code & cv->clip_code) == 0) drawTriangleClipped(c, a, b, cv, 0);
        return;
    }
    // 64-bit and wrapping: screen points are bounded by the viewport, and a
    // viewport of absurd size gives a wrong facing, never undefined behaviour.
    auto difference = [](int32_t p, int32_t q) {
        return static_cast<uint64_t>(static_cast<int64_t>(p) - static_cast<int64_t>(q));
    };
    const ScreenPoint &pa = a->screen, &pb = b->screen, &pc = cv->screen;
    auto area = static_cast<int64_t>(difference(pb.x, pa.x) * difference(pc.y, pa.y) -
                                     difference(pc.x, pa.x) * difference(pb.y, pa.y));
    if (area == 0) return;
    bool front = (area < 0) != (c->front_face_cw != 0);
    if (!c->cull_face_on) {
        (front ? c->front_triangle_routine : c->back_triangle_routine)(c, a, b, cv);
        return;
    }
    if (c->cull_face_mode == GL_BACK) {
        if (front) c->front_triangle_routine(c, a, b, cv);
    } else if (c->cull_face_mode == GL_FRONT) {
        if (!front) c->back_triangle_routine(c, a, b, cv);
    }
}

void glopBegin(GLContext* c, GLParam* p) {
    GL_CHECK(c->in_begin == 0, "c->in_begin == 0", "void glopBegin(GLContext*, GLParam*)");
    c->begin_mode = p[1].i;
    c->in_begin = 1;
    c->held_vertices = 0;
    c->vertices_since_begin = 0;
    refreshDerivedMatrices(c);
    if (c->viewport_changed) {
        updateViewport(c);
        c->viewport_changed = 0;
    }
    if (c->render_mode == GL_SELECT) {
        c->front_triangle_routine = drawTriangleSelect;
        c->back_triangle_routine = drawTriangleSelect;
    } else {
        c->front_triangle_routine = triangleRoutine(c->front_polygon_mode);
        c->back_triangle_routine = triangleRoutine(c->back_polygon_mode);
    }
}

void glopVertex(GLContext* c, GLParam* p) {
    GL_CHECK(c->in_begin != 0, "c->in_begin != 0", "void glopVertex(GLContext*, GLParam*)");
    int32_t n = c->held_vertices;
    if (!reserveVertex(c, n)) {
        std::fprintf(stderr, "warning: out of memory for the vertex array, vertex dropped\n");
        return;
    }
    int32_t count = ++c->vertices_since_begin;
    PipelineVertex* v = entry(c, n);
    v->object = recordVector(p + 1);
    transformVertex(c, v);
    v->clip_code = clipCode(v->clip);
    if (c->lighting_on)
        shadeVertex(c, v);
    else
        v->color = c->current_color;
    if (c->texture_2d_on) {
        if (c->texture_matrix_on)
            matrixTimesVector(&v->texcoord, stackTop(c, 2), &c->current_texcoord);
        else
            v->texcoord = c->current_texcoord;
    }
    if (v->clip_code == 0) transformToViewport(c, v);
    v->edge_flag = c->current_edge_flag;
    c->held_vertices = assemble(c, n + 1, count);
}

void glopEnd(GLContext* c, GLParam*) {
    GL_CHECK(c->in_begin == 1, "c->in_begin == 1", "void glopEnd(GLContext*, GLParam*)");
    int32_t count = c->vertices_since_begin;
    if (c->begin_mode == GL_LINE_LOOP && count > 2) line(c, 0, 2);
    if (c->begin_mode == GL_POLYGON && count > 2) {
        for (int32_t i = count - 1; i >= 2; --i) triangle(c, i, 0, i - 1);
    }
    c->in_begin = 0;
}
