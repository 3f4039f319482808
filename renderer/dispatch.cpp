/*
 * Routes each op record (op code in cell 0, arguments after it) to the current context's executor,
 * display-list compiler and stderr trace, each gated by its own flag.
 */
#include "renderer/list_internal.h"

void addOp(GLParam* record) {
    GLContext* c = currentContext;
    if (c->execute_flag) opHandlers[record[0].op](c, record);
    if (c->compile_flag) compileRecord(c, record);
    if (c->print_ops) printOp(stderr, record);
}

void printOp(FILE* stream, const GLParam* record) {
    const GLParam* cell = record + 1;
    for (const char* f = opPrintFormats[record[0].op]; *f; ++f) {
        // A '%' followed by any letter consumes one argument cell; a trailing lone '%' is printed
        // literally.
        if (*f == '%' && f[1] != '\0') {
            if (f[1] == 'f')
                std::fprintf(stream, "%g", fixedToDouble(cell->f));
            else
                std::fprintf(stream, "%d", cell->i);
            ++cell;
            ++f;
        } else {
            std::fputc(*f, stream);
        }
    }
    std::fputc('\n', stream);
}

void setOpPrinting(int32_t flag) { currentContext->print_ops = flag; }
