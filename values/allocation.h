// Allocation for the runtime's values: a request that cannot be met ends the
// program with a line on standard error, as a failed operator new does.
#pragma once

#include <cstdint>

[[noreturn]] void failAllocation(uint64_t bytes);

// Array-new of count bytes; never returns null.
char* allocateBytes(uint64_t count);
