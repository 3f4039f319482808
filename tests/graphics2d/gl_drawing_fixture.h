// Test help for the graphics context's drawing through the renderer: a
// context set up as start-up sets it up, the frame the console shows after
// the frame step, and the same geometry drawn by Mesa's off-screen library
// as an independent peer.
#pragma once

#include "tests/graphics2d/context_fixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Frame = std::vector<uint16_t>;

// Distinct colours for the blocks of the test pictures: never 0, never the key.
inline uint16_t blockColour(int32_t i) { return static_cast<uint16_t>(0x2000 + i * 0x0123); }

class GlDrawingTest : public ContextTest {
public:
    // Sprite n loaded from a w x h picture of 8 x 8 blocks, block (bx, by)
    // of colour blockColour(bx + 8 by).
    void loadBlocks(int32_t n, int32_t w, int32_t h);

protected:
    // As start-up leaves it: one frame presented, so drawing is at full
    // global alpha.
    void SetUp() override;
    // Screen-sized orthographic views: object (x, y) is window position
    // (x, y) from the top left (yDown), or from the bottom left.
    static void orthoView(bool yDown);
    // Runs the frame step and returns the frame it presented.
    static Frame presented();
    // The 256 x 256 texels of a renderer texture, rows from t = 0.
    static std::vector<uint16_t> texels(uint32_t name);
    static uint16_t at(const Frame& f, int32_t x, int32_t y) { return f[static_cast<size_t>(y) * 320 + x]; }
};

// Sprite numbers that have no picture to texture with, each with what
// leaves it so.
struct EmptySprite {
    std::string name;
    int32_t n;
    std::function<void(OpenGLVantrel*)> setUp;
};
std::vector<EmptySprite> emptySprites();

// A vertex as the peer is given it: window-space geometry under the same
// orthographic view, texture coordinates and a colour.
struct OracleVertex {
    float x, y, z;
    float s, t;
    float r, g, b;
};

// The vertices drawn by Mesa with the orthographic view (yDown as above),
// smooth shading, and the texels (nearest, modulated by the colour) when
// given. Empty when the library cannot be loaded.
Frame mesaFrame(bool yDown, int mode, const std::vector<OracleVertex>& vertices, const uint16_t* texels);

struct FrameDifference {
    int lit = 0;          // pixels either frame drew
    int unexplained = 0;  // pixels with no colour within one step nearby in the other frame
    std::string first;    // where the first unexplained pixel is
};
// Compares two frames that started black, allowing every pixel to match a
// pixel up to `radius` away (the renderer snaps vertices to whole pixels).
FrameDifference compareFrames(const Frame& ours, const Frame& theirs, int radius);
