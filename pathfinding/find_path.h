// findPath: the language's path-finding command. It searches the grid of
// cell costs held in a two-dimensional numeric array from a start cell to a
// goal cell, four straight neighbours a step, and writes the path into
// another array, one row (x, y) per cell from the start to the goal.
#pragma once

#include "values/num_array.h"

// The number of cells in the path, or 0 when there is none. The map's first
// dimension is the grid's width, its second the height; values of 0 or less
// (and values that are not finite numbers) block a cell. weight runs from 0
// (cheapest path) to 1 (straight for the goal). out becomes [n, 2] with the
// path, or an empty array when the goal cannot be reached; a request that
// makes no sense (a cell outside the grid, start equal to goal, a NaN
// coordinate, no cell that can be entered) returns 0 and leaves out alone.
double findPath(const NumArray& map, NumArray& out, double weight, double x0, double y0, double x1, double y1);
