/*
 * Turns the scenes' renderers into flat lists for drawing: mesh instances grouped in batches, blob
 * shadows, line and rope bands, and particle billboards. Build takes the camera first, since
 * culling, depth sorting and the facing of bands depend on it. Opaque meshes gather in buckets by
 * kind and material, while transparent meshes and particles are collected with their depth and
 * sorted farthest first. Opaque batches come first in the batch list, and opaqueBatches marks
 * where the transparent ones start. The builder's work lists are emptied and refilled on each
 * Build.
 */
#include "platform/render/internal/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/effects/particle_effect.h"
#include "platform/effects/rope.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/internal/pose_history.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

MeshInstance MakeInstance(const Mat4& model, Rgba color) {
    MeshInstance i;
    std::memcpy(i.model, model.m, sizeof i.model);
    i.color[0] = color.r;
    i.color[1] = color.g;
    i.color[2] = color.b;
    i.color[3] = color.a;
    return i;
}

// The six planes of a view, each (a, b, c, d) with the inside where a x + b y + c z + d >= 0
// and (a, b, c) of unit length, read from the rows of the view-projection matrix.
struct Frustum {
    float planes[6][4];

    explicit Frustum(const Mat4& viewProjection) {
        const float* m = viewProjection.m;  // column-major: row r is m[r], m[4 + r], ...
        for (int i = 0; i < 6; ++i) {
            const int r = i / 2;
            const float sign = i % 2 == 0 ? 1.0f : -1.0f;
            float* p = planes[i];
            // Clip space keeps -w <= x <= w, so row 3 plus row 0 gives the left plane (x + w >= 0)
            // and row 3 minus row 0 the right one; rows 1 and 2 do the same for y and z.
            for (int c = 0; c < 4; ++c) p[c] = m[c * 4 + 3] + sign * m[c * 4 + r];
            const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            // Unit normals make the plane value a true distance, which Outside compares with a
            // radius. A zero normal is left alone rather than divided by 0.
            if (length > 0)
                for (int c = 0; c < 4; ++c) p[c] /= length;
        }
    }
    bool Outside(Vec3 center, float radius) const {
        // A sphere is outside only when wholly behind one plane. One near a corner may pass though
        // it can't be seen, which costs a draw but hides nothing visible.
        for (const auto& p : planes)
            if (p[0] * center.x + p[1] * center.y + p[2] * center.z + p[3] < -radius) return true;
        return false;
    }
};

// A sphere round a generated mesh (each fits the unit cube) placed by model.
float BoundingRadius(const Mat4& model) {
    const float* m = model.m;
    // The columns' squared lengths are the squared axis scales, so one root is enough: scales 2,
    // 1, 1 give 4, 1, 1 and a radius of 1.7322.
    const float sx = Vec3{m[0], m[1], m[2]}.SqrLength(), sy = Vec3{m[4], m[5], m[6]}.SqrLength(),
                sz = Vec3{m[8], m[9], m[10]}.SqrLength();
    // Half the cube's diagonal, at the longest axis's scale.
    return 0.8661f * std::sqrt(std::max({sx, sy, sz}));
}

}  // namespace

void DrawList::Clear() {
    // The matrices and camera vectors keep their old values; hasCamera tells whether they count.
    hasCamera = false;
    instances.clear();
    batches.clear();
    opaqueBatches = 0;
    shadows.clear();
    bands.clear();
    billboards.clear();
}

void AddBand(std::vector<ColorVertex>& out, Vec3 a, Vec3 b, float width, Rgba color, Vec3 eye) {
    if (width <= 0) return;
    const Vec3 along = b - a;
    const Vec3 toEye = eye - (a + b) * 0.5f;
    // Perpendicular to both the line and the direction to the eye, so the band turns its flat side
    // to the viewer.
    Vec3 side = Vec3::Cross(along, toEye).Normalized();
    // A line seen end on (or of no length) shows as nothing, not as a band of random width.
    if (side.SqrLength() == 0) return;
    side *= width * 0.5f;
    const ColorVertex v0{a - side, color}, v1{a + side, color}, v2{b + side, color}, v3{b - side, color};
    // Two triangles sharing the diagonal v0 to v2; the corners repeat because the list has no
    // indices.
    out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
}

