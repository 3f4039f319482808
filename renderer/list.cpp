/*
 * Display lists: a table of numbered heads, each owning a chain of OpBlocks filled with op records
 * copied from the command stream. Every chain ends in an EndList record, and blocks are joined by
 * NextBuffer records whose second cell points to the next block. glNewList puts the context into
 * compile state, the dispatcher passes each record to compileRecord, and glEndList closes the
 * list. glopCallList replays a list through opHandlers, advancing by opParamCounts and stopping at
 * a fixed nesting depth. glGenLists reserves numbers by placing empty lists in free slots.
 */
#include "renderer/gl.h"
#include "renderer/gl_assert.h"
#include "renderer/list_internal.h"
#include "renderer/op_handlers.h"
#include "renderer/upper_block.h"

namespace {

// The block comes back zeroed.
OpBlock* newBlock() { return static_cast<OpBlock*>(UpperCalloc(sizeof(OpBlock))); }

// Taking int64_t lets both unsigned and int arguments be range-checked without wrapping:
// glIsList(0xFFFFFFFF) tests 4294967295, not -1.
bool inTable(int64_t list) { return list >= 0 && list < MAX_DISPLAY_LISTS; }

// A head and a first block holding one EndList record, or null.
DisplayList* newEmptyList() {
    auto* head = static_cast<DisplayList*>(UpperCalloc(sizeof(DisplayList)));
    OpBlock* block = newBlock();
    if (!head || !block) {
        releaseUpper(head);
        releaseUpper(block);
        return nullptr;
    }
    // A fresh list already ends, so calling it before anything is recorded runs nothing.
    block->cells[0].op = OP_EndList;
    head->first = block;
    return head;
}

void deleteSlot(GLContext* c, int32_t list) {
    // Nulling the slot makes it read as free to glGenLists and glIsList.
    releaseDisplayList(c->list_table[list]);
    c->list_table[list] = nullptr;
}

}  // namespace

void releaseDisplayList(DisplayList* list) {
    if (!list) return;
    for (OpBlock* block = list->first; block;) {
        OpBlock* next = block->next;
        releaseUpper(block);
        block = next;
    }
    releaseUpper(list);
}

void compileRecord(GLContext* c, const GLParam* record) {
    if (!c->compile_block) return;  // the list could not be started
    // This is the number of cells the record spans, looked up by its op code.
    int32_t n = opParamCounts[record[0].op];
    if (c->compile_index + n > OP_BLOCK_RECORD_LIMIT) {
        OpBlock* block = newBlock();
        if (!block) {
            std::fprintf(stderr, "warning: out of memory while compiling a display list, record dropped\n");
            // The list keeps its earlier records, still properly terminated.
            return;
        }
        c->compile_block->next = block;
        // The two-cell link overwrites the EndList terminator that the previous call wrote at
        // compile_index.
        GLParam* link = &c->compile_block->cells[c->compile_index];
        link[0].op = OP_NextBuffer;
        link[1].p = block;
        c->compile_block = block;
        c->compile_index = 0;
    }
    std::memcpy(&c->compile_block->cells[c->compile_index], record, n * sizeof(GLParam));
    c->compile_index += n;
    // Always end what has been compiled so far, so that a list called while
    // it is still being compiled stops at its last complete record.
    c->compile_block->cells[c->compile_index].op = OP_EndList;
}

void glNewList(unsigned int list, int mode) {
    GLContext* c = currentContext;
    GL_CHECK(mode == GL_COMPILE || mode == GL_COMPILE_AND_EXECUTE,
             "mode == GL_COMPILE || mode == GL_COMPILE_AND_EXECUTE", "void glNewList(unsigned int, int)");
    // Lists cannot nest: a glNewList while compiling fails this check.
    GL_CHECK(c->compile_flag == 0, "c->compile_flag == 0", "void glNewList(unsigned int, int)");

    bool stored = inTable(list);
    // Redefining a number frees its old list first, even if the new allocation then fails.
    if (stored && c->list_table[list]) deleteSlot(c, static_cast<int32_t>(list));
    DisplayList* head = newEmptyList();
    if (!head) std::fprintf(stderr, "warning: out of memory for display list %u, nothing recorded\n", list);
    // On failure the slot stays null, so glIsList reports 0. compile_block is also null, so
    // compileRecord drops every record.
    if (stored) c->list_table[list] = head;

    c->execute_flag = mode == GL_COMPILE_AND_EXECUTE ? 1 : 0;
    c->compile_block = head ? head->first : nullptr;
    c->compile_index = 0;
    c->compile_flag = 1;
    // A number outside the table is compiled into a chain of its own, which
    // glEndList drops again.
    c->compile_list = stored ? static_cast<int32_t>(list) : -1;
    c->compile_head = head;
}

