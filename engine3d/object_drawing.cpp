// Drawing object slots: single objects through the display list of one
// frame, scene parts through vertex arrays that blend two frames, culled by
// the frustum, with the texture offset and the shading state applied.
#include "engine3d/frame_blend.h"
#include "engine3d/matrix4f.h"
#include "engine3d/scene_display_lists.h"
#include "engine3d/scene_state.h"

#include "graphics2d/graphics_context.h"
#include "renderer/context.h"
#include "renderer/gl.h"

#include <vector>

namespace {

constexpr int STRIDE = static_cast<int>(sizeof(RenderVertex));

// The renderer texture of the context's first bound sprite: entry n of the
// table when one is given, else the context's texture of sprite n. False
// when the sprite is negative or names no entry (a bind through a table
// may leave any number below the table's count there).
bool boundTextureName(const OpenGLVantrel& g, const DynArray<int32_t>* table, int& name) {
    const int32_t n = g.boundSprites[0];
    if (n < 0) return false;
    if (table != nullptr) {
        if (n >= table->count) return false;
        name = table->data[n];
        return true;
    }
    if (n >= SPRITE_COUNT) return false;
    name = static_cast<int>(g.getSpriteTextureId(n));
    return true;
}

void globalColour(const OpenGLVantrel& g) { glColor4f(g.globalAlpha, g.globalAlpha, g.globalAlpha, g.globalAlpha); }

// A texture number of a scene part as the binder takes it: numbers the
// slot's table does not hold are untextured.
int32_t partTexture(int32_t t, int32_t tableCount) { return t >= tableCount ? -1 : t; }

// Entry k of the drawn list between the entries of frames p and q.
void blendVertex(const RenderVertex& p, const RenderVertex& q, float w, RenderVertex& out) {
    out = p;
    for (int axis = 0; axis < 3; ++axis) {
        out.position[axis] = p.position[axis] + w * (q.position[axis] - p.position[axis]);
        out.normal[axis] = p.normal[axis] + w * (q.normal[axis] - p.normal[axis]);
    }
}

}  // namespace

void Vantrel3D::setTextureOffset(float u, float v) {
    textureOffset[0] = u;
    textureOffset[1] = v;
}

void Vantrel3D::drawObject(int32_t n, int32_t a, int32_t b, float factor, uint8_t blend) {
    ObjectSlot* s = slot(n);
    // The renderer closes before the scene state goes (and with it the
    // graphics context at END): then there is nothing to draw into.
    if (s == nullptr || s->exists == 0 || context == nullptr || getCurrentContext() == nullptr) return;
    if (s->isScene == 0) {
        if (s->meshes.count > 0) drawFrameList(s->meshes.data[0], a, b, factor, nullptr);
        return;
    }
    const DynArray<int32_t>* table = s->textureIds.count > 0 ? &s->textureIds : nullptr;
    for (int32_t i = 0; i < s->meshes.count; ++i) {
        MeshObjectX& part = s->meshes.data[i];
        if (table != nullptr)
            context->bindSpriteTexture(partTexture(part.ta, table->count), partTexture(part.tb, table->count), 0,
                                       table);
        else
            context->bindSpriteTexture(-1, -1, 0, nullptr);
        drawMesh(part, a, b, factor, blend, table);
    }
}

void Vantrel3D::drawFrameList(MeshObjectX& m, int32_t a, int32_t b, float factor, const DynArray<int32_t>* table) {
    if (m.frames.count == 0 || context == nullptr) return;
    const int32_t frame = listFrame(a, b, factor, m.frames.count);
    // A mesh that was copied or never compiled names no list for the frame.
    if (frame >= m.displayLists.count) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    int name = 0;
    if (boundTextureName(*context, table, name)) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    if (m.hasRealColours != 0) glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_COLOR_MATERIAL);
    glPushMatrix();
    applyTransform();
    // A frame compiled while the renderer had no list free draws its
    // triangles as the list would have.
    if (m.displayLists.data[frame] != 0)
        glCallList(m.displayLists.data[frame]);
    else
        drawFrameTriangles(m.frames.data[frame].triangles);
    glPopMatrix();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    globalColour(*context);
}

