// The 3D commands on object slots: loading and saving, drawing, mesh
// building, the collision queries with their debug views, the face
// queries; and the free lines, points and axes, the byte buffer and the
// debug text.
#include "engine3d/commands_3d.h"

#include "engine3d/collision_geometry.h"
#include "engine3d/commands_3d_conversions.h"
#include "engine3d/debug_shapes.h"
#include "files/archive.h"
#include "runtime/errors.h"
#include "runtime/settings.h"
#include "values/dim_array.h"

#include <cstdio>
#include <cstring>

namespace {

// A name and the path it resolves to: 1023 characters and the NUL.
constexpr uint32_t OBJECT_PATH_CAPACITY = 1024;

// Colour numbers in the 0x00BBGGRR form that setDebugColour reads; the collision queries choose
// between them by their result.
constexpr uint32_t DEBUG_HIT_COLOUR = 0x0000FF;
constexpr uint32_t DEBUG_MISS_COLOUR = 0x00FF00;

// Any non-zero result counts as a hit: it draws in DEBUG_HIT_COLOUR at width 1, while a miss draws
// in DEBUG_MISS_COLOUR at width 5.
uint32_t debugColour(int hit) { return hit != 0 ? DEBUG_HIT_COLOUR : DEBUG_MISS_COLOUR; }
int16_t debugWidth(int hit) { return hit != 0 ? 1 : 5; }

}  // namespace

void cmdLoadObject(const RtString& name, double n) {
    // The slot first: resolving deletes the previous lookup's temporary
    // file and may unpack one.
    const int32_t slot = commandSlot(n);
    if (slot < 0 || scene3d == nullptr) return;
    const char* given = commandText(name);
    const size_t length = std::strlen(given);
    // The check comes before resolving because resolved holds OBJECT_PATH_CAPACITY bytes. A
    // 1024-byte name is refused and reported on stdout; a 1023-byte name passes.
    if (length >= OBJECT_PATH_CAPACITY) {
        std::printf("object name too long: %u bytes\n", static_cast<unsigned>(length));
        return;
    }
    char resolved[OBJECT_PATH_CAPACITY];
    // Only a result of exactly 1 counts as resolved. Any other result returns here, so the slot
    // keeps what it held.
    if (resolveArchiveFile(primaryArchive, given, resolved) != 1) return;
    // The scene gets both the resolved path and the name as the program gave it.
    scene3d->loadObject(resolved, slot, given);
}

void cmdSaveObject(const RtString& name, double n) {
    const int32_t slot = commandSlot(n);
    if (slot < 0 || scene3d == nullptr) return;
    // Saving does not go through the archive: the text goes to the scene unresolved.
    scene3d->saveObject(commandText(name), slot);
}

void cmdDrawObject(double n, double frame) {
    const int32_t slot = commandSlot(n);
    Vantrel3D* s = drawingScene();
    if (slot < 0 || s == nullptr) return;
    // The selection is bound on every draw, so a change made by cmdSetTextures3d or cmdSetup3d is
    // in force. drawingScene has already made sure a context is current.
    bindTextureSelection(s->context);
    const int32_t f = commandInt(frame);
    // The frame is blended with itself at factor 0 with blend off, so a single drawObject serves
    // both draw commands.
    s->drawObject(slot, f, f, 0.0f, 0);
}

void cmdDrawObjectBlend(double n, double a, double b, double factor, double blend) {
    const int32_t slot = commandSlot(n);
    Vantrel3D* s = drawingScene();
    if (slot < 0 || s == nullptr) return;
    bindTextureSelection(s->context);
    // a and b are the two frames and factor is narrowed to float. Any non-zero blend, NaN
    // included, turns blending on.
    s->drawObject(slot, commandInt(a), commandInt(b), commandFloat(factor), commandFlag(blend));
}

void cmdMeshBegin(double n) {
    const int32_t slot = commandSlot(n);
    if (slot < 0 || scene3d == nullptr) return;
    // Passes 1 for the group kind, the same value meshNewGroup gets; the header describes this as
    // every group a strip.
    scene3d->meshBegin(slot, 1);
}

