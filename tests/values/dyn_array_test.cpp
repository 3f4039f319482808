// Growth, element moves and release of the growable array.
#include "values/dyn_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A fresh array has no block until something is added or reserved, and clear on it stays at null
// and capacity 0. growBy and firstCapacity are the two figures that the capacity tables below come
// from.
TEST(DynArray, StartsWithoutStorage) {
    DynArray<int32_t> a;
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.growBy, 128);
    EXPECT_EQ(a.firstCapacity, 512);
    a.clear();
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0);
}

// Capacity after adding count elements one by one, and whether the last add
// moved the storage.
struct GrowthRow {
    int32_t count;
    int32_t capacity;
    bool lastAddMoved;
};

// The rows are the capacities that adds produce: a block of 512 first, then renewals at the 512th
// and 513th adds, and from then on the add that brings count up to capacity grows it by 128, so
// 640 adds give 768 and 768 adds give 896.
TEST(DynArray, CapacityStepsWhenAddingOneByOne) {
    const GrowthRow rows[] = {
        {1, 512, true},    {2, 512, false},  {511, 512, false}, {512, 512, true},
        {513, 640, true}, {639, 640, false}, {640, 768, true}, {768, 896, true},
    };
    DynArray<int32_t> a;
    int32_t added = 0;
    for (const GrowthRow& row : rows) {
        SCOPED_TRACE(row.count);
        // before is taken just ahead of each row's last add, so the comparison tells whether that
        // add alone moved the block. The first add counts as a move because there was no block
        // before it.
        int32_t* before = nullptr;
        while (added < row.count) {
            before = a.data;
            a.add(added * 3);
            ++added;
        }
        EXPECT_EQ(a.count, row.count);
        EXPECT_EQ(a.capacity, row.capacity);
        EXPECT_EQ(a.data != before, row.lastAddMoved);
    }
    // The values i * 3 show that every renewal kept each element at its index.
    for (int32_t i = 0; i < added; ++i) ASSERT_EQ(a.data[i], i * 3);
}

// reserve follows the same steps as add: 513 gives 640, 640 gives 768, 1000 gives 1024. A request
// within the current capacity keeps the block, and a negative one reserves nothing.
TEST(DynArray, ReserveTable) {
    struct Row {
        int32_t start;  // elements reserved first (0: none)
        int32_t n;
        int32_t capacity;
    };
    const Row rows[] = {{0, 100, 512}, {0, 1, 512}, {0, 512, 512}, {0, 513, 640},
                        {0, 640, 768}, {0, 1000, 1024}, {0, 2000, 2048}, {1, 511, 512},
                        {2000, 100, 2048}, {0, -5, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start << " then " << row.n);
        DynArray<double> a;
        if (row.start > 0) a.reserve(row.start);
        double* before = a.data;
        a.reserve(row.n);
        EXPECT_EQ(a.capacity, row.capacity);
        // before is non-null only when something was reserved first, and the block can only be
        // kept when the capacity stayed at 512.
        if (before != nullptr && row.capacity == 512) {
            EXPECT_EQ(a.data, before);
        }
    }
}

