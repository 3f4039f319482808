#include "pathfinding/search_sets.h"

#include <algorithm>

#include "pathfinding/node_factory.h"

SearchSets::~SearchSets() = default;

bool SearchSets::reset(int32_t width, int32_t height, uint32_t openCapacity, const double* map, float largest) {
    cells_.reset();
    tiles_.reset();
    width_ = 0;
    height_ = 0;
    map_ = nullptr;
    largest_ = 0.0f;
    tilesWide_ = 0;
    tilesHigh_ = 0;
    nodes_.reset();
    tags_.reset();
    heap_.reset();
    cellCount_ = 0;
    stride_ = 0;
    heapSize_ = 0;
    heapRoom_ = 0;
    openSize_ = 0;
    closedSize_ = 0;
    openCapacity_ = 0;
    nextOrder_ = 0;
    if (width <= 0 || height <= 0) return true;
    const uint64_t count = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height);
    if (count > INT32_MAX) return false;
    const uint64_t stride = uint64_t{static_cast<uint32_t>(width)} + 2;
    const uint64_t padded = stride * (uint64_t{static_cast<uint32_t>(height)} + 2);
    // Room for every cell's node in the heap and as many passed-over entries,
    // so that compacting it is rare.
    const uint64_t room = 2 * uint64_t{openCapacity} + 16;
    if (padded > SIZE_MAX / sizeof(Cell) || padded > SIZE_MAX / sizeof(Node*) || room > SIZE_MAX / sizeof(Entry))
        return false;
    cellCount_ = static_cast<int32_t>(count);
    width_ = width;
    height_ = height;
    map_ = map;
    largest_ = largest;
    stride_ = static_cast<size_t>(stride);
    tilesWide_ = (static_cast<size_t>(width) + (1u << kTileShift) - 1) >> kTileShift;
    tilesHigh_ = (static_cast<size_t>(height) + (1u << kTileShift) - 1) >> kTileShift;
    const size_t tiles = tilesWide_ * tilesHigh_;
    tiles_.reset(new uint8_t[tiles]);
    std::fill(tiles_.get(), tiles_.get() + tiles, map != nullptr ? uint8_t{0} : uint8_t{kTileMade | kTileNear});
    const size_t n = static_cast<size_t>(padded);
    cells_.reset(new Cell[n]);
    // Left unset: only cells that get a node are ever read.
    nodes_.reset(new Node*[n]);
    tags_.reset(new uint32_t[n]);
    heapRoom_ = static_cast<size_t>(room);
    heap_.reset(new Entry[heapRoom_]);
    openCapacity_ = openCapacity;
    // The border: the rows above and below, and the cells right of each row
    // and left of the next, which lie side by side in the table.
    const Cell wall{-1.0f, kWall};
    std::fill(cells_.get(), cells_.get() + stride_, wall);
    std::fill(cells_.get() + n - stride_, cells_.get() + n, wall);
    for (int32_t y = -1; y < height; ++y) {
        Cell* end = cells_.get() + index(width, y);
        end[0] = wall;
        end[1] = wall;
    }
    return true;
}

float SearchSets::costAt(int32_t x, int32_t y) const {
    const size_t tile = static_cast<size_t>(y >> kTileShift) * tilesWide_ + static_cast<size_t>(x >> kTileShift);
    if ((tiles_[tile] & kTileMade) != 0) return cells_[index(x, y)].cost;
    return stepCostOf(map_[static_cast<size_t>(x) + static_cast<size_t>(width_) * static_cast<size_t>(y)], largest_);
}

void SearchSets::prepareTilesAround(int32_t tileX, int32_t tileY) {
    const int32_t lastX = static_cast<int32_t>(tilesWide_) - 1;
    const int32_t lastY = static_cast<int32_t>(tilesHigh_) - 1;
    for (int32_t ty = std::max(tileY - 1, 0); ty <= std::min(tileY + 1, lastY); ++ty) {
        for (int32_t tx = std::max(tileX - 1, 0); tx <= std::min(tileX + 1, lastX); ++tx) {
            if ((tiles_[static_cast<size_t>(ty) * tilesWide_ + static_cast<size_t>(tx)] & kTileMade) == 0)
                makeTile(tx, ty);
        }
    }
    tiles_[static_cast<size_t>(tileY) * tilesWide_ + static_cast<size_t>(tileX)] |= kTileNear;
}

void SearchSets::makeTile(int32_t tileX, int32_t tileY) {
    const int32_t x0 = tileX << kTileShift;
    const int32_t y0 = tileY << kTileShift;
    const int32_t columns = std::min(x0 + (1 << kTileShift), width_) - x0;
    const int32_t y1 = std::min(y0 + (1 << kTileShift), height_);
    for (int32_t y = y0; y < y1; ++y) {
        const double* values = map_ + static_cast<size_t>(width_) * static_cast<size_t>(y) + static_cast<size_t>(x0);
        convertCells(row(y) + x0, values, columns, largest_);
    }
    tiles_[static_cast<size_t>(tileY) * tilesWide_ + static_cast<size_t>(tileX)] |= kTileMade;
}

void SearchSets::compact() {
    Entry* h = heap_.get();
    size_t live = 0;
    for (size_t i = 0; i < heapSize_; ++i) {
        if (tags_[h[i].cell] == static_cast<uint32_t>(h[i].key)) h[live++] = h[i];
    }
    // The kept entries in their old order may break the heap rule: sorted,
    // they keep it.
    std::sort(h, h + live, [](const Entry& a, const Entry& b) { return a.key < b.key; });
    heapSize_ = live;
}

void SearchSets::renumber() {
    compact();
    Entry* h = heap_.get();
    for (size_t i = 0; i < heapSize_; ++i) {
        h[i].key = (h[i].key & ~uint64_t{0xFFFFFFFFu}) | i;
        tags_[h[i].cell] = static_cast<uint32_t>(i);
    }
    nextOrder_ = static_cast<uint32_t>(heapSize_);
}

void SearchSets::clear(NodeFactory& pool) {
    // Only cells that were given a node can hold one, and every node handed
    // out since the pool was renewed knows its cell.
    if (cells_ != nullptr) {
        const size_t width = stride_ - 2;
        const size_t height = static_cast<size_t>(cellCount_) / width;
        for (int32_t i = 0; i < pool.used(); ++i) {
            const Node* n = pool.at(i);
            if (n->x >= 0 && static_cast<size_t>(n->x) < width && n->y >= 0 && static_cast<size_t>(n->y) < height)
            {
                Cell& c = cells_[index(n->x, n->y)];
                c.g = c.cost < 0.0f ? kWall : kNoNode;
            }
        }
    }
    for (uint32_t i = openSize_ + closedSize_; i > 0; --i) pool.giveBack();
    heapSize_ = 0;
    openSize_ = 0;
    closedSize_ = 0;
}
