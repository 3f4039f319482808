/*
 * Clips triangles and lines against the six planes of the view volume in clip coordinates, then
 * hands the inside parts to the rasteriser or, in GL_SELECT mode, to the hit recorder.
 * drawTriangleClipped handles one plane bit per level of recursion. At each level it cuts edges
 * through clipPlaneHandlers, gives the new vertices attributes at the same parameter t, and
 * recurses on one or two pieces, with edge flags set so the cuts stay hidden. drawLine instead
 * narrows one range [tmin, tmax] against all six planes and builds both endpoints from it.
 */
#include "renderer/clip.h"

#include "renderer/gl_constants.h"
#include "renderer/pipeline.h"
#include "renderer/rasterise.h"
#include "renderer/select.h"

namespace {

sll& axisOf(FixedVector4* v, int axis) { return axis == 0 ? v->x : axis == 1 ? v->y : v->z; }
sll axisOf(const FixedVector4* v, int axis) { return axis == 0 ? v->x : axis == 1 ? v->y : v->z; }

// s x v, with s = -1 for a min plane and +1 for a max plane.
sll sideTimes(bool minPlane, sll v) { return minPlane ? fixedNeg(v) : v; }

// The plane axis = s w, s = -1 for a min plane and +1 for a max plane.
sll clipEdge(FixedVector4* out, const FixedVector4* a, const FixedVector4* b, int axis, bool minPlane) {
    FixedVector4 d = vector4Make(fixedSub(b->x, a->x), fixedSub(b->y, a->y), fixedSub(b->z, a->z),
                                 fixedSub(b->w, a->w));
    // With P = a + t d on the plane axis = s w, t = (s a.axis - a.w) / (d.w - s d.axis), and a
    // zero den (edge parallel to the plane) gives t = 0. Example, x-min (s = -1): a.x = -3, a.w =
    // 1, d.x = 4, d.w = 0 gives t = (3 - 1) / 4 = 0.5, so x = -1 = -w.
    sll den = fixedAdd(sideTimes(!minPlane, axisOf(&d, axis)), d.w);
    sll t = den == 0 ? 0 : fixedDiv(fixedSub(sideTimes(minPlane, axisOf(a, axis)), a->w), den);
    out->x = fixedAdd(a->x, fixedMul(t, d.x));
    out->y = fixedAdd(a->y, fixedMul(t, d.y));
    out->z = fixedAdd(a->z, fixedMul(t, d.z));
    out->w = fixedAdd(a->w, fixedMul(t, d.w));
    // The axis is set exactly on the plane so fixed-point rounding cannot leave the new vertex
    // just outside it.
    axisOf(out, axis) = sideTimes(minPlane, out->w);
    return t;
}

sll interpolate(sll from, sll to, sll t) { return fixedAdd(from, fixedMul(fixedSub(to, from), t)); }

// The colour channels of the screen point come from the vertex's own,
// interpolated colour: the current colour of the moment would be the last
// vertex's.
void mapCreatedVertex(GLContext* c, PipelineVertex* v) {
    transformToViewport(c, v);
    screenColourFromVertex(v);
}

// `made` is a copy of the far end whose clip coordinates the handler of
// `bit` puts on the plane between q0 and it; the rest follows from t.
void cutEdge(GLContext* c, PipelineVertex* made, const PipelineVertex* q0, const PipelineVertex* far, int bit) {
    *made = *far;
    // t runs from q0 (0) to far (1), so the attributes below interpolate with the same parameter
    // as the clip coordinates.
    sll t = clipPlaneHandlers[bit](&made->clip, &q0->clip, &far->clip);
    if (c->shade_model == GL_SMOOTH) {
        made->color.x = interpolate(q0->color.x, far->color.x, t);
        made->color.y = interpolate(q0->color.y, far->color.y, t);
        made->color.z = interpolate(q0->color.z, far->color.z, t);
    } else {
        made->color.x = q0->color.x;
        made->color.y = q0->color.y;
        made->color.z = q0->color.z;
    }
    if (c->texture_2d_on) {
        made->texcoord.x = interpolate(q0->texcoord.x, far->texcoord.x, t);
        made->texcoord.y = interpolate(q0->texcoord.y, far->texcoord.y, t);
    }
    // Only a vertex inside every plane is mapped to the screen; one still outside a later plane is
    // cut again there.
    made->clip_code = clipCode(made->clip);
    if (made->clip_code == 0) mapCreatedVertex(c, made);
}

// (a, b, c) rotated to start at a when aFirst holds, else at b when bFirst
// holds, else at c.
void order(PipelineVertex* v[3], PipelineVertex* a, PipelineVertex* b, PipelineVertex* cv, bool aFirst, bool bFirst) {
    if (aFirst) {
        // Each rotation keeps the winding of (a, b, cv).
        v[0] = a, v[1] = b, v[2] = cv;
    } else if (bFirst) {
        v[0] = b, v[1] = cv, v[2] = a;
    } else {
        v[0] = cv, v[1] = a, v[2] = b;
    }
}

void rasteriseLine(GLContext* c, PipelineVertex* a, PipelineVertex* b) {
    if (c->render_mode == GL_SELECT) {
        int32_t za = a->screen.z, zb = b->screen.z;
        // Both depths are complemented before recording, which reverses their order: the larger
        // screen z, taken as nearest, becomes the smaller recorded value.
        uint32_t nearest = static_cast<uint32_t>(za > zb ? za : zb);
        uint32_t farthest = static_cast<uint32_t>(za > zb ? zb : za);
        addSelectHit(c, ~nearest, ~farthest);
    } else if (c->depth_test_on) {
        rasterLineDepth(c->raster_buffer, &a->screen, &b->screen);
    } else {
        rasterLine(c->raster_buffer, &a->screen, &b->screen);
    }
}

}  // namespace

