// The debug views of the collision queries, drawn at once through the
// renderer: a wire box, a wire sphere refined from an icosahedron, and the
// line of a ray coloured by what the ray found. Vantrel3D::drawAxes is here
// too. Nothing is stored; the box and the sphere leave the colour white and
// blending off.
#pragma once

#include <cstdint>

class Vantrel3D;

// The regular icosahedron the wire sphere starts from: twelve unit vertices
// and twenty faces, in drawing order.
constexpr int32_t ICOSAHEDRON_VERTEX_COUNT = 12;
constexpr int32_t ICOSAHEDRON_FACE_COUNT = 20;
extern const float ICOSAHEDRON_VERTICES[ICOSAHEDRON_VERTEX_COUNT][3];
extern const int32_t ICOSAHEDRON_FACES[ICOSAHEDRON_FACE_COUNT][3];

// The twelve edges of the box with corners c ± a ± b ± e as 24 line vertices,
// colour number 0x00BBGGRR.
void drawDebugBox(const float c[3], const float a[3], const float b[3], const float e[3], uint32_t colour,
                  int16_t width);
// Each icosahedron face refined once: 80 line loops on the sphere of radius
// r about c.
void drawDebugSphere(const float c[3], float r, uint32_t colour, int16_t width);
// At depth 0 the loop c + r·a, c + r·b, c + r·e; otherwise the face split in
// four at its edges' midpoints pushed back onto the unit sphere, each refined
// with depth − 1.
void subdivideTriangle(const float c[3], float r, const float a[3], const float b[3], const float e[3],
                       int32_t depth);

// The length a ray's debug line is drawn with: the distance found, 1000 for a
// miss (distance 0).
constexpr float DEBUG_RAY_MISS_LENGTH = 1000.0f;
// Where the debug line of a ray from o along d ends: o + d × L / |d|, L as
// above. False, and nothing drawn, for a zero, infinite or NaN direction or a
// NaN distance.
bool debugRayEnd(const float o[3], const float d[3], float distance, float end[3]);
// The ray's line through Vantrel3D::drawLine3d: green and 5 wide for a hit
// ahead (distance > 0), yellow and 5 wide for one behind (< 0), red and 1
// wide for a miss.
void drawDebugRay(Vantrel3D& scene, const float o[3], const float d[3], float distance);
