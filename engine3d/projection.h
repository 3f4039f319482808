// Conversions between world points and window positions through the
// renderer's current viewport, projection and modelview matrices. They keep
// their matrices in static scratch storage: main thread only.
#pragma once

#include <cstdint>

// World point to window position and depth. Window x from the viewport's
// left; window y measured from the top of a screen screenHeight high; depth
// 0..1. Returns 0 and writes nothing when the clip w is 0.
int projectPoint(float x, float y, float z, int32_t screenHeight, float& wx, float& wy, float& depth);
// Window position (GL window coordinates, y from the bottom) and depth to a
// world point. A singular matrix is taken as the identity. Returns 0 and
// writes nothing when w is 0 or the viewport has no width or height.
int unprojectPoint(float wx, float wy, float wz, float& x, float& y, float& z);
