/*
 * Replaces the global operator new and delete forms shown below. take adds the size of each
 * granted request to the total and to the largest seen, and refuses requests above the set limit;
 * memory comes from malloc and goes back through free.
 */
#include "tests/support/allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> largest{0};
std::atomic<size_t> total{0};
std::atomic<size_t> limit{0};

// Refused requests are not counted. The loop retries until largest holds at least size. A
// zero-byte request allocates one byte, so it still gets a distinct non-null pointer.
void* take(size_t size) {
    const size_t refused = limit.load(std::memory_order_relaxed);
    if (refused != 0 && size > refused) return nullptr;
    total.fetch_add(size, std::memory_order_relaxed);
    size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* takeOrThrow(size_t size) {
    void* p = take(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace allocation_probe {

// The limit is kept; only refuseAbove(0) lifts it.
void reset() {
    largest = 0;
    total = 0;
}
size_t largestRequest() { return largest; }
size_t bytesRequested() { return total; }
void refuseAbove(size_t bytes) { limit = bytes; }

}  // namespace allocation_probe

void* operator new(size_t size) { return takeOrThrow(size); }
void* operator new[](size_t size) { return takeOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return take(size); }
// Every delete form uses free, since every new form here allocates with malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
