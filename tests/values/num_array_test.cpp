// Dimensioning, storage reuse, copying and re-dimensioning of the arrays.
#include "tests/support/forked_call.h"
#include "values/dim_array.h"
#include "values/num_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// NaN and INF are used as requested dimension sizes in the tables below.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// d is the requested sizes as doubles. sizes, ndims and m are the stored shape (m1..m3). capacity
// is the number of element slots allocated, and inlineStorage tells whether they lie in the
// array's own buffer.
struct ShapeRow {
    double d[4];
    int32_t sizes[4];
    int32_t ndims;
    int32_t m[3];
    int32_t capacity;
    bool inlineStorage;
};

// m holds running products of the sizes, with a size below 1 after the first counted as 1: {3, 0,
// 4} gives m = {3, 3, 12}. ndims is the position of the last non-zero size. The element count
// comes from the product of the requested doubles, truncated (2.5 × 2.5 = 6.25 → 6), and capacity
// is the next multiple of 8 strictly above it: 15 → 16 inline, 16 → 24 on the heap, 120 → 128.
const ShapeRow NUM_SHAPES[] = {
    {{5, 0, 0, 0}, {5, 0, 0, 0}, 1, {5, 5, 5}, 8, true},
    {{3, 4, 0, 0}, {3, 4, 0, 0}, 2, {3, 12, 12}, 16, true},
    {{15, 0, 0, 0}, {15, 0, 0, 0}, 1, {15, 15, 15}, 16, true},
    {{16, 0, 0, 0}, {16, 0, 0, 0}, 1, {16, 16, 16}, 24, false},
    {{17, 0, 0, 0}, {17, 0, 0, 0}, 1, {17, 17, 17}, 24, false},
    {{2, 3, 4, 5}, {2, 3, 4, 5}, 4, {2, 6, 24}, 128, false},
    {{2.9, 0, 0, 0}, {2, 0, 0, 0}, 1, {2, 2, 2}, 8, true},
    // 2.5 * 2.5 gives 6 elements.
    {{2.5, 2.5, 0, 0}, {2, 2, 0, 0}, 2, {2, 4, 4}, 8, true},
    {{0.5, 0, 0, 0}, {0, 0, 0, 0}, 0, {0, 0, 0}, 8, true},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, {0, 0, 0}, 8, true},
    {{-3, 2, 0, 0}, {0, 2, 0, 0}, 2, {0, 0, 0}, 8, true},
    {{3, -2, 0, 0}, {3, -2, 0, 0}, 2, {3, 3, 3}, 8, true},
    {{3, 0, 4, 0}, {3, 0, 4, 0}, 3, {3, 3, 12}, 16, true},
    {{3, 0, 0, 2}, {3, 0, 0, 2}, 4, {3, 3, 3}, 8, true},
    // A NaN counts as in use but gives size 0 and no elements.
    {{NaN, 0, 0, 0}, {0, 0, 0, 0}, 1, {0, 0, 0}, 8, true},
    {{3, NaN, 0, 0}, {3, 0, 0, 0}, 2, {3, 3, 3}, 8, true},
};

// Only sizes, ndims and m are compared, not capacity, so StrArray with its 64-step capacities can
// share NUM_SHAPES.
void expectShape(const ArrayShape& s, const ShapeRow& row) {
    EXPECT_EQ(s.size0, row.sizes[0]);
    EXPECT_EQ(s.size1, row.sizes[1]);
    EXPECT_EQ(s.size2, row.sizes[2]);
    EXPECT_EQ(s.size3, row.sizes[3]);
    EXPECT_EQ(s.ndims, row.ndims);
    EXPECT_EQ(s.m1, row.m[0]);
    EXPECT_EQ(s.m2, row.m[1]);
    EXPECT_EQ(s.m3, row.m[2]);
}

// A default array has no storage at all, unlike dimension(0), which gives the 8-slot inline
// buffer.
TEST(NumArray, StartsEmpty) {
    NumArray a;
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.shape.capacity, 0);
    EXPECT_EQ(a.shape.ndims, 0);
}

TEST(NumArray, DimensioningTable) {
    for (const ShapeRow& row : NUM_SHAPES) {
        SCOPED_TRACE(testing::Message() << "[" << row.d[0] << ", " << row.d[1] << ", " << row.d[2]
                                        << ", " << row.d[3] << "]");
        NumArray a;
        a.dimension(row.d[0], row.d[1], row.d[2], row.d[3]);
        expectShape(a.shape, row);
        EXPECT_EQ(a.shape.capacity, row.capacity);
        EXPECT_EQ(a.usesInlineBuffer(), row.inlineStorage);
        // Every slot up to capacity, not only the used ones, must start at zero.
        for (int32_t i = 0; i < a.shape.capacity; ++i) EXPECT_EQ(a.data[i], 0.0);
    }
}

