// The renderer's GL-style entry points: OpenGL 1.1 names and enumerant values
// over single floats and ints. Each call that changes state becomes one op
// record handed to addOp, which executes, compiles or prints it; display
// lists, texture names, selection and queries act directly.
#pragma once

#include "renderer/gl_constants.h"

#include <cstdint>

// Current attributes.
void glColor4f(float r, float g, float b, float a);
void glColor3f(float r, float g, float b);
void glColor3fv(const float* v);
void glColor4fv(const float* v);
void glTexCoord4f(float s, float t, float r, float q);
void glTexCoord1f(float s);
void glTexCoord2f(float s, float t);
void glTexCoord3f(float s, float t, float r);
void glTexCoord1fv(const float* v);
void glTexCoord2fv(const float* v);
void glTexCoord3fv(const float* v);
void glTexCoord4fv(const float* v);
void glEdgeFlag(int flag);
void glNormal3f(float x, float y, float z);
void glNormal3fv(const float* v);

// Primitives: vertices between glBegin and glEnd. The int forms take whole
// numbers.
void glBegin(int mode);
void glEnd();
void glVertex4f(float x, float y, float z, float w);
void glVertex2f(float x, float y);
void glVertex3f(float x, float y, float z);
void glVertex2fv(const float* v);
void glVertex3fv(const float* v);
void glVertex4fv(const float* v);
void glVertex4i(int x, int y, int z, int w);
void glVertex2i(int x, int y);
void glVertex3i(int x, int y, int z);
void glVertex2iv(const int* v);
void glVertex3iv(const int* v);
void glVertex4iv(const int* v);

// Client arrays: float arrays in the caller's memory, kept by pointer and
// read when an element is drawn (also when a display list runs).
void glEnableClientState(int array);
void glDisableClientState(int array);
void glVertexPointer(int size, int type, int stride, const void* pointer);
void glColorPointer(int size, int type, int stride, const void* pointer);
void glNormalPointer(int type, int stride, const void* pointer);
void glTexCoordPointer(int size, int type, int stride, const void* pointer);
void glArrayElement(int index);
// glBegin(mode), glArrayElement for first .. first + count - 1, glEnd.
void glDrawArrays(int mode, int first, int count);

// Enables, modes and clearing.
void glEnable(int capability);
void glDisable(int capability);
void glShadeModel(int mode);
void glCullFace(int mode);
void glFrontFace(int mode);
void glPolygonMode(int face, int mode);
void glPolygonOffset(float factor, float units);
void glHint(int target, int mode);
void glViewport(int x, int y, int width, int height);
void glClear(int mask);
void glClearColor(float r, float g, float b, float a);
void glClearDepth(float depth);

// Accepted and ignored: nothing the renderer draws depends on them.
void glPointSize(float size);
void glLineWidth(float width);
void glDepthFunc(int function);
void glAlphaFunc(int function, float reference);
void glFogf(int pname, float param);
void glFogfv(int pname, const float* params);

// Matrices.
void glMatrixMode(int mode);
void glLoadMatrixf(const float* m);
void glMultMatrixf(const float* m);
void glLoadIdentity();
void glPushMatrix();
void glPopMatrix();
void glRotatef(float angle, float x, float y, float z);
void glTranslatef(float x, float y, float z);
void glScalef(float x, float y, float z);
void glFrustum(float left, float right, float bottom, float top, float nearPlane, float farPlane);
void glOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

// Lights and materials.
void glMaterialfv(int face, int pname, const float* v);
void glMaterialf(int face, int pname, float v);
void glColorMaterial(int face, int mode);
void glLightfv(int light, int pname, const float* v);
void glLightf(int light, int pname, float v);
void glLightModelfv(int pname, const float* v);
void glLightModelf(int pname, float v);
void glLightModeli(int pname, int v);

// Display lists.
void glNewList(unsigned int list, int mode);
void glEndList();
int glGenLists(int range);
void glDeleteLists(int list, int range);
int glIsList(unsigned int list);
void glCallList(int list);

// Selection.
void glSelectBuffer(int size, unsigned int* buffer);
int glRenderMode(int mode);
void glInitNames();
void glPushName(unsigned int name);
void glPopName();
void glLoadName(unsigned int name);

// Textures.
void glGenTextures(int n, unsigned int* textures);
void glDeleteTextures(int n, const unsigned int* textures);
void glBindTexture(int target, int texture);
void glTexImage2D(int target, int level, int components, int width, int height, int border, int format,
                  int type, const void* pixels);
void glTexEnvi(int target, int pname, int param);
void glTexEnvf(int target, int pname, float param);
void glTexParameteri(int target, int pname, int param);
void glTexParameterf(int target, int pname, float param);
void glPixelStorei(int pname, int param);

// Queries.
void glGetIntegerv(int pname, int* out);
void glGetFloatv(int pname, float* out);
int glIsEnabled(int capability);
const char* glGetString(int name);
