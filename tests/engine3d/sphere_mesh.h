// A lat-long sphere built as a mesh is at run time (one triangle list,
// welded normals), for tests and benchmarks that draw a round, lit part.
#pragma once

#include "engine3d/mesh_building.h"

#include <cmath>
#include <cstdint>

// Radius r about the origin, `rings` bands from the top down and `segments`
// around, 2 x rings x segments triangles (those at the poles degenerate);
// u runs around uRepeat times, v down once; white. The faces are clockwise
// seen from outside, the mesh model's front, so the normals face out.
inline void buildSphereMesh(MeshObjectX& mesh, float r, int rings, int segments, float uRepeat) {
    beginMeshBuild(mesh, 0);
    auto vertex = [&](int ring, int segment) {
        const double theta = M_PI * ring / rings, phi = 2 * M_PI * segment / segments;
        addBuildVertex(mesh, float(r * std::sin(theta) * std::cos(phi)), float(r * std::cos(theta)),
                       float(r * std::sin(theta) * std::sin(phi)), float(segment) / float(segments) * uRepeat,
                       float(ring) / float(rings), 0x00FFFFFFu);
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const int quad[6][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j}, {i + 1, j + 1}, {i, j + 1}};
            for (auto& v : quad) vertex(v[0], v[1]);
        }
    endMeshBuild(mesh, 2);
}
