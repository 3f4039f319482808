#include "renderer/texture.h"

#include "renderer/context.h"
#include "renderer/gl.h"
#include "renderer/gl_assert.h"
#include "renderer/upper_block.h"

namespace {

TextureObject** chainOf(GLContext* c, int32_t handle) {
    return &c->texture_hash[static_cast<uint32_t>(handle) % TEXTURE_HASH_SIZE];
}

void releaseTextureObject(TextureObject* t) {
    for (TextureImage& image : t->levels) releaseUpper(image.pixels);
    releaseUpper(t);
}

// Step through a source of `size` pixels for 256 texels, 16.16 fixed point:
// (size x 65536) / 256 through the sll reciprocal of 256, one unit short.
int64_t resampleStep(int32_t size) {
    sll scaled = fixedShl(static_cast<sll>(size), 48);  // size x 65536 as a real
    return fixedHighWord(fixedMul(scaled, fixedReciprocal(fixedFromInt(TEXTURE_SIZE))));
}

// Nearest-texel resampling of a width x height RGB picture to 256 x 256
// (a 256 x 256 picture is taken as it is), converted to RGB565 on the way.
// Null pixels give a zeroed image.
void convertImage(uint16_t* texels, const uint8_t* source, int32_t width, int32_t height) {
    if (!source) {
        std::memset(texels, 0, TEXTURE_IMAGE_BYTES);
        return;
    }
    bool direct = width == TEXTURE_SIZE && height == TEXTURE_SIZE;
    int64_t xStep = resampleStep(width);
    int64_t yStep = resampleStep(height);
    for (int32_t j = 0; j < TEXTURE_SIZE; ++j) {
        int64_t row = direct ? j : (j * yStep) >> 16;
        for (int32_t i = 0; i < TEXTURE_SIZE; ++i) {
            int64_t column = direct ? i : (i * xStep) >> 16;
            const uint8_t* rgb = source + (row * width + column) * 3;
            texels[j * TEXTURE_SIZE + i] =
                static_cast<uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
        }
    }
}

}  // namespace

TextureObject* createTextureObject(GLContext* c, int32_t handle) {
    auto* t = static_cast<TextureObject*>(UpperCalloc(sizeof(TextureObject)));
    if (!t) return nullptr;
    TextureObject** chain = chainOf(c, handle);
    t->handle = handle;
    t->next = *chain;
    t->previous = nullptr;
    if (*chain) (*chain)->previous = t;
    *chain = t;
    return t;
}

TextureObject* findTextureObject(GLContext* c, int32_t handle) {
    for (TextureObject* t = *chainOf(c, handle); t; t = t->next)
        if (t->handle == handle) return t;
    return nullptr;
}

void freeTextureObjects(GLContext* c) {
    for (int i = 0; i < TEXTURE_HASH_SIZE; ++i) {
        for (TextureObject* t = c->texture_hash[i]; t;) {
            TextureObject* next = t->next;
            releaseTextureObject(t);
            t = next;
        }
        c->texture_hash[i] = nullptr;
    }
    c->bound_texture = nullptr;
}

void glGenTextures(int n, unsigned int* textures) {
    GLContext* c = currentContext;
    if (!c || n <= 0) return;
    int32_t largest = 0;
    for (int i = 0; i < TEXTURE_HASH_SIZE; ++i)
        for (TextureObject* t = c->texture_hash[i]; t; t = t->next)
            if (t->handle > largest) largest = t->handle;
    for (int i = 0; i < n; ++i) textures[i] = static_cast<unsigned int>(largest) + 1 + i;
}

void glDeleteTextures(int n, const unsigned int* textures) {
    GLContext* c = currentContext;
    if (!c || n <= 0) return;
    for (int i = 0; i < n; ++i) {
        int32_t handle = static_cast<int32_t>(textures[i]);
        if (handle == 0) continue;
        TextureObject* t = findTextureObject(c, handle);
        if (!t) continue;
        if (t == c->bound_texture) {
            glBindTexture(GL_TEXTURE_2D, 0);
            // While a list is compiled without executing, the re-binding
            // above is only recorded; the object goes away now, so object 0
            // is bound at once as well.
            if (c->bound_texture == t) c->bound_texture = findTextureObject(c, 0);
        }
        TextureObject** chain = chainOf(c, handle);
        if (t->previous)
            t->previous->next = t->next;
        else
            *chain = t->next;
        if (t->next) t->next->previous = t->previous;
        releaseTextureObject(t);
    }
}

void glopBindTexture(GLContext* c, GLParam* p) {
    int32_t target = p[1].i;
    int32_t texture = p[2].i;
    GL_CHECK(target == GL_TEXTURE_2D && texture >= 0, "target == GL_TEXTURE_2D && texture >= 0",
             "void glopBindTexture(GLContext*, GLParam*)");
    TextureObject* t = findTextureObject(c, texture);
    if (!t) t = createTextureObject(c, texture);
    // Without memory for a new object the binding stays as it was.
    if (t) c->bound_texture = t;
}

void glopTexImage2D(GLContext* c, GLParam* p) {
    int32_t level = p[2].i;
    int32_t width = p[4].i;
    int32_t height = p[5].i;
    const auto* source = static_cast<const uint8_t*>(p[9].p);
    if (level < 0 || level >= TEXTURE_LEVELS || width <= 0 || height <= 0) return;
    if (width > TEXTURE_SOURCE_MAX || height > TEXTURE_SOURCE_MAX) return;
    // With nothing bound the image goes to object 0, as a bind of 0 would.
    TextureObject* t = c->bound_texture ? c->bound_texture : findTextureObject(c, 0);
    if (!t) return;
    TextureImage* image = &t->levels[level];
    releaseUpper(image->pixels);
    image->pixels = static_cast<uint16_t*>(UpperMalloc(TEXTURE_IMAGE_BYTES));
    if (!image->pixels) {
        image->width = image->height = 0;
        return;
    }
    image->width = TEXTURE_SIZE;
    image->height = TEXTURE_SIZE;
    convertImage(image->pixels, source, width, height);
}

// Only GL_TEXTURE_ENV_MODE with GL_DECAL is drawn; every value is accepted.
void glopTexEnv(GLContext*, GLParam*) {}

// Textures always repeat and take the nearest texel; every value is accepted.
void glopTexParameter(GLContext*, GLParam*) {}

void glopPixelStore(GLContext*, GLParam*) {}
