// The 162 unit normals that packed normals, tangents and bitangents index,
// the search that turns a vector into the index of its nearest row, and the
// guarded normalisation it starts from.
#pragma once

#include <cstdint>

constexpr int32_t NORMAL_TABLE_ROWS = 162;

extern const float NORMAL_TABLE[NORMAL_TABLE_ROWS][3];

// The row for a stored index; an index past the table (a marker record of a
// file may carry any byte) reads row 0.
const float* tableNormal(uint8_t index);

// v divided by its length (single floats throughout), unless its squared
// length is 1e-7 or less, when it stays as it is: how a vector is normalised
// before the search, and a light's direction before the renderer gets it.
void normaliseDirection(float v[3]);

// Normalises n as normaliseDirection does, then scans every row for the
// smallest |(n - t) . n|; equal distances go to the later row, an exact
// match stops the scan, a zero vector gives 0.
uint8_t nearestTableNormal(const float n[3]);
