// The entry points that build op records: each converts its arguments, fills
// a zeroed record on its own stack and hands it to addOp.
#include "renderer/gl.h"

#include "renderer/colour_channel.h"
#include "renderer/context.h"
#include "renderer/gl_assert.h"
#include "values/saturate.h"

namespace {

// Builds one op record. Cell 0 holds the opcode, and each appender fills the next cell, so call
// order is the layout the consumer reads. The 17 cells fit the longest record here, an opcode plus
// a 4 x 4 matrix, and appenders do not check for room.
class Record {
public:
    explicit Record(OpCode op) { cells[0].op = op; }
    Record& i(int32_t v) {
        cells[n++].i = v;
        return *this;
    }
    Record& u(uint32_t v) {
        cells[n++].ui = v;
        return *this;
    }
    // f stores a float as fixed point via fixedFromFloat; s stores a value that is already fixed.
    Record& f(float v) { return s(fixedFromFloat(v)); }
    Record& s(sll v) {
        cells[n++].f = v;
        return *this;
    }
    Record& p(const void* v) {
        // The pointer cell takes a non-const pointer; the record only carries the address along.
        cells[n++].p = const_cast<void*>(v);
        return *this;
    }
    // The first `count` of four values, zeros after them.
    Record& floats(const float* v, int count) {
        // Exactly four values are always appended, so light and material records have one length.
        // Only the first count are read from v; a count of 3 gives v[0], v[1], v[2], 0.
        for (int k = 0; k < 4; ++k) f(k < count ? v[k] : 0.0f);
        return *this;
    }
    // Cells past the last appended one are still zero from the initializer.
    void issue() { addOp(cells); }

private:
    GLParam cells[17] = {};
    int n = 1;
};

// The bit of a client array, by the same check in both state calls.
int32_t clientArrayBit(int array, const char* signature) {
    // One bit per array: 1, 2, 4, 8. An unknown array fails the check and yields 0.
    switch (array) {
        case GL_VERTEX_ARRAY: return 1;
        case GL_COLOR_ARRAY: return 2;
        case GL_NORMAL_ARRAY: return 4;
        case GL_TEXTURE_COORD_ARRAY: return 8;
        default: GL_CHECK(false, "0", signature); return 0;
    }
}

// The sixteen values are recorded in the order the caller gives them.
void issueMatrix(OpCode op, const float* m) {
    Record r(op);
    for (int k = 0; k < 16; ++k) r.f(m[k]);
    r.issue();
}

// How many values a light or light-model pname reads from the caller.
int lightValueCount(int pname) {
    // For example, GL_SPOT_DIRECTION reads three values, and floats pads the fourth with 0;
    // unlisted names read one.
    switch (pname) {
        case GL_AMBIENT:
        case GL_DIFFUSE:
        case GL_SPECULAR:
        case GL_POSITION:
        case GL_LIGHT_MODEL_AMBIENT: return 4;
        case GL_SPOT_DIRECTION: return 3;
        default: return 1;
    }
}

// A record holding only its opcode.
void issueSimple(OpCode op) { Record(op).issue(); }

}  // namespace

// The four components go in as fixed point, followed by the converted red, green and blue channel
// values; alpha gets no converted value.
void glColor4f(float r, float g, float b, float a) {
    Record(OP_Color)
        .f(r).f(g).f(b).f(a)
        .u(redChannel(r))
        .u(greenChannel(g))
        .u(blueChannel(b))
        .issue();
}

// Colours without alpha are recorded as opaque, with alpha 1.
void glColor3f(float r, float g, float b) { glColor4f(r, g, b, 1.0f); }
void glColor3fv(const float* v) { glColor4f(v[0], v[1], v[2], 1.0f); }
void glColor4fv(const float* v) { glColor4f(v[0], v[1], v[2], v[3]); }