void glEndList() {
    GLContext* c = currentContext;
    GL_CHECK(c->compile_flag == 1, "c->compile_flag == 1", "void glEndList()");
    GLParam end[1] = {};
    end[0].op = OP_EndList;
    // This appends an explicit EndList record, after which compileRecord writes the terminator
    // again.
    compileRecord(c, end);
    // Commands execute immediately again once compiling stops.
    c->execute_flag = 1;
    c->compile_flag = 0;
    // A list outside the table has no owner, so it is released here; a stored list stays owned by
    // its table slot.
    if (c->compile_list < 0) releaseDisplayList(c->compile_head);
    c->compile_head = nullptr;
    c->compile_block = nullptr;
    c->compile_list = -1;
}

// free is the length of the run of empty slots ending at i. For example, with range 3, slots 1 and
// 2 used and slots 3 to 5 empty, free reaches 3 at i = 5 and first = 3. The reserved slots hold
// empty lists, so later scans skip them and glIsList reports 1.
int glGenLists(int range) {
    GLContext* c = currentContext;
    if (range <= 0) return 0;
    // Slot 0 is never handed out, so that 0 can only mean failure.
    int32_t free = 0;
    for (int32_t i = 1; i < MAX_DISPLAY_LISTS; ++i) {
        if (c->list_table[i]) {
            free = 0;
            continue;
        }
        if (++free < range) continue;
        int32_t first = i - range + 1;
        for (int32_t j = first; j <= i; ++j) {
            c->list_table[j] = newEmptyList();
            if (!c->list_table[j]) {
                std::fprintf(stderr, "warning: out of memory for %d display lists\n", range);
                // If one slot fails, the slots already filled are released, so either all of the
                // range is reserved or none of it is.
                for (int32_t k = first; k < j; ++k) deleteSlot(c, k);
                return 0;
            }
        }
        return first;
    }
    return 0;
}

void glDeleteLists(int list, int range) {
    GLContext* c = currentContext;
    // 64-bit arithmetic keeps list + range from overflowing. A range of 0 or less deletes nothing,
    // and empty or out-of-table numbers are skipped.
    for (int64_t i = list; i < static_cast<int64_t>(list) + range; ++i) {
        if (!inTable(i) || !c->list_table[i]) continue;
        // The list being compiled stays: its blocks are still being written.
        if (c->compile_flag && c->compile_list == i) continue;
        deleteSlot(c, static_cast<int32_t>(i));
    }
}

int glIsList(unsigned int list) {
    return inTable(list) && currentContext->list_table[list] ? 1 : 0;
}

void glCallList(int list) {
    GLParam p[2] = {};
    p[0].op = OP_CallList;
    p[1].i = list;
    // This only hands an OP_CallList record to addOp; the list itself runs in glopCallList.
    addOp(p);
}

void glopCallList(GLContext* c, GLParam* record) {
    int32_t n = record[1].i;
    // Unknown or empty numbers are ignored without a warning.
    if (!inTable(n) || !c->list_table[n]) return;
    // The depth bound stops a list that calls itself, directly or through others, from recursing
    // without end.
    if (c->list_call_depth >= MAX_LIST_CALL_DEPTH) {
        std::fprintf(stderr, "warning: display lists nested more than %d deep, list %d not called\n",
                     MAX_LIST_CALL_DEPTH, n);
        return;
    }
    ++c->list_call_depth;
    GLParam* p = c->list_table[n]->first->cells;
    for (;;) {
        int32_t code = p[0].op;
        if (code == OP_EndList) break;
        if (code == OP_NextBuffer) {
            p = static_cast<OpBlock*>(p[1].p)->cells;
            continue;
        }
        // Each handler gets a pointer to the start of its record, and the walk then steps past the
        // record's cells.
        opHandlers[code](c, p);
        p += opParamCounts[code];
    }
    --c->list_call_depth;
}

// glopCallList stops at EndList and follows NextBuffer without calling a handler; these two
// handlers fail their check if they are ever called.
void glopEndList(GLContext*, GLParam*) { GL_CHECK(false, "0", "void glopEndList(GLContext*, GLParam*)"); }

void glopNextBuffer(GLContext*, GLParam*) { GL_CHECK(false, "0", "void glopNextBuffer(GLContext*, GLParam*)"); }
