// Lit vertices reach the screen the same way whatever feeds them: calls,
// a display list replayed, or client arrays drawn by index.
#include "renderer_fixture.h"

#include <cmath>
#include <set>
#include <vector>

namespace {

// Sets up one lit, depth-tested, smoothly shaded scene and draws the same fan three ways, so each
// later frame can be compared pixel for pixel with the frame from immediate calls.
class LitDrawing : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        glViewport(0, 0, WIDTH, HEIGHT);
        glMatrixMode(GL_PROJECTION);
        // Bottom and top are given as HEIGHT then 0, so y grows down the screen and the fan's
        // coordinates are screen pixels.
        glOrtho(0, float(WIDTH), float(HEIGHT), 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const float position[4] = {150, 100, 60, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.002f);
        const float specular[4] = {1, 0.8f, 0.6f, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12);
        // With colour material on, each vertex colour feeds the lit material (ambient and diffuse
        // by default), so the per-vertex colours change the lit result and not just an unlit tint.
        glEnable(GL_COLOR_MATERIAL);
        // A fan of triangles whose normals and colours vary vertex by
        // vertex, as interleaved records.
        for (int i = 0; i < 24; ++i) {
            // Angles step by 0.27 radians, so 24 vertices sweep about 6.2 radians; lean cycles
            // through 0.3, 0.45, 0.6, 0.75 and 0.9 as i % 5 runs from 0 to 4.
            double angle = i * 0.27, lean = 0.3 + 0.6 * (i % 5) / 4.0;
            Element e;
            e.position[0] = float(160 + 110 * std::cos(angle)), e.position[1] = float(120 + 100 * std::sin(angle));
            e.position[2] = 0;
            e.colour[0] = float(i % 4) / 3, e.colour[1] = float(i % 3) / 2, e.colour[2] = 1 - float(i) / 24;
            e.colour[3] = 1;
            e.normal[0] = float(lean * std::cos(angle)), e.normal[1] = float(lean * std::sin(angle));
            // z makes each normal unit length, since lean squared plus z squared is 1; lean never
            // exceeds 0.9, so the root is always real.
            e.normal[2] = float(std::sqrt(1 - lean * lean));
            elements.push_back(e);
        }
    }

    void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

    // The centre goes first, white and facing +z, then the ring; colour and normal are set before
    // each vertex because a vertex takes whatever values are current.
    void calls() {
        glBegin(GL_TRIANGLE_FAN);
        glNormal3f(0, 0, 1);
        glColor3f(1, 1, 1);
        glVertex3f(160, 120, 0);
        for (const Element& e : elements) {
            glColor4fv(e.colour);
            glNormal3fv(e.normal);
            glVertex3fv(e.position);
        }
        glEnd();
    }

    // Records are interleaved so the three client arrays can point into one vector with a stride
    // of sizeof(Element).
    struct Element {
        float position[3];
        float colour[4];
        float normal[3];
    };
    std::vector<Element> elements;
};

TEST_F(LitDrawing, AListAndClientArraysDrawWhatTheCallsDraw) {
    clear();
    calls();
    // Kept as the reference: the list replay and both array draws must reproduce it exactly.
    const std::vector<uint16_t> immediate = frame;
    std::set<uint16_t> colours(immediate.begin(), immediate.end());
    EXPECT_GT(colours.size(), 200u) << "lighting varies over the fan";

    glNewList(1, GL_COMPILE);
    calls();
    glEndList();
    clear();
    glCallList(1);
    EXPECT_TRUE(frame == immediate) << "replayed list";

    // The same fan from arrays, with the centre as element 0.
    std::vector<Element> records = elements;
    // Prepending moves the ring to indices 1 to 24, so drawing all 25 records in order repeats
    // calls() vertex for vertex.
    records.insert(records.begin(), Element{{160, 120, 0}, {1, 1, 1, 1}, {0, 0, 1}});
    const int stride = sizeof(Element);
    glVertexPointer(3, GL_FLOAT, stride, records[0].position);
    glColorPointer(4, GL_FLOAT, stride, records[0].colour);
    glNormalPointer(GL_FLOAT, stride, records[0].normal);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    clear();
    glDrawArrays(GL_TRIANGLE_FAN, 0, int(records.size()));
    EXPECT_TRUE(frame == immediate) << "client arrays";

    // Recorded, the arrays are read when the list runs.
    glNewList(2, GL_COMPILE);
    glDrawArrays(GL_TRIANGLE_FAN, 0, int(records.size()));
    glEndList();
    for (Element& r : records) r.normal[2] = -r.normal[2];
    clear();
    glCallList(2);
    EXPECT_FALSE(frame == immediate) << "normals turned away darken the fan";
    // Turning the normals back must give the reference frame again, so the list kept no data of
    // its own from compile time.
    for (Element& r : records) r.normal[2] = -r.normal[2];
    clear();
    glCallList(2);
    EXPECT_TRUE(frame == immediate) << "client arrays from a list";
}

}  // namespace
