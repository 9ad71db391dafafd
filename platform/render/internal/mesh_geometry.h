#pragma once
// The generated shapes of MeshKind as triangle lists: positions and unit normals, indexed. Each
// shape fits the unit cube centred on the origin (the plane lies in y = 0, facing up; cylinder,
// capsule and cone stand along y). Triangles wind so that (b - a) x (c - a) points out of the
// shape.

#include <cstdint>
#include <vector>

#include "platform/core/vec.h"
#include "platform/render/mesh_renderer.h"

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

/// The shape of kind at the detail the game draws it with (a few hundred triangles at most).
MeshGeometry BuildMeshGeometry(MeshKind kind);

/// A flat disc in y = 0 of radius 0.5, facing up (the blob shadow's shape).
MeshGeometry BuildDiscGeometry(int segments = 24);
