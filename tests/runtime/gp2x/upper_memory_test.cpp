#include "runtime/gp2x/upper_memory.h"
#include "runtime/gp2x/upper_memory_table.h"
#include "tests/runtime/gp2x/standin_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A fresh window: closing and setting up again empties the block table.
class UpperMemory : public ::testing::Test {
protected:
    void SetUp() override {
        resetStandIn();
        upperMemClose();
        upperMemInit();
        ASSERT_NE(upperMemoryBase(), nullptr);
    }
    // The block holding p is its byte offset from the window base divided by the block size; with
    // 1024-byte blocks, an offset of 2050 is block 2.
    static uint32_t blockOf(void* p) {
        return static_cast<uint32_t>((static_cast<uint8_t*>(p) - upperMemoryBase()) / UPPER_BLOCK_SIZE);
    }
    static uint8_t* block(uint32_t i) { return upperMemoryBase() + static_cast<size_t>(i) * UPPER_BLOCK_SIZE; }
};

// One step of an allocation sequence: a request of `size` bytes (the result
// named by `name`, expected at block `expectBlock`, -1 for null), or a free
// of an earlier result.
struct Step {
    enum { Alloc, Free } kind;
    const char* name;
    uint32_t size;
    // Signed and wide, so -1 can mean "expect null" while every block index still fits.
    int64_t expectBlock;
};

struct Sequence {
    const char* title;
    std::vector<uint32_t> fillBefore;  // blocks requested first, one allocation each, not named
    std::vector<Step> steps;
};

// gtest calls this to name each parameter by its title in test names and failure output.
void PrintTo(const Sequence& s, std::ostream* os) { *os << s.title; }

class UpperSequences : public UpperMemory, public ::testing::WithParamInterface<Sequence> {};

TEST_P(UpperSequences, FirstFitOverTheReservedRuns) {
    const Sequence& s = GetParam();
    // Each fill is exactly whole blocks and must succeed, so the fills occupy the first free runs
    // in order before the named steps begin.
    for (uint32_t blocks : s.fillBefore) ASSERT_NE(UpperMalloc(blocks * UPPER_BLOCK_SIZE), nullptr);
    std::vector<std::pair<std::string, void*>> named;
    // Linear lookup of the first result with that name; an unknown name gives nullptr.
    auto find = [&named](const char* name) -> void* {
        for (auto& [n, p] : named)
            if (n == name) return p;
        return nullptr;
    };
    for (const Step& step : s.steps) {
        if (step.kind == Step::Free) {
            UpperFree(find(step.name));
            continue;
        }
        void* p = UpperMalloc(step.size);
        // A step expected to fail is never named, so a later Free of that name passes nullptr.
        if (step.expectBlock < 0) {
            EXPECT_EQ(p, nullptr) << step.name;
            continue;
        }
        ASSERT_NE(p, nullptr) << step.name;
        EXPECT_EQ(blockOf(p), step.expectBlock) << step.name;
        // The physical address must track the block index, for example UPPER_PHYSICAL_BASE plus 3
        // block sizes for block 3.
        EXPECT_EQ(upperToPhysical(p), UPPER_PHYSICAL_BASE + step.expectBlock * UPPER_BLOCK_SIZE) << step.name;
        named.emplace_back(step.name, p);
    }
}

// Traced numbers: with 16384 blocks filled, the reserved run is 16384..16895, so the 516-block
// fill ends at 17411. The next free block is 17562, and the last free run starts at 22560 and ends
// at block 32767. Filling it leaves no block for "full".
INSTANTIATE_TEST_SUITE_P(
    Allocator, UpperSequences,
    ::testing::Values(
        Sequence{"first one byte then 1025 bytes", {}, {{Step::Alloc, "a", 1, 0}, {Step::Alloc, "b", 1025, 1}}},
        Sequence{"a freed block is taken again, a longer run goes past",
                 {},
                 {{Step::Alloc, "a", 1024, 0},
                  {Step::Alloc, "b", 1024, 1},
                  {Step::Alloc, "c", 1024, 2},
                  {Step::Free, "b", 0, 0},
                  {Step::Alloc, "d", 1024, 1},
                  {Step::Free, "d", 0, 0},
                  {Step::Alloc, "e", 3 * 1024, 3},
                  {Step::Alloc, "f", 1, 1}}},
        // 16383 free blocks lie before the first reserved run: a 2-block
        // request at block 16383 would overlap it and starts after it.
        Sequence{"a run overlapping a reserved one starts after it",
                 {16383},
                 {{Step::Alloc, "a", 2048, 16384 + 512}}},
        Sequence{"the gap between the frame buffers",
                 {16384, 17412 - 16896},
                 {{Step::Alloc, "a", 151 * 1024, 17562}, {Step::Alloc, "b", 1024, 17562 + 151}}},
        Sequence{"size 0 asks for 4194304 blocks", {}, {{Step::Alloc, "zero", 0, -1}, {Step::Alloc, "a", 1, 0}}},
        Sequence{"a run reaching past the last block fails", {}, {{Step::Alloc, "big", 32 * 1024 * 1024, -1}}},
        Sequence{"the last free run is found",
                 {16384, 17412 - 16896, 19972 - 17562, 22528 - 20122},
                 {{Step::Alloc, "tail", (32768 - 22560) * 1024, 22560}, {Step::Alloc, "full", 1, -1}}}));