sll clipEdgeXMin(FixedVector4* out, const FixedVector4* a, const FixedVector4* b) { return clipEdge(out, a, b, 0, true); }
sll clipEdgeXMax(FixedVector4* out, const FixedVector4* a, const FixedVector4* b) { return clipEdge(out, a, b, 0, false); }
sll clipEdgeYMin(FixedVector4* out, const FixedVector4* a, const FixedVector4* b) { return clipEdge(out, a, b, 1, true); }
sll clipEdgeYMax(FixedVector4* out, const FixedVector4* a, const FixedVector4* b) { return clipEdge(out, a, b, 1, false); }
sll clipEdgeZMin(FixedVector4* out, const FixedVector4* a, const FixedVector4* b) { return clipEdge(out, a, b, 2, true); }
sll clipEdgeZMax(FixedVector4* out, const FixedVector4* a, const FixedVector4* b) { return clipEdge(out, a, b, 2, false); }

const ClipEdgeHandler clipPlaneHandlers[6] = {clipEdgeXMin, clipEdgeXMax, clipEdgeYMin,
                                              clipEdgeYMax, clipEdgeZMin, clipEdgeZMax};

void drawTriangleClipped(GLContext* c, PipelineVertex* a, PipelineVertex* b, PipelineVertex* cv, int bit) {
    int32_t any = a->clip_code | b->clip_code | cv->clip_code;
    if (any == 0) {
        drawTriangle(c, a, b, cv);
        return;
    }
    // All three are outside one plane, so nothing of the triangle is visible.
    if (a->clip_code & b->clip_code & cv->clip_code) return;
    while (bit < 6 && !(any & (1 << bit))) ++bit;
    // Only bits below `bit` remain, and those planes are already handled, so the triangle is
    // dropped.
    if (bit == 6) return;
    int32_t mask = 1 << bit;
    PipelineVertex* q[3];
    PipelineVertex m1, m2;
    // The mask bit is set in an odd number of vertices, and three was excluded above, so exactly
    // one vertex is outside.
    if ((a->clip_code ^ b->clip_code ^ cv->clip_code) & mask) {
        // One vertex outside: two pieces, the diagonal between them hidden.
        order(q, a, b, cv, a->clip_code & mask, b->clip_code & mask);
        // q[0] is outside; the cuts leave the quad m1, q[1], q[2], m2, split along the diagonal
        // from m1 to q[2].
        cutEdge(c, &m1, q[0], q[1], bit);
        cutEdge(c, &m2, q[0], q[2], bit);
        // A vertex's flag governs the edge to the next vertex. m1 to q[1] keeps q[0]'s original
        // flag, and q[2] to m1 is the hidden diagonal.
        m1.edge_flag = q[0]->edge_flag;
        int32_t flag2 = q[2]->edge_flag;
        q[2]->edge_flag = 0;
        drawTriangleClipped(c, &m1, q[1], q[2], bit + 1);
        // m2 to m1 lies on the plane and is shown, m1 to q[2] is the diagonal and is hidden, and
        // q[2] to m2 keeps q[2]'s own flag.
        m2.edge_flag = 1;
        m1.edge_flag = 0;
        q[2]->edge_flag = flag2;
        drawTriangleClipped(c, &m2, &m1, q[2], bit + 1);
    } else {
        // Two vertices outside: one piece along the plane.
        order(q, a, b, cv, !(a->clip_code & mask), !(b->clip_code & mask));
        // q[0] is the only inside vertex; m1 to m2 lies on the plane, and m2 to q[0] continues
        // q[2]'s original edge.
        cutEdge(c, &m1, q[0], q[1], bit);
        cutEdge(c, &m2, q[0], q[2], bit);
        m1.edge_flag = 1;
        m2.edge_flag = q[2]->edge_flag;
        drawTriangleClipped(c, q[0], &m1, &m2, bit + 1);
    }
}

