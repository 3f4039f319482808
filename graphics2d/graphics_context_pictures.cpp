// The context's pictures: loading, freeing, grabbing and saving sprites,
// backgrounds and fonts, and the size tables kept beside them.
#include "graphics2d/graphics_context.h"

#include "graphics2d/image_rgba.h"
#include "renderer/gl.h"
#include "values/saturate.h"

namespace {

// A renderer texture name is given back when it is not 0.
void deleteTextureId(uint32_t& id) {
    if (id != 0) glDeleteTextures(1, &id);
    // The id is zeroed even when it was already 0, so deleting twice is harmless.
    id = 0;
}

}  // namespace

void OpenGLVantrel::deleteTextures(int32_t n) {
    // Before init has finished, the names are left untouched.
    if (!texturesReady) return;
    deleteTextureId(textureIds[n].first);
    deleteTextureId(textureIds[n].second);
}

void OpenGLVantrel::releaseSprite(int32_t n) {
    // A sprite none of whose tables was ever written has nothing to give back.
    if (!textureIds.touched(n) && !textureWidth.touched(n) && !textureHeight.touched(n) && !imageWidth.touched(n) &&
        !imageHeight.touched(n) && !sprites.touched(n))
        return;
    // Texture names go before the size tables are reset, which restores -1 and 0, the values
    // meaning none.
    deleteTextures(n);
    textureWidth[n] = -1;
    textureHeight[n] = -1;
    imageWidth[n] = 0;
    imageHeight[n] = 0;
    rotations.drop(n);
    sprites[n].free();
}

void OpenGLVantrel::setBothSizes(int32_t n, int32_t w, int32_t h) {
    textureWidth[n] = imageWidth[n] = w;
    textureHeight[n] = imageHeight[n] = h;
}

int OpenGLVantrel::loadSprite(int32_t n, const char* fileName, int32_t colour) {
    if (!isSprite(n)) return 0;
    // Releasing first means a failed load leaves the sprite empty, not holding its old picture.
    releaseSprite(n);
    ImageRgba picture;
    // A picture of width or height 0 counts as a failed load.
    if (!picture.loadPicture(fileName, colour) || picture.width == 0 || picture.height == 0) return 0;
    sprites[n].fromRgba(picture, colour);
    setBothSizes(n, picture.width, picture.height);
    return 1;
}

void OpenGLVantrel::freeSprite(int32_t n) {
    if (isSprite(n)) releaseSprite(n);
}

int OpenGLVantrel::loadBackground(int32_t n, const char* fileName) {
    if (!isBackground(n)) return 0;
    ImageRgba picture;
    // There is no release before loading, so when loading fails the old background stays.
    if (!picture.loadPicture(fileName, NO_COLOUR_KEY) || picture.width == 0 || picture.height == 0) return 0;
    backgrounds[n].fromRgba(picture, NO_COLOUR_KEY);
    return 1;
}

void OpenGLVantrel::freeBackground(int32_t n) {
    if (isBackground(n)) backgrounds[n].free();
}

int OpenGLVantrel::grabSprite(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!isSprite(n)) return 0;
    // The old texture goes as it does when a sprite is loaded; otherwise
    // every grab would leave one behind.
    deleteTextures(n);
    rotations.drop(n);
    // Saturating sums keep x + w and y + h from overflowing int32.
    sprites[n].grab(x, y, addSaturated(x, w), addSaturated(y, h), spriteColourKey);
    // The requested sizes are stored as given, negative ones included.
    setBothSizes(n, w, h);
    return 1;
}

void OpenGLVantrel::grabBackground(int32_t n) {
    if (isBackground(n)) backgrounds[n].grab(0, 0, width, height, spriteColourKey);
}

int OpenGLVantrel::saveScreen(const char* fileName) {
    Surface screen;
    // The screen is copied into a temporary surface only for saving.
    screen.grab(0, 0, width, height, spriteColourKey);
    return screen.saveBmp(fileName);
}

int OpenGLVantrel::saveSprite(int32_t n, const char* fileName) {
    return isSprite(n) ? sprites[n].saveBmp(fileName) : 0;
}

void OpenGLVantrel::getSpriteSize(int32_t n, int32_t& w, int32_t& h) const {
    // Reads the surface's own size, not the image-size tables that getImageSize uses.
    w = isSprite(n) ? sprites[n].width : 0;
    h = isSprite(n) ? sprites[n].height : 0;
}

void OpenGLVantrel::getImageSize(int32_t n, int32_t& w, int32_t& h) const {
    w = isSprite(n) ? imageWidth[n] : 0;
    h = isSprite(n) ? imageHeight[n] : 0;
}

uint32_t OpenGLVantrel::getSpriteTextureId(int32_t n) const { return isSprite(n) ? textureIds[n].first : 0; }

void OpenGLVantrel::clearAllSprites() {
    for (int32_t n = 0; n < SPRITE_COUNT; ++n) freeSprite(n);
    // Fonts are left loaded.
    for (int32_t n = 0; n < BACKGROUND_COUNT; ++n) freeBackground(n);
}

int OpenGLVantrel::loadFont(int32_t n, const char* fileName) {
    return isFont(n) ? fonts[n].loadFile(fileName, fontColourKey) : 0;
}

void OpenGLVantrel::loadBuiltinFont(int32_t n) {
    if (!isFont(n)) return;
    ImageRgba picture;
    // The built-in font picture is built anew on each call.
    buildBuiltinFontImage(picture);
    fonts[n].fromImage(picture);
}

void OpenGLVantrel::getFontSize(int32_t n, int16_t& w, int16_t& h) const {
    w = isFont(n) ? fonts[n].glyphWidth : 0;
    h = isFont(n) ? fonts[n].glyphHeight : 0;
}
