/*
 * Keeps per cell a node slot (node index + 1, 0 for none) and a tag, and runs the open list as a
 * 4-ary min-heap in a vector with lazy deletion. An entry whose key's low half no longer equals
 * its cell's tag is stale and is skipped when popped. Each open or renew takes a rising order
 * number that breaks ties between equal f. When the numbers run out, renumber compacts the heap.
 * close and unclose only touch the slot, tag and count. clear frees the nodes through the pool.
 */
#include "pathfinding/search_sets.h"

#include <algorithm>
#include <cstring>

#include "pathfinding/node_factory.h"

// A non-positive width or height gives an empty table with no arrays. The heap and both counts are
// emptied, and order numbers restart at 0.
void SearchSets::reset(int32_t width, int32_t height, uint32_t openCapacity) {
    const int64_t count = width > 0 && height > 0 ? int64_t{width} * height : 0;
    width_ = width;
    cellCount_ = static_cast<int32_t>(count);
    // Left unset: the caller writes every cell right after.
    cells_.reset(count > 0 ? new Cell[static_cast<size_t>(count)] : nullptr);
    tags_.reset(count > 0 ? new uint32_t[static_cast<size_t>(count)] : nullptr);
    heap_.clear();
    openSize_ = 0;
    closedSize_ = 0;
    openCapacity_ = openCapacity;
    nextOrder_ = 0;
}

// Non-negative floats order like their bits; negative ones reversed below
// them. Adding 0 turns -0 into +0, which compares equal to it.
uint64_t SearchSets::keyOf(float f, uint32_t order) {
    const float canonical = f + 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &canonical, sizeof bits);
    // For example, 1.0f (0x3F800000) becomes 0xBF800000, while -1.0f becomes 0x407FFFFF, below it.
    // In the low half a smaller order wins a tie, so the earlier entry pops first.
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return (uint64_t{bits} << 32) | order;
}

uint32_t SearchSets::takeOrder() {
    if (nextOrder_ >= orderLimit_) renumber();
    return nextOrder_++;
}

void SearchSets::renumber() {
    std::vector<Entry> live;
    live.reserve(openSize_);
    for (const Entry& e : heap_) {
        const size_t cell = static_cast<size_t>(e.cell);
        // Live means the cell still has a node and its tag is this entry's order; the rest are
        // stale copies left by renew or by a pop.
        if (cells_[cell].node != 0 && tags_[cell] == static_cast<uint32_t>(e.key)) live.push_back(e);
    }
    // Sorting keeps the order of ties, so renumbering from 0 keeps pop order. A sorted array is a
    // valid heap, because every parent index is below those of its children.
    std::sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // Sorted, the entries already form a heap.
    for (uint32_t i = 0; i < live.size(); ++i) {
        live[i].key = (live[i].key & ~uint64_t{0xFFFFFFFFu}) | i;
        tags_[static_cast<size_t>(live[i].cell)] = i;
    }
    heap_.swap(live);
    nextOrder_ = static_cast<uint32_t>(heap_.size());
}

// A 4-ary heap: half the levels of a binary one, and the four children of a
// node share a cache line.
void SearchSets::push(const Entry& entry) {
    size_t index = heap_.size();
    heap_.push_back(entry);
    Entry* h = heap_.data();
    while (index > 0) {
        const size_t parent = (index - 1) / 4;
        // Stopping at equal keys never happens in practice, since the order half makes every key
        // distinct.
        if (h[parent].key <= entry.key) break;
        h[index] = h[parent];
        index = parent;
    }
    h[index] = entry;
}

void SearchSets::popTop() {
    const Entry last = heap_.back();
    heap_.pop_back();
    const size_t n = heap_.size();
    if (n == 0) return;
    Entry* h = heap_.data();
    size_t index = 0;
    for (;;) {
        const size_t first = 4 * index + 1;
        if (first >= n) break;
        size_t best = first;
        // With all four children present they are compared in pairs; otherwise the one to three
        // that exist are scanned.
        if (first + 3 < n) {
            const size_t a = h[first + 1].key < h[first].key ? first + 1 : first;
            const size_t b = h[first + 3].key < h[first + 2].key ? first + 3 : first + 2;
            best = h[b].key < h[a].key ? b : a;
        } else {
            for (size_t c = first + 1; c < n; ++c) best = h[c].key < h[best].key ? c : best;
        }
        // The hole stops where the last entry is no larger than the smallest child.
        if (h[best].key >= last.key) break;
        h[index] = h[best];
        index = best;
    }
    h[index] = last;
}

bool SearchSets::open(int32_t cell, int32_t nodeIndex, float f) {
    // When the open list is full nothing changes, and no order number is used.
    if (openSize_ >= openCapacity_) return false;
    const uint32_t order = takeOrder();
    // The index is stored plus one, so 0 keeps meaning "no node".
    cells_[static_cast<size_t>(cell)].node = static_cast<uint32_t>(nodeIndex) + 1;
    tags_[static_cast<size_t>(cell)] = order;
    ++openSize_;
    push(Entry{keyOf(f, order), cell});
    return true;
}

// The old entry stays in the heap but goes stale, because the tag now holds the new order.
void SearchSets::renew(int32_t cell, float f) {
    const uint32_t order = takeOrder();
    tags_[static_cast<size_t>(cell)] = order;
    push(Entry{keyOf(f, order), cell});
}

int32_t SearchSets::popFirst(int32_t& cell) {
    for (;;) {
        const Entry top = heap_.front();
        popTop();
        Cell& c = cells_[static_cast<size_t>(top.cell)];
        if (c.node == 0 || tags_[static_cast<size_t>(top.cell)] != static_cast<uint32_t>(top.key)) continue;
        cell = top.cell;
        const int32_t nodeIndex = static_cast<int32_t>(c.node - 1);
        c.node = 0;
        // With no live node left, every remaining entry is stale, so all are dropped at once.
        if (--openSize_ == 0) heap_.clear();
        return nodeIndex;
    }
}

void SearchSets::close(int32_t cell, int32_t nodeIndex) {
    cells_[static_cast<size_t>(cell)].node = static_cast<uint32_t>(nodeIndex) + 1;
    // With the default order limit no order reaches kClosed, so the cell's old entries fail the
    // tag test.
    tags_[static_cast<size_t>(cell)] = kClosed;
    ++closedSize_;
}

// Clearing the node slot is enough to make any entry for the cell stale; the tag is left as it
// was.
void SearchSets::unclose(int32_t cell) {
    cells_[static_cast<size_t>(cell)].node = 0;
    --closedSize_;
}

void SearchSets::clear(NodeFactory& pool) {
    // Only cells that were given a node can hold one, and every node handed
    // out since the pool was renewed knows its cell.
    for (int32_t i = 0; i < pool.used(); ++i) {
        const Node* n = pool.at(i);
        // Positions outside the table are skipped rather than written.
        const int64_t cell = n->x + int64_t{width_} * n->y;
        if (cell >= 0 && cell < cellCount_) cells_[static_cast<size_t>(cell)].node = 0;
    }
    // Nodes go back by count, openSize_ + closedSize_ of them, not by identity.
    for (uint32_t i = openSize_ + closedSize_; i > 0; --i) pool.giveBack();
    heap_.clear();
    openSize_ = 0;
    closedSize_ = 0;
}
