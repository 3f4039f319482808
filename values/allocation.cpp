/*
 * Allocates byte arrays, and calls failAllocation when the count exceeds size_t or new returns
 * null.
 */
#include "values/allocation.h"

#include <cstdio>
#include <cstdlib>
#include <new>

void failAllocation(uint64_t bytes) {
    std::fprintf(stderr, "out of memory: %llu bytes\n", static_cast<unsigned long long>(bytes));
    std::abort();
}

char* allocateBytes(uint64_t count) {
    if (count > SIZE_MAX) failAllocation(count);
    char* p = new (std::nothrow) char[static_cast<size_t>(count)];
    if (p == nullptr) failAllocation(count);
    return p;
}