struct CapacityRow {
    double d0;
    int32_t strCapacity;
    int32_t byteCapacity;
};

// Texts and bytes round up in steps of 64 to the next multiple strictly above the count: 63 → 64,
// 64 → 128, and even 0 gets 64.
TEST(DimArray, CapacitiesGrowBy64AndStartEmpty) {
    const CapacityRow rows[] = {{0, 64, 64}, {10, 64, 64}, {63, 64, 64}, {64, 128, 128}, {100, 128, 128}};
    for (const CapacityRow& row : rows) {
        SCOPED_TRACE(row.d0);
        StrArray texts;
        texts.dimension(row.d0);
        ByteArray bytes;
        bytes.dimension(row.d0);
        EXPECT_EQ(texts.shape.capacity, row.strCapacity);
        EXPECT_EQ(bytes.shape.capacity, row.byteCapacity);
        for (int32_t i = 0; i < texts.shape.capacity; ++i) EXPECT_EQ(texts.data[i].length, 0u);
        for (int32_t i = 0; i < bytes.shape.capacity; ++i) EXPECT_EQ(bytes.data[i], 0);
    }
    // The shape itself is the one NumArray gets.
    for (const ShapeRow& row : NUM_SHAPES) {
        StrArray texts;
        texts.dimension(row.d[0], row.d[1], row.d[2], row.d[3]);
        expectShape(texts.shape, row);
    }
}

// dimension(17) gives a 24-slot heap block; dimension(3) needs only 8 yet keeps that block and
// zeros all 24 slots, including those past the new size. dimension(0) then returns to the inline
// 8.
TEST(NumArray, DimensioningReusesAFittingBlockAndClearsIt) {
    NumArray a;
    a.dimension(17);
    double* block = a.data;
    for (int32_t i = 0; i < 24; ++i) a.data[i] = i + 1;
    a.dimension(3);
    EXPECT_EQ(a.data, block);
    EXPECT_EQ(a.shape.capacity, 24);
    EXPECT_EQ(a.shape.size0, 3);
    for (int32_t i = 0; i < 24; ++i) EXPECT_EQ(a.data[i], 0.0) << i;

    a.dimension(0);
    EXPECT_TRUE(a.usesInlineBuffer());
    EXPECT_EQ(a.shape.capacity, 8);
    EXPECT_EQ(a.shape.size0, 0);
    // element(0) on a size-0 array ends the program with code 9, so it runs in a forked child and
    // only the child's end is checked.
    ForkedResult child = runForkedWithEndReport([&a] { a.element(0); });
    EXPECT_EQ(endedWithCode(child), 9) << child.out;
}

// A kept text block is emptied in place: all 64 slots, not only the 10 that were set, end with
// length 0 and an empty C string.
TEST(DimArray, KeptStorageIsEmptiedInPlace) {
    StrArray texts;
    texts.dimension(10);
    RtString* block = texts.data;
    for (int32_t i = 0; i < 10; ++i) texts.element(i)->assignCString("word");
    texts.dimension(5);
    EXPECT_EQ(texts.data, block);
    EXPECT_EQ(texts.shape.capacity, 64);
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(texts.data[i].length, 0u) << i;
        EXPECT_STREQ(texts.data[i].cStr(), "");
    }

    ByteArray bytes;
    bytes.dimension(100);
    std::memset(bytes.data, 0xAB, 128);
    uint8_t* bytesBlock = bytes.data;
    // Six bytes need a 64-slot block, so the 128-slot block filled with 0xAB is kept and must come
    // back fully zeroed.
    bytes.dimension(3, 2);
    EXPECT_EQ(bytes.data, bytesBlock);
    for (int32_t i = 0; i < 128; ++i) EXPECT_EQ(bytes.data[i], 0) << i;

    // Dimensioning with 0 always renews the storage.
    bytes.dimension(0);
    // The capacity drops to 64 even though the 128 block would hold the request.
    EXPECT_EQ(bytes.shape.capacity, 64);
}

// d is the four requested sizes, passed to the kind of array chosen by kind.
struct StorageErrorRow {
    const char* what;
    int kind;  // 0 numbers, 1 texts, 2 bytes
    double d[4];
};

