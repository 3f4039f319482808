/*
 * Checks display lists and the context's lifetime. Recording appends op records, each an op cell
 * followed by its parameter cells, to a chain of OpBlocks. When a record would not end by cell
 * 509, the block ends with OP_NextBuffer and a pointer to the next block, and glCallList replays
 * the cells in order up to OP_EndList. Further tests cover op printing to stderr, name generation
 * and deletion, out-of-range and self-calling lists, and running out of upper memory. They also
 * cover releasing everything when a frame buffer context is deleted.
 */
#include "renderer_fixture.h"

#include "runtime/gp2x/upper_memory.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr sll ONE = FIXED_ONE;

class DisplayLists : public RendererTest {
protected:
    // A translation's x lands in row 0, column 3 of the matrix on top of stack 0.
    sll translationX() { return top(0)->m[0][3]; }
    // Only valid for a list that has been defined.
    OpBlock* firstBlock(int list) { return c->list_table[list]->first; }
};

// Compiling leaves the matrix and shade model alone, and glEndList returns the flags to plain
// execution.
TEST_F(DisplayLists, CompileRecordsWithoutExecutingAndReplaysOnEveryCall) {
    glNewList(5, GL_COMPILE);
    glTranslatef(2, 0, 0);
    glShadeModel(GL_FLAT);
    glEndList();
    EXPECT_EQ(translationX(), 0);
    EXPECT_EQ(c->shade_model, GL_SMOOTH);
    EXPECT_EQ(c->execute_flag, 1);
    EXPECT_EQ(c->compile_flag, 0);

    // Every call applies the records again, so the x translation goes to 2 and then to 4.
    glCallList(5);
    EXPECT_EQ(translationX(), 2 * ONE);
    EXPECT_EQ(c->shade_model, GL_FLAT);
    glCallList(5);
    EXPECT_EQ(translationX(), 4 * ONE);

    // The block holds the records in order, then EndList.
    GLParam* cells = firstBlock(5)->cells;
    // Translate takes 4 cells, its op and three values (cells 0 to 3), and ShadeModel takes two
    // (cells 4 and 5), so EndList sits at cell 6.
    EXPECT_EQ(cells[0].op, OP_Translate);
    EXPECT_EQ(cells[1].f, 2 * ONE);
    EXPECT_EQ(cells[4].op, OP_ShadeModel);
    EXPECT_EQ(cells[6].op, OP_EndList);
}

// Compile and execute applies the translate at once and again on each call, giving 1 and then 2.
TEST_F(DisplayLists, CompileAndExecuteChangesStateAtOnceAndAgainOnCall) {
    glNewList(7, GL_COMPILE_AND_EXECUTE);
    glTranslatef(1, 0, 0);
    EXPECT_EQ(translationX(), ONE);
    glEndList();
    glCallList(7);
    EXPECT_EQ(translationX(), 2 * ONE);
}

// An empty list holds only EndList, and calling it leaves the identity.
TEST_F(DisplayLists, EmptyListsAndReplacedLists) {
    glNewList(2, GL_COMPILE);
    glEndList();
    EXPECT_EQ(firstBlock(2)->cells[0].op, OP_EndList);
    glCallList(2);
    EXPECT_EQ(matrixIsIdentity(top(0)), 1);

    // Compiling into a name already in use replaces the old records, so only the second
    // translation of 1 runs.
    glNewList(2, GL_COMPILE);
    glTranslatef(5, 0, 0);
    glEndList();
    glNewList(2, GL_COMPILE);
    glTranslatef(1, 0, 0);
    glEndList();
    glCallList(2);
    EXPECT_EQ(translationX(), ONE);
}

