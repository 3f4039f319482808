/*
 * Draws the wire shapes of the collision debug views, and the world axes, straight through OpenGL.
 * A box is built from a centre and three half-axes. A sphere is an icosahedron whose faces are
 * split once, with the new points pushed onto the sphere. A ray is coloured by the sign of its hit
 * distance. Box and sphere set colour, line width and colour material through beginWireShape and
 * undo them with endWireShape, then leave the colour white. The ray goes through the scene's
 * drawLine3d, and the axes save and restore the drawing state themselves.
 */
#include "engine3d/debug_shapes.h"

#include "engine3d/collision_geometry.h"
#include "engine3d/debug_drawing_state.h"
#include "engine3d/scene_state.h"
#include "renderer/gl.h"

#include <cmath>

namespace {

// The two coordinate sizes used by ICOSAHEDRON_VERTICES: each vertex is 0 on one axis and carries
// ICO_X and ICO_Z, with signs, on the other two.
constexpr float ICO_X = 0.525731f;
constexpr float ICO_Z = 0.850651f;

constexpr uint32_t RAY_AHEAD_COLOUR = 0x00FF00;   // green
constexpr uint32_t RAY_BEHIND_COLOUR = 0x00FFFF;  // yellow
constexpr uint32_t RAY_MISS_COLOUR = 0x0000FF;    // red

// A shaft from the origin to the tip and two arrow-head strokes, in units
// of the axes' length.
void axisArrow(const float tip[3], const float headA[3], const float headB[3], const float headC[3],
               const float headD[3]) {
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    // The order origin, tip, headA, headB, tip, headC, headD, tip draws the shaft and both head
    // strokes as one strip, each stroke passing back through the tip.
    const float* strip[8] = {origin, tip, headA, headB, tip, headC, headD, tip};
    glBegin(GL_LINE_STRIP);
    for (const float* v : strip) glVertex3f(v[0], v[1], v[2]);
    glEnd();
}

// a + b pushed back onto the unit sphere; left as it is when too short to
// have a direction.
void unitMidpoint(const float a[3], const float b[3], float out[3]) {
    Point3 sum{a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    normaliseVector(sum);
    out[0] = sum.x;
    out[1] = sum.y;
    out[2] = sum.z;
}

void sphereVertex(const float c[3], float r, const float unit[3]) {
    // The vertex is c + r·unit, so unit must lie on the unit sphere for the point to lie on a
    // sphere of radius r.
    glVertex3f(c[0] + r * unit[0], c[1] + r * unit[1], c[2] + r * unit[2]);
}

// The colour and line width of the wire shapes, and what they leave behind.
void beginWireShape(uint32_t colour, int16_t width) {
    // Pushes the matrix so that endWireShape's pop balances it.
    glPushMatrix();
    setDebugColour(colour);
    glDisable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    glLineWidth(static_cast<float>(width));
}

void endWireShape() {
    glLineWidth(1.0f);
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
}

}  // namespace

const float ICOSAHEDRON_VERTICES[ICOSAHEDRON_VERTEX_COUNT][3] = {
    {-ICO_X, 0.0f, ICO_Z}, {ICO_X, 0.0f, ICO_Z},   {-ICO_X, 0.0f, -ICO_Z}, {ICO_X, 0.0f, -ICO_Z},
    {0.0f, ICO_Z, ICO_X},  {0.0f, ICO_Z, -ICO_X},  {0.0f, -ICO_Z, ICO_X},  {0.0f, -ICO_Z, -ICO_X},
    {ICO_Z, ICO_X, 0.0f},  {-ICO_Z, ICO_X, 0.0f},  {ICO_Z, -ICO_X, 0.0f},  {-ICO_Z, -ICO_X, 0.0f},
};

// Each of the twenty rows holds three indices into ICOSAHEDRON_VERTICES.
const int32_t ICOSAHEDRON_FACES[ICOSAHEDRON_FACE_COUNT][3] = {
    {0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
    {5, 3, 8},  {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
    {0, 1, 6},  {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};

void Vantrel3D::drawAxes(float x, float y, float z) {
    const bool lit = lightMask != 0, untexture = debugTexturing(context);
    glPushMatrix();
    // The camera alone: the axes stand in world space whatever the
    // transform stack holds.
    glLoadMatrixf(cameraMatrix);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LINE_SMOOTH);
    if (untexture) glDisable(GL_TEXTURE_2D);
    if (lit) glDisable(GL_LIGHTING);
    glTranslatef(x, y, z);
    // The scale makes each unit arrow 20 long. Its head strokes start 15 along the axis and reach
    // 5 out from it.
    glScalef(20.0f, 20.0f, 20.0f);

    const float xTip[3] = {1, 0, 0}, yTip[3] = {0, 1, 0}, zTip[3] = {0, 0, 1};
    const float xHeads[4][3] = {{0.75f, 0.25f, 0}, {0.75f, -0.25f, 0}, {0.75f, 0, 0.25f}, {0.75f, 0, -0.25f}};
    const float yHeads[4][3] = {{0, 0.75f, 0.25f}, {0, 0.75f, -0.25f}, {0.25f, 0.75f, 0}, {-0.25f, 0.75f, 0}};
    const float zHeads[4][3] = {{0.25f, 0, 0.75f}, {-0.25f, 0, 0.75f}, {0, 0.25f, 0.75f}, {0, -0.25f, 0.75f}};
    // Each axis sets its own colour directly: x (1,0,0), y (0,1,0), z (0,0,1).
    glColor3f(1, 0, 0);
    axisArrow(xTip, xHeads[0], xHeads[1], xHeads[2], xHeads[3]);
    glColor3f(0, 1, 0);
    axisArrow(yTip, yHeads[0], yHeads[1], yHeads[2], yHeads[3]);
    glColor3f(0, 0, 1);
    axisArrow(zTip, zHeads[0], zHeads[1], zHeads[2], zHeads[3]);

    if (lit) glEnable(GL_LIGHTING);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_COLOR_MATERIAL);
    if (untexture) glEnable(GL_TEXTURE_2D);
    restoreDrawingColour(context);
    glPopMatrix();
}

void drawDebugBox(const float c[3], const float a[3], const float b[3], const float e[3], uint32_t colour,
                  int16_t width) {
    // Corner k is c + sa·a + sb·b + se·e with bit 0 of k choosing sa, bit 1
    // sb and bit 2 se (set: +, clear: -).
    float corners[8][3];
    for (int k = 0; k < 8; ++k)
        for (int axis = 0; axis < 3; ++axis) {
            const float sa = (k & 1) ? 1.0f : -1.0f, sb = (k & 2) ? 1.0f : -1.0f, se = (k & 4) ? 1.0f : -1.0f;
            // For example, k = 5 sets bits 0 and 2, giving c + a − b + e.
            corners[k][axis] = c[axis] + sa * a[axis] + sb * b[axis] + se * e[axis];
        }
    beginWireShape(colour, width);
    glBegin(GL_LINES);
    // An edge joins two corners that differ in one bit.
    for (int bit = 1; bit < 8; bit <<= 1)
        for (int k = 0; k < 8; ++k) {
            if (k & bit) continue;
            glVertex3fv(corners[k]);
            glVertex3fv(corners[k | bit]);
        }
    glEnd();
    endWireShape();
    glColor3f(1.0f, 1.0f, 1.0f);
}

void drawDebugSphere(const float c[3], float r, uint32_t colour, int16_t width) {
    // Each face gets its own beginWireShape and endWireShape, so 20 push/pop pairs are made. Depth
    // 1 draws four loops per face: 80 triangles in all.
    for (const int32_t* face : ICOSAHEDRON_FACES) {
        beginWireShape(colour, width);
        subdivideTriangle(c, r, ICOSAHEDRON_VERTICES[face[0]], ICOSAHEDRON_VERTICES[face[1]],
                          ICOSAHEDRON_VERTICES[face[2]], 1);
        endWireShape();
    }
    // The colour is left white, not the global alpha that restoreDrawingColour would set.
    glColor3f(1.0f, 1.0f, 1.0f);
}

void subdivideTriangle(const float c[3], float r, const float a[3], const float b[3], const float e[3],
                       int32_t depth) {
    // A negative depth is a leaf too; counting it down would never end.
    if (depth <= 0) {
        glBegin(GL_LINE_LOOP);
        sphereVertex(c, r, a);
        sphereVertex(c, r, b);
        sphereVertex(c, r, e);
        glEnd();
        return;
    }
    float ab[3], be[3], ea[3];
    unitMidpoint(a, b, ab);
    unitMidpoint(b, e, be);
    unitMidpoint(e, a, ea);
    // Three corner triangles and the middle one. The midpoints are normalised, so every child
    // vertex stays on the unit sphere.
    subdivideTriangle(c, r, a, ab, ea, depth - 1);
    subdivideTriangle(c, r, b, be, ab, depth - 1);
    subdivideTriangle(c, r, e, ea, be, depth - 1);
    subdivideTriangle(c, r, ab, be, ea, depth - 1);
}

bool debugRayEnd(const float o[3], const float d[3], float distance, float end[3]) {
    if (std::isnan(distance)) return false;
    const double length = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
    // Also false for an infinite or NaN component.
    if (!(length > 0.0 && std::isfinite(length))) return false;
    // A distance of 0 draws DEBUG_RAY_MISS_LENGTH along d. Otherwise the end lies distance units
    // from o along d's direction: d = (0,0,2) with distance 3 gives s = 1.5 and an end of o +
    // (0,0,3).
    const double s = (distance == 0.0f ? DEBUG_RAY_MISS_LENGTH : distance) / length;
    for (int axis = 0; axis < 3; ++axis) end[axis] = static_cast<float>(o[axis] + d[axis] * s);
    return true;
}

void drawDebugRay(Vantrel3D& scene, const float o[3], const float d[3], float distance) {
    float end[3];
    if (!debugRayEnd(o, d, distance, end)) return;
    // A hit, ahead or behind, is drawn at width 5; a miss is drawn at width 1.
    if (distance > 0.0f)
        scene.drawLine3d(o, end, RAY_AHEAD_COLOUR, 5.0f);
    else if (distance < 0.0f)
        scene.drawLine3d(o, end, RAY_BEHIND_COLOUR, 5.0f);
    else
        scene.drawLine3d(o, end, RAY_MISS_COLOUR, 1.0f);
}
