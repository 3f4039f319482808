// The scene state's transform stack against Mesa given the equivalent GL
// matrix calls: the folded matrix itself, and the renderer's modelview after
// a draw's push, multiply and pop under a camera.
#include "engine3d/matrix4f.h"
#include "renderer/gl.h"
#include "tests/engine3d/matrix_expect.h"
#include "tests/engine3d/scene_fixture.h"
#include "tests/renderer/mesa_gl.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A column-major affine matrix in GL's layout: the last row is 0 0 0 1, elements 12 to 14 hold the
// translation (4, -3, 2), and the upper 3x3 is neither orthogonal nor uniform, so order mistakes
// show.
const float GENERAL[16] = {0.5f, 1.0f, -2.0f, 0.0f, 3.0f, 0.25f, 1.5f, 0.0f,
                           -1.0f, 2.0f, 0.75f, 0.0f, 4.0f, -3.0f, 2.0f, 1.0f};

// A step of a scenario: what the program does to the scene state, and
// what Mesa is given for the same effect; `check` marks a draw, after which
// the matrices are compared.
struct Step {
    std::function<void(Vantrel3D&)> ours;
    std::function<void(MesaGl&)> mesa;
    bool check = false;
};

struct Scenario {
    std::string name;
    std::vector<Step> steps;
};

// Both actions are no-ops; only `check` is set, so the comparison runs on whatever state the
// earlier steps left.
Step draw() { return Step{[](Vantrel3D&) {}, [](MesaGl&) {}, true}; }

// Mesa's full modelview in column-major order, the camera translation included.
Matrix mesaModelview(MesaGl& m) {
    Matrix out(16);
    m.GetFloatv(GL_MODELVIEW_MATRIX, out.data());
    return out;
}

