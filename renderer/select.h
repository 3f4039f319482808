// Selection: in GL_SELECT render mode nothing is drawn and every primitive
// that survives clipping and culling widens a hit record tagged with the
// name stack, in the caller's buffer.
#pragma once

#include <cstdint>

struct GLContext;

// Opens a hit record, or widens the open one, with a depth range; smaller
// values are nearer. Called by the primitive code in GL_SELECT mode.
void addSelectHit(GLContext* c, uint32_t zmin, uint32_t zmax);
