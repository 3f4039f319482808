#include "pathfinding/node_factory.h"

#include <algorithm>

int32_t NodeFactory::init(int32_t count) {
    if (count <= 0) return 0;
    blocks_.clear();
    used_ = 0;
    count_ = count;
    return 1;
}

Node* NodeFactory::nodeAt(int32_t index) {
    const size_t block = static_cast<size_t>(index >> kBlockShift);
    if (block == blocks_.size()) {
        // The first block is no larger than the pool, so a small grid keeps a
        // small pool.
        const int32_t size = std::min(kBlockSize, count_);
        blocks_.emplace_back(new Node[static_cast<size_t>(size)]);
    }
    return &blocks_[block][index & (kBlockSize - 1)];
}

Node* NodeFactory::take() {
    if (used_ >= count_) return nullptr;
    Node* node = nodeAt(used_);
    ++used_;
    return node;
}

void NodeFactory::giveBack() {
    if (used_ > 0) --used_;
}