void glTexCoord4f(float s, float t, float r, float q) { Record(OP_TexCoord).f(s).f(t).f(r).f(q).issue(); }
// Missing coordinates default to t = 0, r = 0, q = 1, as in the four-value form.
void glTexCoord1f(float s) { glTexCoord4f(s, 0.0f, 0.0f, 1.0f); }
void glTexCoord2f(float s, float t) { glTexCoord4f(s, t, 0.0f, 1.0f); }
void glTexCoord3f(float s, float t, float r) { glTexCoord4f(s, t, r, 1.0f); }
void glTexCoord1fv(const float* v) { glTexCoord4f(v[0], 0.0f, 0.0f, 1.0f); }
void glTexCoord2fv(const float* v) { glTexCoord4f(v[0], v[1], 0.0f, 1.0f); }
void glTexCoord3fv(const float* v) { glTexCoord4f(v[0], v[1], v[2], 1.0f); }
void glTexCoord4fv(const float* v) { glTexCoord4f(v[0], v[1], v[2], v[3]); }

void glEdgeFlag(int flag) { Record(OP_EdgeFlag).i(flag).issue(); }

void glNormal3f(float x, float y, float z) { Record(OP_Normal).f(x).f(y).f(z).issue(); }
void glNormal3fv(const float* v) { glNormal3f(v[0], v[1], v[2]); }

// The mode is recorded as given, unchecked.
void glBegin(int mode) { Record(OP_Begin).i(mode).issue(); }
void glEnd() { issueSimple(OP_End); }

void glVertex4f(float x, float y, float z, float w) { Record(OP_Vertex).f(x).f(y).f(z).f(w).issue(); }
// Missing z defaults to 0 and missing w to 1.
void glVertex2f(float x, float y) { glVertex4f(x, y, 0.0f, 1.0f); }
void glVertex3f(float x, float y, float z) { glVertex4f(x, y, z, 1.0f); }
void glVertex2fv(const float* v) { glVertex4f(v[0], v[1], 0.0f, 1.0f); }
void glVertex3fv(const float* v) { glVertex4f(v[0], v[1], v[2], 1.0f); }
void glVertex4fv(const float* v) { glVertex4f(v[0], v[1], v[2], v[3]); }

void glVertex4i(int x, int y, int z, int w) {
    // Integers become fixed point, giving the same record as glVertex4f, so the consumer cannot
    // tell the two apart.
    Record(OP_Vertex).s(fixedFromInt(x)).s(fixedFromInt(y)).s(fixedFromInt(z)).s(fixedFromInt(w)).issue();
}
void glVertex2i(int x, int y) { glVertex4i(x, y, 0, 1); }
void glVertex3i(int x, int y, int z) { glVertex4i(x, y, z, 1); }
void glVertex2iv(const int* v) { glVertex4i(v[0], v[1], 0, 1); }
void glVertex3iv(const int* v) { glVertex4i(v[0], v[1], v[2], 1); }
void glVertex4iv(const int* v) { glVertex4i(v[0], v[1], v[2], v[3]); }

void glEnableClientState(int array) {
    Record(OP_EnableClientState).i(clientArrayBit(array, "void glEnableClientState(GLenum)")).issue();
}

void glDisableClientState(int array) {
    // The complement of the bit is sent so the consumer can AND it away; the normal array sends
    // ~4. An unknown array sends ~0, which clears nothing.
    Record(OP_DisableClientState).i(~clientArrayBit(array, "void glDisableClientState(GLenum)")).issue();
}

void glVertexPointer(int size, int type, int stride, const void* pointer) {
    // The type only goes through GL_CHECK and is not recorded; the record holds size, stride and
    // pointer.
    GL_CHECK(type == GL_FLOAT, "type == GL_FLOAT", "void glVertexPointer(GLint, GLenum, GLsizei, const GLvoid*)");
    Record(OP_VertexPointer).i(size).i(stride).p(pointer).issue();
}

void glColorPointer(int size, int type, int stride, const void* pointer) {
    // A type other than float issues no record at all.
    if (type != GL_FLOAT) return;
    Record(OP_ColorPointer).i(size).i(stride).p(pointer).issue();
}

void glNormalPointer(int type, int stride, const void* pointer) {
    GL_CHECK(type == GL_FLOAT, "type == GL_FLOAT", "void glNormalPointer(GLenum, GLsizei, const GLvoid*)");
    // Normals always have three components, so there is no size to record.
    Record(OP_NormalPointer).i(stride).p(pointer).issue();
}

