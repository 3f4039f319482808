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
    const float fs[] = {-1.5f, -0.0f, 0.0f, 0.5f, 1.0f, 2.25f};
    for (uint32_t limit : {1u << 31, 40u, 17u}) {
        SearchSets sets(limit);
        const int32_t cells = 24;
        const uint32_t capacity = 16;
        sets.reset(cells, 1, capacity);
        for (int32_t i = 0; i < cells; ++i) sets.cells()[i] = SearchSets::Cell{1.0f, 0};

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
            const bool hasNode = open.count(cell) != 0 || closed[static_cast<size_t>(cell)];
            if (what == 0 && !hasNode) {
                const bool fits = open.size() < capacity;
                ASSERT_EQ(sets.open(cell, cell, f), fits);
                if (fits) open[cell] = Open{f, now++};
            } else if (what == 1 && open.count(cell) != 0) {
                sets.renew(cell, f);
                open[cell] = Open{f, now++};
            } else if (what == 2 && !open.empty()) {
                auto best = open.begin();
                for (auto it = open.begin(); it != open.end(); ++it) {
                    const Open& o = it->second;
                    if (o.f < best->second.f || (o.f == best->second.f && o.time < best->second.time)) best = it;
                }
                int32_t popped = -1;
                ASSERT_EQ(sets.popFirst(popped), best->first);
                ASSERT_EQ(popped, best->first) << "step " << step;
                open.erase(best);
                sets.close(popped, popped);
                closed[static_cast<size_t>(popped)] = true;
            } else if (what == 3 && closed[static_cast<size_t>(cell)]) {
                ASSERT_TRUE(sets.isClosed(cell));
                sets.unclose(cell);
                closed[static_cast<size_t>(cell)] = false;
                EXPECT_EQ(sets.at(cell).node, 0u);
            }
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
    sets.reset(4, 2, 8);
    for (int32_t i = 0; i < 8; ++i) sets.cells()[i] = SearchSets::Cell{1.5f, 0};
    for (int32_t i = 0; i < 5; ++i) {
        Node* n = pool.take();
        n->x = i % 4;
        n->y = i / 4;
        ASSERT_TRUE(sets.open(n->x + 4 * n->y, i, static_cast<float>(i)));
    }
    int32_t cell = -1;
    const int32_t first = sets.popFirst(cell);
    sets.close(cell, first);
    EXPECT_EQ(sets.openSize() + sets.closedSize(), 5u);
    sets.clear(pool);
    EXPECT_EQ(pool.used(), 0);
    EXPECT_TRUE(sets.openEmpty());
    EXPECT_EQ(sets.closedSize(), 0u);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(sets.at(i).node, 0u);
        EXPECT_EQ(sets.at(i).cost, 1.5f);
    }
}

}  // namespace