// A block has cells 0 to 511, and the last two hold OP_NextBuffer and the pointer to the following
// block, so every record must end by cell 509.
TEST_F(DisplayLists, ARecordThatWouldPassCell510MovesToANewBlock) {
    glNewList(1, GL_COMPILE);
    for (int i = 0; i < 127; ++i) glTranslatef(1, 0, 0);  // 4 cells each: 508
    EXPECT_EQ(c->compile_index, 508);
    glShadeModel(GL_FLAT);  // ends at cell 509: stays
    EXPECT_EQ(c->compile_index, 510);
    OpBlock* first = firstBlock(1);
    EXPECT_EQ(c->compile_block, first);
    glCullFace(GL_FRONT);  // would end at cell 511: moves
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(c->compile_block, first->next);
    EXPECT_EQ(first->cells[510].op, OP_NextBuffer);
    EXPECT_EQ(first->cells[511].p, first->next);
    EXPECT_EQ(first->next->cells[0].op, OP_CullFace);
    // A long record crosses as a whole too.
    for (int i = 0; i < 29; ++i) glRotatef(0, 0, 0, 1);  // 2 + 29 x 5 = 147
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};
    // After CullFace (cells 0 and 1) and 29 rotates the index is 147. Then 21 matrices of 17 cells
    // reach 147 + 357 = 504, and the 22nd would end at 520.
    for (int i = 0; i < 22; ++i) glMultMatrixf(m);  // 17 cells each; the 22nd crosses at 504
    glEndList();

    int blocks = 0;
    for (OpBlock* b = first; b; b = b->next) ++blocks;
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(first->next->cells[504].op, OP_NextBuffer);
    EXPECT_EQ(first->next->next->cells[0].op, OP_MultMatrix);
    glCallList(1);
    EXPECT_EQ(translationX(), 127 * ONE);
    // Each matrix adds 3 to y, held in element 13 of the column-major array, so 22 of them give
    // 66.
    EXPECT_EQ(top(0)->m[1][3], 66 * ONE);
    EXPECT_EQ(c->shade_model, GL_FLAT);
    EXPECT_EQ(c->cull_face_mode, GL_FRONT);
}

TEST_F(DisplayLists, PrintingShowsEachIssuedRecordOnceWithItsFormat) {
    struct {
        const char* name;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"white", [] { glColor4f(1, 1, 1, 1); }, "glColor \"1 1 1 1 64512 65024 64512\"\n"},
        {"transparent black", [] { glColor4f(0, 0, 0, 0); }, "glColor \"0 0 0 0 1024 512 1024\"\n"},
        {"translate", [] { glTranslatef(1, 2.5f, -3); }, "glTranslate \"1 2.5 -3\"\n"},
        {"identity", [] { glLoadIdentity(); }, "glLoadIdentity \"\"\n"},
        {"enable", [] { glEnable(GL_LIGHTING); }, "glEnableDisable \"2896 1\"\n"},
        {"viewport", [] { glViewport(1, 2, 30, 40); }, "glViewport \"1 2 30 40\"\n"},
        {"material", [] { glMaterialf(GL_FRONT, GL_SHININESS, 0.5f); }, "glMaterial \"1028 5633 0.5 0 0 0\"\n"},
        {"texture parameter", [] { glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, 10497.9f); },
         "glTexParameter \"3553 10242 10497 0 0 0 0\"\n"},
        {"call list", [] { glCallList(900); }, "glCallList \"900\"\n"},
    };
    // With printing on, each case's stderr is captured on its own. The float 10497.9 passed as the
    // texture parameter prints as 10497, and the material's single value is followed by zeros.
    setOpPrinting(1);
    for (auto& k : cases) {
        testing::internal::CaptureStderr();
        k.call();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.text) << k.name;
    }

    // Compiled records print once when issued, replayed ones not at all.
    testing::internal::CaptureStderr();
    // glScale prints while it is compiled and glCallList prints as it runs, but the scale replayed
    // by the call prints nothing.
    glNewList(3, GL_COMPILE);
    glScalef(2, 2, 2);
    glEndList();
    glCallList(3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "glScale \"2 2 2\"\nglCallList \"3\"\n");
    setOpPrinting(0);
}