void cmdMeshAddVertex(double x, double y, double z, double u, double v, double colour) {
    // This takes no slot number, so the mesh it extends is whatever meshBegin left open in the
    // scene. That makes the order begin, vertices and groups, end a requirement.
    if (scene3d == nullptr) return;
    scene3d->meshAddVertex(commandFloat(x), commandFloat(y), commandFloat(z), commandFloat(u), commandFloat(v),
                           commandUnsigned(colour));
}

void cmdMeshNewGroup() {
    if (scene3d != nullptr) scene3d->meshNewGroup(1);
}

void cmdMeshEnd() {
    if (scene3d != nullptr) scene3d->meshEnd();
}

double cmdCollideSphere(double n, double frame, double radius, double x, double y, double z) {
    const int32_t slot = commandSlot(n);
    if (slot < 0 || scene3d == nullptr) return 0.0;
    const float r = commandFloat(radius);
    const float c[3] = {commandFloat(x), commandFloat(y), commandFloat(z)};
    const int hit = scene3d->collideSphere(slot, commandInt(frame), r, c[0], c[1], c[2]);
    // The sphere is drawn after the query, and only with debugSetting on and a current context. It
    // shows the centre and radius actually tested.
    if (debugSetting != 0 && drawingScene() != nullptr) drawDebugSphere(c, r, debugColour(hit), debugWidth(hit));
    return hit != 0 ? 1.0 : 0.0;
}

double cmdCollideBox(double n, double frame, double x, double y, double z, double width, double height) {
    const int32_t slot = commandSlot(n);
    if (slot < 0 || scene3d == nullptr) return 0.0;
    // The halves are taken before narrowing. Width 10 and height 4 give a = (5,0,0), b = (0,0,5)
    // and e = (0,2,0), so the box spans x ±5, z ±5 and y ±2 about the centre.
    const float halfWidth = commandFloat(width * 0.5), halfHeight = commandFloat(height * 0.5);
    const Point3 c{commandFloat(x), commandFloat(y), commandFloat(z)};
    const Point3 a{halfWidth, 0.0f, 0.0f}, b{0.0f, 0.0f, halfWidth}, e{0.0f, halfHeight, 0.0f};
    const int hit = scene3d->collideBox(slot, commandInt(frame), c, a, b, e);
    if (debugSetting != 0 && drawingScene() != nullptr) {
        // The Point3 values are copied into plain arrays because drawDebugBox takes float[3].
        const float cf[3] = {c.x, c.y, c.z}, af[3] = {a.x, a.y, a.z}, bf[3] = {b.x, b.y, b.z},
                    ef[3] = {e.x, e.y, e.z};
        drawDebugBox(cf, af, bf, ef, debugColour(hit), debugWidth(hit));
    }
    return hit != 0 ? 1.0 : 0.0;
}

double cmdCollideRay(double n, double frame, double ox, double oy, double oz, double dx, double dy, double dz) {
    const int32_t slot = commandSlot(n);
    if (slot < 0 || scene3d == nullptr) return 0.0;
    const float o[3] = {commandFloat(ox), commandFloat(oy), commandFloat(oz)};
    const float d[3] = {commandFloat(dx), commandFloat(dy), commandFloat(dz)};
    const float t = scene3d->collideRay(slot, commandInt(frame), o[0], o[1], o[2], d[0], d[1], d[2]);
    if (debugSetting != 0 && drawingScene() != nullptr) drawDebugRay(*scene3d, o, d, t);
    // The scene's float distance is widened to double. drawDebugRay colours by its sign: 0 is a
    // miss, positive is ahead and negative is behind.
    return t;
}

double cmdCountFaces(double n) {
    const int32_t slot = commandSlot(n);
    if (slot < 0 || scene3d == nullptr) return 0.0;
    const ObjectSlot& s = scene3d->slots[slot];
    double faces = 0.0;
    for (int32_t i = 0; i < s.meshes.count; ++i) {
        const MeshObjectX& m = s.meshes.data[i];
        // Only whole triangles count. Meshes with 9 and 7 frame-0 corners give 3 + 2 = 5 faces,
        // with the leftover corner lost to integer division, and a mesh without frames adds
        // nothing.
        if (m.frames.count > 0) faces += static_cast<uint32_t>(m.frames.data[0].triangles.count) / 3u;
    }
    return faces;
}

