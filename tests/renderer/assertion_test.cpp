// Misuse the renderer checks ends the process with the C library's
// assertion message; each case runs in a child process.
#include "renderer_fixture.h"

#include "renderer/op_handlers.h"

#include <csignal>
#include <functional>
#include <string>

namespace {

// Puts a backslash before each regex metacharacter so that module names, signatures and texts
// match literally. For example, "list.cpp" becomes "list\.cpp", and the parentheses and stars in
// signatures lose their meaning.
std::string escapeRegex(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (std::string(".[]{}()\\*+?|^$").find(ch) != std::string::npos) out += '\\';
        out += ch;
    }
    return out;
}

// "<program>: <module>:<line>: <signature>: Assertion `<text>' failed."
std::string assertionMessage(const std::string& module, const std::string& signature, const std::string& text) {
    // The pattern begins at the colon after the program name and accepts any line number. Only the
    // module, the signature and the checked text are pinned.
    return ": " + escapeRegex(module) + ":[0-9]+: " + escapeRegex(signature) + ": Assertion `" + escapeRegex(text) +
           "' failed\\.";
}

// A named misuse, run against the context, together with the module, function signature and
// condition that the abort message must show.
struct Case {
    const char* name;
    std::function<void(GLContext*)> misuse;
    const char* module;
    const char* signature;
    const char* text;
};

// Fills up to eight record cells with the given values and dispatches on the first cell read as an
// op code. The handler is reached straight from the table, so no API-level check runs before its
// own.
void runRecord(GLContext* c, std::initializer_list<int32_t> cells) {
    GLParam record[8] = {};
    int k = 0;
    for (int32_t v : cells) record[k++].i = v;
    opHandlers[record[0].op](c, record);
}

// Selection mode needs a buffer first. The buffer is static, so it is still valid after this
// function returns.
void enterSelection() {
    static unsigned int buffer[64];
    glSelectBuffer(64, buffer);
    glRenderMode(GL_SELECT);
}