TEST_F(DisplayLists, GenerateDeleteAndQueryNames) {
    // A zero or negative count gets 0.
    EXPECT_EQ(glGenLists(0), 0);
    EXPECT_EQ(glGenLists(-2), 0);
    // Slot 0 is never handed out.
    EXPECT_EQ(glGenLists(3), 1);
    for (unsigned n : {1u, 2u, 3u}) EXPECT_EQ(glIsList(n), 1) << n;
    EXPECT_EQ(glIsList(0), 0);
    EXPECT_EQ(glIsList(4), 0);
    EXPECT_EQ(glIsList(100000), 0);

    glNewList(6, GL_COMPILE);
    glEndList();
    // A run of 2 free slots: 4 and 5.
    EXPECT_EQ(glGenLists(2), 4);
    // No run of 1023 free names is found, which gives 0.
    EXPECT_EQ(glGenLists(1023), 0);

    glDeleteLists(2, 10);  // 7 .. 11 are undefined
    for (unsigned n = 2; n <= 6; ++n) EXPECT_EQ(glIsList(n), 0) << n;
    EXPECT_EQ(glIsList(1), 1);
    glDeleteLists(-5, 3000);  // outside the table: skipped
    // The part of the range that lies inside the table is still deleted, so list 1 goes.
    EXPECT_EQ(glIsList(1), 0);
}

TEST_F(DisplayLists, NumbersOutsideTheTableAndUndefinedListsAreIgnored) {
    // Name 5000 lies outside the table. Compile and execute still applies the translate once, but
    // nothing is kept, and calls to 5000, -1 or the undefined 77 do nothing.
    glNewList(5000, GL_COMPILE_AND_EXECUTE);
    glTranslatef(1, 0, 0);
    glEndList();
    EXPECT_EQ(translationX(), ONE);
    EXPECT_EQ(glIsList(5000), 0);
    glCallList(5000);
    glCallList(-1);
    glCallList(77);
    EXPECT_EQ(translationX(), ONE);

    // Compiling only, into a name outside the table, neither runs nor keeps anything.
    glNewList(4000, GL_COMPILE);
    glTranslatef(1, 0, 0);
    glEndList();
    EXPECT_EQ(translationX(), ONE);
}

// The list calls itself while running. Replay stops at a depth of 64, so the translate applies 64
// times, the depth counter returns to 0 and a warning is printed.
TEST_F(DisplayLists, SelfCallingListsStopSixtyFourLevelsDeep) {
    glNewList(9, GL_COMPILE);
    glTranslatef(1, 0, 0);
    glCallList(9);
    glEndList();
    testing::internal::CaptureStderr();
    glCallList(9);
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(translationX(), 64 * ONE);
    EXPECT_EQ(c->list_call_depth, 0);
    EXPECT_NE(warning.find("list 9 not called"), std::string::npos) << warning;
}

TEST_F(DisplayLists, TheListBeingCompiledSurvivesDeletionAndRunsWhatItHasSoFar) {
    // Deleting the list being compiled leaves it defined. The call made during compilation runs
    // the one translate recorded so far, on top of the one already executed, giving 2, and the
    // call itself is recorded as well.
    glNewList(4, GL_COMPILE_AND_EXECUTE);
    glTranslatef(1, 0, 0);
    glDeleteLists(4, 1);
    EXPECT_EQ(glIsList(4), 1);
    glCallList(4);  // runs the one record compiled so far
    EXPECT_EQ(translationX(), 2 * ONE);
    glEndList();
    glCallList(4);
    // The compiled CallList now calls the list itself, which stops at depth.
    EXPECT_GT(translationX(), 2 * ONE);
}

TEST_F(DisplayLists, RunningOutOfMemoryWhileCompilingDropsRecordsWithAWarning) {
    // The first block already exists from glNewList. Upper memory is then exhausted by taking
    // blocks of halving sizes down to UPPER_BLOCK_SIZE, with stdout captured and discarded. 127
    // translates fill the first block to cell 508, as in the block test, and the other 3 need a
    // new block that cannot be had, so they are dropped.
    glNewList(1, GL_COMPILE);
    std::vector<void*> taken;
    testing::internal::CaptureStdout();
    for (uint32_t size = UPPER_WINDOW_SIZE / 2; size >= UPPER_BLOCK_SIZE; size /= 2)
        for (void* p; (p = UpperMalloc(size)) != nullptr;) taken.push_back(p);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 130; ++i) glTranslatef(1, 0, 0);
    std::string warnings = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    for (void* p : taken) UpperFree(p);
    glEndList();
    EXPECT_NE(warnings.find("record dropped"), std::string::npos);
    glCallList(1);
    EXPECT_EQ(translationX(), 127 * ONE);
}