void cmdGetFace(double n, double frame, double face, NumArray& out) {
    const int32_t slot = commandSlot(n);
    if (slot < 0 || scene3d == nullptr) return;
    // The array is dimensioned before the search, so every early return below still leaves a 3 x 9
    // array.
    out.dimension(3, 9);
    // Meshes without frame f hold no faces; a negative f is no frame.
    const uint32_t f = static_cast<uint32_t>(commandInt(frame));
    const ObjectSlot& s = scene3d->slots[slot];
    // Holds the faces of the meshes already passed, so face numbers run on across meshes. With
    // meshes of 4 and 6 faces, face 5.7 lands in the second mesh: local = int(5.7 − 4) = 1.
    int64_t before = 0;
    for (int32_t i = 0; i < s.meshes.count; ++i) {
        const MeshObjectX& m = s.meshes.data[i];
        const int64_t faces =
            f < static_cast<uint32_t>(m.frames.count) ? m.frames.data[f].triangles.count / 3 : 0;
        // A negative or NaN face is never below a running count.
        if (!(face >= static_cast<double>(before))) return;
        if (face < static_cast<double>(before + faces)) {
            const int32_t local = static_cast<int32_t>(face - static_cast<double>(before));
            // Each face is three consecutive vertices, so local face k starts at corner 3k.
            const RenderVertex* corner = m.frames.data[f].triangles.data + 3 * local;
            for (int32_t c = 0; c < 3; ++c) {
                const RenderVertex& v = corner[c];
                const double values[9] = {v.position[0], v.position[1], v.position[2], v.u, v.v,
                                          static_cast<double>(v.colour), v.normal[0], v.normal[1], v.normal[2]};
                // Row c holds corner c. If face is at or beyond the total, the loop ends without
                // writing anything.
                for (int32_t j = 0; j < 9; ++j) *out.element(c, j) = values[j];
            }
            return;
        }
        before += faces;
    }
}

float debugLineWidth(double width) {
    // 0.5 gives 1, 3 gives 3 and 4.5 gives 512. NaN fails both comparisons and reaches
    // commandFloat.
    if (width < 1.0) return 1.0f;
    if (width > 4.0) return 512.0f;
    return commandFloat(width);
}

void cmdLine3d(double x1, double y1, double z1, double x2, double y2, double z2, double width, double colour) {
    Vantrel3D* s = drawingScene();
    // Lines and points need a current context, because the scene draws them with immediate OpenGL
    // calls.
    if (s == nullptr) return;
    const float p[3] = {commandFloat(x1), commandFloat(y1), commandFloat(z1)};
    const float q[3] = {commandFloat(x2), commandFloat(y2), commandFloat(z2)};
    s->drawLine3d(p, q, commandUnsigned(colour), debugLineWidth(width));
}

void cmdPoint3d(double x, double y, double z, double size, double colour) {
    Vantrel3D* s = drawingScene();
    if (s == nullptr) return;
    const float p[3] = {commandFloat(x), commandFloat(y), commandFloat(z)};
    s->drawPoint3d(p, commandUnsigned(colour), debugLineWidth(size));
}

void cmdDrawAxes3d(double x, double y, double z) {
    if (Vantrel3D* s = drawingScene()) s->drawAxes(commandFloat(x), commandFloat(y), commandFloat(z));
}

uint8_t arrayByte(double v) { return static_cast<uint8_t>(commandUnsigned(v * 255.0)); }

void cmdArrayToBytes(const NumArray& values) {
    // The count comes from the first dimension only. Fewer than one element, or a dimension call
    // that leaves no data, ends the program with ERR_ARRAY_INDEX.
    const int32_t k = commandInt(values.dimensionSize(0));
    if (k < 1) failWithRuntimeError(ERR_ARRAY_INDEX);
    ByteArray bytes;
    bytes.dimension(k);
    if (bytes.data == nullptr) failWithRuntimeError(ERR_ARRAY_INDEX);
    for (int32_t i = 0; i < k; ++i) *bytes.element(i) = arrayByte(*values.element(i));
    // The conversion runs even when there is no scene state; the bytes are then dropped.
    if (scene3d != nullptr) scene3d->useByteBuffer(bytes);
}

void cmdDebugPrint(const RtString& text) {
    // The program's bytes as data: a '%' is no format and a NUL no end.
    if (text.length > 0 && text.data != nullptr) std::fwrite(text.data, 1, text.length, stdout);
    // The newline is written even for an empty text, so every call prints exactly one line.
    std::fputc('\n', stdout);
}
