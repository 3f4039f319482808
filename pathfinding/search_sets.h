// SearchSets: the grid a search runs on, one record per cell holding its
// step cost and the cost of its node, with the open list as a heap over cells.
//
// The grid carries a border of blocked cells all round, so a neighbour is
// always one fixed offset away and never needs a bounds test. A cell without
// a node has node cost +inf and a blocked one -inf, so "the new cost is below
// the cell's" is the single test that lets a neighbour through.
//
// The map's values are turned into costs in squares of 16 x 16 cells, each
// the first time the search comes near it, so a search that goes straight
// for its goal never pays for the rest of a large map.
//
// The open list pops the smallest f and, among equal f, the node that went in
// first; a node whose f is renewed counts as going in anew. That is exactly
// the order of a list kept in descending f where each node is inserted in
// front of the nodes of equal f and the back is popped, so paths come out the
// same; the heap gives it in logarithmic time. A renewed node gets a new heap
// entry, and its old one is passed over when it comes up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "pathfinding/grid_costs.h"
#include "pathfinding/node.h"

class NodeFactory;

class SearchSets {
public:
    // cost: of a step into the cell, negative when blocked; g: of the cell's
    // node, +inf when it has none, -inf when blocked.
    using Cell = GridCell;
    static constexpr float kNoNode = kCellWithoutNode;
    static constexpr float kWall = kWallCell;

    // The heap orders entries of equal f by a 31-bit count; when the count
    // runs out, the live entries are numbered afresh in their order.
    explicit SearchSets(uint32_t orderLimit = 1u << 31) : orderLimit_(orderLimit) {}
    ~SearchSets();
    SearchSets(const SearchSets&) = delete;
    SearchSets& operator=(const SearchSets&) = delete;

    // A table for width x height cells and its blocked border, made from
    // map (cell (x, y) at x + width * y, read while the table is in use)
    // with costs scaled by largest; both sets empty, the open list holding
    // at most openCapacity. Without a map the caller fills every cell through
    // row() before anything else (each without a node). false, with no
    // table, when the grid cannot be indexed.
    bool reset(int32_t width, int32_t height, uint32_t openCapacity, const double* map = nullptr,
               float largest = 0.0f);
    // The width cells of row y (0 <= y < height), to fill.
    Cell* row(int32_t y) { return cells_.get() + index(0, y); }
    // Makes the cells around (x, y), a cell of the grid, ready for a search
    // step from there.
    void prepareAround(int32_t x, int32_t y) {
        const size_t tile = static_cast<size_t>(y >> kTileShift) * tilesWide_ + static_cast<size_t>(x >> kTileShift);
        if ((tiles_[tile] & kTileNear) == 0) prepareTilesAround(x >> kTileShift, y >> kTileShift);
    }
    // The step cost into (x, y), a cell of the grid, whether or not it has
    // been prepared.
    float costAt(int32_t x, int32_t y) const;
    int32_t cellCount() const { return cellCount_; }
    // The position of (x, y) in the table; x and y may be one cell outside
    // the grid.
    size_t index(int32_t x, int32_t y) const {
        return static_cast<size_t>(x + 1) + stride_ * static_cast<size_t>(y + 1);
    }
    // Positions between a cell and its neighbour dx, dy away.
    ptrdiff_t offset(int32_t dx, int32_t dy) const { return dx + static_cast<ptrdiff_t>(stride_) * dy; }
    Cell* cells() { return cells_.get(); }
    const Cell& at(size_t cell) const { return cells_[cell]; }
    // Only for a cell that has a node.
    Node* nodeAt(size_t cell) const { return nodes_[cell]; }
    bool isClosed(size_t cell) const { return tags_[cell] == kClosed; }

    bool openEmpty() const { return openSize_ == 0; }
    uint32_t openSize() const { return openSize_; }
    uint32_t closedSize() const { return closedSize_; }

    // Opens a cell that has no node with node, whose g is already set:
    // false, and the cell stays without a node, when the open list is full.
    bool open(size_t cell, Node* node, float f) {
        if (openSize_ >= openCapacity_) {
            cells_[cell].g = kNoNode;
            tags_[cell] = kNone;
            return false;
        }
        nodes_[cell] = node;
        ++openSize_;
        renew(cell, f);
        return true;
    }
    // The open cell's node has a new f.
    void renew(size_t cell, float f) {
        const uint32_t order = takeOrder();
        tags_[cell] = order;
        push(Entry{keyOf(f, order), cell});
    }
    // Takes the first node out of the open list and gives its cell; the
    // node is neither open nor closed until closed.
    Node* popFirst(size_t& cell) {
        for (;;) {
            const Entry top = heap_[0];
            popTop();
            if (tags_[top.cell] != static_cast<uint32_t>(top.key)) continue;
            cell = top.cell;
            tags_[top.cell] = kNone;
            if (--openSize_ == 0) heapSize_ = 0;
            return nodes_[top.cell];
        }
    }

