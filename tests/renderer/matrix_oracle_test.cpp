// The matrix ops against an independent implementation of the same
// interface: Mesa's off-screen library, loaded privately with dlopen so that
// its C gl names and the renderer's own live side by side. Both are given
// the same calls; the three matrices they report must agree closely.
#include "renderer_fixture.h"

#include <dlfcn.h>

#include <cmath>
#include <functional>
#include <string>

// Allocations the oracle library keeps for itself are not the renderer's.
extern "C" const char* __lsan_default_suppressions() {
    // Each newline-separated leak: entry tells the leak sanitizer to ignore leaks whose stacks
    // pass through a module of that name.
    return "leak:libOSMesa\nleak:libgallium\nleak:libglapi\nleak:libLLVM\n";
}

namespace {

// The calls a scenario makes, bound either to the renderer or to Mesa.
struct MatrixCalls {
    // Modes and parameter names travel as int; the Mesa binding casts them to unsigned for its C
    // signatures.
    std::function<void(int)> matrixMode;
    std::function<void()> loadIdentity, pushMatrix, popMatrix;
    std::function<void(float, float, float, float)> rotate;
    std::function<void(float, float, float)> translate, scale;
    std::function<void(float, float, float, float, float, float)> frustum, ortho;
    std::function<void(const float*)> loadMatrix, multMatrix;
    // Fills 16 floats with the named matrix in column order, as glGetFloatv returns matrices.
    std::function<void(int, float*)> getFloats;
};

// Positional aggregate initialisation: the names must stay in MatrixCalls' member order, so
// loadIdentity, pushMatrix and popMatrix take the three after glMatrixMode, and translate and
// scale the two after glRotatef.
MatrixCalls rendererCalls() {
    return MatrixCalls{glMatrixMode, glLoadIdentity, glPushMatrix, glPopMatrix, glRotatef, glTranslatef, glScalef,
                       glFrustum,    glOrtho,        glLoadMatrixf, glMultMatrixf, glGetFloatv};
}

// Loads the off-screen library, makes an RGBA context with a 16-bit depth buffer current over a 4
// by 4 buffer, and binds its matrix functions into calls; ready becomes true only after every step
// succeeded.
class Mesa {
public:
    Mesa() {
        // Versioned sonames are tried before the unversioned name; RTLD_LOCAL keeps the library's
        // gl symbols out of the global namespace, so they do not bind in place of the renderer's.
        for (const char* name : {"libOSMesa.so.8", "libOSMesa.so.6", "libOSMesa.so"}) {
            handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (handle) break;
        }
        // Each early return leaves ready false, which the test reports through its assertion.
        if (!handle) return;
        auto create = symbol<void* (*)(unsigned, int, int, int, void*)>("OSMesaCreateContextExt");
        makeCurrent = symbol<unsigned char (*)(void*, void*, unsigned, int, int)>("OSMesaMakeCurrent");
        destroy = symbol<void (*)(void*)>("OSMesaDestroyContext");
        if (!create || !makeCurrent || !destroy) return;
        context = create(0x1908 /* RGBA */, 16, 0, 0, nullptr);
        // The context must be current before any matrix call runs; the 4 by 4 buffer only gives it
        // a target, since this test reads matrices, not pixels.
        if (!context || !makeCurrent(context, pixels, 0x1401 /* unsigned byte */, 4, 4)) return;

        auto mode = symbol<void (*)(unsigned)>("glMatrixMode");
        auto identity = symbol<void (*)()>("glLoadIdentity");
        auto push = symbol<void (*)()>("glPushMatrix");
        auto pop = symbol<void (*)()>("glPopMatrix");
        auto rotate = symbol<void (*)(float, float, float, float)>("glRotatef");
        auto translate = symbol<void (*)(float, float, float)>("glTranslatef");
        auto scale = symbol<void (*)(float, float, float)>("glScalef");
        auto frustum = symbol<void (*)(double, double, double, double, double, double)>("glFrustum");
        auto ortho = symbol<void (*)(double, double, double, double, double, double)>("glOrtho");
        auto load = symbol<void (*)(const float*)>("glLoadMatrixf");
        auto mult = symbol<void (*)(const float*)>("glMultMatrixf");
        auto get = symbol<void (*)(unsigned, float*)>("glGetFloatv");
        if (!mode || !identity || !push || !pop || !rotate || !translate || !scale || !frustum || !ortho || !load ||
            !mult || !get)
            return;
        // Lambdas adapt where signatures differ: int mode and pname become unsigned, and float
        // frustum and ortho bounds are widened to the doubles Mesa takes.
        calls = MatrixCalls{
            [mode](int m) { mode(static_cast<unsigned>(m)); },
            identity,
            push,
            pop,
            rotate,
            translate,
            scale,
            [frustum](float l, float r, float b, float t, float n, float f) { frustum(l, r, b, t, n, f); },
            [ortho](float l, float r, float b, float t, float n, float f) { ortho(l, r, b, t, n, f); },
            load,
            mult,
            [get](int pname, float* out) { get(static_cast<unsigned>(pname), out); },
        };
        ready = true;
    }

