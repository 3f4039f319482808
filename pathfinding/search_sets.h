// SearchSets: the planner's open list and closed set, each node reached
// through its cell in constant time.
//
// The open list pops the smallest f and, among equal f, the node that went in
// first; a node whose f is renewed counts as going in anew. That is exactly
// the order of a list kept in descending f where each node is inserted in
// front of the nodes of equal f and the back is popped, so paths come out the
// same; a 4-ary heap gives it in logarithmic time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pathfinding/node.h"

class NodeFactory;

class SearchSets {
public:
    enum class Place { none, open, closed };

    // Empties both sets for a grid of cellCount cells and an open list that
    // holds at most openCapacity nodes.
    void reset(int32_t cellCount, uint32_t openCapacity);

    Place placeOf(int32_t cell) const;
    // The node that cell has in either set; only valid when placeOf is not none.
    Node* nodeOf(int32_t cell) const { return cells_[static_cast<size_t>(cell)].node; }

    bool openEmpty() const { return heap_.empty(); }
    uint32_t openSize() const { return static_cast<uint32_t>(heap_.size()); }
    uint32_t closedSize() const { return static_cast<uint32_t>(closed_.size()); }

    // Adds a node, its f set, for a cell that is in no set: false, and the
    // node stays in none, when the open list is full.
    bool pushOpen(Node* node, int32_t cell);
    // The node of cell is in the open list and its f has been changed.
    void renewOpen(int32_t cell);
    // Takes the first node out of the open list; it is then in no set.
    Node* popOpen();

    void close(Node* node, int32_t cell);
    // Takes cell's node out of the closed set.
    void unclose(int32_t cell);

    // Every node of both sets is handed back to the factory and both emptied.
    void clear(NodeFactory& factory);

private:
    static constexpr uint32_t kArity = 4;

    struct Entry {
        float f;
        int32_t cell;
        uint64_t order;  // when it went in: earlier wins among equal f
    };
    static bool before(const Entry& a, const Entry& b) {
        return a.f < b.f || (a.f == b.f && a.order < b.order);
    }

    // slot > 0: open, at heap index slot - 1; slot < 0: closed, at closed
    // index -slot - 1; 0: in no set.
    struct CellSlot {
        Node* node = nullptr;
        int32_t slot = 0;
    };

    void place(uint32_t index, const Entry& entry);
    void siftUp(uint32_t index, Entry entry);
    void siftDown(uint32_t index, Entry entry);

    std::vector<CellSlot> cells_;
    std::vector<Entry> heap_;
    std::vector<int32_t> closed_;
    uint32_t openCapacity_ = 0;
    uint64_t nextOrder_ = 0;
};