void DrawListBuilder::Build(SceneManager& scenes, const Camera& camera, const PoseHistory* poses,
                            const RenderSettings& settings, DrawList& out, const DrawListOptions& options) {
    out.Clear();
    out.hasCamera = true;
    out.view = camera.ViewMatrix();
    out.projection =
        options.aspect > 0 ? camera.ProjectionMatrixFor(options.aspect) : camera.ProjectionMatrix();
    out.viewProjection = out.projection * out.view;
    // Built from the final matrix, so an aspect given in the options also sets what is culled.
    const std::optional<Frustum> frustum =
        options.cullOutsideView ? std::optional<Frustum>(out.viewProjection) : std::nullopt;
    auto outside = [&](Vec3 center, float radius) { return frustum && frustum->Outside(center, radius); };
    const Transform& eyeTransform = camera.GetTransform();
    out.cameraPosition = eyeTransform.Position();
    out.cameraRight = eyeTransform.Right();
    out.cameraUp = eyeTransform.Up();
    const Vec3 eye = out.cameraPosition, forward = eyeTransform.Forward();

    // Buckets outlive a build and only their instances go, so the same kinds and materials find
    // their bucket again; ones left empty are skipped when batching.
    for (Bucket& b : buckets) b.instances.clear();
    transparent.clear();
    particles.clear();
    size_t lastBucket = 0;

    scenes.ForEachScene([&](Scene& scene) {
        scene.Each<MeshRenderer>([&](MeshRenderer& r) {
            if (!r.Enabled()) return;
            const Transform& t = r.GetTransform();
            const Mat4 model = poses ? poses->DrawMatrix(t, t.LocalToWorldMatrix()) : t.LocalToWorldMatrix();
            const Rgba color = r.Color();
            const Material* material = r.SharedMaterial().get();
            // A fully transparent mesh still goes on if it casts a shadow, which is drawn without
            // it.
            if (color.a <= 0 && !r.CastsBlobShadow()) return;
            const bool seen = color.a > 0 && !outside(model.Translation(), BoundingRadius(model));
            if (seen && color.a >= 1) {
                // Tries the bucket used last before searching, so a run of renderers with one kind
                // and material costs no search. The size test covers the first build, when there
                // are no buckets.
                if (lastBucket >= buckets.size() || buckets[lastBucket].kind != r.Kind() ||
                    buckets[lastBucket].material != material) {
                    lastBucket = std::find_if(buckets.begin(), buckets.end(),
                                              [&](const Bucket& b) {
                                                  return b.kind == r.Kind() && b.material == material;
                                              }) -
                                 buckets.begin();
                    // A failed search leaves lastBucket at the old size, which is just the index
                    // the new bucket gets.
                    if (lastBucket == buckets.size()) buckets.push_back({r.Kind(), material, {}});
                }
                buckets[lastBucket].instances.push_back(MakeInstance(model, color));
            } else if (seen) {
                // Depth is measured along the view direction, not as distance from the eye.
                const float depth = Vec3::Dot(model.Translation() - eye, forward);
                transparent.push_back({depth, r.Kind(), material, MakeInstance(model, color)});
            }
            // Outside the test of seen, because a mesh out of view can still drop its shadow into
            // view; the disc gets its own culling test.
            if (r.CastsBlobShadow()) {
                const Vec3 p = model.Translation();
                const float height = p.y - r.BlobShadowGround();
                const Vec3 s = t.LossyScale();
                const float radius = std::max(std::fabs(s.x), std::fabs(s.z));
                // Passing both height tests means shadowFadeHeight is above 0, so the division
                // below is sound.
                if (height >= 0 && height < settings.shadowFadeHeight &&
                    !outside({p.x, r.BlobShadowGround(), p.z}, radius)) {
                    // Fades linearly with height: strength 0.5 and fade height 4 give 0.375 at
                    // height 1.
                    const float strength = settings.shadowStrength * (1 - height / settings.shadowFadeHeight);
                    const Mat4 disc =
                        Mat4::TRS({p.x, r.BlobShadowGround() + 0.01f, p.z}, Quat{}, {radius, 1, radius});
                    out.shadows.push_back(MakeInstance(disc, Rgba{0, 0, 0, strength}));
                }
            }
        });
    });

    // Opaque: one batch per bucket.
    for (const Bucket& b : buckets) {
        if (b.instances.empty()) continue;
        // The batch's first index is the instance count so far, so it must be pushed before its
        // instances are appended.
        out.batches.push_back({b.kind, b.material, static_cast<uint32_t>(out.instances.size()),
                               static_cast<uint32_t>(b.instances.size())});
        out.instances.insert(out.instances.end(), b.instances.begin(), b.instances.end());
    }
    out.opaqueBatches = out.batches.size();
    // Transparent: farthest first, neighbours of one shape and material merged into one batch.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
    for (const Transparent& t : transparent) {
        // Null until a transparent batch exists, so the first transparent mesh never joins the
        // last opaque batch.
        MeshBatch* last = out.batches.size() > out.opaqueBatches ? &out.batches.back() : nullptr;
        // Only neighbours merge, since reaching further back would break the depth order: A, A, B
        // makes two batches, A, B, A three.
        if (last == nullptr || last->kind != t.kind || last->material != t.material)
            out.batches.push_back({t.kind, t.material, static_cast<uint32_t>(out.instances.size()), 0});
        out.batches.back().count++;
        out.instances.push_back(t.instance);
    }

    scenes.ForEachScene([&](Scene& scene) {
        scene.Each<LineRenderer>([&](LineRenderer& line) {
            if (!line.Enabled()) return;
            const Vec3 a = line.WorldPosition(0), b = line.WorldPosition(1);
            // The sphere round the segment: its midpoint, with half its length plus the width.
            if (outside((a + b) * 0.5f, (b - a).Length() * 0.5f + line.Width())) return;
            AddBand(out.bands, a, b, line.Width(), line.Color(), eye);
        });
        scene.Each<Rope>([&](Rope& rope) {
            if (!rope.Enabled() || !rope.RendererEnabled()) return;
            const std::vector<Vec3>& points = rope.Positions();
            // Written as i + 1 < size so an empty rope does not wrap below zero; n points give n -
            // 1 bands.
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                const Vec3 a = points[i], b = points[i + 1];
                // Culled segment by segment, so a rope partly in view adds only the bands that may
                // show.
                if (outside((a + b) * 0.5f, (b - a).Length() * 0.5f + settings.ropeWidth)) continue;
                AddBand(out.bands, a, b, settings.ropeWidth, settings.ropeColor, eye);
            }
        });
        scene.Each<ParticleEffect>([&](ParticleEffect& effect) {
            if (!effect.Enabled()) return;
            for (const Particle& p : effect.Particles()) {
                const Vec3 at = effect.WorldPosition(p);
                if (outside(at, p.size)) continue;
                particles.push_back({Vec3::Dot(at - eye, forward), Billboard{at, p.size, p.color}});
            }
        });
    });
    // Sorted across all effects and scenes together, so overlapping effects blend back to front;
    // the stable sort keeps equal depths in the order they were gathered.
    std::stable_sort(particles.begin(), particles.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    out.billboards.reserve(particles.size());
    for (const auto& [depth, b] : particles) out.billboards.push_back(b);
}
