// Stands in for the triangle routines that glBegin chose, so that tests see
// exactly which triangles (vertices, facing, edge flags) the pipeline and
// the clipper hand on, without depending on rasterisation.
#pragma once

#include "renderer/context.h"

#include <vector>

struct RecordedTriangle {
    PipelineVertex v[3];
    bool front;
};

inline std::vector<RecordedTriangle>& recordedTriangles() {
    static std::vector<RecordedTriangle> triangles;
    return triangles;
}

inline void recordFront(GLContext*, PipelineVertex* a, PipelineVertex* b, PipelineVertex* c) {
    recordedTriangles().push_back({{*a, *b, *c}, true});
}

inline void recordBack(GLContext*, PipelineVertex* a, PipelineVertex* b, PipelineVertex* c) {
    recordedTriangles().push_back({{*a, *b, *c}, false});
}

// Executes glBegin, then routes both facings to the recorder.
inline void beginRecording(GLContext* c, int mode) {
    recordedTriangles().clear();
    glBegin(mode);
    c->front_triangle_routine = recordFront;
    c->back_triangle_routine = recordBack;
}

// Vertices carry their number in z / 16 so that a recorded vertex names
// the vertex it was made from.
inline float idDepth(int id) { return static_cast<float>(id) / 16.0f; }
inline int vertexId(const PipelineVertex& v) { return static_cast<int>(fixedHighWord(v.object.z * 16)); }
