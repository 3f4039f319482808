/*
 * Checks FixedDeque<Node*> as a fixed-capacity ring of node pointers. A table of cases drives
 * insertAt and eraseAt and checks each call's 1 or 0, then the contents front to back and the head
 * and tail slots the ring ends on. Further checks cover allocate emptying and resizing, and
 * thousands of seeded mixed calls compared against a std::vector. Contents are read as letters
 * through the letters array.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pathfinding/fixed_deque.h"
#include "pathfinding/node.h"

namespace {

// Nodes stand for the letters a.. so that contents read as a string.
Node letters[26];
// Maps 'a'..'z' onto letters[0..25]; any other char would index outside the array.
Node* letter(char c) { return &letters[c - 'a']; }

std::string contents(FixedDeque<Node*>& d) {
    std::string s;
    // The pointer difference from letters gives each node's letter index, so a deque holding
    // &letters[2] then &letters[0] reads as "ca".
    for (uint32_t p = 0; p < d.size(); ++p) s += static_cast<char>('a' + (d.at(p) - letters));
    return s;
}

// One call on the deque: for 'e' the value field is unused, and result is the 1 or 0 the call must
// return.
struct Op {
    char kind;  // 'i' insertAt, 'e' eraseAt
    uint32_t p;
    char value;
    int32_t result;
};

struct DequeCase {
    const char* name;
    uint32_t capacity;
    std::vector<Op> ops;
    std::string expected;  // front to back
    // Expected ring slots after all ops. Head is the front's slot and tail is one past the back's,
    // so in FrontInsertsWrapHeadBackwards c, b, a sit in slots 2, 3, 0 of capacity 4, giving head
    // 2 and tail 1. A full ring ends with tail equal to head.
    uint32_t head, tail;
};

// Shown by name: printed as raw bytes, the padding would be read too.
void PrintTo(const DequeCase& c, std::ostream* out) { *out << c.name; }

class DequeTable : public ::testing::TestWithParam<DequeCase> {};

TEST_P(DequeTable, OperationsGiveContentsAndLayout) {
    const DequeCase& c = GetParam();
    FixedDeque<Node*> d;
    d.allocate(c.capacity);
    for (size_t i = 0; i < c.ops.size(); ++i) {
        const Op& op = c.ops[i];
        const int32_t got = op.kind == 'i' ? d.insertAt(op.p, letter(op.value)) : d.eraseAt(op.p);
        // ASSERT stops at the first wrong result, so later calls never run on a state already off
        // the table; the message shows the contents at that point.
        ASSERT_EQ(got, op.result) << "operation " << i << " on " << contents(d);
    }
    EXPECT_EQ(contents(d), c.expected);
    EXPECT_EQ(d.size(), c.expected.size());
    EXPECT_EQ(d.isEmpty(), c.expected.empty());
    EXPECT_EQ(d.isFull(), c.expected.size() == c.capacity);
    EXPECT_EQ(d.head(), c.head);
    EXPECT_EQ(d.tail(), c.tail);
    if (!c.expected.empty()) {
        EXPECT_EQ(d.front(), letter(c.expected.front()));
        EXPECT_EQ(d.back(), letter(c.expected.back()));
    }
}

// In MiddleInsertOverTheWrapRebuildsFromZero, c, b, a sit in slots 3, 4, 0 before d goes in at
// position 1. The expected layout afterwards is c, d, b, a from slot 0, with tail 4.
const DequeCase kDequeCases[] = {
    {"MiddleInsertFillsThenRefuses", 4,
     {{'i', 0, 'a', 1}, {'i', 1, 'b', 1}, {'i', 2, 'c', 1}, {'i', 1, 'd', 1},
      {'i', 0, 'e', 0}, {'i', 2, 'e', 0}, {'i', 4, 'e', 0}, {'e', 3, 0, 1}},
     "adb", 0, 3},
    {"FrontAtLastIndexErasedAlone", 4,
     {{'i', 0, 'a', 1}, {'i', 0, 'b', 1}, {'e', 0, 0, 1}}, "a", 0, 1},
    {"FrontInsertsWrapHeadBackwards", 4,
     {{'i', 0, 'a', 1}, {'i', 0, 'b', 1}, {'i', 0, 'c', 1}}, "cba", 2, 1},
    {"BackInsertWrapsTailToZero", 3,
     {{'i', 0, 'a', 1}, {'i', 1, 'b', 1}, {'i', 2, 'c', 1}, {'e', 0, 0, 1}, {'i', 2, 'd', 1},
      {'i', 3, 'e', 0}},
     "bcd", 1, 1},
    {"MiddleInsertOverTheWrapRebuildsFromZero", 5,
     {{'i', 0, 'a', 1}, {'i', 0, 'b', 1}, {'i', 0, 'c', 1}, {'i', 1, 'd', 1}}, "cdba", 0, 4},
    {"MiddleInsertToFullLeavesTailAtHead", 3,
     {{'i', 0, 'a', 1}, {'i', 1, 'b', 1}, {'i', 1, 'c', 1}}, "acb", 0, 0},
    {"MiddleEraseOfFullDeque", 4,
     {{'i', 0, 'a', 1}, {'i', 1, 'b', 1}, {'i', 2, 'c', 1}, {'i', 3, 'd', 1}, {'e', 1, 0, 1}},
     "acd", 0, 3},
    {"MiddleEraseOverTheWrap", 4,
     {{'i', 0, 'a', 1}, {'i', 1, 'b', 1}, {'i', 0, 'c', 1}, {'i', 0, 'd', 1}, {'e', 2, 0, 1}},
     "dcb", 0, 3},
    {"BackEraseStepsTailOverTheWrap", 3,
     {{'i', 0, 'a', 1}, {'i', 1, 'b', 1}, {'i', 2, 'c', 1}, {'e', 2, 0, 1}}, "ab", 0, 2},
    {"LastEraseEmptiesAndFurtherErasesFail", 4,
     {{'i', 0, 'a', 1}, {'i', 0, 'b', 1}, {'e', 1, 0, 1}, {'e', 0, 0, 1}, {'e', 0, 0, 0}}, "", 3, 3},
    {"PositionsPastTheEndAreRefused", 4,
     {{'i', 1, 'a', 0}, {'i', 0, 'a', 1}, {'i', 2, 'b', 0}, {'e', 1, 0, 0}}, "a", 0, 1},
    {"CapacityOneIsFullWithOne", 1,
     {{'i', 0, 'a', 1}, {'i', 0, 'b', 0}, {'i', 1, 'b', 0}}, "a", 0, 0},
    {"CapacityZeroTakesNothing", 0, {{'i', 0, 'a', 0}, {'e', 0, 0, 0}}, "", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(RingBuffer, DequeTable, ::testing::ValuesIn(kDequeCases),
                         [](const ::testing::TestParamInfo<DequeCase>& info) { return std::string(info.param.name); });

TEST(FixedDeque, AllocateEmptiesAndResizes) {
    FixedDeque<Node*> d;
    d.allocate(2);
    ASSERT_EQ(d.insertAt(0, letter('a')), 1);
    ASSERT_EQ(d.insertAt(0, letter('b')), 1);
    // A second allocate drops both entries and resets head and tail to 0 at the new capacity.
    d.allocate(3);
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(d.capacity(), 3u);
    EXPECT_EQ(d.head(), 0u);
    EXPECT_EQ(d.tail(), 0u);
    EXPECT_EQ(d.insertAt(0, letter('c')), 1);
    EXPECT_EQ(contents(d), "c");
}

// Many mixed operations against a plain vector as the model.
TEST(FixedDeque, MatchesAVectorThroughLongMixedUse) {
    FixedDeque<Node*> d;
    const uint32_t capacity = 7;
    d.allocate(capacity);
    std::vector<Node*> model;
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator, so every run replays the same 5000 steps; the
    // shift keeps the top 16 bits.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int i = 0; i < 5000; ++i) {
        // p runs up to size()+1. p == size() is a valid insert but a refused erase, and size()+1
        // is refused by both, so refusals get exercised alongside successes.
        const uint32_t p = next() % (static_cast<uint32_t>(model.size()) + 2);
        if (next() % 2 == 0) {
            const bool fits = model.size() < capacity && p <= model.size();
            Node* v = letter(static_cast<char>('a' + next() % 26));
            ASSERT_EQ(d.insertAt(p, v), fits ? 1 : 0);
            if (fits) model.insert(model.begin() + p, v);
        } else {
            const bool exists = p < model.size();
            ASSERT_EQ(d.eraseAt(p), exists ? 1 : 0);
            if (exists) model.erase(model.begin() + p);
        }
        ASSERT_EQ(d.size(), model.size());
        for (uint32_t q = 0; q < model.size(); ++q) ASSERT_EQ(d.at(q), model[q]) << "step " << i;
    }
}

}  // namespace