TEST(DynArray, ReserveDoublingTable) {
    struct Row {
        int32_t start;  // elements reserved first (0: none)
        int32_t n;
        int32_t limit;
        int32_t capacity;
    };
    // Twice 512 is 1024, and reserving 1024 takes the next step above it;
    // the limit bounds what is reserved, n included.
    const Row rows[] = {{0, 1, 1 << 20, 512},       {512, 100, 1 << 20, 512}, {512, 512, 1 << 20, 1152},
                        {512, 1500, 1 << 20, 1536}, {512, 512, 700, 768},     {1000, 1024, 1 << 20, 2176},
                        {1000, 1024, 1024, 1152},   {0, 3000, 1000, 1024}};
    // Worked rows: reserving 1000 gives 1024; asking for 1024 then doubles to 2048 and takes the
    // next step, 2176, or 1152 under a limit of 1024. With no block, 3000 under a limit of 1000
    // gives 1024.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start << " then " << row.n << " up to " << row.limit);
        DynArray<int32_t> a;
        if (row.start > 0) a.reserve(row.start);
        a.reserveDoubling(row.n, row.limit);
        EXPECT_EQ(a.capacity, row.capacity);
    }
    // Filling one by one keeps every element through each doubling.
    DynArray<int32_t> filled;
    // Doubling keeps the renewals to at most 10 over 100000 adds, which steps of 128 alone could
    // not manage.
    int32_t renewals = 0;
    for (int32_t i = 0; i < 100000; ++i) {
        const int32_t* before = filled.data;
        filled.reserveDoubling(filled.count + 1, 1 << 20);
        if (filled.data != before) ++renewals;
        filled.add(i);
    }
    EXPECT_LE(renewals, 10);
    for (int32_t i = 0; i < filled.count; ++i) ASSERT_EQ(filled.data[i], i);
}

// 700 adds pass 640, so the block is renewed three times and ends at 768. Each RtText ends after
// its add, and every text is then read back from the array.
TEST(DynArray, TextsSurviveGrowthAndRelease) {
    DynArray<RtString> texts;
    for (int32_t i = 0; i < 700; ++i) {
        RtText t(("text " + std::to_string(i)).c_str());
        texts.add(t.get());
    }
    EXPECT_EQ(texts.capacity, 768);
    for (int32_t i = 0; i < 700; ++i) ASSERT_STREQ(texts.data[i].cStr(), ("text " + std::to_string(i)).c_str());
    // Unused slots are constructed empty texts.
    EXPECT_EQ(texts.data[700].length, 0u);
    // clear gives the block back, not only the count: data returns to null, unlike resetCount
    // below.
    texts.clear();
    EXPECT_EQ(texts.data, nullptr);
    EXPECT_EQ(texts.count, 0);
}

TEST(DynArray, ClassElementsMoveByAssignment) {
    DynArray<std::string> words;
    // 600 adds cross the renewals at 512 and 513, so every string must come through them with its
    // text intact.
    for (int32_t i = 0; i < 600; ++i) words.add(std::string(40, char('a' + i % 26)));
    for (int32_t i = 0; i < 600; ++i) ASSERT_EQ(words.data[i], std::string(40, char('a' + i % 26)));
}

// Counts how its values were assigned.
struct Tracked {
    static int copies;
    static int moves;
    Tracked() = default;
    explicit Tracked(int v) : value(v) {}
    // Copy construction is not counted, only assignment, so the counters show how add and growth
    // hand values over.
    Tracked(const Tracked&) = default;
    Tracked& operator=(const Tracked& other) {
        ++copies;
        value = other.value;
        return *this;
    }
    Tracked& operator=(Tracked&& other) noexcept {
        ++moves;
        value = other.value;
        return *this;
    }
    int value = -1;
};
int Tracked::copies = 0;
int Tracked::moves = 0;

TEST(DynArray, GrowthHandsOverElementsThatCanMoveAndCopiesTheRest) {
    DynArray<Tracked> tracked;
    for (int i = 0; i < 600; ++i) tracked.add(Tracked(i));
    // One copy an add; the 512th and 513th adds renewed the block, moving
    // 511 and 512 elements.
    EXPECT_EQ(Tracked::copies, 600);
    EXPECT_EQ(Tracked::moves, 511 + 512);
    for (int i = 0; i < 600; ++i) ASSERT_EQ(tracked.data[i].value, i);

    // Nested arrays have no move: they are still copied whole.
    DynArray<DynArray<int32_t>> nested;
    // Each inner array has its own block, so reading element 0 of all 600 shows every copy kept
    // its own storage through the renewals.
    for (int32_t i = 0; i < 600; ++i) {
        DynArray<int32_t> inner;
        inner.add(i);
        nested.add(inner);
    }
    for (int32_t i = 0; i < 600; ++i) ASSERT_EQ(nested.data[i].data[0], i);
}