    void close(size_t cell, Node* node) {
        nodes_[cell] = node;
        tags_[cell] = kClosed;
        ++closedSize_;
    }
    // The closed cell's node leaves the closed set, to be opened again.
    void unclose(size_t cell) {
        tags_[cell] = kNone;
        --closedSize_;
    }

    // Every node of both sets is handed back to the pool by count and both
    // are emptied; every cell is left without a node.
    void clear(NodeFactory& pool);

private:
    static constexpr uint32_t kClosed = 0xFFFFFFFFu;
    static constexpr int32_t kTileShift = 4;
    static constexpr uint8_t kTileMade = 1;  // the tile's cells hold their costs
    static constexpr uint8_t kTileNear = 2;  // so do those of the eight round it
    void prepareTilesAround(int32_t tileX, int32_t tileY);
    void makeTile(int32_t tileX, int32_t tileY);
    static constexpr uint32_t kNone = 0xFFFFFFFEu;

    struct Entry {
        uint64_t key;  // f in its high half, its order in the low half
        size_t cell;
    };
    // Non-negative floats order like their bits; negative ones reversed below
    // them. Adding 0 turns -0 into +0, which compares equal to it.
    static uint64_t keyOf(float f, uint32_t order);
    uint32_t takeOrder() {
        if (nextOrder_ >= orderLimit_) renumber();
        return nextOrder_++;
    }
    void push(const Entry& entry);
    // Puts entry at the hole at index or above it.
    void siftUp(size_t index, const Entry& entry);
    void popTop();
    // Drops the passed-over entries, so that the live ones fit again.
    void compact();
    void renumber();

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t cellCount_ = 0;
    size_t stride_ = 0;
    const double* map_ = nullptr;
    float largest_ = 0.0f;
    size_t tilesWide_ = 0;
    size_t tilesHigh_ = 0;
    std::unique_ptr<uint8_t[]> tiles_;
    std::unique_ptr<Cell[]> cells_;
    // By cell, for a cell with a node: the node, and its state (kClosed,
    // kNone while it is the node being expanded, else the order of its live
    // heap entry). Never cleared, so only what a search reaches is ever
    // touched.
    std::unique_ptr<Node*[]> nodes_;
    std::unique_ptr<uint32_t[]> tags_;
    // 4-ary min-heap; may hold passed-over entries, never more than its
    // room, which is set at reset.
    std::unique_ptr<Entry[]> heap_;
    size_t heapSize_ = 0;
    size_t heapRoom_ = 0;
    uint32_t openSize_ = 0;
    uint32_t closedSize_ = 0;
    uint32_t openCapacity_ = 0;
    uint32_t nextOrder_ = 0;
    uint32_t orderLimit_;
};

inline uint64_t SearchSets::keyOf(float f, uint32_t order) {
    const float canonical = f + 0.0f;
    uint32_t bits;
    static_assert(sizeof bits == sizeof canonical, "a float key is 32 bits");
    std::memcpy(&bits, &canonical, sizeof bits);
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return (uint64_t{bits} << 32) | order;
}

// Four children share a cache line and the heap is half as deep as a binary
// one.
inline void SearchSets::push(const Entry& entry) {
    if (heapSize_ == heapRoom_) compact();
    siftUp(heapSize_++, entry);
}

inline void SearchSets::siftUp(size_t index, const Entry& entry) {
    Entry* h = heap_.get();
    while (index > 0) {
        const size_t parent = (index - 1) / 4;
        if (h[parent].key <= entry.key) break;
        h[index] = h[parent];
        index = parent;
    }
    h[index] = entry;
}

// The hole left at the top sinks to a leaf along the smallest children, and
// the last entry rises from there: the last entry is nearly always large, so
// this saves a comparison a level.
inline void SearchSets::popTop() {
    const size_t n = --heapSize_;
    if (n == 0) return;
    Entry* h = heap_.get();
    const Entry last = h[n];
    size_t index = 0;
    for (;;) {
        const size_t first = 4 * index + 1;
        if (first + 3 >= n) {
            if (first < n) {
                size_t best = first;
                for (size_t c = first + 1; c < n; ++c) best = h[c].key < h[best].key ? c : best;
                if (h[best].key < last.key) {
                    h[index] = h[best];
                    index = best;
                }
            }
            break;
        }
        // Which child is smallest is a coin toss, so it is picked by
        // arithmetic on the comparisons rather than by jumps.
        const uint64_t k0 = h[first].key, k1 = h[first + 1].key;
        const uint64_t k2 = h[first + 2].key, k3 = h[first + 3].key;
        const size_t a = first + static_cast<size_t>(k1 < k0);
        const uint64_t ka = k1 < k0 ? k1 : k0;
        const size_t b = first + 2 + static_cast<size_t>(k3 < k2);
        const uint64_t kb = k3 < k2 ? k3 : k2;
        const size_t best = kb < ka ? b : a;
        h[index] = h[best];
        index = best;
    }
    siftUp(index, last);
}
