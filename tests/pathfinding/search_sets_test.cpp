/*
 * Tests SearchSets, the open list, closed set and cell grid that a search works over, against a
 * plain model and against fixed layouts. The first test drives random opens, renewals, pops,
 * closes and uncloses on a one-row grid, and checks each pop and each size against a map ordered
 * by f, then by time of entry. The second fills the sets from a NodeFactory, closes one popped
 * node, and checks that clear hands every node back and resets each cell's g while keeping its
 * cost. The third checks the blocked border that index and offset step into.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "pathfinding/node_factory.h"
#include "pathfinding/search_sets.h"

namespace {

// The open list against a plain model: smallest f first, among equal f the
// one that went in (or was renewed) first. A small order limit makes the
// heap renumber its entries many times along the way.
TEST(SearchSets, OpenListOrderSurvivesRenumbering) {
    // Both signed zeros are drawn. Since -0.0f == 0.0f, the model treats them as one f and orders
    // them by time alone, and the heap must do the same.
    const float fs[] = {-1.5f, -0.0f, 0.0f, 0.5f, 1.0f, 2.25f};
    // Each limit runs a full session and also seeds its own generator. The first limit is far
    // above the 20000 steps taken, while 40 and 17 are reached again and again.
    for (uint32_t limit : {1u << 31, 40u, 17u}) {
        SearchSets sets(limit);
        const int32_t cells = 24;
        const uint32_t capacity = 16;
        ASSERT_TRUE(sets.reset(cells, 1, capacity));
        // Every cell starts with cost 1 and no node, so any cell may be opened.
        for (int32_t i = 0; i < cells; ++i) sets.row(0)[i] = SearchSets::Cell{1.0f, SearchSets::kNoNode};
        // Each cell has one Node at a fixed address, so a popped pointer identifies its cell.
        std::vector<Node> nodes(cells);
        const auto at = [&sets](int32_t cell) { return sets.index(cell, 0); };

        // Records when an entry went in or was last renewed. Among entries of equal f, this time
        // breaks the tie.
        struct Open {
            float f;
            uint64_t time;
        };
        std::map<int32_t, Open> open;  // by cell
        std::vector<bool> closed(cells, false);
        uint64_t now = 0;
        std::mt19937 rng(limit);
        for (int step = 0; step < 20000; ++step) {
            const int32_t cell = static_cast<int32_t>(rng() % cells);
            const float f = fs[rng() % 6];
            const uint32_t what = rng() % 4;
            // A cell that holds a node, open or closed, is never opened again. This matches one
            // node per cell.
            const bool hasNode = open.count(cell) != 0 || closed[static_cast<size_t>(cell)];
            if (what == 0 && !hasNode) {
                // With 16 entries already open, open must refuse the node, and the model leaves
                // the cell unopened.
                const bool fits = open.size() < capacity;
                ASSERT_EQ(sets.open(at(cell), &nodes[static_cast<size_t>(cell)], f), fits);
                if (fits) open[cell] = Open{f, now++};
            } else if (what == 1 && open.count(cell) != 0) {
                // A renewal takes a fresh time even when f is unchanged, so the entry moves behind
                // the others of equal f.
                sets.renew(at(cell), f);
                open[cell] = Open{f, now++};
            } else if (what == 2 && !open.empty()) {
                // A linear scan finds the smallest f, with the earliest time among equal f. This
                // is the model's answer for popFirst.
                auto best = open.begin();
                for (auto it = open.begin(); it != open.end(); ++it) {
                    const Open& o = it->second;
                    if (o.f < best->second.f || (o.f == best->second.f && o.time < best->second.time)) best = it;
                }
                size_t popped = 0;
                // popFirst reports the popped cell's index through its argument, and close takes
                // that same index.
                Node* node = sets.popFirst(popped);
                ASSERT_EQ(node, &nodes[static_cast<size_t>(best->first)]) << "step " << step;
                ASSERT_EQ(popped, at(best->first));
                closed[static_cast<size_t>(best->first)] = true;
                open.erase(best);
                sets.close(popped, node);
            } else if (what == 3 && closed[static_cast<size_t>(cell)]) {
                ASSERT_TRUE(sets.isClosed(at(cell)));
                sets.unclose(at(cell));
                closed[static_cast<size_t>(cell)] = false;
                EXPECT_FALSE(sets.isClosed(at(cell)));
            }
            // The sizes are checked after every step, including steps whose random choice changed
            // nothing.
            ASSERT_EQ(sets.openSize(), open.size());
            ASSERT_EQ(sets.closedSize(), static_cast<uint32_t>(std::count(closed.begin(), closed.end(), true)));
            ASSERT_EQ(sets.openEmpty(), open.empty());
        }
    }
}

TEST(SearchSets, ClearHandsBackEveryHeldNodeAndForgetsTheCells) {
    NodeFactory pool;
    ASSERT_EQ(pool.init(10), 1);
    SearchSets sets;
    ASSERT_TRUE(sets.reset(4, 2, 8));
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) sets.row(y)[x] = SearchSets::Cell{1.5f, SearchSets::kNoNode};
    }
    // A blocked cell may hold the start's node; it stays blocked.
    sets.row(1)[0] = SearchSets::Cell{-1.0f, SearchSets::kWall};
    // Five nodes go to (0,0) through (3,0) and then (0,1), so the last one sits on the blocked
    // cell.
    for (int32_t i = 0; i < 5; ++i) {
        Node* n = pool.take();
        n->x = i % 4;
        n->y = i / 4;
        const size_t cell = sets.index(n->x, n->y);
        // g is written only for open cells. The blocked cell keeps kWall, which clear must leave
        // in place.
        if (sets.at(cell).cost > 0) sets.cells()[cell].g = static_cast<float>(i);
        // f equals i, so node 0 has the smallest f and is popped first.
        ASSERT_TRUE(sets.open(cell, n, static_cast<float>(i)));
    }
    size_t cell = 0;
    Node* first = sets.popFirst(cell);
    EXPECT_EQ(first, pool.at(0));
    sets.close(cell, first);
    // One closed node plus four open nodes accounts for all five nodes taken.
    EXPECT_EQ(sets.openSize() + sets.closedSize(), 5u);
    // clear hands all five nodes back to the pool, both open and closed.
    sets.clear(pool);
    EXPECT_EQ(pool.used(), 0);
    EXPECT_TRUE(sets.openEmpty());
    EXPECT_EQ(sets.closedSize(), 0u);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const SearchSets::Cell& c = sets.at(sets.index(x, y));
            const bool blocked = x == 0 && y == 1;
            EXPECT_EQ(c.g, blocked ? SearchSets::kWall : SearchSets::kNoNode) << x << "," << y;
            EXPECT_EQ(c.cost, blocked ? -1.0f : 1.5f);
        }
    }
}

// The border round the grid is blocked, so that a neighbour never needs a
// bounds test.
TEST(SearchSets, GridHasABlockedBorder) {
    SearchSets sets;
    ASSERT_TRUE(sets.reset(3, 2, 6));
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) sets.row(y)[x] = SearchSets::Cell{2.0f, SearchSets::kNoNode};
    }
    // The loops run one cell past each edge, so index is read at -1 and at the width and height.
    for (int32_t y = -1; y <= 2; ++y) {
        for (int32_t x = -1; x <= 3; ++x) {
            const bool inside = x >= 0 && x < 3 && y >= 0 && y < 2;
            const SearchSets::Cell& c = sets.at(sets.index(x, y));
            EXPECT_EQ(c.cost, inside ? 2.0f : -1.0f) << x << "," << y;
            EXPECT_EQ(c.g, inside ? SearchSets::kNoNode : SearchSets::kWall) << x << "," << y;
        }
    }
    // offset(1,-1) is the step one right and one up, which takes (1,1) to (2,0).
    EXPECT_EQ(sets.index(1, 1) + static_cast<size_t>(sets.offset(1, -1)), sets.index(2, 0));
}

}  // namespace
