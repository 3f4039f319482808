/*
 * Keeps grid nodes in bucket chains linked through each node's own hashLink, so the table stores
 * only chain heads and inserting never allocates. NodeHashCursor holds both the found node and the
 * pointer that leads to it, which lets unlink and removeAndNext splice the chain without walking
 * it again. clear hands nodes back to the factory by count only.
 */
#include "pathfinding/node_hash_table.h"

#include <algorithm>

#include "pathfinding/node_factory.h"

// A single bucket lets bucketOf work before allocate: with bits 0 the mask is 0, so every cell
// falls in bucket 0.
NodeHashTable::NodeHashTable() : buckets_(1, nullptr), bits_(0) {}

void NodeHashTable::allocate(int32_t bits) {
    // For example, 9 becomes 8, 30 is clamped to 24, and -2 becomes 0.
    bits = std::clamp(bits, 0, kMaxBits) & ~1;
    bits_ = static_cast<uint8_t>(bits);
    // A new array, not a refill: the old one is given up whole.
    std::vector<Node*>(size_t{1} << bits, nullptr).swap(buckets_);
}

uint32_t NodeHashTable::bucketOf(int32_t x, int32_t y) const {
    const uint32_t half = bits_ / 2u;
    const uint32_t mask = (1u << half) - 1u;
    // With bits 8, half is 4 and mask is 15. Cell (18, 5) gives 2 | 5 << 4, which is 82. A
    // negative x keeps its two's-complement low bits, so -1 gives 15.
    return (static_cast<uint32_t>(x) & mask) | ((static_cast<uint32_t>(y) & mask) << half);
}

int32_t NodeHashTable::insert(Node* node) {
    if (node == nullptr) return 0;
    Node*& head = buckets_[bucketOf(node->x, node->y)];
    // The duplicate test compares pointers only. A different node for the same cell is accepted.
    for (Node* n = head; n != nullptr; n = n->hashLink) {
        if (n == node) return 0;
    }
    node->hashLink = head;
    head = node;
    return 1;
}

int32_t NodeHashTable::count() const {
    int32_t total = 0;
    for (Node* head : buckets_) {
        for (Node* n = head; n != nullptr; n = n->hashLink) ++total;
    }
    return total;
}

void NodeHashTable::clear(NodeFactory& factory) {
    for (Node* head : buckets_) {
        // Only the number of nodes matters here; their hashLink fields are left as they are.
        for (Node* n = head; n != nullptr; n = n->hashLink) factory.giveBack();
    }
    zeroBuckets();
}

void NodeHashTable::zeroBuckets() { std::fill(buckets_.begin(), buckets_.end(), nullptr); }

Node* NodeHashCursor::find(int32_t x, int32_t y) {
    bucket = table->bucketOf(x, y);
    link = table->bucketHead(bucket);
    while (*link != nullptr) {
        if ((*link)->x == x && (*link)->y == y) {
            found = *link;
            return found;
        }
        link = &(*link)->hashLink;
    }
    found = nullptr;
    return nullptr;
}

Node* NodeHashCursor::unlink() {
    if (found == nullptr) return nullptr;
    Node* node = found;
    *link = node->hashLink;
    // Clearing hashLink lets the node be inserted again on its own.
    node->hashLink = nullptr;
    found = nullptr;
    return node;
}

Node* NodeHashCursor::firstFromBucket(uint32_t start) {
    for (bucket = start; bucket < table->bucketCount(); ++bucket) {
        link = table->bucketHead(bucket);
        if (*link != nullptr) {
            found = *link;
            return found;
        }
    }
    found = nullptr;
    link = nullptr;
    return nullptr;
}

Node* NodeHashCursor::first() { return firstFromBucket(0); }

Node* NodeHashCursor::next() {
    if (found == nullptr) return nullptr;
    if (found->hashLink != nullptr) {
        link = &found->hashLink;
        found = found->hashLink;
        return found;
    }
    // The chain has ended, so the walk moves on to the next nonempty bucket.
    return firstFromBucket(bucket + 1);
}

Node* NodeHashCursor::removeAndNext() {
    if (found == nullptr) return nullptr;
    // After the unlink, *link is the removed node's successor (or the end).
    Node** at = link;
    unlink();
    // For a chain A, B, C with the cursor on B, link is &A.hashLink. After the unlink it holds C,
    // which becomes the current node.
    if (*at != nullptr) {
        link = at;
        found = *at;
        return found;
    }
    return firstFromBucket(bucket + 1);
}
