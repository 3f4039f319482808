// A sprite grabbed with a negative width and height: the grab takes the
// rectangle from its smaller corner, so the sprite has pixels, while its
// size tables hold the negative sizes. It is not an empty sprite, so it
// binds and draws textured like any other grabbed sprite.
#include "graphics2d/polygon_vertices.h"
#include "tests/graphics2d/gl_drawing_fixture.h"

#include <gtest/gtest.h>

namespace {

using NegativeGrabTest = GlDrawingTest;

TEST_F(NegativeGrabTest, GrabbedSpriteBindsAndDrawsTextured) {
    fillBack(0x1234);
    g->grabSprite(4, 50, 50, -16, -16);
    int32_t w = 0, h = 0;
    g->getSpriteSize(4, w, h);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 16);
    ASSERT_NE(g->sprites[4].pixels, nullptr);

    g->startPolygon(4);
    EXPECT_EQ(boundSprite, 4);
    g->addPolygonVertex(0, 0, 8, 0, 0xFFFFFF);
    // s = tx / texture width, t = (image height - ty) / texture height.
    EXPECT_FLOAT_EQ(polygonVertices->data[0].s, -0.5f);
    EXPECT_FLOAT_EQ(polygonVertices->data[0].t, 1.0f);
    g->endPolygon();

    orthoView(false);
    g->drawSprite3d(4, 150, 100, 0, 1);
    EXPECT_EQ(g->quadVertices.count, 4);
}

}  // namespace
