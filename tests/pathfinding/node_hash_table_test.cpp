/*
 * Checks NodeHashTable and NodeFactory. The table tests pin how allocate limits the bit count,
 * which bucket a cell lands in, when insert refuses, and how NodeHashCursor finds, unlinks and
 * walks chains. clear and zeroBuckets are checked against a NodeFactory's used count. The factory
 * tests pin that take hands nodes out in order, giveBack returns them by count, and a failed init
 * keeps the old pool.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pathfinding/node_factory.h"
#include "pathfinding/node_hash_table.h"

namespace {

Node at(int32_t x, int32_t y) {
    Node n;
    n.x = x;
    n.y = y;
    return n;
}

TEST(NodeHashTable, NewTableHasOneBucket) {
    NodeHashTable t;
    EXPECT_EQ(t.bits(), 0);
    EXPECT_EQ(t.bucketCount(), 1u);
    EXPECT_EQ(t.count(), 0);
}

struct BitsCase {
    int32_t asked;
    int32_t bits;
};

class AllocateBits : public ::testing::TestWithParam<BitsCase> {};

TEST_P(AllocateBits, LimitsAndRoundsDownToEven) {
    NodeHashTable t;
    // Negative asks and 1 become 0, and odd asks round down by one: 7 gives 6 and 25 gives 24.
    // Both end buckets start empty.
    t.allocate(GetParam().asked);
    EXPECT_EQ(t.bits(), GetParam().bits);
    EXPECT_EQ(t.bucketCount(), 1u << GetParam().bits);
    for (uint32_t b : {0u, t.bucketCount() - 1}) EXPECT_EQ(*t.bucketHead(b), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, AllocateBits,
                         ::testing::Values(BitsCase{-3, 0}, BitsCase{0, 0}, BitsCase{1, 0}, BitsCase{7, 6},
                                           BitsCase{8, 8}, BitsCase{25, 24}));

struct BucketCase {
    int32_t bits, x, y;
    uint32_t bucket;
};

class BucketRule : public ::testing::TestWithParam<BucketCase> {};

TEST_P(BucketRule, LowBitsOfXThenY) {
    NodeHashTable t;
    t.allocate(GetParam().bits);
    // The bits split in halves: bucket = (x mod 2^half) | (y mod 2^half) << half. With 8 bits half
    // is 4, so (3, 5) and (19, 21) both land in 3 | 5 << 4 = 83.
    EXPECT_EQ(t.bucketOf(GetParam().x, GetParam().y), GetParam().bucket);
}

// Asking 7 gives 6 bits, so half is 3 and (9, 10) lands in 1 | 2 << 3 = 17. For -1 the low bits
// are all ones, giving 15 | 15 << 4 = 255.
INSTANTIATE_TEST_SUITE_P(Table, BucketRule,
                         ::testing::Values(BucketCase{8, 3, 5, 3 | 5 << 4},     // a 16 x 16 tiling
                                           BucketCase{8, 19, 21, 3 | 5 << 4},   // the same tile one over
                                           BucketCase{8, 15, 0, 15},
                                           BucketCase{8, 0, 15, 15 << 4},
                                           BucketCase{8, -1, -1, 255},          // two's complement low bits
                                           BucketCase{7, 9, 10, 1 | 2 << 3},    // half 3
                                           BucketCase{2, 3, 2, 1},              // half 1
                                           BucketCase{0, 1234, 5678, 0},
                                           BucketCase{12, 64 + 7, 64 * 3 + 9, 7 | 9u << 6}));

TEST(NodeHashTable, InsertRefusesNullAndRepeats) {
    NodeHashTable t;
    t.allocate(8);
    Node a = at(3, 5), b = at(19, 21);
    // Null, and a node already in, both give 0 and leave count unchanged.
    EXPECT_EQ(t.insert(nullptr), 0);
    EXPECT_EQ(t.insert(&a), 1);
    EXPECT_EQ(t.insert(&b), 1);
    EXPECT_EQ(t.insert(&a), 0);
    EXPECT_EQ(t.insert(&b), 0);
    EXPECT_EQ(t.count(), 2);
    // Both share a bucket; the later one heads the chain.
    EXPECT_EQ(*t.bucketHead(t.bucketOf(3, 5)), &b);
}

TEST(NodeHashTable, CursorFindsAndUnlinksWithinAChain) {
    NodeHashTable t;
    t.allocate(2);  // 2 x 2 tiles: cells two apart share buckets
    Node a = at(0, 0), b = at(2, 0), c = at(0, 2), d = at(1, 0);
    for (Node* n : {&a, &b, &c, &d}) ASSERT_EQ(t.insert(n), 1);
    // With 2 bits, a, b and c share bucket 0 and d alone has bucket 1, so finding b walks a chain
    // shared with a and c.
    NodeHashCursor cursor(t);
    EXPECT_EQ(cursor.find(2, 0), &b);
    EXPECT_EQ(cursor.bucket, 0u);
    EXPECT_EQ(cursor.unlink(), &b);
    // A second unlink without a new find returns nullptr and removes nothing; count shows 3 below.
    EXPECT_EQ(cursor.unlink(), nullptr);
    EXPECT_EQ(cursor.find(2, 0), nullptr);
    EXPECT_EQ(*cursor.link, nullptr);  // the end of the chain
    EXPECT_EQ(cursor.find(0, 0), &a);
    EXPECT_EQ(cursor.find(0, 2), &c);
    EXPECT_EQ(cursor.find(1, 0), &d);
    EXPECT_EQ(t.count(), 3);
    // The unlinked node can go in again.
    EXPECT_EQ(t.insert(&b), 1);
    EXPECT_EQ(cursor.find(2, 0), &b);
}

TEST(NodeHashTable, IterationVisitsEveryNodeOnceAndRemovesThem) {
    NodeHashTable t;
    // 4 bits give 16 buckets over 4 x 4 tiles, so the 30 cells of a 5 x 6 block fill chains of
    // one, two or four nodes.
    t.allocate(4);
    std::vector<Node> nodes;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 5; ++x) nodes.push_back(at(x, y));
    for (Node& n : nodes) ASSERT_EQ(t.insert(&n), 1);

    NodeHashCursor cursor(t);
    std::set<Node*> seen;
    for (Node* n = cursor.first(); n != nullptr; n = cursor.next()) EXPECT_TRUE(seen.insert(n).second);
    EXPECT_EQ(seen.size(), nodes.size());

    // Removing every other node while walking keeps the walk whole.
    int32_t i = 0;
    std::set<Node*> kept;
    for (Node* n = cursor.first(); n != nullptr; ++i) {
        if (i % 2 == 0) {
            n = cursor.removeAndNext();
        } else {
            kept.insert(n);
            n = cursor.next();
        }
    }
    // i counts every node visited, removed or kept, so reaching 30 shows removeAndNext neither
    // skips nor repeats a node.
    EXPECT_EQ(i, static_cast<int32_t>(nodes.size()));
    EXPECT_EQ(t.count(), static_cast<int32_t>(kept.size()));
    for (Node* n : kept) EXPECT_EQ(cursor.find(n->x, n->y), n);
}

TEST(NodeHashTable, ClearHandsBackByCount) {
    NodeFactory pool;
    ASSERT_EQ(pool.init(10), 1);
    NodeHashTable t;
    t.allocate(8);
    for (int32_t i = 0; i < 6; ++i) {
        Node* n = pool.take();
        n->x = i;
        n->y = 2 * i;
        ASSERT_EQ(t.insert(n), 1);
    }
    EXPECT_EQ(pool.used(), 6);
    // clear gives back one node per entry, so used drops from 6 to 0.
    t.clear(pool);
    EXPECT_EQ(pool.used(), 0);
    EXPECT_EQ(t.count(), 0);
}

TEST(NodeHashTable, ZeroBucketsKeepsThePoolAndCopiesShareNodes) {
    NodeFactory pool;
    ASSERT_EQ(pool.init(4), 1);
    NodeHashTable t;
    t.allocate(8);
    Node* n = pool.take();
    ASSERT_EQ(t.insert(n), 1);
    NodeHashTable copy(t);
    EXPECT_EQ(copy.bits(), 8);
    EXPECT_EQ(copy.bucketCount(), 256u);
    EXPECT_EQ(NodeHashCursor(copy).find(0, 0), n);
    // The copy holds the same node pointers, and zeroBuckets empties only t. The copy still counts
    // 1 and the pool still has the node out, so zeroBuckets gives nothing back.
    t.zeroBuckets();
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(pool.used(), 1);
}

TEST(NodeFactory, HandsOutInOrderAndBackByCount) {
    NodeFactory pool;
    EXPECT_EQ(pool.take(), nullptr);  // no pool yet
    ASSERT_EQ(pool.init(3), 1);
    Node* a = pool.take();
    Node* b = pool.take();
    Node* c = pool.take();
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(pool.take(), nullptr);
    EXPECT_EQ(pool.used(), 3);
    pool.giveBack();
    EXPECT_EQ(pool.take(), c);  // by count: the last one out comes again
    // Five giveBacks with only two nodes out still leave used at 0, and the next take starts again
    // from a.
    for (int i = 0; i < 5; ++i) pool.giveBack();
    EXPECT_EQ(pool.used(), 0);
    EXPECT_EQ(pool.take(), a);
}

TEST(NodeFactory, InitZeroKeepsTheOldPool) {
    NodeFactory pool;
    ASSERT_EQ(pool.init(2), 1);
    pool.take();
    // A count of zero or below returns 0 and keeps the pool with its one node out; a good init
    // replaces it with count 4 and used 0.
    EXPECT_EQ(pool.init(0), 0);
    EXPECT_EQ(pool.init(-5), 0);
    EXPECT_EQ(pool.count(), 2);
    EXPECT_EQ(pool.used(), 1);
    ASSERT_EQ(pool.init(4), 1);
    EXPECT_EQ(pool.count(), 4);
    EXPECT_EQ(pool.used(), 0);
}

TEST(NodeFactory, LargePoolGivesDistinctStableNodes) {
    NodeFactory pool;
    const int32_t count = 10000;  // several blocks
    ASSERT_EQ(pool.init(count), 1);
    std::set<Node*> seen;
    std::vector<Node*> order;
    for (int32_t i = 0; i < count; ++i) {
        Node* n = pool.take();
        ASSERT_NE(n, nullptr);
        n->x = i;
        ASSERT_TRUE(seen.insert(n).second);
        order.push_back(n);
    }
    EXPECT_EQ(pool.take(), nullptr);
    // Values written early survive all 10000 takes, so nodes never move as the pool grows.
    for (int32_t i = 0; i < count; ++i) ASSERT_EQ(order[static_cast<size_t>(i)]->x, i);
    for (int32_t i = 0; i < 5000; ++i) pool.giveBack();
    // After 5000 giveBacks used is 5000, so the next take is the 5001st node handed out.
    EXPECT_EQ(pool.take(), order[5000]);
}

}  // namespace