    // The library stays loaded: its own allocations outlive the context,
    // and the leak checker can only name their module while it is mapped.
    ~Mesa() {
        if (context) destroy(context);
    }

    bool ready = false;
    MatrixCalls calls;

private:
    template <typename F>
    F symbol(const char* name) {
        // dlsym gives null for a missing name, which the constructor checks before storing calls.
        return reinterpret_cast<F>(dlsym(handle, name));
    }

    void* handle = nullptr;
    void* context = nullptr;
    unsigned char (*makeCurrent)(void*, void*, unsigned, int, int) = nullptr;
    void (*destroy)(void*) = nullptr;
    // Four bytes per pixel for the 4 by 4 RGBA target; as a member it lives as long as the context
    // that draws into it.
    unsigned char pixels[4 * 4 * 4] = {};
};

// A named sequence of calls, run once on each implementation after all three matrices are reset to
// identity.
struct Scenario {
    const char* name;
    std::function<void(const MatrixCalls&)> run;
};

// Groups of four are columns, so the last four floats are the translation column (4, -3, 2) and
// the bottom row is (0, 0, 0, 1).
const float GENERAL[16] = {0.5f, 1.0f, -2.0f, 0.0f, 3.0f, 0.25f, 1.5f, 0.0f,
                           -1.0f, 2.0f, 0.75f, 0.0f, 4.0f, -3.0f, 2.0f, 1.0f};

const Scenario SCENARIOS[] = {
    {"frustum",
     [](const MatrixCalls& g) {
         g.matrixMode(GL_PROJECTION);
         g.frustum(-1.0f, 1.0f, -0.75f, 0.75f, 1.0f, 100.0f);
     }},
    {"asymmetric frustum times translation",
     [](const MatrixCalls& g) {
         g.matrixMode(GL_PROJECTION);
         g.frustum(-0.5f, 1.5f, -1.0f, 0.25f, 0.5f, 40.0f);
         g.translate(0.5f, -2.0f, -7.0f);
     }},
    {"ortho of the screen",
     [](const MatrixCalls& g) {
         g.matrixMode(GL_PROJECTION);
         g.ortho(0.0f, 320.0f, 240.0f, 0.0f, -1.0f, 1.0f);
     }},
    {"ortho with depth range",
     [](const MatrixCalls& g) {
         g.matrixMode(GL_PROJECTION);
         g.ortho(-8.0f, 12.0f, -3.0f, 5.0f, 2.0f, 50.0f);
     }},
    {"rotations about single axes",
     [](const MatrixCalls& g) {
         g.rotate(30.0f, 0.0f, 0.0f, 1.0f);
         g.rotate(-45.0f, 1.0f, 0.0f, 0.0f);
         g.rotate(120.0f, 0.0f, 2.0f, 0.0f);
         g.rotate(75.0f, 0.0f, -1.0f, 0.0f);
     }},
    {"rotations about mixed axes",
     [](const MatrixCalls& g) {
         g.rotate(37.0f, 1.0f, 2.0f, 3.0f);
         g.rotate(200.0f, -0.3f, 0.5f, 0.8f);
         g.rotate(-64.0f, 1.0f, 1.0f, 0.0f);
         // 1000 degrees is more than two full turns, so both must reduce large angles the same
         // way.
         g.rotate(1000.0f, 0.0f, 4.0f, -3.0f);
     }},
    {"model transform chain",
     [](const MatrixCalls& g) {
         g.translate(1.0f, 2.0f, 3.0f);
         g.rotate(45.0f, 0.0f, 1.0f, 0.0f);
         g.scale(2.0f, 0.5f, -1.5f);
         g.translate(-0.25f, 4.0f, 0.0f);
     }},
    {"push and pop",
     [](const MatrixCalls& g) {
         g.translate(3.0f, -1.0f, 2.0f);
         g.pushMatrix();
         g.rotate(90.0f, 1.0f, 0.0f, 0.0f);
         g.scale(5.0f, 5.0f, 5.0f);
         g.pushMatrix();
         // The identity is loaded onto the second pushed copy and discarded by the pop, so the x
         // rotation and the scale survive.
         g.loadIdentity();
         g.popMatrix();
         g.rotate(10.0f, 0.0f, 0.0f, 1.0f);
         g.popMatrix();
         g.rotate(20.0f, 0.0f, 1.0f, 1.0f);
     }},
    {"load and multiply in column order",
     [](const MatrixCalls& g) {
         g.loadMatrix(GENERAL);
         g.multMatrix(GENERAL);
         g.matrixMode(GL_TEXTURE);
         g.multMatrix(GENERAL);
         g.translate(0.5f, 0.5f, 0.0f);
     }},
    {"every stack at once",
     [](const MatrixCalls& g) {
         g.matrixMode(GL_PROJECTION);
         // This push leaves the projection stack one entry deep; the loop at the end of the test
         // pops it.
         g.pushMatrix();
         g.frustum(-2.0f, 2.0f, -1.5f, 1.5f, 3.0f, 300.0f);
         g.matrixMode(GL_TEXTURE);
         g.scale(0.5f, 2.0f, 1.0f);
         g.rotate(15.0f, 0.0f, 0.0f, 1.0f);
         g.matrixMode(GL_MODELVIEW);
         g.rotate(-33.0f, 0.2f, 0.9f, -0.4f);
         g.translate(0.0f, 0.0f, -10.0f);
     }},
};

class MatrixOracle : public RendererTest {};

TEST_F(MatrixOracle, MatricesAgreeWithMesa) {
    Mesa mesa;
    ASSERT_TRUE(mesa.ready) << "the off-screen library could not be loaded and set up";
    MatrixCalls ours = rendererCalls();
    const int stacks[3] = {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX};
    for (const Scenario& s : SCENARIOS) {
        // Both implementations get identical calls in the same order; the reset ends in modelview,
        // the mode a scenario acts on when it names none.
        for (MatrixCalls* g : {&ours, &mesa.calls}) {
            for (int mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
                g->matrixMode(mode);
                g->loadIdentity();
            }
            s.run(*g);
        }
        for (int stack : stacks) {
            float expected[16], actual[16];
            // Mesa's values are the reference, and the tolerance below scales with their size.
            mesa.calls.getFloats(stack, expected);
            ours.getFloats(stack, actual);
            for (int k = 0; k < 16; ++k) {
                // Fixed-point products floor and the reciprocal runs a unit
                // short; Mesa rounds in single precision. Both stay well
                // within this bound for entries of these sizes.
                double tolerance = 2e-5 * std::fmax(1.0, std::fabs(expected[k]));
                EXPECT_NEAR(actual[k], expected[k], tolerance) << s.name << ", matrix 0x" << std::hex << stack
                                                              << std::dec << ", entry " << k;
            }
        }
        // Leave both with balanced stacks for the next scenario.
        for (MatrixCalls* g : {&ours, &mesa.calls}) {
            // Only the projection stack can be left deep: "push and pop" balances its modelview
            // pushes, and "every stack at once" pushes projection once.
            g->matrixMode(GL_PROJECTION);
        }
        // Pops both while the renderer's projection stack is above its base; both received the
        // same pushes, so the counts match.
        while (c->matrix_stack_ptr[1] > c->matrix_stack[1]) {
            ours.popMatrix();
            mesa.calls.popMatrix();
        }
    }
}

}  // namespace