// This failure message goes to standard output with no trailing newline, unlike the refusals on
// standard error.
TEST_F(UpperMemory, OutOfMemoryIsReportedOnStandardOutput) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(UpperMalloc(0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UpperMalloc out of mem!");
}

// A size is reported only at the first block of a run. Pointers inside that block give the whole
// run's bytes, a later block of it gives 0, and the reserved run at 16384 reports its 512 blocks.
TEST_F(UpperMemory, SizeQueriesByBlock) {
    void* a = UpperMalloc(3 * 1024);
    ASSERT_NE(a, nullptr);
    uint8_t* p = static_cast<uint8_t*>(a);
    EXPECT_EQ(GetUpperSize(p), 3072);
    EXPECT_EQ(GetUpperSize(p + 10), 3072);
    EXPECT_EQ(GetUpperSize(p + 1030), 0);
    EXPECT_EQ(GetUpperSize(block(16384)), 512 * 1024);
    EXPECT_EQ(GetUpperSize(block(32767) + 1023), 0);
}

struct BadPointer {
    const char* title;
    int64_t offset;  // from the window's start
};

void PrintTo(const BadPointer& b, std::ostream* os) { *os << b.title; }

class UpperBadPointers : public UpperMemory, public ::testing::WithParamInterface<BadPointer> {};

TEST_P(UpperBadPointers, AreRefusedAndChangeNothing) {
    void* a = UpperMalloc(1);
    ASSERT_NE(a, nullptr);
    // The whole table is copied so the final check can prove that neither call touched any entry.
    std::vector<int32_t> before(upperBlockTable, upperBlockTable + UPPER_BLOCK_COUNT);
    // Pointer arithmetic outside the window is done on integers.
    void* bad = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(upperMemoryBase()) + GetParam().offset);
    char expected[128];
    testing::internal::CaptureStderr();
    UpperFree(bad);
    // The expected text is built with %p from the same pointer, so its formatting matches whatever
    // the library prints.
    std::snprintf(expected, sizeof expected, "UpperFree of not UpperMalloced mem: %p\n", bad);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    testing::internal::CaptureStderr();
    // -1 marks a pointer outside the window, distinct from the 0 given for a free block.
    EXPECT_EQ(GetUpperSize(bad), -1);
    std::snprintf(expected, sizeof expected, "GetUpperSize of not UpperMalloced mem: %p\n", bad);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    EXPECT_EQ(std::vector<int32_t>(upperBlockTable, upperBlockTable + UPPER_BLOCK_COUNT), before);
}

// 0x2000000 is the first byte past a window of 32768 blocks of 1024 bytes.
INSTANTIATE_TEST_SUITE_P(Allocator, UpperBadPointers,
                         ::testing::Values(BadPointer{"one byte below", -1}, BadPointer{"far below", -0x10000000},
                                           BadPointer{"32 MB above", 0x2000000},
                                           BadPointer{"far above", 0x40000000}));

TEST_F(UpperMemory, NullIsRefused) {
    testing::internal::CaptureStderr();
    UpperFree(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "UpperFree of not UpperMalloced mem: (nil)\n");
    // Entry 0 stays 0: the refused null frees nothing.
    EXPECT_EQ(upperBlockTable[0], 0);
}

// A free inside the first block, but not at its start, is reported yet still releases the run.
TEST_F(UpperMemory, MisalignedFreeIsReportedAndFreesTheBlock) {
    uint8_t* a = static_cast<uint8_t*>(UpperMalloc(2048));
    ASSERT_NE(a, nullptr);
    char expected[64];
    std::snprintf(expected, sizeof expected, "delete error: %p\n", static_cast<void*>(a + 10));
    testing::internal::CaptureStderr();
    UpperFree(a + 10);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    EXPECT_EQ(GetUpperSize(a), 0);

    // Inside an allocation past its first block: nothing changes.
    uint8_t* b = static_cast<uint8_t*>(UpperMalloc(2048));
    // The run was released, so first fit returns the same address.
    ASSERT_EQ(b, a);
    UpperFree(b + 1024);
    EXPECT_EQ(GetUpperSize(b), 2048);
    UpperFree(b);
    UpperFree(b);  // twice is harmless
    EXPECT_EQ(GetUpperSize(b), 0);
}

TEST_F(UpperMemory, CallocClearsAndTheWindowKeepsItsContentsWhenMappedAgain) {
    uint8_t* a = static_cast<uint8_t*>(UpperMalloc(100));
    ASSERT_NE(a, nullptr);
    // The whole first block is written, not just the 100 bytes asked for, so the bytes past the
    // calloc'd range can be checked later.
    std::memset(a, 0xAB, 1024);
    uint32_t physical = upperToPhysical(a);
    upperMemClose();
    EXPECT_EQ(upperMemDescriptor(), -1);
    upperMemInit();
    // The base may move when the window is mapped again, so the address is rebuilt from the saved
    // physical address.
    uint8_t* again = upperMemoryBase() + (physical - UPPER_PHYSICAL_BASE);
    EXPECT_EQ(again[0], 0xAB);
    EXPECT_EQ(again[1023], 0xAB);

    uint8_t* c = static_cast<uint8_t*>(UpperCalloc(100));
    ASSERT_EQ(c, again);  // the table started over, so block 0 again
    for (int i = 0; i < 100; ++i) ASSERT_EQ(c[i], 0) << i;
    // Calloc clears only the requested 100 bytes; byte 100 keeps the old contents.
    EXPECT_EQ(c[100], 0xAB);
}

// This test has no fixture, so the window stays closed and allocation must fail with some message
// on standard error.
TEST(UpperMemoryBeforeSetUp, RefusesToAllocate) {
    resetStandIn();
    upperMemClose();
    testing::internal::CaptureStderr();
    EXPECT_EQ(UpperMalloc(16), nullptr);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

}  // namespace
