// Conversions between world points and window positions through the
// renderer's current viewport, projection and modelview matrices. They keep
// their matrices in static scratch storage: main thread only.
#pragma once

#include <cstdint>

// The renderer's viewport counts rows from the top of the screen, as the 2D
// drawing does.
//
// World point to window position and depth: x from the screen's left, y
// from its top, depth 0..1. Returns 0 and writes nothing when the clip w is 0.
int projectPoint(float x, float y, float z, float& wx, float& wy, float& depth);
// Window position and depth to a world point, with the window y counted
// from the bottom of a screen screenHeight high. A singular matrix is taken
// as the identity. Returns 0 and writes nothing when w is 0 or the viewport
// has no width or height.
int unprojectPoint(float wx, float wy, float wz, int32_t screenHeight, float& x, float& y, float& z);
