// Watches the test program's own operator new: the largest request and the
// bytes asked for since the last reset, and requests above a limit refused
// (std::bad_alloc, or null for the nothrow forms) as on a machine whose
// memory has run out.
// Linked as a source into the test program, since it replaces the
// program's global operator new.
#pragma once

#include <cstddef>

namespace allocation_probe {

void reset();
size_t largestRequest();
size_t bytesRequested();
// 0 lifts the limit.
void refuseAbove(size_t limit);

}  // namespace allocation_probe
