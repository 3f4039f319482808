// LazyTable: a fixed-size table of the graphics context whose entries come
// into being a block at a time, the first time an entry of the block is
// written, so that the memory of blocks no program uses is never touched.
// Reading an entry of an untouched block gives the initial value.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>

template <typename T, size_t Size, size_t Block>
class LazyTable {
    static_assert(Size % Block == 0, "whole blocks");

public:
    LazyTable() = default;
    // Every entry starts as `value` (for tables of plain values).
    explicit LazyTable(const T& value) : initial(value) {}
    LazyTable(const LazyTable&) = delete;
    LazyTable& operator=(const LazyTable&) = delete;

    static constexpr size_t size() { return Size; }

    T& operator[](size_t n) {
        std::unique_ptr<T[]>& block = blocks[n / Block];
        if (!block) {
            block.reset(new T[Block]);
            if constexpr (std::is_copy_assignable_v<T>)
                for (size_t i = 0; i < Block; ++i) block[i] = initial;
        }
        return block[n % Block];
    }
    const T& operator[](size_t n) const {
        const std::unique_ptr<T[]>& block = blocks[n / Block];
        return block ? block[n % Block] : initial;
    }
    // False while entry n still has its initial value because nothing has
    // been written to its block.
    bool touched(size_t n) const { return blocks[n / Block] != nullptr; }

private:
    T initial{};
    std::array<std::unique_ptr<T[]>, Size / Block> blocks{};
};
