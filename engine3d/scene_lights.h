// The conversions behind the scene's lights and fog, apart from the GL calls
// that Vantrel3D::setLight and Vantrel3D::setFog make from them: colour
// numbers as light and fog colours, the fog a call asks for, and the spot
// cutoff the renderer is given.
#pragma once

#include <cstdint>

// The colour number that switches fog off.
constexpr uint32_t FOG_OFF_COLOUR = 0xFFFFFFFFu;

struct FogSettings {
    bool on;
    int32_t mode;  // GL_EXP or GL_LINEAR
    float density;     // GL_EXP
    float start, end;  // GL_LINEAR
    float colour[4];   // alpha 0
};

// What a fog call with these arguments sets; `fogStart` and `fogEnd` (the
// last setup's near and far distances) are the linear range when a and b
// are both 0.
FogSettings fogSettingsFor(uint32_t colour, int32_t exponential, float a, float b, float fogStart, float fogEnd);

// Colour number 0x00BBGGRR as red, green, blue in 0..1 and the given alpha;
// the top byte plays no part.
void lightColour(uint32_t colour, float alpha, float out[4]);

// The cutoff a spot light is given: the renderer takes only 0..90 and 180,
// so a negative cutoff or NaN becomes 0 and one above 90 becomes 90.
float spotCutoff(float cutoff);
