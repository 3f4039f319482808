#include "pathfinding/node_factory.h"

#include <algorithm>

int32_t NodeFactory::init(int32_t count) {
    if (count <= 0) return 0;
    blocks_.clear();
    used_ = 0;
    count_ = count;
    return 1;
}

void NodeFactory::addBlock() {
    // The first block is no larger than the pool, so a small grid keeps a
    // small pool.
    const int32_t size = std::min(kBlockSize, count_);
    blocks_.emplace_back(new Node[static_cast<size_t>(size)]);
}