// translate, scale and rotate make the same call on both sides; `ours` and `mesa` act on one side
// only, for cases where the scene's order or skipping differs from plain GL calls.
std::vector<Scenario> scenarios() {
    auto translate = [](float x, float y, float z) {
        return Step{[=](Vantrel3D& s) { s.translate(x, y, z); }, [=](MesaGl& m) { m.Translatef(x, y, z); }};
    };
    auto scale = [](float x, float y, float z) {
        return Step{[=](Vantrel3D& s) { s.scale(x, y, z); }, [=](MesaGl& m) { m.Scalef(x, y, z); }};
    };
    // A rotation Mesa applies at once, for the entry's last (or only) one.
    auto rotate = [](float a, float x, float y, float z) {
        return Step{[=](Vantrel3D& s) { s.rotate(a, x, y, z); }, [=](MesaGl& m) { m.Rotatef(a, x, y, z); }};
    };
    auto ours = [](std::function<void(Vantrel3D&)> f) { return Step{std::move(f), [](MesaGl&) {}}; };
    auto mesa = [](std::function<void(MesaGl&)> f) { return Step{[](Vantrel3D&) {}, std::move(f)}; };
    return {
        {"translate, rotate about y, draw: rotated first, then moved",
         {translate(1, 0, 0), rotate(90, 0, 1, 0), draw()}},
        {"principal axes keep their sign and drop their length",
         {rotate(30, 0, 0, -5), draw()}},
        {"negative x axis", {rotate(40, -3, 0, 0), draw()}},
        {"negative y axis", {rotate(50, 0, -0.25f, 0), draw()}},
        {"diagonal axis is normalised", {rotate(90, 1, 1, 0), draw()}},
        // Scaled first, rotated, then moved, whatever the order given.
        {"general axis with a translation and a scale",
         {ours([](Vantrel3D& s) {
              s.translate(1, -2, 3);
              s.scale(2, 3, 0.5f);
              s.rotate(-75, 0.3f, -0.8f, 2);
          }),
          mesa([](MesaGl& m) {
              // GL post-multiplies, so a vertex is scaled, rotated, then moved, which is the order
              // the scene's fold gives whatever order the calls came in.
              m.Translatef(1, -2, 3);
              m.Rotatef(-75, 0.3f, -0.8f, 2);
              m.Scalef(2, 3, 0.5f);
          }),
          draw()}},
        // The fold applies the rotations given first last: Mesa is given
        // them in reverse.
        {"rotations apply in the order given",
         {ours([](Vantrel3D& s) {
              s.rotate(30, 1, 0, 0);
              s.rotate(45, 0, 1, 0);
              s.rotate(60, 0, 0, 1);
          }),
          mesa([](MesaGl& m) {
              // With post-multiplication a vertex meets the last call first, so the x rotation
              // acts first, as in the scene calls.
              m.Rotatef(60, 0, 0, 1);
              m.Rotatef(45, 0, 1, 0);
              m.Rotatef(30, 1, 0, 0);
          }),
          draw()}},
        {"an axis of no length is skipped", {translate(0, 0, 2), ours([](Vantrel3D& s) { s.rotate(30, 0, 0, 0); }), draw()}},
        {"an axis of NaN length is skipped",
         {ours([](Vantrel3D& s) { s.rotate(30, NAN, 1, 0); }), draw()}},
        {"the 17th rotation is ignored",
         {ours([](Vantrel3D& s) {
              // Only 16 rotations of 10 degrees are kept, so Mesa gets 16 x 10 = 160.
              for (int i = 0; i < 17; ++i) s.rotate(10, 0, 0, 1);
          }),
          mesa([](MesaGl& m) { m.Rotatef(160, 0, 0, 1); }), draw()}},
        {"translate then scale keeps both", {translate(1, 2, 3), scale(2, 2, 2), draw()}},
        {"a second translate restarts the entry",
         {ours([](Vantrel3D& s) {
              // The later translate(1, 0, 0) discards this translation, the rotation and the
              // pending matrix, so Mesa sees only that translate.
              s.translate(5, 5, 5);
              s.rotate(45, 0, 0, 1);
              s.multMatrix(GENERAL);
          }),
          translate(1, 0, 0), draw()}},
        {"pending matrices come before the translation",
         {ours([](Vantrel3D& s) {
              s.translate(1, 2, 3);
              s.multMatrix(GENERAL);
          }),
          mesa([](MesaGl& m) {
              // Mesa gets GENERAL outermost, so a vertex is rotated by the following step, then
              // moved, then taken through GENERAL.
              m.MultMatrixf(GENERAL);
              m.Translatef(1, 2, 3);
          }),
          rotate(20, 0, 1, 0), draw()}},
        // The fold starts from the parent: a rotation after a draw does not
        // repeat the translation.
        {"translate, draw, rotate, draw", {translate(1, 0, 0), draw(), rotate(90, 0, 1, 0), draw()}},
        {"translate, draw, matrix, draw",
         {translate(0, 2, 0), draw(), ours([](Vantrel3D& s) { s.multMatrix(GENERAL); }),
          mesa([](MesaGl& m) {
              // Mesa's stack already holds translate(0, 2, 0), so it is rebuilt from the camera to
              // put the pending matrix outside the translation.
              m.LoadIdentity();
              m.Translatef(0, 0, -5);
              m.MultMatrixf(GENERAL);
              m.Translatef(0, 2, 0);
          }),
          draw()}},
        {"a child folds onto its parent, a pop returns to it",
         {translate(1, 0, 0), rotate(30, 0, 0, 1), ours([](Vantrel3D& s) { s.pushTransform(); }),
          mesa([](MesaGl& m) { m.PushMatrix(); }), translate(0, 2, 0), draw(), rotate(45, 1, 0, 0), draw(), ours([](Vantrel3D& s) { s.popTransform(); }),
          mesa([](MesaGl& m) { m.PopMatrix(); }), draw()}},
        {"a pop at the bottom resets entry 0",
         {translate(3, 0, 0), rotate(30, 0, 1, 0), draw(), ours([](Vantrel3D& s) { s.popTransform(); }),
          mesa([](MesaGl& m) {
              // The bottom pop leaves entry 0 as the identity, so Mesa keeps only the camera.
              m.LoadIdentity();
              m.Translatef(0, 0, -5);
          }),
          draw()}},
        {"a push past 16 entries is ignored",
         {ours([](Vantrel3D& s) {
              // Each of the 16 entries ends with one unit x translation: pushes past the top are
              // ignored, and every later translate restarts the top entry, which is why Mesa gets
              // 16 in all.
              for (int i = 0; i < 20; ++i) {
                  s.translate(1, 0, 0);
                  s.pushTransform();
              }
          }),
          mesa([](MesaGl& m) { m.Translatef(16, 0, 0); }), draw(),
          // The top entry still takes transforms, restarted from its parent.
          ours([](Vantrel3D& s) { s.translate(0, 1, 0); }), mesa([](MesaGl& m) { m.Translatef(-1, 1, 0); }),
          draw()}},
    };
}

