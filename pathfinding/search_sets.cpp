#include "pathfinding/search_sets.h"

#include "pathfinding/node_factory.h"

void SearchSets::reset(int32_t cellCount, uint32_t openCapacity) {
    std::vector<CellSlot>(static_cast<size_t>(cellCount > 0 ? cellCount : 0)).swap(cells_);
    heap_.clear();
    closed_.clear();
    openCapacity_ = openCapacity;
    nextOrder_ = 0;
}

SearchSets::Place SearchSets::placeOf(int32_t cell) const {
    const int32_t slot = cells_[static_cast<size_t>(cell)].slot;
    if (slot > 0) return Place::open;
    if (slot < 0) return Place::closed;
    return Place::none;
}

void SearchSets::place(uint32_t index, const Entry& entry) {
    heap_[index] = entry;
    cells_[static_cast<size_t>(entry.cell)].slot = static_cast<int32_t>(index) + 1;
}

void SearchSets::siftUp(uint32_t index, Entry entry) {
    while (index > 0) {
        const uint32_t parent = (index - 1) / kArity;
        if (!before(entry, heap_[parent])) break;
        place(index, heap_[parent]);
        index = parent;
    }
    place(index, entry);
}

void SearchSets::siftDown(uint32_t index, Entry entry) {
    const uint32_t n = static_cast<uint32_t>(heap_.size());
    for (;;) {
        const uint64_t firstChild = uint64_t{index} * kArity + 1;
        if (firstChild >= n) break;
        uint32_t best = static_cast<uint32_t>(firstChild);
        const uint32_t end = firstChild + kArity < n ? static_cast<uint32_t>(firstChild + kArity) : n;
        for (uint32_t c = best + 1; c < end; ++c) {
            if (before(heap_[c], heap_[best])) best = c;
        }
        if (!before(heap_[best], entry)) break;
        place(index, heap_[best]);
        index = best;
    }
    place(index, entry);
}

bool SearchSets::pushOpen(Node* node, int32_t cell) {
    if (heap_.size() >= openCapacity_) return false;
    cells_[static_cast<size_t>(cell)].node = node;
    heap_.push_back(Entry{});
    siftUp(static_cast<uint32_t>(heap_.size() - 1), Entry{node->f, cell, nextOrder_++});
    return true;
}

void SearchSets::renewOpen(int32_t cell) {
    const CellSlot& c = cells_[static_cast<size_t>(cell)];
    const uint32_t index = static_cast<uint32_t>(c.slot - 1);
    const Entry entry{c.node->f, cell, nextOrder_++};
    // The new order is the latest, so only a smaller f can move it up.
    if (index > 0 && before(entry, heap_[(index - 1) / kArity])) {
        siftUp(index, entry);
    } else {
        siftDown(index, entry);
    }
}

Node* SearchSets::popOpen() {
    const int32_t cell = heap_.front().cell;
    CellSlot& c = cells_[static_cast<size_t>(cell)];
    Node* node = c.node;
    c = CellSlot{};
    const Entry last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) siftDown(0, last);
    return node;
}

void SearchSets::close(Node* node, int32_t cell) {
    closed_.push_back(cell);
    cells_[static_cast<size_t>(cell)] = CellSlot{node, -static_cast<int32_t>(closed_.size())};
}

void SearchSets::unclose(int32_t cell) {
    CellSlot& c = cells_[static_cast<size_t>(cell)];
    const size_t index = static_cast<size_t>(-c.slot - 1);
    const int32_t moved = closed_.back();
    closed_[index] = moved;
    cells_[static_cast<size_t>(moved)].slot = c.slot;
    closed_.pop_back();
    c = CellSlot{};
}

void SearchSets::clear(NodeFactory& factory) {
    for (const Entry& e : heap_) {
        cells_[static_cast<size_t>(e.cell)] = CellSlot{};
        factory.giveBack();
    }
    for (int32_t cell : closed_) {
        cells_[static_cast<size_t>(cell)] = CellSlot{};
        factory.giveBack();
    }
    heap_.clear();
    closed_.clear();
}
