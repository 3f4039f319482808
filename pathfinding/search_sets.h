// SearchSets: the grid a search runs on, one record per cell holding its
// step cost and where its node is, with the open list as a heap over cells.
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
#include <memory>
#include <vector>

class NodeFactory;

class SearchSets {
public:
    struct Cell {
        float cost;     // of a step into the cell; negative: blocked
        uint32_t node;  // position of the cell's node in the pool plus 1; 0: none
    };

    // The heap orders entries of equal f by a 31-bit count; when the count
    // runs out, the live entries are numbered afresh in their order.
    explicit SearchSets(uint32_t orderLimit = 1u << 31) : orderLimit_(orderLimit) {}

    // A table of width x height cells, which the caller fills through
    // cells() with costs and no nodes before anything else; both sets
    // empty, the open list holding at most openCapacity.
    void reset(int32_t width, int32_t height, uint32_t openCapacity);
    Cell* cells() { return cells_.get(); }
    int32_t cellCount() const { return cellCount_; }
    const Cell& at(int32_t cell) const { return cells_[static_cast<size_t>(cell)]; }
    // Only for a cell that has a node.
    bool isClosed(int32_t cell) const { return tags_[static_cast<size_t>(cell)] == kClosed; }

    bool openEmpty() const { return openSize_ == 0; }
    uint32_t openSize() const { return openSize_; }
    uint32_t closedSize() const { return closedSize_; }

    // Opens a cell that has no node with the pool's node at nodeIndex: false,
    // and the cell stays without a node, when the open list is full.
    bool open(int32_t cell, int32_t nodeIndex, float f);
    // The open cell's node has a new f.
    void renew(int32_t cell, float f);
    // Takes the first node out of the open list and gives its pool position;
    // its cell has no node until closed.
    int32_t popFirst(int32_t& cell);

    void close(int32_t cell, int32_t nodeIndex);
    // The closed cell's node leaves the closed set; the cell has no node.
    void unclose(int32_t cell);

    // Every node of both sets is handed back to the pool by count and both
    // are emptied.
    void clear(NodeFactory& pool);

private:
    static constexpr uint32_t kClosed = 0xFFFFFFFFu;

    struct Entry {
        uint64_t key;  // f in its high half, its order in the low half
        int32_t cell;
    };
    static uint64_t keyOf(float f, uint32_t order);
    uint32_t takeOrder();
    void push(const Entry& entry);
    void popTop();
    void renumber();

    int32_t width_ = 0;
    int32_t cellCount_ = 0;
    std::unique_ptr<Cell[]> cells_;
    // By cell, for a cell with a node: kClosed, or the order of the node's
    // live heap entry. Never cleared, so only what a search reaches is
    // ever touched.
    std::unique_ptr<uint32_t[]> tags_;
    std::vector<Entry> heap_;  // 4-ary min-heap; may hold passed-over entries
    uint32_t openSize_ = 0;
    uint32_t closedSize_ = 0;
    uint32_t openCapacity_ = 0;
    uint32_t nextOrder_ = 0;
    uint32_t orderLimit_;
};