TEST_F(DisplayLists, ClosingTheContextReleasesEverythingItOwns) {
    // Everything allocated from here on must be returned when the screen
    // context goes: lists, textures, stacks, tables, buffers.
    shutdownRenderer();
    // A fresh allocator and a one-byte probe record the first address it hands out, which is
    // compared at the end.
    upperMemInit();
    void* probe = UpperMalloc(1);
    UpperFree(probe);

    createScreenContext(WIDTH, HEIGHT, frame.data());
    c = currentContext;
    // 400 rotates of 5 cells make 2000 cells, spread over several blocks; a texture and a specular
    // table are allocated as well.
    glNewList(glGenLists(1), GL_COMPILE);
    for (int i = 0; i < 400; ++i) glRotatef(1, 0, 1, 0);
    glEndList();
    const uint8_t pixels[3] = {1, 2, 3};
    glBindTexture(GL_TEXTURE_2D, 12);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glMaterialf(GL_FRONT, GL_SHININESS, 4);
    getSpecularTable(c, c->materials[0].table_key, c->materials[0].shininess);
    testing::internal::CaptureStderr();
    // Deleting the screen's frame buffer context must free all of this without any stderr message
    // and leave no current context.
    deleteFrameBufferContext(screenFrameContext);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no bad frees";
    screenFrameContext = nullptr;
    EXPECT_EQ(currentContext, nullptr);

    // All of the window up to the first reserved run is free again.
    void* whole = UpperMalloc(4 * 1024 * 1024);
    EXPECT_EQ(whole, probe);
    UpperFree(whole);
    // A screen context is created again, as the fixture had it.
    createScreenContext(WIDTH, HEIGHT, frame.data());
}

// A second frame buffer context with one 16-bit buffer joins the existing context rather than
// making a new one: the state set before stays and the count goes to 2.
TEST_F(DisplayLists, ASecondFrameBufferContextSharesTheContext) {
    glTranslatef(3, 0, 0);
    glShadeModel(GL_FLAT);
    std::vector<uint16_t> other(WIDTH * HEIGHT);
    void* buffers[1] = {other.data()};
    FrameBufferContext* second = createFrameBufferContext(WIDTH, HEIGHT, 16, buffers, 1);
    EXPECT_EQ(currentContext, c);
    EXPECT_EQ(translationX(), 3 * ONE);
    EXPECT_EQ(c->shade_model, GL_FLAT);
    EXPECT_EQ(frameBufferContextCount, 2);
    // Making it current only switches the raster buffer; the screen is made current again before
    // the second context is deleted.
    makeFrameBufferCurrent(second, 0);
    EXPECT_EQ(c->raster_buffer, second->buffers[0]);
    makeFrameBufferCurrent(screenFrameContext, 0);
    deleteFrameBufferContext(second);
    EXPECT_EQ(currentContext, c);
    EXPECT_EQ(frameBufferContextCount, 1);
}

// Each op from 0 up to OP_COUNT needs a handler, a cell count of at least one for the op itself,
// and a print format starting with "gl", because replay and printing index these tables by op.
TEST_F(DisplayLists, EveryOpHasAHandler) {
    for (int32_t op = 0; op < OP_COUNT; ++op) {
        EXPECT_NE(opHandlers[op], nullptr) << op;
        EXPECT_GE(opParamCounts[op], 1) << op;
        EXPECT_EQ(std::string(opPrintFormats[op]).compare(0, 2, "gl"), 0) << op;
    }
}

}  // namespace
