// Lines and points drawn at once through the renderer, for debug views: in
// the colour given and untextured, lines also unlit (a point keeps the
// lighting as it is), after which the drawing state is put back as it was
// (colour: the global alpha in every channel).
#include "engine3d/debug_drawing_state.h"
#include "engine3d/scene_lights.h"
#include "engine3d/scene_state.h"
#include "graphics2d/graphics_context.h"
#include "renderer/gl.h"

// Without a graphics context nothing is bound and drawing is opaque.
bool debugTexturing(const OpenGLVantrel* context) { return context != nullptr && context->boundSprites[0] >= 0; }

void setDebugColour(uint32_t colour) {
    float rgba[4];
    lightColour(colour, 1.0f, rgba);
    glColor3f(rgba[0], rgba[1], rgba[2]);
}

void restoreDrawingColour(const OpenGLVantrel* context) {
    const float a = context != nullptr ? context->globalAlpha : 1.0f;
    glColor4f(a, a, a, a);
}

void Vantrel3D::drawLine3d(const float p[3], const float q[3], uint32_t colour, float width) {
    const bool lit = lightMask != 0, untexture = debugTexturing(context);
    glPushMatrix();
    glEnable(GL_COLOR_MATERIAL);
    setDebugColour(colour);
    glEnable(GL_LINE_SMOOTH);
    if (lit) glDisable(GL_LIGHTING);
    if (untexture) glDisable(GL_TEXTURE_2D);
    glLineWidth(width);
    glBegin(GL_LINES);
    glVertex3fv(p);
    glVertex3fv(q);
    glEnd();
    glLineWidth(1.0f);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_COLOR_MATERIAL);
    if (lit) glEnable(GL_LIGHTING);
    if (untexture) glEnable(GL_TEXTURE_2D);
    restoreDrawingColour(context);
    glPopMatrix();
}

void Vantrel3D::drawPoint3d(const float p[3], uint32_t colour, float size) {
    const bool untexture = debugTexturing(context);
    glPushMatrix();
    glEnable(GL_COLOR_MATERIAL);
    setDebugColour(colour);
    glEnable(GL_POINT_SMOOTH);
    if (untexture) glDisable(GL_TEXTURE_2D);
    glPointSize(size);
    glBegin(GL_POINTS);
    glVertex3fv(p);
    glEnd();
    glPointSize(1.0f);
    glDisable(GL_POINT_SMOOTH);
    if (untexture) glEnable(GL_TEXTURE_2D);
    restoreDrawingColour(context);
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
}
