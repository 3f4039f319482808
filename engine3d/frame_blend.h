// The frame arithmetic of object drawing: which display list a single
// object shows between two animation frames, which two frames a scene part
// blends and with what weight, and how far a transform stretches a part's
// bounding sphere. Pure functions; frame numbers out of range are held to
// the mesh's frames and no step overflows, whatever the numbers given.
#pragma once

#include <cstdint>

// a + (b - a) x factor truncated toward zero, held to 0 .. frameCount - 1
// (0 when there are no frames). A NaN product counts as 0.
int32_t listFrame(int32_t a, int32_t b, float factor, int32_t frameCount);

// A drawn vertex is p + w x (q - p), per component, from frames p and q.
struct FramePair {
    int32_t p, q;
    float w;
};

// blend 0: frames a and b with weight factor as given (2 extrapolates past
// b). Otherwise factor is first wrapped into 0..1 and the pair is the two
// whole frames around a + factor x (b - a). Both frames held like
// listFrame's; a NaN factor gives weight 0.
FramePair blendPair(int32_t a, int32_t b, float factor, uint8_t blend, int32_t frameCount);

// The factor a bounding radius grows by under the matrix (16 floats, column
// order): 1 for an upper-left 3 x 3 that is exactly the identity, else the
// longest of its three columns, so that no scale shrinks the sphere below
// what it covers.
float cullRadiusScale(const float m[16]);
