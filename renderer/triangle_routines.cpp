// The triangle routines the pipeline chooses at glBegin, and its point rule.
#include "renderer/context.h"
#include "renderer/gl_constants.h"
#include "renderer/rasterise.h"
#include "renderer/select.h"

#include <algorithm>

// Texturing takes precedence over the shade model. The buffer's texture is set again on every
// triangle because the binding can change between triangles; it is null when nothing is bound.
void drawTriangleFilled(GLContext* c, PipelineVertex* va, PipelineVertex* vb, PipelineVertex* vc) {
    RasterBuffer* buffer = c->raster_buffer;
    if (c->texture_2d_on) {
        buffer->texture = c->bound_texture ? c->bound_texture->levels[0].pixels : nullptr;
        fillTriangleTextured(buffer, &va->screen, &vb->screen, &vc->screen);
    } else if (c->shade_model == GL_SMOOTH) {
        fillTriangleSmooth(buffer, &va->screen, &vb->screen, &vc->screen);
    } else {
        fillTriangleFlat(buffer, &va->screen, &vb->screen, &vc->screen);
    }
}

void drawTriangleEdges(GLContext* c, PipelineVertex* va, PipelineVertex* vb, PipelineVertex* vc) {
    const PipelineVertex* edges[3][2] = {{va, vb}, {vb, vc}, {vc, va}};
    for (const auto& e : edges) {
        // An edge is drawn only when its first vertex's flag is exactly 1. The depth-testing line
        // routine is chosen only while the depth test is on.
        if (e[0]->edge_flag != 1) continue;
        if (c->depth_test_on)
            rasterLineDepth(c->raster_buffer, &e[0]->screen, &e[1]->screen);
        else
            rasterLine(c->raster_buffer, &e[0]->screen, &e[1]->screen);
    }
}

void drawTriangleAsPoints(GLContext* c, PipelineVertex* va, PipelineVertex* vb, PipelineVertex* vc) {
    // A vertex shared by several triangles is plotted once for each of them.
    for (const PipelineVertex* v : {va, vb, vc})
        if (v->edge_flag == 1) plotPoint(c->raster_buffer, &v->screen);
}

// Larger screen depths are nearer, selection depths smaller-is-nearer: the
// complement turns one into the other, and the nearest depth (the maximum)
// gives the record's minimum.
void drawTriangleSelect(GLContext* c, PipelineVertex* va, PipelineVertex* vb, PipelineVertex* vc) {
    int32_t lo = std::min({va->screen.z, vb->screen.z, vc->screen.z});
    int32_t hi = std::max({va->screen.z, vb->screen.z, vc->screen.z});
    // Example: depths 100, 300 and 200 give a record minimum of ~300 and a maximum of ~100.
    addSelectHit(c, ~static_cast<uint32_t>(hi), ~static_cast<uint32_t>(lo));
}

void drawPoint(GLContext* c, PipelineVertex* v) {
    // A point with any outside bit set is dropped whole rather than clipped.
    if (v->clip_code != 0) return;
    if (c->render_mode == GL_SELECT) {
        // A lone depth serves as both the minimum and the maximum of the hit.
        uint32_t z = ~static_cast<uint32_t>(v->screen.z);
        addSelectHit(c, z, z);
        return;
    }
    plotPoint(c->raster_buffer, &v->screen);
}
