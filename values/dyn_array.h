// DynArray: the runtime's growable array. The first block holds 512
// elements and later blocks grow in steps of 128 (reserveDoubling doubles
// instead, for arrays that grow long); the storage never shrinks until
// clear. Plain element types move as bytes, class types (texts among
// them) are constructed, assigned and destroyed one by one; growth moves
// those that have a move assignment.
#pragma once

#include "values/allocation.h"
#include "values/rt_string.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace dyn_array_detail {

// Plain elements: raw storage, moved byte for byte.
template <typename T, bool Plain = std::is_trivially_copyable<T>::value>
struct Storage {
    static T* make(int32_t n) {
        return static_cast<T*>(::operator new(sizeof(T) * static_cast<size_t>(n), std::nothrow));
    }
    static void move(T* to, const T* from, int32_t count) {
        if (count > 0) std::memcpy(static_cast<void*>(to), from, sizeof(T) * static_cast<size_t>(count));
    }
    static void assign(T& to, const T& from) { to = from; }
    static void release(T* block, int32_t) { ::operator delete(block); }
    struct Saved {
        explicit Saved(const T& e) : value(e) {}
        const T& get() const { return value; }
        T value;
    };
};

// Class elements: array new constructs every slot, array delete destroys
// them from the last to the first. Growth moves an element that can hand
// its storage over (a move assignment) and assigns the others.
template <typename T>
struct Storage<T, false> {
    static T* make(int32_t n) { return new (std::nothrow) T[static_cast<size_t>(n)]; }
    static void move(T* to, T* from, int32_t count) {
        for (int32_t i = 0; i < count; ++i) to[i] = std::move(from[i]);
    }
    static void assign(T& to, const T& from) { to = from; }
    static void release(T* block, int32_t) { delete[] block; }
    struct Saved {
        explicit Saved(const T& e) : value(e) {}
        const T& get() const { return value; }
        T value;
    };
};

// Texts are records with explicit construction; they copy by assign.
template <>
struct Storage<RtString, true> {
    static RtString* make(int32_t n) {
        RtString* block = new (std::nothrow) RtString[static_cast<size_t>(n)];
        if (block != nullptr)
            for (int32_t i = 0; i < n; ++i) block[i].constructEmpty();
        return block;
    }
    static void move(RtString* to, const RtString* from, int32_t count) {
        for (int32_t i = 0; i < count; ++i) to[i].assign(from[i]);
    }
    static void assign(RtString& to, const RtString& from) { to.assign(from); }
    static void release(RtString* block, int32_t capacity) {
        if (block == nullptr) return;
        for (int32_t i = capacity - 1; i >= 0; --i) block[i].destroy();
        delete[] block;
    }
    struct Saved {
        explicit Saved(const RtString& e) { text.get().assign(e); }
        const RtString& get() const { return text.get(); }
        RtText text;
    };
};

}  // namespace dyn_array_detail

template <typename T>
class DynArray {
    using Storage = dyn_array_detail::Storage<T>;

public:
    static constexpr int32_t GROW_BY = 128;
    static constexpr int32_t FIRST_CAPACITY = 512;

    constexpr DynArray() : data(nullptr), count(0), capacity(0), growBy(GROW_BY), firstCapacity(FIRST_CAPACITY) {}
    DynArray(const DynArray& other) : DynArray() { assign(other); }
    DynArray& operator=(const DynArray& other) { return assign(other); }
    ~DynArray() { clear(); }

    // Room for at least n elements: a block is renewed whenever capacity is
    // not above n.
    void reserve(int32_t n) {
        if (capacity > n) return;
        int64_t wanted = n <= firstCapacity ? firstCapacity : (int64_t(n) / growBy) * growBy + growBy;
        if (wanted > INT32_MAX || uint64_t(wanted) * sizeof(T) > SIZE_MAX)
            failAllocation(uint64_t(wanted) * sizeof(T));
        T* block = Storage::make(static_cast<int32_t>(wanted));
        if (block == nullptr) failAllocation(uint64_t(wanted) * sizeof(T));
        Storage::move(block, data, count);
        Storage::release(data, capacity);
        data = block;
        capacity = static_cast<int32_t>(wanted);
    }

    // Room for at least n elements, renewing the block to at least twice
    // its capacity but never above limit: for an array that grows long one
    // element at a time, where the fixed steps would copy it over and over
    // and make its filling cost the square of its length.
    void reserveDoubling(int32_t n, int32_t limit) {
        if (capacity > n) return;
        reserve(static_cast<int32_t>(std::min<int64_t>(limit, std::max<int64_t>(n, int64_t(capacity) * 2))));
    }

    void add(const T& element) {
        if (capacity > count + 1) {
            Storage::assign(data[count], element);
        } else {
            // Growing frees the old block, and the element may live in it.
            typename Storage::Saved saved(element);
            reserve(count + 1);
            Storage::assign(data[count], saved.get());
        }
        ++count;
    }

    DynArray& assign(const DynArray& source) {
        if (&source == this) return *this;
        reserve(source.count);
        count = source.count;
        for (int32_t i = 0; i < count; ++i) Storage::assign(data[i], source.data[i]);
        return *this;
    }

    // The last element takes position i; the order is not kept.
    void removeAt(int32_t i) {
        Storage::assign(data[i], data[count - 1]);
        --count;
    }

    void clear() {
        if (data != nullptr) Storage::release(data, capacity);
        data = nullptr;
        capacity = 0;
        count = 0;
    }

    // The storage stays for the next round of adds.
    void resetCount() { count = 0; }

    // Exchanges the storage, the count and the growth of two arrays; no
    // element is copied.
    void swapWith(DynArray& other) {
        std::swap(data, other.data);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
        std::swap(growBy, other.growBy);
        std::swap(firstCapacity, other.firstCapacity);
    }

    T* data;
    int32_t count;
    int32_t capacity;
    int32_t growBy;
    int32_t firstCapacity;

};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(DynArray<int32_t>) == 20, "five 32-bit fields on the console");
#endif
