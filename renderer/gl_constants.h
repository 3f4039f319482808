// The enumerant values the renderer understands; they are those of the
// OpenGL 1.1 interface it imitates.
#pragma once

// These are plain integers. glopLightModel stores the integer part of its fixed-point parameter as
// the flag, so 1.0 gives GL_TRUE.
constexpr int GL_FALSE = 0;
constexpr int GL_TRUE = 1;

// Primitive modes.
constexpr int GL_POINTS = 0x0000;
constexpr int GL_LINES = 0x0001;
constexpr int GL_LINE_LOOP = 0x0002;
constexpr int GL_LINE_STRIP = 0x0003;
constexpr int GL_TRIANGLES = 0x0004;
constexpr int GL_TRIANGLE_STRIP = 0x0005;
constexpr int GL_TRIANGLE_FAN = 0x0006;
constexpr int GL_QUADS = 0x0007;
constexpr int GL_QUAD_STRIP = 0x0008;
constexpr int GL_POLYGON = 0x0009;

// Faces, polygon modes, winding, shading.
constexpr int GL_FRONT = 0x0404;
// glopMaterial writes materials[0] for GL_FRONT and both materials for GL_FRONT_AND_BACK. Any
// other face value, GL_BACK included, selects materials[1].
constexpr int GL_BACK = 0x0405;
constexpr int GL_FRONT_AND_BACK = 0x0408;
constexpr int GL_POINT = 0x1B00;
constexpr int GL_LINE = 0x1B01;
constexpr int GL_FILL = 0x1B02;
constexpr int GL_CW = 0x0900;
constexpr int GL_CCW = 0x0901;
constexpr int GL_FLAT = 0x1D00;
constexpr int GL_SMOOTH = 0x1D01;

// Capabilities.
constexpr int GL_POINT_SMOOTH = 0x0B10;
constexpr int GL_LINE_SMOOTH = 0x0B20;
constexpr int GL_CULL_FACE = 0x0B44;
constexpr int GL_LIGHTING = 0x0B50;
constexpr int GL_COLOR_MATERIAL = 0x0B57;
constexpr int GL_FOG = 0x0B60;
constexpr int GL_DEPTH_TEST = 0x0B71;
constexpr int GL_ALPHA_TEST = 0x0BC0;
constexpr int GL_BLEND = 0x0BE2;
constexpr int GL_DITHER = 0x0BD0;
constexpr int GL_NORMALIZE = 0x0BA1;
constexpr int GL_TEXTURE_2D = 0x0DE1;
constexpr int GL_POLYGON_OFFSET_POINT = 0x2A01;
constexpr int GL_POLYGON_OFFSET_LINE = 0x2A02;
constexpr int GL_POLYGON_OFFSET_FILL = 0x8037;
// Only four lights are named, but glopLight accepts GL_LIGHT0 to GL_LIGHT0 + 15 and indexes
// light_sources by the difference, so lights 4 to 15 are passed as GL_LIGHT0 + i.
constexpr int GL_LIGHT0 = 0x4000;
constexpr int GL_LIGHT1 = 0x4001;
constexpr int GL_LIGHT2 = 0x4002;
constexpr int GL_LIGHT3 = 0x4003;

// Matrices.
constexpr int GL_MODELVIEW = 0x1700;
// glopMatrixMode maps GL_MODELVIEW, GL_PROJECTION and GL_TEXTURE to matrix_index 0, 1 and 2; any
// other value fails its check.
constexpr int GL_PROJECTION = 0x1701;
constexpr int GL_TEXTURE = 0x1702;

// Lights and materials.
constexpr int GL_AMBIENT = 0x1200;
constexpr int GL_DIFFUSE = 0x1201;
constexpr int GL_SPECULAR = 0x1202;
// For GL_POSITION, glopLight reads four values, transforms them by the current modelview matrix
// and treats w = 0 as a direction.
constexpr int GL_POSITION = 0x1203;
constexpr int GL_SPOT_DIRECTION = 0x1204;
constexpr int GL_SPOT_EXPONENT = 0x1205;
// glopLight accepts a cutoff of exactly 180 or from 0 to 90 degrees; anything else fails its
// check.
constexpr int GL_SPOT_CUTOFF = 0x1206;
constexpr int GL_CONSTANT_ATTENUATION = 0x1207;
constexpr int GL_LINEAR_ATTENUATION = 0x1208;
constexpr int GL_QUADRATIC_ATTENUATION = 0x1209;
// GL_EMISSION, GL_SHININESS and GL_AMBIENT_AND_DIFFUSE are material-only names, and glopLight
// fails its check on them. GL_AMBIENT_AND_DIFFUSE sets both colours at once.
constexpr int GL_EMISSION = 0x1600;
constexpr int GL_SHININESS = 0x1601;
constexpr int GL_AMBIENT_AND_DIFFUSE = 0x1602;
// glopLightModel ignores any name other than these three light-model names.
constexpr int GL_LIGHT_MODEL_LOCAL_VIEWER = 0x0B51;
constexpr int GL_LIGHT_MODEL_TWO_SIDE = 0x0B52;
constexpr int GL_LIGHT_MODEL_AMBIENT = 0x0B53;

