// The drawing state the debug views share: whether texturing has to be
// switched off around them, their colour, and the colour they leave behind.
#pragma once

#include <cstdint>

class OpenGLVantrel;

// A sprite is bound, so texturing is on and a debug view switches it off
// and back on. Never without a graphics context.
bool debugTexturing(const OpenGLVantrel* context);
// glColor3f of colour number 0x00BBGGRR.
void setDebugColour(uint32_t colour);
// glColor4f with the global alpha (1 without a graphics context) in every
// channel, as drawing left it.
void restoreDrawingColour(const OpenGLVantrel* context);