void drawLine(GLContext* c, PipelineVertex* a, PipelineVertex* b) {
    if ((a->clip_code | b->clip_code) == 0) {
        rasteriseLine(c, a, b);
        return;
    }
    if (a->clip_code & b->clip_code) return;
    const FixedVector4 &pa = a->clip, &pb = b->clip;
    FixedVector4 d = vector4Make(fixedSub(pb.x, pa.x), fixedSub(pb.y, pa.y), fixedSub(pb.z, pa.z),
                                 fixedSub(pb.w, pa.w));
    // Each row is (den, num) for one plane from P = pa + t d, and the plane holds where t den >=
    // num. Example, x-min: x + w >= 0 gives t (d.x + d.w) >= -pa.x - pa.w.
    const sll bounds[6][2] = {
        {fixedAdd(d.x, d.w), fixedSub(fixedNeg(pa.x), pa.w)}, {fixedSub(d.w, d.x), fixedSub(pa.x, pa.w)},
        {fixedAdd(d.y, d.w), fixedSub(fixedNeg(pa.y), pa.w)}, {fixedSub(d.w, d.y), fixedSub(pa.y, pa.w)},
        {fixedAdd(d.z, d.w), fixedSub(fixedNeg(pa.z), pa.w)}, {fixedSub(d.w, d.z), fixedSub(pa.z, pa.w)},
    };
    sll tmin = 0, tmax = FIXED_ONE;
    for (const auto& bound : bounds) {
        sll den = bound[0], num = bound[1];
        // A positive den raises tmin and a negative one lowers tmax, and an empty range rejects
        // the line. A zero den means the line is parallel, rejected when num > 0.
        if (den > 0) {
            sll t = fixedDiv(num, den);
            if (t > tmax) return;
            if (t > tmin) tmin = t;
        } else if (den < 0) {
            sll t = fixedDiv(num, den);
            if (t < tmin) return;
            if (t < tmax) tmax = t;
        } else if (num > 0) {
            return;
        }
    }
    // Each end copies a, with clip coordinates and colour taken at t.
    auto endAt = [&](PipelineVertex* end, sll t) {
        *end = *a;
        end->clip = vector4Make(interpolate(pa.x, pb.x, t), interpolate(pa.y, pb.y, t), interpolate(pa.z, pb.z, t),
                                interpolate(pa.w, pb.w, t));
        end->color.x = interpolate(a->color.x, b->color.x, t);
        end->color.y = interpolate(a->color.y, b->color.y, t);
        end->color.z = interpolate(a->color.z, b->color.z, t);
        mapCreatedVertex(c, end);
    };
    PipelineVertex p, q;
    endAt(&p, tmin);
    endAt(&q, tmax);
    rasteriseLine(c, &p, &q);
}
