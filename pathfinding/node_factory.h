// NodeFactory: the planner's pool of nodes. Nodes are handed out in a fixed
// order and handed back by count only, so a search never allocates per node
// and a released pool starts again from its first node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pathfinding/node.h"

class NodeFactory {
public:
    NodeFactory() = default;
    virtual ~NodeFactory() = default;
    NodeFactory(const NodeFactory&) = delete;
    NodeFactory& operator=(const NodeFactory&) = delete;

    // A pool of count nodes, none handed out. 0 (and a negative count) is
    // refused and leaves the old pool as it was.
    int32_t init(int32_t count);

    // The next node, or null once count nodes are out.
    Node* take() {
        if (used_ >= count_) return nullptr;
        const int32_t index = used_++;
        if ((index & (kBlockSize - 1)) == 0 && static_cast<size_t>(index >> kBlockShift) == blocks_.size()) addBlock();
        return at(index);
    }
    // One node fewer out, never below 0.
    void giveBack() {
        if (used_ > 0) --used_;
    }

    int32_t count() const { return count_; }
    int32_t used() const { return used_; }
    // The node at a position in the handing-out order; index must be below
    // the largest used() since init.
    Node* at(int32_t index) const { return &blocks_[static_cast<size_t>(index >> kBlockShift)][index & (kBlockSize - 1)]; }

private:
    // Nodes live in blocks made the first time the pool reaches them, so a
    // large limit costs only what a search really takes; a node keeps its
    // address until the pool is renewed.
    static constexpr int32_t kBlockShift = 10;
    static constexpr int32_t kBlockSize = 1 << kBlockShift;

    void addBlock();

    int32_t count_ = 0;
    int32_t used_ = 0;
    std::vector<std::unique_ptr<Node[]>> blocks_;
};