// swapWith exchanges the growth settings as well as the block: a gets b's defaults back, and b
// takes the block of 8 with growBy 4.
TEST(DynArray, SwapWithExchangesStorageAndGrowth) {
    DynArray<int32_t> a, b;
    a.firstCapacity = 8;
    a.growBy = 4;
    a.add(1);
    int32_t* block = a.data;
    a.swapWith(b);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.firstCapacity, 512);
    EXPECT_EQ(b.data, block);
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(b.capacity, 8);
    EXPECT_EQ(b.growBy, 4);
    EXPECT_EQ(b.firstCapacity, 8);
}

// The 512th add is given a reference into the very block it renews, yet the new last element still
// reads "7"; the 513th add does the same at the next renewal, which reaches 640.
TEST(DynArray, AddingItsOwnElementWhileGrowing) {
    DynArray<RtString> texts;
    for (int32_t i = 0; i < 511; ++i) {
        RtText t(std::to_string(i).c_str());
        texts.add(t.get());
    }
    // The 512th add renews the block the element lives in.
    texts.add(texts.data[7]);
    EXPECT_STREQ(texts.data[511].cStr(), "7");
    texts.add(texts.data[0]);
    EXPECT_STREQ(texts.data[512].cStr(), "0");
    EXPECT_EQ(texts.capacity, 640);

    DynArray<int64_t> numbers;
    for (int64_t i = 0; i < 512; ++i) numbers.add(i + 100);
    numbers.add(numbers.data[511]);
    EXPECT_EQ(numbers.data[512], 611);
}

// removeAt fills the gap with the last element instead of shifting the rest, so order is not kept:
// removing index 0 of a, b, c leaves c, b, and removing the last index just drops it.
TEST(DynArray, RemoveAtMovesTheLastElementIn) {
    DynArray<RtString> texts;
    for (const char* word : {"a", "b", "c"}) {
        RtText t(word);
        texts.add(t.get());
    }
    texts.removeAt(0);
    ASSERT_EQ(texts.count, 2);
    EXPECT_STREQ(texts.data[0].cStr(), "c");
    EXPECT_STREQ(texts.data[1].cStr(), "b");
    texts.removeAt(1);
    ASSERT_EQ(texts.count, 1);
    EXPECT_STREQ(texts.data[0].cStr(), "c");
}

// assign leaves the target independent of the source at both levels, so later changes to the
// source leave the target's 11 and 20 in place. Assigning the target to itself keeps all three
// inner arrays, 22 included.
TEST(DynArray, AssignCopiesNestedArraysDeeply) {
    DynArray<DynArray<int32_t>> source;
    for (int32_t i = 0; i < 3; ++i) {
        DynArray<int32_t> inner;
        for (int32_t j = 0; j <= i; ++j) inner.add(10 * i + j);
        source.add(inner);
    }
    DynArray<DynArray<int32_t>> target;
    target.assign(source);
    source.data[2].data[0] = -1;
    source.data[1].clear();
    ASSERT_EQ(target.count, 3);
    ASSERT_EQ(target.data[1].count, 2);
    EXPECT_EQ(target.data[1].data[1], 11);
    EXPECT_EQ(target.data[2].data[0], 20);
    target.assign(target);
    EXPECT_EQ(target.count, 3);
    EXPECT_EQ(target.data[2].data[2], 22);
}

// resetCount sets count to 0 but keeps the block and its capacity of 512, so the next add writes
// into the same storage at index 0.
TEST(DynArray, ResettingTheCountKeepsTheStorage) {
    DynArray<float> vertices;
    for (int32_t i = 0; i < 10; ++i) vertices.add(float(i));
    float* block = vertices.data;
    vertices.resetCount();
    EXPECT_EQ(vertices.count, 0);
    EXPECT_EQ(vertices.capacity, 512);
    vertices.add(5.5f);
    EXPECT_EQ(vertices.data, block);
    EXPECT_EQ(vertices.data[0], 5.5f);
}

}  // namespace
