// OpenGLVantrel: the one graphics context of the runtime. It owns every
// sprite, background, font and render target, the colour keys, the global
// alpha, the screen size and viewport, and the frame timing; every 2D
// drawing goes through it, and it presents each frame at the frame-rate limit.
#pragma once

#include "graphics2d/bitmap_font.h"
#include "graphics2d/colour.h"
#include "graphics2d/lazy_table.h"
#include "graphics2d/rotation_cache.h"
#include "graphics2d/surface.h"
#include "values/dyn_array.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t SPRITE_COUNT = 65536;
constexpr int32_t BACKGROUND_COUNT = 16;
constexpr int32_t FONT_COUNT = 32;
constexpr int32_t RENDER_TARGET_COUNT = 32;
// Holds the saved screen corner while a render target is active.
constexpr int32_t SAVE_SPRITE = 65503;
// The 3D text of font f takes its glyphs from sprite 65504 + f; the runtime
// loads nothing there itself.
constexpr int32_t FONT_TEXTURE_SPRITE_BASE = 65504;
// Sprites per block of the context's lazily taken sprite tables.
constexpr size_t TABLE_BLOCK = 1024;

// A corner of the 3D sprite and 3D text quads.
struct QuadVertex {
    float x, y, z, s, t;
};
static_assert(sizeof(QuadVertex) == 20, "QuadVertex is five floats");

// Four corners of a textured 2D quad, in drawing order.
struct TexturedQuad {
    struct Corner {
        float x, y, s, t;
    } corners[4];
};
static_assert(sizeof(TexturedQuad) == 64, "TexturedQuad is four corners of four floats");

// Drawing into a sprite instead of the screen. The framebuffer fields stay 0:
// the renderer has no framebuffer objects.
struct RenderTarget {
    int32_t framebufferId;
    int32_t depthRenderbufferId;
    int32_t width, height;
    int32_t sprite;  // the sprite whose surface receives the drawing

    // Framebuffer creation; 0, as there is no framebuffer-object support.
    int create(int32_t w, int32_t h);
    // Deletes a framebuffer when one exists (never here) and zeroes the record.
    void release();
};
static_assert(sizeof(RenderTarget) == 20, "RenderTarget is five int32");

// Optional renderer features named by its extension text at start-up. The
// software renderer names none, so every path needing one stays off.
struct RendererExtensions {
    bool multitexture = false;     // "GL_ARB_multitexture"
    bool fragmentProgram = false;  // "GL_ARB_fragment_program"
};

// The renderer texture made from a sprite, and a second id released with it.
struct SpriteTextureIds {
    uint32_t first;
    uint32_t second;
};

class OpenGLVantrel {
public:
    OpenGLVantrel();
    virtual ~OpenGLVantrel();
    OpenGLVantrel(const OpenGLVantrel&) = delete;
    OpenGLVantrel& operator=(const OpenGLVantrel&) = delete;

    // Opens the screen with the given size and sets the frame period; the
    // platform handle and the full-screen flag are not used. Returns 1.
    int init(int32_t platformHandle, int32_t screenWidth, int32_t screenHeight, int32_t argument, int32_t fps,
             int32_t mode, int32_t fullScreenFlag);

    // Ends an active render target, flips, starts the new back buffer and
    // waits for the frame deadline. The milliseconds waited plus 1.
    double showScreen();
    // 1000 / fps ms per frame; 2 ms when fps is 0 or negative.
    void setFrameRate(int32_t fps);
    // Milliseconds since the start time (the runtime clock).
    double clockMs() const;
    void resetStartTime();

    // w or h of 0 or less: the screen's size. The driver's origin is the
    // position held to 0 or more, its clip size cut at the screen's edge.
    void setViewport(int32_t x, int32_t y, int32_t w, int32_t h);
    // New size without reopening the screen; the viewport becomes the screen.
    void setScreenSize(int32_t screenWidth, int32_t screenHeight);
    // Sprite key and font key.
    void setColourKey(uint32_t colour);

    // Sprites 0..65535 and backgrounds 0..15; any other number draws
    // nothing, reads sizes 0 and loads or grabs nothing (result 0).
    int loadSprite(int32_t n, const char* fileName, int32_t colour);
    void freeSprite(int32_t n);
    int loadBackground(int32_t n, const char* fileName);
    void freeBackground(int32_t n);
    int grabSprite(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h);
    void grabBackground(int32_t n);
    int saveScreen(const char* fileName);
    int saveSprite(int32_t n, const char* fileName);
    void getSpriteSize(int32_t n, int32_t& w, int32_t& h) const;
    // The size tables the zoom and texture coordinates use; 0 outside the range.
    void getImageSize(int32_t n, int32_t& w, int32_t& h) const;
    uint32_t getSpriteTextureId(int32_t n) const;
    void clearAllSprites();

    void drawSprite(int32_t n, float x, float y);
    void drawSpriteStretched(int32_t n, float x, float y, float w, float h);
    void drawSpriteRotoZoom(int32_t n, float x, float y, float angle, float zoom);
    void drawBackground(int32_t n);
    int spritesCollide(int32_t a, int32_t xa, int32_t ya, int32_t b, int32_t xb, int32_t yb) const;

    // Fonts 0..31; other slots do nothing and read 0.
    int loadFont(int32_t n, const char* fileName);
    void loadBuiltinFont(int32_t n);
    void printText(int32_t font, const char* text, float x, float y);
    void getFontSize(int32_t n, int16_t& w, int16_t& h) const;

