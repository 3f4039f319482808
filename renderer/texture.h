// Texture objects: names, hash chains, binding, deletion and the image
// upload that resamples any picture to the one 256 x 256 RGB565 image per
// object the rasteriser draws with.
#pragma once

#include <cstdint>

struct GLContext;
union GLParam;

constexpr int TEXTURE_LEVELS = 11;
constexpr int TEXTURE_HASH_SIZE = 256;
constexpr int TEXTURE_SIZE = 256;
constexpr uint32_t TEXTURE_IMAGE_BYTES = TEXTURE_SIZE * TEXTURE_SIZE * 2;
// The widest and highest picture an upload resamples: the 16.16 step of a
// larger size does not fit the fixed-point arithmetic. A larger upload is
// ignored, as one of no size is.
constexpr int32_t TEXTURE_SOURCE_MAX = 32767;

struct TextureImage {
    uint16_t* pixels;  // width x height RGB565 texels, null when none
    int32_t width;
    int32_t height;
};

struct TextureObject {
    TextureImage levels[TEXTURE_LEVELS];  // only level 0 is drawn
    int32_t handle;
    TextureObject* next;      // within the hash chain
    TextureObject* previous;
};

// A zero-filled object at the head of chain handle mod 256, or null when
// memory ran out.
TextureObject* createTextureObject(GLContext* c, int32_t handle);
TextureObject* findTextureObject(GLContext* c, int32_t handle);
// Releases every object and its images (the context's close).
void freeTextureObjects(GLContext* c);

void glopBindTexture(GLContext* c, GLParam* p);
void glopTexImage2D(GLContext* c, GLParam* p);
void glopTexEnv(GLContext* c, GLParam* p);
void glopTexParameter(GLContext* c, GLParam* p);
void glopPixelStore(GLContext* c, GLParam* p);
