/*
 * Three parallel tables are indexed by op number: the handler, the record length in cells counting
 * the op cell itself, and a format for printing a record. Entry i of every table must describe the
 * same op, so adding or moving an op means editing the same index in all three. Index 0, glColor,
 * shows the fit: 8 cells are the op, four floats and three ints, and its format has seven fields.
 */
#include "renderer/op_handlers.h"
#include "renderer/pipeline.h"

// Each handler gets the context and a pointer to the op cell, so its arguments start at p[1].
OpHandler opHandlers[OP_COUNT] = {
    glopColor,        glopTexCoord,     glopEdgeFlag,    glopNormal,
    glopBegin,        glopVertex,       glopEnd,
    glopEnableDisable, glopMatrixMode,  glopLoadMatrix,  glopLoadIdentity,
    glopMultMatrix,   glopPushMatrix,   glopPopMatrix,   glopRotate,
    glopTranslate,    glopScale,        glopViewport,    glopFrustum,
    glopOrtho,        glopMaterial,     glopColorMaterial, glopLight,
    glopLightModel,   glopClear,        glopClearColor,  glopClearDepth,
    glopInitNames,    glopPushName,     glopPopName,     glopLoadName,
    glopTexImage2D,   glopBindTexture,  glopTexEnv,      glopTexParameter,
    glopPixelStore,   glopShadeModel,   glopCullFace,    glopFrontFace,
    glopPolygonMode,  glopCallList,     glopHint,        glopEndList,
    glopNextBuffer,
    glopArrayElement, glopEnableClientState, glopDisableClientState,
    glopVertexPointer, glopColorPointer, glopNormalPointer, glopTexCoordPointer,
    glopPolygonOffset,
};

// The op cell is counted. glVertex has 5 cells: the op plus x, y, z and w. glMaterial has 7 cells,
// the same length of record that glopColor builds when it drives the material from the current
// colour.
const int32_t opParamCounts[OP_COUNT] = {
    8, 5, 2, 4, 2, 5, 1, 3, 2, 17,   // 0..9
    1, 17, 1, 1, 5, 4, 4, 5, 7, 7,   // 10..19
    7, 3, 7, 6, 2, 5, 2, 1, 2, 1,    // 20..29
    2, 10, 3, 8, 8, 3, 2, 2, 2, 3,   // 30..39
    2, 3, 1, 2, 2, 2, 2, 5, 5, 4,    // 40..49
    5, 3,                            // 50..51
};

// Each format has one field per argument cell, so its field count is the record count minus one.
// The exceptions are glLoadMatrix and glMultMatrix, whose 16 entries are not printed.
const char* const opPrintFormats[OP_COUNT] = {
    "glColor \"%f %f %f %f %d %d %d\"",
    "glTexCoord \"%f %f %f %f\"",
    "glEdgeFlag \"%d\"",
    "glNormal \"%f %f %f\"",
    "glBegin \"%C\"",
    "glVertex \"%f %f %f %f\"",
    "glEnd \"\"",
    "glEnableDisable \"%C %d\"",
    "glMatrixMode \"%C\"",
    "glLoadMatrix \"\"",
    "glLoadIdentity \"\"",
    "glMultMatrix \"\"",
    "glPushMatrix \"\"",
    "glPopMatrix \"\"",
    "glRotate \"%f %f %f %f\"",
    "glTranslate \"%f %f %f\"",
    "glScale \"%f %f %f\"",
    "glViewport \"%d %d %d %d\"",
    "glFrustum \"%f %f %f %f %f %f\"",
    "glOrtho \"%f %f %f %f %f %f\"",
    "glMaterial \"%C %C %f %f %f %f\"",
    "glColorMaterial \"%C %C\"",
    "glLight \"%C %C %f %f %f %f\"",
    "glLightModel \"%C %f %f %f %f\"",
    "glClear \"%d\"",
    "glClearColor \"%f %f %f %f\"",
    "glClearDepth \"%f\"",
    "glInitNames \"\"",
    "glPushName \"%d\"",
    "glPopName \"\"",
    "glLoadName \"%d\"",
    "glTexImage2D \"%d %d %d %d %d %d %d %d %d\"",
    "glBindTexture \"%C %d\"",
    "glTexEnv \"%C %C %C %f %f %f %f\"",
    "glTexParameter \"%C %C %C %f %f %f %f\"",
    "glPixelStore \"%C %C\"",
    "glShadeModel \"%C\"",
    "glCullFace \"%C\"",
    "glFrontFace \"%C\"",
    "glPolygonMode \"%C %C\"",
    "glCallList \"%d\"",
    "glHint \"%C %C\"",
    "glEndList \"\"",
    "glNextBuffer \"%p\"",
    "glArrayElement \"%d\"",
    "glEnableClientState \"%C\"",
    "glDisableClientState \"%C\"",
    "glVertexPointer \"%d %C %d %p\"",
    "glColorPointer \"%d %C %d %p\"",
    "glNormalPointer \"%C %d %p\"",
    "glTexCoordPointer \"%d %C %d %p\"",
    "glPolygonOffset \"%f %f\"",
};