// Each request needs 2^31 bytes or more: 2^28 doubles at 8 bytes each is exactly 2^31, 65536 ×
// 65536 and 1000^4 go past it, and 2147483584 bytes (2^31 − 64) rounds up to a 2^31 capacity. Each
// runs in a forked child because code 7 ends the whole program.
TEST(Arrays, StorageOf2To31BytesEndsTheProgramWithError7) {
    const StorageErrorRow rows[] = {
        {"2^28 doubles", 0, {268435456, 0, 0, 0}},
        {"infinite size", 0, {INF, 0, 0, 0}},
        {"product overflows", 0, {65536, 65536, 0, 0}},
        {"four large sizes", 0, {1000, 1000, 1000, 1000}},
        {"texts", 1, {200000000, 0, 0, 0}},
        {"bytes", 2, {2147483647, 0, 0, 0}},
        // The element count fits but the 64-step capacity reaches 2^31.
        {"bytes near the limit", 2, {2147483584, 0, 0, 0}},
    };
    for (const StorageErrorRow& row : rows) {
        SCOPED_TRACE(row.what);
        ForkedResult child = runForkedWithEndReport([&row] {
            if (row.kind == 0) {
                NumArray a;
                a.dimension(row.d[0], row.d[1], row.d[2], row.d[3]);
            } else if (row.kind == 1) {
                StrArray a;
                a.dimension(row.d[0], row.d[1], row.d[2], row.d[3]);
            } else {
                ByteArray a;
                a.dimension(row.d[0], row.d[1], row.d[2], row.d[3]);
            }
        });
        EXPECT_EQ(endedWithCode(child), 7) << child.out;
    }
}

// The dimension index is truncated: 1.9 asks for dimension 1 (size 4) and NaN for dimension 0
// (size 3). Indices outside 0..3, and the unused dimensions 2 and 3, give 0.
TEST(NumArray, DimensionSize) {
    NumArray a;
    a.dimension(3, 4);
    const double ks[] = {0, 1, 2, 3, 7, -1, 1.9, NaN};
    const double sizes[] = {3, 4, 0, 0, 0, 0, 4, 3};
    for (size_t n = 0; n < sizeof ks / sizeof ks[0]; ++n) EXPECT_EQ(a.dimensionSize(ks[n]), sizes[n]) << ks[n];
}