void Vantrel3D::drawMesh(MeshObjectX& m, int32_t a, int32_t b, float factor, uint8_t blend,
                         const DynArray<int32_t>* table) {
    if (m.frames.count == 0 || m.frames.data[0].packed.count == 0 || context == nullptr) return;
    const FramePair pair = blendPair(a, b, factor, blend, m.frames.count);

    const float* matrix = currentMatrix();
    float centre[3];
    transformPoint4f(matrix, m.frames.data[pair.q].centre, centre);
    const float r = m.frames.data[pair.q].radius * cullRadiusScale(matrix);
    if (sphereVisible(centre[0], centre[1], centre[2], r) == 0) return;
    globalColour(*context);

    if (shadingOn != 0) {
        if (shadingMode == 1)
            m.computeNormals(true, normalsMode == 2, true);
        else
            m.computeNormals(true, false, false);
    }
    if (m.compiled == 0) m.compile();

    const DynArray<RenderVertex>& p = m.frames.data[pair.p].triangles;
    const DynArray<RenderVertex>& q = m.frames.data[pair.q].triangles;
    const RenderVertex* source = p.data;
    int32_t count = p.count;
    if (shadingOn != 0 || pair.w != 0.0f || textureOffset[0] != 0.0f || textureOffset[1] != 0.0f) {
        if (shadingOn != 0 && shadingMode == 3) return;
        // Frames of unequal size blend over the triangles both have.
        if (pair.w != 0.0f && q.count < count) count = q.count;
        if (count <= 0) return;
        m.workTriangles.reserve(count);
        m.workTriangles.count = count;
        RenderVertex* out = m.workTriangles.data;
        for (int32_t k = 0; k < count; ++k) {
            if (pair.w == 0.0f)
                out[k] = p.data[k];
            else
                blendVertex(p.data[k], q.data[k], pair.w, out[k]);
            out[k].u += textureOffset[0];
            out[k].v += textureOffset[1];
        }
        source = out;
    }
    if (count <= 0) return;

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, STRIDE, source->position);
    int name = 0;
    if (boundTextureName(*context, table, name)) {
        glBindTexture(GL_TEXTURE_2D, name);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, STRIDE, &source->u);
    }
    if (m.hasRealColours != 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, STRIDE, &source->r);
    }
    glEnable(GL_COLOR_MATERIAL);
    glPushMatrix();
    applyTransform();
    if (lightMask != 0 || useNormals != 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, STRIDE, source->normal);
    }
    glDrawArrays(GL_TRIANGLES, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glPopMatrix();
    globalColour(*context);
}

void Vantrel3D::resizeObjectMeshes(DynArray<MeshObjectX>& meshes, int32_t n) {
    if (meshes.capacity > n) return;
    // Growing copies every mesh into the new block with the mesh copy,
    // which leaves the frames' bounds behind; the parts keep theirs, or
    // each would cull with radius 0 until it is loaded again.
    std::vector<float> bounds;
    for (int32_t i = 0; i < meshes.count; ++i)
        for (int32_t f = 0; f < meshes.data[i].frames.count; ++f) {
            const FrameGroup& frame = meshes.data[i].frames.data[f];
            bounds.insert(bounds.end(), {frame.radius, frame.centre[0], frame.centre[1], frame.centre[2]});
        }
    meshes.reserve(n);
    size_t k = 0;
    for (int32_t i = 0; i < meshes.count; ++i)
        for (int32_t f = 0; f < meshes.data[i].frames.count; ++f) {
            FrameGroup& frame = meshes.data[i].frames.data[f];
            frame.radius = bounds[k++];
            for (float& c : frame.centre) c = bounds[k++];
        }
}
