// The rasteriser's integer colour channels from float colours, as the
// colour entry points and the colour array compute them.
#pragma once

#include "values/saturate.h"

#include <cstdint>

// value x scale + bias in single precision, truncated to unsigned.
inline uint32_t colourChannel(float value, float scale, float bias) { return doubleToUint32(value * scale + bias); }

inline uint32_t redChannel(float r) { return colourChannel(r, 63488.0f, 1024.0f); }
inline uint32_t greenChannel(float g) { return colourChannel(g, 64512.0f, 512.0f); }
inline uint32_t blueChannel(float b) { return colourChannel(b, 63488.0f, 1024.0f); }
