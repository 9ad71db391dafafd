#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/effects/particle_effect.h"
#include "platform/effects/rope.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/pose_history.h"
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

}  // namespace

void DrawList::Clear() {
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
    Vec3 side = Vec3::Cross(along, toEye).Normalized();
    // A line seen end on (or of no length) shows as nothing, not as a band of random width.
    if (side.SqrLength() == 0) return;
    side *= width * 0.5f;
    const ColorVertex v0{a - side, color}, v1{a + side, color}, v2{b + side, color}, v3{b - side, color};
    out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
}

void DrawListBuilder::Build(SceneManager& scenes, const Camera& camera, const PoseHistory* poses,
                            const RenderSettings& settings, DrawList& out) {
    out.Clear();
    out.hasCamera = true;
    out.view = camera.ViewMatrix();
    out.projection = camera.ProjectionMatrix();
    out.viewProjection = out.projection * out.view;
    const Transform& eyeTransform = camera.GetTransform();
    out.cameraPosition = eyeTransform.Position();
    out.cameraRight = eyeTransform.Right();
    out.cameraUp = eyeTransform.Up();
    const Vec3 eye = out.cameraPosition, forward = eyeTransform.Forward();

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
            if (color.a <= 0 && !r.CastsBlobShadow()) return;
            if (color.a >= 1) {
                if (lastBucket >= buckets.size() || buckets[lastBucket].kind != r.Kind() ||
                    buckets[lastBucket].material != material) {
                    lastBucket = std::find_if(buckets.begin(), buckets.end(),
                                              [&](const Bucket& b) {
                                                  return b.kind == r.Kind() && b.material == material;
                                              }) -
                                 buckets.begin();
                    if (lastBucket == buckets.size()) buckets.push_back({r.Kind(), material, {}});
                }
                buckets[lastBucket].instances.push_back(MakeInstance(model, color));
            } else if (color.a > 0) {
                const float depth = Vec3::Dot(model.Translation() - eye, forward);
                transparent.push_back({depth, r.Kind(), material, MakeInstance(model, color)});
            }
            if (r.CastsBlobShadow()) {
                const Vec3 p = model.Translation();
                const float height = p.y - r.BlobShadowGround();
                if (height >= 0 && height < settings.shadowFadeHeight) {
                    const Vec3 s = t.LossyScale();
                    const float radius = std::max(std::fabs(s.x), std::fabs(s.z));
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
        out.batches.push_back({b.kind, b.material, static_cast<uint32_t>(out.instances.size()),
                               static_cast<uint32_t>(b.instances.size())});
        out.instances.insert(out.instances.end(), b.instances.begin(), b.instances.end());
    }
    out.opaqueBatches = out.batches.size();
    // Transparent: farthest first, neighbours of one shape and material merged into one batch.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
    for (const Transparent& t : transparent) {
        MeshBatch* last = out.batches.size() > out.opaqueBatches ? &out.batches.back() : nullptr;
        if (last == nullptr || last->kind != t.kind || last->material != t.material)
            out.batches.push_back({t.kind, t.material, static_cast<uint32_t>(out.instances.size()), 0});
        out.batches.back().count++;
        out.instances.push_back(t.instance);
    }

    scenes.ForEachScene([&](Scene& scene) {
        scene.Each<LineRenderer>([&](LineRenderer& line) {
            if (!line.Enabled()) return;
            AddBand(out.bands, line.WorldPosition(0), line.WorldPosition(1), line.Width(), line.Color(), eye);
        });
        scene.Each<Rope>([&](Rope& rope) {
            if (!rope.Enabled() || !rope.RendererEnabled()) return;
            const std::vector<Vec3>& points = rope.Positions();
            for (size_t i = 0; i + 1 < points.size(); ++i)
                AddBand(out.bands, points[i], points[i + 1], settings.ropeWidth, settings.ropeColor, eye);
        });
        scene.Each<ParticleEffect>([&](ParticleEffect& effect) {
            if (!effect.Enabled()) return;
            for (const Particle& p : effect.Particles()) {
                const Vec3 at = effect.WorldPosition(p);
                particles.push_back({Vec3::Dot(at - eye, forward), Billboard{at, p.size, p.color}});
            }
        });
    });
    std::stable_sort(particles.begin(), particles.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    out.billboards.reserve(particles.size());
    for (const auto& [depth, b] : particles) out.billboards.push_back(b);
}
