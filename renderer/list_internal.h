// What the dispatcher shares with the display-list module.
#pragma once

#include "renderer/context.h"

// Appends the record to the list being compiled, moving to a new block
// behind a NextBuffer record when it would end past cell 510. A record that
// cannot get a block is dropped with a warning.
void compileRecord(GLContext* c, const GLParam* record);

// Releases every block of a list and its head.
void releaseDisplayList(DisplayList* list);