// Each text is the condition as the message prints it, with macros already expanded, which is why
// some texts show sll shifts or __null.
const Case CASES[] = {
    {"new list with a bad mode", [](GLContext*) { glNewList(1, 0x1234); }, "list.cpp",
     "void glNewList(unsigned int, int)", "mode == GL_COMPILE || mode == GL_COMPILE_AND_EXECUTE"},
    {"nested new list",
     [](GLContext*) {
         glNewList(1, GL_COMPILE);
         // The second call finds compile_flag already set by the first.
         glNewList(2, GL_COMPILE);
     },
     "list.cpp", "void glNewList(unsigned int, int)", "c->compile_flag == 0"},
    {"end list without a list", [](GLContext*) { glEndList(); }, "list.cpp", "void glEndList()",
     "c->compile_flag == 1"},
    {"EndList executed", [](GLContext* c) { runRecord(c, {OP_EndList}); }, "list.cpp",
     "void glopEndList(GLContext*, GLParam*)", "0"},
    {"NextBuffer executed", [](GLContext* c) { runRecord(c, {OP_NextBuffer, 0}); }, "list.cpp",
     "void glopNextBuffer(GLContext*, GLParam*)", "0"},
    {"32nd modelview push",
     [](GLContext*) {
         // The first 31 pushes pass the depth check and the 32nd fails it.
         for (int i = 0; i < 32; ++i) glPushMatrix();
     },
     "matrix_ops.cpp", "void glopPushMatrix(GLContext*, GLParam*)",
     "(c->matrix_stack_ptr[n] - c->matrix_stack[n] + 1 ) < c->matrix_stack_depth_max[n]"},
    {"8th projection push",
     [](GLContext*) {
         glMatrixMode(GL_PROJECTION);
         // The projection stack is checked by the same condition but fails at the 8th push.
         for (int i = 0; i < 8; ++i) glPushMatrix();
     },
     "matrix_ops.cpp", "void glopPushMatrix(GLContext*, GLParam*)",
     "(c->matrix_stack_ptr[n] - c->matrix_stack[n] + 1 ) < c->matrix_stack_depth_max[n]"},
    {"pop of the last matrix", [](GLContext*) { glPopMatrix(); }, "matrix_ops.cpp",
     "void glopPopMatrix(GLContext*, GLParam*)", "c->matrix_stack_ptr[n] > c->matrix_stack[n]"},
    {"unknown matrix mode", [](GLContext*) { glMatrixMode(0x1234); }, "matrix_ops.cpp",
     "void glopMatrixMode(GLContext*, GLParam*)", "0"},
    {"shade model", [](GLContext*) { glShadeModel(5); }, "api.cpp", "void glShadeModel(int)",
     "mode == GL_FLAT || mode == GL_SMOOTH"},
    {"cull face", [](GLContext*) { glCullFace(5); }, "api.cpp", "void glCullFace(int)",
     "mode == GL_BACK || mode == GL_FRONT || mode == GL_FRONT_AND_BACK"},
    {"front face", [](GLContext*) { glFrontFace(5); }, "api.cpp", "void glFrontFace(int)",
     "mode == GL_CCW || mode == GL_CW"},
    {"polygon mode face", [](GLContext*) { glPolygonMode(5, GL_FILL); }, "api.cpp", "void glPolygonMode(int, int)",
     "face == GL_BACK || face == GL_FRONT || face == GL_FRONT_AND_BACK"},
    {"polygon mode mode", [](GLContext*) { glPolygonMode(GL_FRONT, 5); }, "api.cpp", "void glPolygonMode(int, int)",
     "mode == GL_POINT || mode == GL_LINE || mode==GL_FILL"},
    {"polygon mode record", [](GLContext* c) { runRecord(c, {OP_PolygonMode, 5, GL_FILL}); }, "misc.cpp",
     "void glopPolygonMode(GLContext*, GLParam*)", "0"},
    {"material face",
     [](GLContext*) {
         float v[4] = {};
         glMaterialfv(5, GL_DIFFUSE, v);
     },
     "api.cpp", "void glMaterialfv(int, int, const float*)",
     "mode == GL_FRONT || mode == GL_BACK || mode==GL_FRONT_AND_BACK"},
    {"material pname", [](GLContext*) { glMaterialf(GL_FRONT, 0x1234, 1); }, "light.cpp",
     "void glopMaterial(GLContext*, GLParam*)", "0"},
    {"colour material with a mode that is no colour",
     [](GLContext*) {
         // GL_POSITION is accepted when it is set here. The check fires only once colour material
         // is enabled and a colour call reaches glopMaterial.
         glColorMaterial(GL_FRONT, GL_POSITION);
         glEnable(GL_COLOR_MATERIAL);
         glColor3f(1, 0, 0);
     },
     "light.cpp", "void glopMaterial(GLContext*, GLParam*)", "0"},
    {"light number", [](GLContext*) { glLightf(GL_LIGHT0 + 16, GL_SPOT_EXPONENT, 1); }, "light.cpp",
     "void glopLight(GLContext*, GLParam*)", "light >= GL_LIGHT0 && light < GL_LIGHT0+16"},
    {"spot cutoff 91", [](GLContext*) { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 91); }, "light.cpp",
     "void glopLight(GLContext*, GLParam*)",
     "(a) == (tmp180) || ((a)>=((((sll) (0)) << 32)) && (a)<=((((sll) (90)) << 32)))"},
    {"light pname", [](GLContext*) { glLightf(GL_LIGHT0, 0x1234, 1); }, "light.cpp",
     "void glopLight(GLContext*, GLParam*)", "0"},
    {"bind target", [](GLContext*) { glBindTexture(0x1234, 1); }, "texture.cpp",
     "void glopBindTexture(GLContext*, GLParam*)", "target == GL_TEXTURE_2D && texture >= 0"},
    {"bind negative handle", [](GLContext*) { glBindTexture(GL_TEXTURE_2D, -1); }, "texture.cpp",
     "void glopBindTexture(GLContext*, GLParam*)", "target == GL_TEXTURE_2D && texture >= 0"},
    {"selection without a buffer", [](GLContext*) { glRenderMode(GL_SELECT); }, "select.cpp",
     "int glRenderMode(int)", "c->select_buffer != __null"},
    {"unknown render mode", [](GLContext*) { glRenderMode(0x1234); }, "select.cpp", "int glRenderMode(int)", "0"},
    {"leaving an unknown render mode",
     [](GLContext* c) {
         // render_mode is set directly so that leaving selection finds a mode it does not handle.
         c->render_mode = 0x1234;
         glRenderMode(GL_RENDER);
     },
     "select.cpp", "int glRenderMode(int)", "0"},
    {"select buffer during selection",
     [](GLContext*) {
         enterSelection();
         // Replacing the buffer is refused while selection is active.
         glSelectBuffer(4, nullptr);
     },
     "select.cpp", "void glSelectBuffer(int, unsigned int*)", "c->render_mode != GL_SELECT"},
    {"65th name",
     [](GLContext*) {
         enterSelection();
         // 64 names pass the check and the 65th push fails it.
         for (int i = 0; i < 65; ++i) glPushName(i);
     },
     "select.cpp", "void glopPushName(GLContext*, GLParam*)", "c->name_stack_size<64"},
    {"pop of no name",
     [](GLContext*) {
         enterSelection();
         // The name stack starts empty on entering selection, so popping fails at once.
         glPopName();
     },
     "select.cpp", "void glopPopName(GLContext*, GLParam*)", "c->name_stack_size>0"},
    {"load of no name",
     [](GLContext*) {
         enterSelection();
         // Loading a name also needs a name already on the stack.
         glLoadName(3);
     },
     "select.cpp", "void glopLoadName(GLContext*, GLParam*)", "c->name_stack_size>0"},
    {"begin inside a begin",
     [](GLContext*) {
         glBegin(GL_TRIANGLES);
         glBegin(GL_TRIANGLES);
     },
     "pipeline.cpp", "void glopBegin(GLContext*, GLParam*)", "c->in_begin == 0"},
    {"vertex outside a begin", [](GLContext*) { glVertex2f(0, 0); }, "pipeline.cpp",
     "void glopVertex(GLContext*, GLParam*)", "c->in_begin != 0"},
    {"end outside a begin", [](GLContext*) { glEnd(); }, "pipeline.cpp", "void glopEnd(GLContext*, GLParam*)",
     "c->in_begin == 1"},
    {"replayed vertex outside a begin",
     [](GLContext*) {
         // Compiling only records the vertex. The check fires when glCallList replays it outside
         // any begin.
         glNewList(4, GL_COMPILE);
         glVertex3f(1, 2, 3);
         glEndList();
         glCallList(4);
     },
     "pipeline.cpp", "void glopVertex(GLContext*, GLParam*)", "c->in_begin != 0"},
    {"enable of an unknown array", [](GLContext*) { glEnableClientState(GL_VERTEX_ARRAY + 100); }, "api.cpp",
     "void glEnableClientState(GLenum)", "0"},
    {"disable of an unknown array", [](GLContext*) { glDisableClientState(0); }, "api.cpp",
     "void glDisableClientState(GLenum)", "0"},
    {"vertex pointer of bytes", [](GLContext*) { glVertexPointer(3, GL_UNSIGNED_BYTE, 0, nullptr); }, "api.cpp",
     "void glVertexPointer(GLint, GLenum, GLsizei, const GLvoid*)", "type == GL_FLOAT"},
    {"normal pointer of bytes", [](GLContext*) { glNormalPointer(GL_UNSIGNED_BYTE, 0, nullptr); }, "api.cpp",
     "void glNormalPointer(GLenum, GLsizei, const GLvoid*)", "type == GL_FLOAT"},
    {"texture coordinate pointer of bytes", [](GLContext*) { glTexCoordPointer(2, GL_UNSIGNED_BYTE, 0, nullptr); },
     "api.cpp", "void glTexCoordPointer(GLint, GLenum, GLsizei, const GLvoid*)", "type == GL_FLOAT"},
};

