/*
 * Keeps selection hit records in the caller's array. glSelectBuffer names the array while the mode
 * is not GL_SELECT. glRenderMode enters GL_SELECT, which rewinds the write position and zeroes the
 * hit count, or leaves it and returns that count. addSelectHit appends a record of the name count,
 * the depth minimum, the depth maximum and the names. Later calls widen that open record until a
 * name operation closes it; name operations act only in GL_SELECT.
 */
#include "renderer/select.h"

#include "renderer/gl.h"
#include "renderer/gl_assert.h"
#include "renderer/op_handlers.h"

void glSelectBuffer(int size, unsigned int* buffer) {
    GLContext* c = currentContext;
    GL_CHECK(c->render_mode != GL_SELECT, "c->render_mode != GL_SELECT", "void glSelectBuffer(int, unsigned int*)");
    c->select_buffer = buffer;
    c->select_capacity = size;
}

int glRenderMode(int mode) {
    GLContext* c = currentContext;
    int result = 0;
    switch (c->render_mode) {
        case GL_RENDER: break;
        case GL_SELECT:
            // A full buffer makes the count negative: three stored hits followed by a refused one
            // give -3.
            result = c->select_full ? -c->select_hit_count : c->select_hit_count;
            c->select_write = c->select_buffer;
            c->name_stack_size = 0;
            c->select_full = 0;
            break;
        default: GL_CHECK(false, "0", "int glRenderMode(int)");
    }
    switch (mode) {
        case GL_RENDER: c->render_mode = GL_RENDER; break;
        case GL_SELECT:
            c->render_mode = GL_SELECT;
            GL_CHECK(c->select_buffer != nullptr, "c->select_buffer != __null", "int glRenderMode(int)");
            c->select_write = c->select_buffer;
            c->select_hit_count = 0;
            c->select_full = 0;
            c->select_open_hit = nullptr;
            break;
        default: GL_CHECK(false, "0", "int glRenderMode(int)");
    }
    return result;
}

void addSelectHit(GLContext* c, uint32_t zmin, uint32_t zmax) {
    // Once a record has been refused, every later hit is dropped until glRenderMode leaves or
    // enters GL_SELECT again.
    if (c->select_full) return;
    if (uint32_t* hit = c->select_open_hit) {
        if (zmin < hit[1]) hit[1] = zmin;
        if (zmax > hit[2]) hit[2] = zmax;
        return;
    }
    // A record needs 3 + k words: with a capacity of 10 and 4 words used, two names fit (9 words)
    // but four do not (11).
    int64_t k = c->name_stack_size;
    int64_t used = c->select_write - c->select_buffer;
    if (used + k + 3 > c->select_capacity) {
        c->select_full = 1;
        return;
    }
    uint32_t* hit = c->select_write;
    hit[0] = static_cast<uint32_t>(k);
    hit[1] = zmin;
    hit[2] = zmax;
    for (int64_t i = 0; i < k; ++i) hit[3 + i] = c->name_stack_entries[i];
    // Later hits widen this record's depth range until a name operation clears the open hit.
    c->select_open_hit = hit;
    c->select_write = hit + 3 + k;
    ++c->select_hit_count;
}

void glopInitNames(GLContext* c, GLParam*) {
    if (c->render_mode != GL_SELECT) return;
    c->name_stack_size = 0;
    c->select_open_hit = nullptr;
}

void glopPushName(GLContext* c, GLParam* p) {
    if (c->render_mode != GL_SELECT) return;
    GL_CHECK(c->name_stack_size < NAME_STACK_DEPTH, "c->name_stack_size<64", "void glopPushName(GLContext*, GLParam*)");
    // Clearing the open hit makes the next hit start a new record carrying the changed stack.
    c->name_stack_entries[c->name_stack_size++] = p[1].ui;
    c->select_open_hit = nullptr;
}

void glopPopName(GLContext* c, GLParam*) {
    if (c->render_mode != GL_SELECT) return;
    GL_CHECK(c->name_stack_size > 0, "c->name_stack_size>0", "void glopPopName(GLContext*, GLParam*)");
    --c->name_stack_size;
    c->select_open_hit = nullptr;
}

void glopLoadName(GLContext* c, GLParam* p) {
    if (c->render_mode != GL_SELECT) return;
    GL_CHECK(c->name_stack_size > 0, "c->name_stack_size>0", "void glopLoadName(GLContext*, GLParam*)");
    c->name_stack_entries[c->name_stack_size - 1] = p[1].ui;
    c->select_open_hit = nullptr;
}