// Clearing.
constexpr int GL_DEPTH_BUFFER_BIT = 0x0100;
// The two clear values are distinct single bits, so a mask can name both with |.
constexpr int GL_COLOR_BUFFER_BIT = 0x4000;

// Display lists.
constexpr int GL_COMPILE = 0x1300;
// glNewList accepts only these two modes: GL_COMPILE_AND_EXECUTE sets the context's execute flag
// and GL_COMPILE clears it.
constexpr int GL_COMPILE_AND_EXECUTE = 0x1301;

// Render modes.
constexpr int GL_RENDER = 0x1C00;
constexpr int GL_FEEDBACK = 0x1C01;
constexpr int GL_SELECT = 0x1C02;

// Textures.
constexpr int GL_TEXTURE_ENV = 0x2300;
constexpr int GL_TEXTURE_ENV_MODE = 0x2200;
constexpr int GL_MODULATE = 0x2100;
constexpr int GL_DECAL = 0x2101;
constexpr int GL_REPLACE = 0x1E01;
constexpr int GL_TEXTURE_MAG_FILTER = 0x2800;
constexpr int GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr int GL_TEXTURE_WRAP_S = 0x2802;
constexpr int GL_TEXTURE_WRAP_T = 0x2803;
constexpr int GL_NEAREST = 0x2600;
constexpr int GL_LINEAR = 0x2601;
constexpr int GL_CLAMP = 0x2900;
constexpr int GL_REPEAT = 0x2901;
constexpr int GL_UNPACK_ALIGNMENT = 0x0CF5;
constexpr int GL_PACK_ALIGNMENT = 0x0D05;
constexpr int GL_RGB = 0x1907;
constexpr int GL_RGBA = 0x1908;
constexpr int GL_UNSIGNED_BYTE = 0x1401;
constexpr int GL_FLOAT = 0x1406;

// Client arrays.
constexpr int GL_VERTEX_ARRAY = 0x8074;
constexpr int GL_NORMAL_ARRAY = 0x8075;
constexpr int GL_COLOR_ARRAY = 0x8076;
constexpr int GL_TEXTURE_COORD_ARRAY = 0x8078;

// Hints.
constexpr int GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50;
constexpr int GL_POLYGON_SMOOTH_HINT = 0x0C53;
constexpr int GL_DONT_CARE = 0x1100;
constexpr int GL_FASTEST = 0x1101;
constexpr int GL_NICEST = 0x1102;

// Queries.
constexpr int GL_POINT_SIZE = 0x0B11;
constexpr int GL_POINT_SIZE_RANGE = 0x0B12;
constexpr int GL_LINE_WIDTH = 0x0B21;
constexpr int GL_LINE_WIDTH_RANGE = 0x0B22;
constexpr int GL_VIEWPORT = 0x0BA2;
constexpr int GL_MODELVIEW_MATRIX = 0x0BA6;
constexpr int GL_PROJECTION_MATRIX = 0x0BA7;
constexpr int GL_TEXTURE_MATRIX = 0x0BA8;
constexpr int GL_MAX_LIGHTS = 0x0D31;
constexpr int GL_MAX_TEXTURE_SIZE = 0x0D33;
constexpr int GL_MAX_MODELVIEW_STACK_DEPTH = 0x0D36;
constexpr int GL_MAX_PROJECTION_STACK_DEPTH = 0x0D38;
constexpr int GL_MAX_TEXTURE_STACK_DEPTH = 0x0D39;
constexpr int GL_VENDOR = 0x1F00;
constexpr int GL_RENDERER = 0x1F01;
constexpr int GL_VERSION = 0x1F02;
constexpr int GL_EXTENSIONS = 0x1F03;

// Depth and alpha functions (accepted and ignored).
constexpr int GL_LESS = 0x0201;
constexpr int GL_GREATER = 0x0204;