// Twenty values exceed the inline buffer, so the array lands on the heap with size0 20 and ndims
// 1.
TEST(NumArray, DimensionFromDoubles) {
    NumArray a;
    const double values[] = {1.5, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    a.dimensionFromDoubles(20, values);
    EXPECT_EQ(a.shape.size0, 20);
    EXPECT_EQ(a.shape.ndims, 1);
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(*a.element(i), values[i]);

    // Values taken from the array's own storage survive the clearing.
    a.dimensionFromDoubles(19, a.data + 1);
    EXPECT_EQ(a.shape.size0, 19);
    for (int32_t i = 0; i < 19; ++i) EXPECT_EQ(*a.element(i), values[i + 1]);

    a.dimensionFromDoubles(0, values);
    EXPECT_EQ(a.shape.size0, 0);
}

// Zeros the whole capacity, then stores 1000l + 100k + 10j + i + 1 at each index, so (1, 2, 0, 0)
// holds 22. The +1 keeps every stored value non-zero, which sets it apart from a cleared slot.
// span lets a size below 1 still cover index 0, as in the m products.
void fillDistinct(NumArray& a) {
    for (int32_t i = 0; i < a.shape.capacity; ++i) a.data[i] = 0;
    const ArrayShape& s = a.shape;
    auto span = [](int32_t size) { return size < 1 ? 1 : size; };
    for (int32_t l = 0; l < span(s.size3); ++l)
        for (int32_t k = 0; k < span(s.size2); ++k)
            for (int32_t j = 0; j < span(s.size1); ++j)
                for (int32_t i = 0; i < s.size0; ++i) *a.element(i, j, k, l) = 1000 * l + 100 * k + 10 * j + i + 1;
}

// The copy gets its own storage. After target.assign(source), 30 elements give target a 32-slot
// heap block; assigning the 3-element small then keeps that block and zeros the slots past the
// copy. Self-assignment must leave shape and values intact.
TEST(NumArray, AssignCopiesShapeAndValues) {
    NumArray source;
    source.dimension(5, 6);
    fillDistinct(source);
    NumArray target;
    target.dimension(2);
    target.assign(source);
    EXPECT_EQ(target.shape.size0, 5);
    EXPECT_EQ(target.shape.size1, 6);
    EXPECT_EQ(target.shape.ndims, 2);
    EXPECT_NE(target.data, source.data);
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(*target.element(i, j), *source.element(i, j));

    // A small array goes into a fresh target's own inline buffer; a target
    // with a larger block keeps it.
    NumArray small;
    small.dimension(3);
    fillDistinct(small);
    NumArray fresh;
    fresh.assign(small);
    EXPECT_TRUE(fresh.usesInlineBuffer());
    EXPECT_EQ(*fresh.element(2), 3);
    double* block = target.data;
    target.assign(small);
    EXPECT_EQ(target.data, block);
    EXPECT_EQ(target.shape.capacity, 32);
    EXPECT_EQ(*target.element(2), 3);
    EXPECT_EQ(target.data[3], 0.0);

    target.assign(target);
    EXPECT_EQ(target.shape.size0, 3);
    EXPECT_EQ(*target.element(0), 1);
    EXPECT_EQ(*target.element(2), 3);
}

// The NaN makes the element product NaN, so source has only its 8 inline slots although its shape
// spans 20 × 3. The target copies those 8 and leaves the other 52 zero.
TEST(NumArray, AssignCopiesNoMoreThanTheSourceStores) {
    // Sizes 20 x 3 with a NaN between them: no elements of its own.
    NumArray source;
    source.dimension(20, NaN, 3);
    for (int32_t i = 0; i < 8; ++i) source.data[i] = i + 1;
    NumArray target;
    target.assign(source);
    EXPECT_EQ(target.shape.size0, 20);
    EXPECT_EQ(target.shape.size2, 3);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(target.data[i], i + 1);
    for (int32_t i = 8; i < 60; ++i) EXPECT_EQ(target.data[i], 0.0);
}

// from is the shape that is filled first; to is the shape passed to redimensionKeep.
struct KeepRow {
    double from[4];
    double to[4];
};

// Whether an index of one dimension exists in a shape with that size.
bool inShape(int32_t index, int32_t size) { return size == 0 ? index == 0 : index < size; }

// redimensionKeep must give the same sizes and m3 as a fresh dimension call, keep each element
// whose indices existed in the old shape at the same index, and zero the rest. For {2, 3} → {3,
// 2}, (1, 1) keeps 12, while (2, 0) is new and reads 0.
TEST(NumArray, RedimensionKeepTable) {
    const KeepRow rows[] = {
        {{2, 3, 0, 0}, {3, 2, 0, 0}},
        {{4, 0, 0, 0}, {2, 3, 0, 0}},
        {{2, 3, 0, 0}, {4, 0, 0, 0}},
        {{20, 0, 0, 0}, {30, 0, 0, 0}},   // heap to heap
        {{20, 0, 0, 0}, {5, 0, 0, 0}},    // heap to inline
        {{5, 0, 0, 0}, {30, 0, 0, 0}},    // inline to heap
        {{3, 0, 4, 0}, {3, 0, 4, 0}},     // a size 0 between two sizes
        {{2, 3, 4, 5}, {3, 2, 5, 4}},
        {{6, 0, 0, 0}, {0, 0, 0, 0}},
        {{4, 4, 0, 0}, {2.7, 3.2, 0, 0}},
    };
    for (const KeepRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "[" << row.from[0] << ", " << row.from[1] << ", " << row.from[2]
                                        << ", " << row.from[3] << "] to [" << row.to[0] << ", " << row.to[1]
                                        << ", " << row.to[2] << ", " << row.to[3] << "]");
        NumArray a;
        a.dimension(row.from[0], row.from[1], row.from[2], row.from[3]);
        fillDistinct(a);
        // The old shape is copied before the call, because redimensionKeep changes a.shape.
        const ArrayShape old = a.shape;
        a.redimensionKeep(row.to[0], row.to[1], row.to[2], row.to[3]);

        NumArray fresh;
        fresh.dimension(row.to[0], row.to[1], row.to[2], row.to[3]);
        EXPECT_EQ(a.shape.size0, fresh.shape.size0);
        EXPECT_EQ(a.shape.size1, fresh.shape.size1);
        EXPECT_EQ(a.shape.size2, fresh.shape.size2);
        EXPECT_EQ(a.shape.size3, fresh.shape.size3);
        EXPECT_EQ(a.shape.m3, fresh.shape.m3);
        const ArrayShape& s = a.shape;
        auto span = [](int32_t size) { return size < 1 ? 1 : size; };
        for (int32_t l = 0; l < span(s.size3); ++l)
            for (int32_t k = 0; k < span(s.size2); ++k)
                for (int32_t j = 0; j < span(s.size1); ++j)
                    for (int32_t i = 0; i < s.size0; ++i) {
                        bool kept = i < old.size0 && inShape(j, old.size1) && inShape(k, old.size2) &&
                                    inShape(l, old.size3);
                        double expected = kept ? 1000 * l + 100 * k + 10 * j + i + 1 : 0.0;
                        // ASSERT ends the row at the first mismatch instead of reporting every
                        // element.
                        ASSERT_EQ(*a.element(i, j, k, l), expected) << i << " " << j << " " << k << " " << l;
                    }
    }
}

// With no storage beforehand there is nothing to keep, so all 20 elements come out 0.
TEST(NumArray, RedimensionKeepOfAnUndimensionedArrayIsAllZero) {
    NumArray a;
    a.redimensionKeep(20);
    EXPECT_EQ(a.shape.size0, 20);
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(*a.element(i), 0.0);
}

}  // namespace
