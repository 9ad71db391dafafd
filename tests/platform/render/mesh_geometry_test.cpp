/*
 * Builds the geometry of six mesh shapes and checks what drawing relies on: size, unit normals and
 * triangle winding. One table pairs each shape with its half size, and the same loop measures the
 * vertices first, then walks the index list three at a time. Nothing is drawn, so no GL context is
 * needed.
 */
#include "platform/render/internal/mesh_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MeshGeometry, EveryShapeFitsTheUnitCubeWithOutwardTrianglesAndUnitNormals) {
    const struct {
        MeshKind kind;
        Vec3 extent;  // half size along each axis
    } cases[] = {
        {MeshKind::Box, {0.5f, 0.5f, 0.5f}},      {MeshKind::Sphere, {0.5f, 0.5f, 0.5f}},
        {MeshKind::Cylinder, {0.5f, 0.5f, 0.5f}}, {MeshKind::Capsule, {0.25f, 0.5f, 0.25f}},
        {MeshKind::Plane, {0.5f, 0, 0.5f}},       {MeshKind::Cone, {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        const MeshGeometry g = BuildMeshGeometry(c.kind);
        SCOPED_TRACE(static_cast<int>(c.kind));
        ASSERT_FALSE(g.indices.empty());
        // The triangle loop below reads indices i to i + 2, so a leftover index would take it past
        // the end.
        ASSERT_EQ(g.indices.size() % 3, 0u);
        // Starts inside out, so the first vertex replaces both corners.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const MeshVertex& v : g.vertices) {
            EXPECT_NEAR(v.normal.Length(), 1, 1e-4f);
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
        EXPECT_NEAR(hi.x, c.extent.x, 1e-4f);
        // Checking both ends separately also pins the centre: a box from 0 to 1 has the right size
        // but fails here.
        EXPECT_NEAR(-lo.x, c.extent.x, 1e-4f);
        EXPECT_NEAR(hi.y, c.kind == MeshKind::Plane ? 0 : c.extent.y, 1e-4f);
        EXPECT_NEAR(-lo.y, c.extent.y, 1e-4f);
        EXPECT_NEAR(hi.z, c.extent.z, 1e-4f);
        for (size_t i = 0; i < g.indices.size(); i += 3) {
            ASSERT_LT(g.indices[i + 2], g.vertices.size());
            const Vec3 a = g.vertices[g.indices[i]].position, b = g.vertices[g.indices[i + 1]].position,
                       cc = g.vertices[g.indices[i + 2]].position;
            // The cross product's sign follows the winding: swapping two corners of a triangle
            // flips it.
            const Vec3 face = Vec3::Cross(b - a, cc - a);
            ASSERT_GT(face.SqrLength(), 0) << "degenerate triangle " << i / 3;
            // Out of the shape: the face normal agrees with the vertex normals the light reads.
            const Vec3 n = g.vertices[g.indices[i]].normal + g.vertices[g.indices[i + 1]].normal +
                           g.vertices[g.indices[i + 2]].normal;
            EXPECT_GT(Vec3::Dot(face, n), 0) << "triangle " << i / 3 << " faces inwards";
        }
    }
}

}  // namespace