void glTexCoordPointer(int size, int type, int stride, const void* pointer) {
    GL_CHECK(type == GL_FLOAT, "type == GL_FLOAT", "void glTexCoordPointer(GLint, GLenum, GLsizei, const GLvoid*)");
    Record(OP_TexCoordPointer).i(size).i(stride).p(pointer).issue();
}

void glArrayElement(int index) { Record(OP_ArrayElement).i(index).issue(); }

void glDrawArrays(int mode, int first, int count) {
    glBegin(mode);
    // Expands into Begin, one ArrayElement per index, then End. The index is summed as unsigned,
    // so first + k wraps instead of overflowing signed. A count of 0 or less gives an empty
    // Begin/End pair.
    for (int k = 0; k < count; ++k) glArrayElement(static_cast<int>(static_cast<uint32_t>(first) + k));
    glEnd();
}

// One opcode serves both enable and disable, with the second cell 1 or 0.
void glEnable(int capability) { Record(OP_EnableDisable).i(capability).i(1).issue(); }
void glDisable(int capability) { Record(OP_EnableDisable).i(capability).i(0).issue(); }

void glShadeModel(int mode) {
    GL_CHECK(mode == GL_FLAT || mode == GL_SMOOTH, "mode == GL_FLAT || mode == GL_SMOOTH", "void glShadeModel(int)");
    Record(OP_ShadeModel).i(mode).issue();
}

void glCullFace(int mode) {
    GL_CHECK(mode == GL_BACK || mode == GL_FRONT || mode == GL_FRONT_AND_BACK,
             "mode == GL_BACK || mode == GL_FRONT || mode == GL_FRONT_AND_BACK", "void glCullFace(int)");
    Record(OP_CullFace).i(mode).issue();
}

void glFrontFace(int mode) {
    GL_CHECK(mode == GL_CCW || mode == GL_CW, "mode == GL_CCW || mode == GL_CW", "void glFrontFace(int)");
    // Recorded as 1 for clockwise and 0 for counter-clockwise.
    Record(OP_FrontFace).i(mode == GL_CW ? 1 : 0).issue();
}

void glPolygonMode(int face, int mode) {
    GL_CHECK(face == GL_BACK || face == GL_FRONT || face == GL_FRONT_AND_BACK,
             "face == GL_BACK || face == GL_FRONT || face == GL_FRONT_AND_BACK", "void glPolygonMode(int, int)");
    GL_CHECK(mode == GL_POINT || mode == GL_LINE || mode == GL_FILL,
             "mode == GL_POINT || mode == GL_LINE || mode==GL_FILL", "void glPolygonMode(int, int)");
    Record(OP_PolygonMode).i(face).i(mode).issue();
}

void glPolygonOffset(float factor, float units) { Record(OP_PolygonOffset).f(factor).f(units).issue(); }
void glHint(int target, int mode) { Record(OP_Hint).i(target).i(mode).issue(); }
void glViewport(int x, int y, int width, int height) { Record(OP_Viewport).i(x).i(y).i(width).i(height).issue(); }
void glClear(int mask) { Record(OP_Clear).i(mask).issue(); }
void glClearColor(float r, float g, float b, float a) { Record(OP_ClearColor).f(r).f(g).f(b).f(a).issue(); }
void glClearDepth(float depth) { Record(OP_ClearDepth).f(depth).issue(); }

// These accept their arguments and drop them; no record is issued.
void glPointSize(float) {}
void glLineWidth(float) {}
void glDepthFunc(int) {}
void glAlphaFunc(int, float) {}
void glFogf(int, float) {}
void glFogfv(int, const float*) {}

