// NodeHashTable: a set of nodes keyed by grid cell, chained in 2^bits
// buckets that tile the grid in squares; NodeHashCursor finds, unlinks and
// walks its nodes.
#pragma once

#include <cstdint>
#include <vector>

#include "pathfinding/node.h"

class NodeFactory;

class NodeHashTable {
public:
    static constexpr int32_t kMaxBits = 24;

    // A new table has bits 0: one bucket.
    NodeHashTable();
    virtual ~NodeHashTable() = default;
    // A copy shares the nodes: same bits, its own bucket array holding the
    // same chain heads.
    NodeHashTable(const NodeHashTable&) = default;
    NodeHashTable& operator=(const NodeHashTable&) = default;

    // 2^bits empty buckets; bits is limited to 0..24 and rounded down to
    // even, so that the two halves of a bucket index are equally wide.
    void allocate(int32_t bits);

    // Puts node at the head of its bucket's chain: 1, or 0 for null or a
    // node that is already in that chain.
    int32_t insert(Node* node);

    // Nodes in all chains.
    int32_t count() const;

    // Every node is handed back to the factory (by count), then every bucket
    // is emptied.
    void clear(NodeFactory& factory);

    // Empties the buckets without handing anything back.
    void zeroBuckets();

    int32_t bits() const { return bits_; }
    uint32_t bucketCount() const { return static_cast<uint32_t>(buckets_.size()); }
    // The low bits/2 bits of x and of y side by side, x in the low half.
    uint32_t bucketOf(int32_t x, int32_t y) const;
    Node** bucketHead(uint32_t index) { return &buckets_[index]; }

private:
    std::vector<Node*> buckets_;
    uint8_t bits_;
};

// A position in a table: the node found last and the pointer that points at
// it, so that the node can be unlinked without walking its chain again.
struct NodeHashCursor {
    NodeHashTable* table = nullptr;
    uint32_t bucket = 0;
    Node* found = nullptr;
    Node** link = nullptr;

    explicit NodeHashCursor(NodeHashTable& onTable) : table(&onTable) {}

    // The first node of cell (x, y) in its chain, or null; when none, link
    // points at the null that ends the chain.
    Node* find(int32_t x, int32_t y);
    // Takes the node found last out of its chain; null when there is none.
    Node* unlink();

    // Walking every node: bucket by bucket, each chain from its head.
    Node* first();
    Node* next();
    // Unlinks the current node and moves to the one after it.
    Node* removeAndNext();

private:
    Node* firstFromBucket(uint32_t start);
};
