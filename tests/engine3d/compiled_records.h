// The op records the renderer is handed while a display list compiles: a
// way to see exactly which GL calls a piece of code makes.
#pragma once

#include "renderer/context.h"
#include "renderer/gl.h"

#include <cstdint>
#include <vector>

// Calls visit(record) for each record, in order, that a display list
// compiled around `calls` in `mode` holds: record[0] holds the op code and
// the next opParamCounts[op] - 1 cells its arguments.
template <class Calls, class Visit>
void visitCompiledRecords(int mode, const Calls& calls, const Visit& visit) {
    const int list = glGenLists(1);
    glNewList(list, mode);
    calls();
    glEndList();
    const GLParam* p = getCurrentContext()->list_table[list]->first->cells;
    while (p->op != OP_EndList) {
        if (p->op == OP_NextBuffer) {
            p = static_cast<const OpBlock*>(p[1].p)->cells;
            continue;
        }
        visit(p);
        p += opParamCounts[p->op];
    }
    glDeleteLists(list, 1);
}

// Each record as its op code followed by its arguments' integer cells.
using Records = std::vector<std::vector<int32_t>>;

// The records a display list compiled around `calls` in `mode` holds.
template <class Calls>
Records compiledRecords(int mode, const Calls& calls) {
    Records records;
    visitCompiledRecords(mode, calls, [&](const GLParam* p) {
        std::vector<int32_t> record{static_cast<int32_t>(p->op)};
        for (int a = 1; a < opParamCounts[p->op]; ++a) record.push_back(p[a].i);
        records.push_back(record);
    });
    return records;
}
