// The handlers the op table dispatches to, beyond those the lighting and
// texture modules declare. Each takes the context and the record's op cell.
#pragma once

#include "renderer/context.h"

// Current attributes and simple state.
void glopColor(GLContext* c, GLParam* p);
void glopTexCoord(GLContext* c, GLParam* p);
void glopEdgeFlag(GLContext* c, GLParam* p);
void glopNormal(GLContext* c, GLParam* p);
// p[1] is the capability and p[2] the on/off value.
void glopEnableDisable(GLContext* c, GLParam* p);
// p[1..4] are x, y, width and height.
void glopViewport(GLContext* c, GLParam* p);
// p[1] is the buffer mask.
void glopClear(GLContext* c, GLParam* p);
void glopClearColor(GLContext* c, GLParam* p);
void glopClearDepth(GLContext* c, GLParam* p);
void glopShadeModel(GLContext* c, GLParam* p);
void glopCullFace(GLContext* c, GLParam* p);
void glopFrontFace(GLContext* c, GLParam* p);
// p[1] is the face and p[2] the mode.
void glopPolygonMode(GLContext* c, GLParam* p);
// Takes its record and does nothing with it.
void glopHint(GLContext* c, GLParam* p);
void glopPolygonOffset(GLContext* c, GLParam* p);

// Matrices.
void glopMatrixMode(GLContext* c, GLParam* p);
// The record carries all 16 matrix entries after the op cell.
void glopLoadMatrix(GLContext* c, GLParam* p);
void glopLoadIdentity(GLContext* c, GLParam* p);
void glopMultMatrix(GLContext* c, GLParam* p);
void glopPushMatrix(GLContext* c, GLParam* p);
void glopPopMatrix(GLContext* c, GLParam* p);
void glopRotate(GLContext* c, GLParam* p);
void glopTranslate(GLContext* c, GLParam* p);
void glopScale(GLContext* c, GLParam* p);
void glopFrustum(GLContext* c, GLParam* p);
void glopOrtho(GLContext* c, GLParam* p);

// Selection names.
void glopInitNames(GLContext* c, GLParam* p);
void glopPushName(GLContext* c, GLParam* p);
void glopPopName(GLContext* c, GLParam* p);
void glopLoadName(GLContext* c, GLParam* p);

// Client arrays.
void glopEnableClientState(GLContext* c, GLParam* p);
void glopDisableClientState(GLContext* c, GLParam* p);
// Printed as size, type, stride and pointer.
void glopVertexPointer(GLContext* c, GLParam* p);
void glopColorPointer(GLContext* c, GLParam* p);
// Printed as type, stride and pointer, with no size.
void glopNormalPointer(GLContext* c, GLParam* p);
void glopTexCoordPointer(GLContext* c, GLParam* p);

// Display lists.
void glopCallList(GLContext* c, GLParam* p);
void glopEndList(GLContext* c, GLParam* p);
void glopNextBuffer(GLContext* c, GLParam* p);