class Assertions : public RendererTest {};

TEST_F(Assertions, PrintTheCheckedTextAndAbort) {
    for (const Case& k : CASES) {
        // The context lives in the shared upper-memory window, so what the
        // child changed before it died is seen here: start each case anew.
        releaseScreenContext();
        // A fresh context is created for each case so that no earlier case's state carries over.
        createScreenContext(WIDTH, HEIGHT, frame.data());
        // The new context replaces the old one, so c must be read again before the misuse uses it.
        c = currentContext;
        // The child process runs the misuse and must die by SIGABRT, with stderr matching the
        // expected message.
        EXPECT_EXIT(k.misuse(c), testing::KilledBySignal(SIGABRT), assertionMessage(k.module, k.signature, k.text))
            << k.name;
    }
}

TEST_F(Assertions, ReplayedRecordsAreCheckedToo) {
    // Compiling records the 32 pushes without running them, which the stack pointer check just
    // below confirms.
    glNewList(3, GL_COMPILE);
    for (int i = 0; i < 32; ++i) glPushMatrix();
    glEndList();
    EXPECT_EQ(c->matrix_stack_ptr[0], c->matrix_stack[0]);
    // Replaying runs each push through glopPushMatrix, which aborts at the 32nd.
    EXPECT_EXIT(glCallList(3), testing::KilledBySignal(SIGABRT),
                assertionMessage("matrix_ops.cpp", "void glopPushMatrix(GLContext*, GLParam*)",
                                 "(c->matrix_stack_ptr[n] - c->matrix_stack[n] + 1 ) < c->matrix_stack_depth_max[n]"));
}

}  // namespace