void glMatrixMode(int mode) { Record(OP_MatrixMode).i(mode).issue(); }
void glLoadMatrixf(const float* m) { issueMatrix(OP_LoadMatrix, m); }
void glMultMatrixf(const float* m) { issueMatrix(OP_MultMatrix, m); }
void glLoadIdentity() { issueSimple(OP_LoadIdentity); }
void glPushMatrix() { issueSimple(OP_PushMatrix); }
void glPopMatrix() { issueSimple(OP_PopMatrix); }
void glRotatef(float angle, float x, float y, float z) { Record(OP_Rotate).f(angle).f(x).f(y).f(z).issue(); }
void glTranslatef(float x, float y, float z) { Record(OP_Translate).f(x).f(y).f(z).issue(); }
void glScalef(float x, float y, float z) { Record(OP_Scale).f(x).f(y).f(z).issue(); }

void glFrustum(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
    Record(OP_Frustum).f(left).f(right).f(bottom).f(top).f(nearPlane).f(farPlane).issue();
}

void glOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
    Record(OP_Ortho).f(left).f(right).f(bottom).f(top).f(nearPlane).f(farPlane).issue();
}

void glMaterialfv(int face, int pname, const float* v) {
    int mode = face;
    GL_CHECK(mode == GL_FRONT || mode == GL_BACK || mode == GL_FRONT_AND_BACK,
             "mode == GL_FRONT || mode == GL_BACK || mode==GL_FRONT_AND_BACK", "void glMaterialfv(int, int, const float*)");
    // Shininess reads one value and every other pname four, padded to four cells either way.
    Record(OP_Material).i(face).i(pname).floats(v, pname == GL_SHININESS ? 1 : 4).issue();
}

// The scalar is recorded as v, 0, 0, 0, matching the vector form's layout.
void glMaterialf(int face, int pname, float v) { Record(OP_Material).i(face).i(pname).floats(&v, 1).issue(); }
void glColorMaterial(int face, int mode) { Record(OP_ColorMaterial).i(face).i(mode).issue(); }

void glLightfv(int light, int pname, const float* v) {
    Record(OP_Light).i(light).i(pname).floats(v, lightValueCount(pname)).issue();
}

void glLightf(int light, int pname, float v) { Record(OP_Light).i(light).i(pname).floats(&v, 1).issue(); }

void glLightModelfv(int pname, const float* v) {
    Record(OP_LightModel).i(pname).floats(v, lightValueCount(pname)).issue();
}

void glLightModelf(int pname, float v) { Record(OP_LightModel).i(pname).floats(&v, 1).issue(); }
// The integer becomes fixed point and is followed by three zero cells, the same four-value layout
// as glLightModelfv.
void glLightModeli(int pname, int v) { Record(OP_LightModel).i(pname).s(fixedFromInt(v)).s(0).s(0).s(0).issue(); }

void glInitNames() { issueSimple(OP_InitNames); }
void glPushName(unsigned int name) { Record(OP_PushName).u(name).issue(); }
void glPopName() { issueSimple(OP_PopName); }
void glLoadName(unsigned int name) { Record(OP_LoadName).u(name).issue(); }

void glBindTexture(int target, int texture) { Record(OP_BindTexture).i(target).i(texture).issue(); }

void glTexImage2D(int target, int level, int components, int width, int height, int border, int format,
                  int type, const void* pixels) {
    Record(OP_TexImage2D)
        .i(target).i(level).i(components).i(width).i(height).i(border).i(format).i(type)
        .p(pixels)
        .issue();
}

void glTexEnvi(int target, int pname, int param) {
    // The integer parameter is followed by four zero cells.
    Record(OP_TexEnv).i(target).i(pname).i(param).s(0).s(0).s(0).s(0).issue();
}

// The float is converted with doubleToInt32 and sent through the integer form.
void glTexEnvf(int target, int pname, float param) { glTexEnvi(target, pname, doubleToInt32(param)); }

void glTexParameteri(int target, int pname, int param) {
    Record(OP_TexParameter).i(target).i(pname).i(param).s(0).s(0).s(0).s(0).issue();
}

// As with glTexEnvf, the value is converted to an integer and recorded by glTexParameteri.
void glTexParameterf(int target, int pname, float param) { glTexParameteri(target, pname, doubleToInt32(param)); }

void glPixelStorei(int pname, int param) { Record(OP_PixelStore).i(pname).i(param).issue(); }