class TransformStackTest : public SceneTest {};

TEST_F(TransformStackTest, FoldedMatricesMatchMesa) {
    // A 4 x 4 off-screen context; only its matrix state is read.
    MesaGl mesa(4, 4);
    ASSERT_TRUE(mesa.ready()) << "the off-screen library could not be loaded and set up";
    for (const Scenario& sc : scenarios()) {
        SCOPED_TRACE(sc.name);
        // Setup restarts the stack at depth 0 with the identity entry, so scenarios do not leak
        // into each other.
        scene->setup3d(1, 100, 60);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -5);  // a camera under the object transforms
        mesa.MatrixMode(GL_MODELVIEW);
        mesa.LoadIdentity();
        mesa.Translatef(0, 0, -5);
        int draws = 0;
        for (const Step& step : sc.steps) {
            step.ours(*scene);
            step.mesa(mesa);
            if (!step.check) continue;
            SCOPED_TRACE("draw " + std::to_string(++draws));
            // Mesa's matrix with the camera taken off, against the fold.
            Matrix withCamera = mesaModelview(mesa);
            // uncamera is translate(0, 0, 5), the camera's inverse; multiplied on the left it
            // leaves only the object transforms, e.g. the camera's -5 in element 14 becomes 0.
            Matrix local(16);
            float uncamera[16];
            identity4f(uncamera);
            uncamera[14] = 5;
            multiply4f(uncamera, withCamera.data(), local.data());
            const float* folded = scene->currentMatrix();
            EXPECT_TRUE(matricesNear(Matrix(folded, folded + 16), local, 1e-5f));

            // The push and pop keep the camera-only modelview for the next draw; applyTransform
            // multiplies the fold onto it. The looser tolerance allows for rounding through the
            // camera product.
            glPushMatrix();
            scene->applyTransform();
            EXPECT_TRUE(matricesNear(rendererMatrix(GL_MODELVIEW_MATRIX), withCamera, 1e-4f));
            glPopMatrix();
        }
        // A scenario without a draw would compare nothing and pass silently.
        EXPECT_GT(draws, 0);
    }
}

TEST_F(TransformStackTest, EntryBookkeeping) {
    scene->setup3d(1, 100, 60);
    TransformEntry& e = scene->transforms[0];
    // A fresh entry is marked clean.
    EXPECT_EQ(e.clean, 1);

    for (int i = 0; i < 16; ++i) scene->rotate(10, 0, 0, 1);
    // The 16 rotations fill the entry; flattening first shows that the later rotation is dropped,
    // not merely postponed.
    scene->flattenTransform();
    EXPECT_EQ(e.rotationCount, 16);
    scene->rotate(10, 0, 0, 1);
    EXPECT_EQ(e.rotationCount, 16);
    EXPECT_EQ(e.clean, 0) << "an ignored rotation still marks the entry";

    // The pending matrices are capped at 16, like the rotations.
    for (int i = 0; i < 17; ++i) scene->multMatrix(GENERAL);
    EXPECT_EQ(e.pendingCount, 16);

    // A translate restarts the entry, clearing both counts.
    scene->translate(1, 0, 0);
    EXPECT_EQ(e.rotationCount, 0);
    EXPECT_EQ(e.pendingCount, 0);

    // Pushes stop at TRANSFORM_DEPTH - 1; pops stop at 0, where the last pop resets entry 0 to
    // zero translation, unit scale and clean.
    for (int i = 0; i < 20; ++i) scene->pushTransform();
    EXPECT_EQ(scene->transformDepth, TRANSFORM_DEPTH - 1);
    for (int i = 0; i < 20; ++i) scene->popTransform();
    EXPECT_EQ(scene->transformDepth, 0);
    EXPECT_EQ(e.translation[0], 0.0f);
    EXPECT_EQ(e.scale[0], 1.0f);
    EXPECT_EQ(e.clean, 1);

    // A setup and a camera both leave depth 0 and the identity entry.
    scene->pushTransform();
    scene->translate(4, 0, 0);
    // Called at depth 1 with a translation pending, the camera still leaves depth 0 and an
    // identity current matrix.
    scene->setCamera(0, 0, 10, 0, 0, 0);
    EXPECT_EQ(scene->transformDepth, 0);
    const float* m = scene->currentMatrix();
    EXPECT_EQ(Matrix(m, m + 16), identityMatrix());
}

}  // namespace
