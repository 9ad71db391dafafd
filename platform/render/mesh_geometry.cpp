#include "platform/render/internal/mesh_geometry.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

uint16_t AddVertex(MeshGeometry& g, Vec3 p, Vec3 n) {
    g.vertices.push_back({p, n.Normalized()});
    return static_cast<uint16_t>(g.vertices.size() - 1);
}

// Adds the triangle a, b, c turned so that it faces away from inside.
void AddTriangle(MeshGeometry& g, uint16_t a, uint16_t b, uint16_t c, Vec3 outward) {
    const Vec3 pa = g.vertices[a].position, pb = g.vertices[b].position, pc = g.vertices[c].position;
    if (Vec3::Dot(Vec3::Cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    g.indices.insert(g.indices.end(), {a, b, c});
}

void AddQuad(MeshGeometry& g, Vec3 center, Vec3 u, Vec3 v, Vec3 normal) {
    const uint16_t a = AddVertex(g, center - u - v, normal), b = AddVertex(g, center + u - v, normal),
                   c = AddVertex(g, center + u + v, normal), d = AddVertex(g, center - u + v, normal);
    AddTriangle(g, a, b, c, normal);
    AddTriangle(g, a, c, d, normal);
}

MeshGeometry Box() {
    MeshGeometry g;
    const Vec3 x{0.5f, 0, 0}, y{0, 0.5f, 0}, z{0, 0, 0.5f};
    AddQuad(g, x, y, z, x);
    AddQuad(g, x * -1, y, z, x * -1);
    AddQuad(g, y, x, z, y);
    AddQuad(g, y * -1, x, z, y * -1);
    AddQuad(g, z, x, y, z);
    AddQuad(g, z * -1, x, y, z * -1);
    return g;
}

// A surface of revolution about y: profile points (radius, height) from the bottom up, each
// with the normal's (radial, vertical) parts; rings of `segments` vertices.
struct ProfilePoint {
    float radius, height, normalRadial, normalUp;
};

void AddRevolution(MeshGeometry& g, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<uint16_t>(g.vertices.size());
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            AddVertex(g, {p.radius * c, p.height, p.radius * sn},
                      {p.normalRadial * c, p.normalUp, p.normalRadial * sn});
        }
    }
    const int ring = segments + 1;
    for (size_t r = 0; r + 1 < profile.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto i0 = static_cast<uint16_t>(base + r * ring + s), i1 = static_cast<uint16_t>(i0 + 1);
            const auto j0 = static_cast<uint16_t>(i0 + ring), j1 = static_cast<uint16_t>(j0 + 1);
            // The outward direction of this band: the mean of its vertex normals (for a point of
            // the profile on the axis the radial part vanishes, the vertical one decides).
            const Vec3 out =
                g.vertices[i0].normal + g.vertices[i1].normal + g.vertices[j0].normal + g.vertices[j1].normal;
            const Vec3 pi0 = g.vertices[i0].position, pi1 = g.vertices[i1].position,
                       pj0 = g.vertices[j0].position, pj1 = g.vertices[j1].position;
            // Skip triangles that collapse at a pole.
            if (Vec3::Cross(pi1 - pi0, pj1 - pi0).SqrLength() > 1e-12f) AddTriangle(g, i0, i1, j1, out);
            if (Vec3::Cross(pj1 - pi0, pj0 - pi0).SqrLength() > 1e-12f) AddTriangle(g, i0, j1, j0, out);
        }
    }
}

void AddCap(MeshGeometry& g, float height, float radius, float up, int segments) {
    const Vec3 n{0, up, 0};
    const uint16_t center = AddVertex(g, {0, height, 0}, n);
    const auto first = static_cast<uint16_t>(g.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        AddVertex(g, {radius * std::cos(a), height, radius * std::sin(a)}, n);
    }
    for (int s = 0; s < segments; ++s)
        AddTriangle(g, center, static_cast<uint16_t>(first + s), static_cast<uint16_t>(first + s + 1), n);
}

// Quarter circle of the sphere's profile from angle a0 to a1 (radians from the south pole),
// centred at height offset.
void AddSphereProfile(std::vector<ProfilePoint>& out, float radius, float offset, float a0, float a1,
                      int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        const float r = std::sin(a), h = -std::cos(a);
        out.push_back({radius * r, offset + radius * h, r, h});
    }
}

MeshGeometry Sphere() {
    MeshGeometry g;
    std::vector<ProfilePoint> profile;
    AddSphereProfile(profile, 0.5f, 0, 0, kPi, 16);
    AddRevolution(g, profile, 24);
    return g;
}

MeshGeometry Cylinder() {
    MeshGeometry g;
    AddRevolution(g, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, 24);
    AddCap(g, 0.5f, 0.5f, 1, 24);
    AddCap(g, -0.5f, 0.5f, -1, 24);
    return g;
}

MeshGeometry Capsule() {
    // Half as wide as tall: hemispheres of radius 0.25 on a straight part from -0.25 to 0.25.
    MeshGeometry g;
    std::vector<ProfilePoint> profile;
    AddSphereProfile(profile, 0.25f, -0.25f, 0, kPi / 2, 8);
    AddSphereProfile(profile, 0.25f, 0.25f, kPi / 2, kPi, 8);
    AddRevolution(g, profile, 24);
    return g;
}

MeshGeometry Cone() {
    MeshGeometry g;
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    const float len = std::sqrt(1.0f + 0.25f);
    AddRevolution(g, {{0.5f, -0.5f, 1 / len, 0.5f / len}, {0.0f, 0.5f, 1 / len, 0.5f / len}}, 24);
    AddCap(g, -0.5f, 0.5f, -1, 24);
    return g;
}

MeshGeometry Plane() {
    MeshGeometry g;
    AddQuad(g, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
    return g;
}

}  // namespace

MeshGeometry BuildMeshGeometry(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return Box();
        case MeshKind::Sphere:
            return Sphere();
        case MeshKind::Cylinder:
            return Cylinder();
        case MeshKind::Capsule:
            return Capsule();
        case MeshKind::Plane:
            return Plane();
        case MeshKind::Cone:
            return Cone();
    }
    return Box();
}

MeshGeometry BuildDiscGeometry(int segments) {
    MeshGeometry g;
    AddCap(g, 0, 0.5f, 1, segments < 3 ? 3 : segments);
    return g;
}
