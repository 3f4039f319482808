// Drawing figures of the renderer beside Mesa's off-screen library on one
// thread, on the same scenes at 320 x 240, and callgrind's instruction
// counts for the small flat scene.
#pragma once

// Argument with which the benchmark program draws only the small flat scene
// (that many triangles, the renderer alone), for the instruction counts.
constexpr const char* DRAWING_COUNT_OPTION = "--flat-triangles";

// Prints the figures; `self` is the program's own path. Returns the exit code.
int drawingFigures(const char* self);
// Draws `triangles` small flat triangles once; returns the exit code.
int countedDrawing(int triangles);
