/*
 * Each test gets a fresh OpenGLVantrel, initialised with its start-up printing captured and thrown
 * away, with blend mode 0 and a back buffer cleared to zero, and deleted again in TearDown.
 * writePicture turns an RGB565 function into a 24-bit BMP in the test's temporary folder.
 * textureObjectCount counts the renderer's texture objects by walking every hash bucket's chain.
 */
#include "tests/graphics2d/context_fixture.h"

#include "renderer/context.h"
#include "renderer/texture.h"
#include "tests/graphics2d/bmp_builder.h"

#include <algorithm>

void ContextTest::SetUp() {
    // Capturing stdout here and reading it back after init keeps init's printing out of the test
    // log.
    testing::internal::CaptureStdout();
    graphicsContext = new OpenGLVantrel();
    graphicsContext->init(0, 320, 240, 0, 30, 2, 0);
    testing::internal::GetCapturedStdout();
    g = graphicsContext;
    gp2xScreen.setBlendMode(0);
    fillBack(0);
}

void ContextTest::TearDown() {
    delete graphicsContext;
    graphicsContext = nullptr;
}

void ContextTest::fillBack(uint16_t value) { std::fill(gp2xScreen.backBuffer, gp2xScreen.backBuffer + 320 * 240, value); }

std::string ContextTest::writePicture(const std::string& name, int32_t w, int32_t h,
                                      const std::function<uint16_t(int32_t, int32_t)>& f) {
    BmpFixture bmp;
    bmp.width = w;
    bmp.height = h;
    bmp.pixel = [&f](int32_t x, int32_t y) {
        const uint16_t p = f(x, y);
        // The key's RGB565 form stands for the key colour itself.
        if (p == colourToRgb565(DEFAULT_COLOUR_KEY)) return Rgb{0xFF, 0x00, 0x80};
        // Widened by repeating the top bits, so a full channel is 255.
        const uint32_t r = p >> 11, gr = (p >> 5) & 63, b = p & 31;
        return Rgb{static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(gr << 2 | gr >> 4),
                   static_cast<uint8_t>(b << 3 | b >> 2)};
    };
    const std::string path = folder.file(name);
    writeTextFile(path, buildBmp(bmp));
    return path;
}

int textureObjectCount(const GLContext* c) {
    int n = 0;
    // Follows each bucket's next chain to its end, so objects sharing a bucket are all counted.
    for (int i = 0; i < TEXTURE_HASH_SIZE; ++i)
        for (const TextureObject* t = c->texture_hash[i]; t; t = t->next) ++n;
    return n;
}
