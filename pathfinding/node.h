// Node: one search state of the grid planner, a cell with its cost from the
// start and the node it was reached from.
#pragma once

#include <cstdint>

struct Node {
    Node* parent = nullptr;    // null for the start
    int32_t x = 0;
    int32_t y = 0;
    float f = 0.0f;            // ordering key of the open list
    float g = 0.0f;            // cost from the start
    Node* hashLink = nullptr;  // next node in the same closed-set bucket
};
