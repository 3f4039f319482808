// The language's 3D commands as generated programs call them: numbers as
// doubles, names and texts as RtString, arrays as NumArray, outputs by
// reference. Each converts its arguments (int: truncated and saturated, NaN
// 0; uint: a negative number 0; float: rounded; flag: not 0.0) and calls
// the one scene state `scene3d` or the graphics context. A command given a
// slot number outside 0..4095 does nothing and, when it returns a number,
// returns 0.0. None of them is reentrant: main thread only.
#pragma once

#include "values/num_array.h"
#include "values/rt_string.h"

#include <cstdint>

// The culling mode last given by cmdCullMode, restored after a 3D sprite;
// cmdSetup3d sets it to 0.
extern int32_t rememberedCullMode;

// Set-up, viewport, camera and culling.
void cmdSetup3d(double nearPlane, double farPlane, double fov);
void cmdClearDepth();
// The whole screen.
void cmdFullViewport();
void cmdCamera(double ex, double ey, double ez, double tx, double ty, double tz);
void cmdCameraUp(double x, double y, double z);
// 0 off, 1 for v > 0, -1 otherwise (NaN included).
void cmdCullMode(double v);
// The outputs change only when the point projects (window y from the top).
void cmdWorldToScreen(double x, double y, double z, double& wx, double& wy, double& depth);
// y counted from the top of the screen; the outputs change only when the
// point unprojects.
void cmdScreenToWorld(double x, double y, double depth, double& wx, double& wy, double& wz);

// The transform stack.
void cmdTranslate(double x, double y, double z);
void cmdScale(double x, double y, double z);
void cmdRotate(double angle, double x, double y, double z);
// Only a one-dimensional array of exactly 16 elements (column order).
void cmdMultMatrix(const NumArray& m);
void cmdPushTransform();
void cmdPopTransform();

// Lights, fog and shading.
void cmdLight(double id, double colour, double px, double py, double pz, double dx, double dy, double dz,
              double cutoff);
void cmdLightAtCamera(double id, double colour);
void cmdFog(double colour, double exponential, double a, double b);
void cmdUseNormals3d(double v);
// The remainder of int v by 3 with the sign of v.
void cmdNormalsMode(double v);

// Textures of the 3D draw commands (cmdSetTextureParam3d is declared with
// the selection it changes).
void cmdSetTextures3d(double base, double second);
void cmdSetTextureOffset3d(double u, double v);

// Objects in slots.
// A name that does not resolve leaves the slot as it is.
void cmdLoadObject(const RtString& name, double n);
void cmdSaveObject(const RtString& name, double n);
void cmdDrawObject(double n, double frame);
void cmdDrawObjectBlend(double n, double a, double b, double factor, double blend);
// The sprite draws under culling mode -1 and rememberedCullMode holds after.
void cmdDrawSprite3d(double n, double x, double y, double z, double scale);
void cmdPrint3d(const RtString& text, double x, double y, double z, double size);

// Mesh building: every group a strip.
void cmdMeshBegin(double n);
void cmdMeshAddVertex(double x, double y, double z, double u, double v, double colour);
void cmdMeshNewGroup();
void cmdMeshEnd();

// Collision and picking; with debugSetting on each also draws what it tested.
// 1.0 on a hit, else 0.0.
double cmdCollideSphere(double n, double frame, double radius, double x, double y, double z);
// The box width wide and deep and height high about (x, y, z).
double cmdCollideBox(double n, double frame, double x, double y, double z, double width, double height);
// The distance along the ray to the nearest hit, 0.0 for none.
double cmdCollideRay(double n, double frame, double ox, double oy, double oz, double dx, double dy, double dz);

// Faces: the triangles of frame 0 over the slot's meshes.
double cmdCountFaces(double n);
// Dimensions the array 3 x 9: per corner x, y, z, u, v, colour, nx, ny, nz
// of the face, all 0.0 when there is no such face. A slot number outside
// 0..4095 leaves the array as it was.
void cmdGetFace(double n, double frame, double face, NumArray& out);

// Debug drawing.
void cmdLine3d(double x1, double y1, double z1, double x2, double y2, double z2, double width, double colour);
void cmdPoint3d(double x, double y, double z, double size, double colour);
void cmdDrawAxes3d(double x, double y, double z);

// The first dimension's elements as bytes by arrayByte, handed to the scene
// state; an array without elements ends the program with ERR_ARRAY_INDEX.
void cmdArrayToBytes(const NumArray& values);
// The text's bytes as they are (a NUL included) and a newline.
void cmdDebugPrint(const RtString& text);

// The line width and point size rule: below 1 gives 1, above 4 gives 512,
// NaN passed on.
float debugLineWidth(double width);
// int n narrowed to a signed 16-bit sprite number; NaN gives 0.
int32_t spriteNumber16(double n);
// The low 8 bits of uint(v x 255): 1.0 gives 255, 0.5 127, 2.0 254, NaN 0.
uint8_t arrayByte(double v);