    // Colours are colour numbers 0x00BBGGRR.
    void setPixel(float x, float y, uint32_t colour);
    // The colour number of the back-buffer pixel, 0 outside the screen.
    uint32_t getPixel(int32_t x, int32_t y) const;
    void drawLine(float x1, float y1, float x2, float y2, uint32_t colour);
    void fillRectangle(float x, float y, float w, float h, uint32_t colour);

    // Makes sprite n's texture current for the drawing through the renderer,
    // made from its picture on first use; with a table, entry n of the table
    // is bound instead. Negative n, a sprite number past the sprites or
    // without a picture and texture size, and an n past the table all mean
    // untextured. m is kept as the second bound sprite; the word is unused.
    void bindSpriteTexture(int32_t n, int32_t m, int32_t word, const DynArray<int32_t>* table = nullptr);
    // A 2D polygon through the renderer: started with sprite n's texture (n
    // negative: untextured), one vertex per call with texture coordinates
    // in the sprite's pixels (ty from its top row) and a colour number whose
    // key colour gives alpha 0, drawn as one triangle fan.
    void startPolygon(int32_t n);
    void addPolygonVertex(int32_t x, int32_t y, float tx, float ty, uint32_t colour);
    void endPolygon();
    // Draws the quad vertices as the given primitive; nothing when empty.
    void drawVertexArray(int32_t mode);
    // Sprite n as a quad facing the camera, standing on (x, y, z) and
    // centred on it, half the picture's width and height times scale.
    // Sprites without a picture draw nothing.
    void drawSprite3d(int32_t n, float x, float y, float z, float scale);
    // Text at a 3D point, centred on it and standing on it. Size 0: drawn by
    // font f on the screen where the point projects; otherwise quads of
    // size x the glyph width in view space, textured from sprite 65504 + f.
    // Culling and lighting are off while it draws and come back after.
    void printText3d(int32_t font, const char* text, float x, float y, float z, float size);
    void drawTexturedQuad(const TexturedQuad& quad);

    // Render targets 0..31; other numbers do nothing.
    void createRenderTarget(int32_t t, int32_t n, int32_t w, int32_t h);
    void beginRenderTarget(int32_t t);
    void endRenderTarget();

    int isRunning() const { return 1; }
    int enterFullScreen();
    int leaveFullScreen();
    // Mode changes do nothing on this console.
    void setScreenMode(int32_t screenWidth, int32_t screenHeight, int32_t unused, int32_t fullScreenFlag);

    DynArray<QuadVertex> quadVertices;
    int32_t boundSprites[2];
    // The per-sprite tables are taken a block at a time, when a program first
    // uses a sprite of the block: most programs use a few sprites of 65536.
    LazyTable<SpriteTextureIds, SPRITE_COUNT, TABLE_BLOCK> textureIds;
    LazyTable<int32_t, SPRITE_COUNT, TABLE_BLOCK> textureWidth{-1};  // -1 = none
    LazyTable<int32_t, SPRITE_COUNT, TABLE_BLOCK> textureHeight{-1};
    LazyTable<int32_t, SPRITE_COUNT, TABLE_BLOCK> imageWidth;  // 0 = none
    LazyTable<int32_t, SPRITE_COUNT, TABLE_BLOCK> imageHeight;
    float globalAlpha;
    RenderTarget renderTargets[RENDER_TARGET_COUNT];
    int32_t currentRenderTarget;  // -1: drawing goes to the screen
    LazyTable<Surface, SPRITE_COUNT, TABLE_BLOCK> sprites;
    Surface backgrounds[BACKGROUND_COUNT];  // 0 starts every frame
    LazyTable<BitmapFont, FONT_COUNT, 1> fonts;
    int32_t width, height;
    int32_t initArgument;
    uint8_t fullScreen;
    int32_t rendererMode;
    int32_t viewportX, viewportY, viewportW, viewportH;
    int32_t spriteColourKey;
    int32_t fontColourKey;
    uint8_t texturesReady;  // texture ids are deleted only once init finished
    double nextDeadline;    // ms
    double interval;        // ms
    int32_t startSeconds, startMicroseconds;
    RendererExtensions extensions;
    // Turned copies of the sprites drawn rotated; a sprite whose picture
    // changes has its copy dropped.
    RotationCache rotations;

private:
    static bool isSprite(int32_t n) { return n >= 0 && n < SPRITE_COUNT; }
    static bool isBackground(int32_t n) { return n >= 0 && n < BACKGROUND_COUNT; }
    static bool isFont(int32_t n) { return n >= 0 && n < FONT_COUNT; }
    // Deletes sprite n's texture names when textures are ready.
    void deleteTextures(int32_t n);
    // Deletes sprite n's texture names (when textures are ready) and forgets
    // its sizes and its picture.
    void releaseSprite(int32_t n);
    void setBothSizes(int32_t n, int32_t w, int32_t h);
    // Texture coordinates can be cut from sprite n: it is a sprite number
    // and neither texture size is 0 (a sprite grabbed with a negative size
    // keeps that size in the tables).
    bool hasTextureSize(int32_t n) const;
    // The same, and the sprite has a picture to make a texture from.
    bool canTexture(int32_t n) const;
    void printProjected(int32_t font, const char* text, const float* modelview, float x, float y, float z);
    void printGlyphQuads(int32_t font, const char* text, const float* modelview, float x, float y, float z,
                         float size);
};

extern OpenGLVantrel* graphicsContext;

// The sprite number of the last texture bind; negative: untextured.
extern int32_t boundSprite;

// Polls the display controller's status word at 0xD00 (up to 10,000,000
// reads) for bit 0x10: 1 as soon as it is set, 0 when it never is or the
// registers are not mapped.
int waitDisplayStatusBit();
