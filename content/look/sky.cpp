#include "content/look/sky.h"

#include <cmath>

#include "content/look/palette.h"
#include "platform/time/time.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

struct Puff {
    Vec3 at;
    float size;
};

// A heap of overlapping balls, wider than high, its flat side down.
void Cloud(SceneObject& parent, Vec3 at, float scale, Rgba color = {1, 1, 1, 1}) {
    SceneObject& cloud = parent.GetScene().CreateObject("Cloud", &parent.GetTransform());
    cloud.GetTransform().SetLocalPosition(at);
    static constexpr Puff PUFFS[] = {
        {{0, 0, 0}, 1.0f},           {{-1.1f, -0.25f, 0.2f}, 0.75f}, {{1.15f, -0.2f, 0.1f}, 0.8f},
        {{0.4f, 0.45f, 0.1f}, 0.7f}, {{-0.5f, 0.3f, -0.2f}, 0.6f},   {{2.0f, -0.4f, 0.3f}, 0.5f}};
    for (const Puff& p : PUFFS) {
        SceneObject& puff = parent.GetScene().CreateObject("Puff", &cloud.GetTransform());
        puff.GetTransform().SetLocalPosition(p.at * scale);
        puff.GetTransform().SetLocalScale(Vec3{1.5f, 1.0f, 1.2f} * (p.size * scale * 1.6f));
        MeshRenderer& look = puff.Attach<MeshRenderer>();
        look.SetKind(MeshKind::Sphere);
        look.SetSharedMaterial(SharedLookMaterials().matte);
        look.SetColor(MeshRenderer::BASE_COLOR, color);
    }
}

// v brought into [from, from + length).
float Wrap(float v, float from, float length) {
    return from + (v - from) - length * std::floor((v - from) / length);
}

}  // namespace

void CloudLayer::OnLateFrame() {
    Transform* camera = GetTransform().Parent();
    if (camera == nullptr) return;
    const std::vector<Transform*> heaps = GetTransform().Children();
    if (!started || homes.size() != heaps.size()) {
        homes.clear();
        for (Transform* h : heaps) homes.push_back(h->LocalPosition());
        start = camera->Position();
        started = true;
    }
    drifted += Drift * Time::DeltaTime();
    // The camera's travel, in its own axes (it turns little), of which the layer shows Depth.
    const Vec3 travel = camera->Rotation().Inverse() * (camera->Position() - start) * Depth;
    for (size_t i = 0; i < heaps.size(); ++i) {
        const Vec3 home = homes[i];
        heaps[i]->SetLocalPosition({Wrap(home.x - travel.x + drifted, -Span / 2, Span), home.y - travel.y,
                                    Wrap(home.z - travel.z, Near, Reach)});
    }
}

void BuildClouds(SceneObject& camera) {
    Scene& scene = camera.GetScene();
    // In the camera's own axes: x right, y up, z ahead.
    SceneObject& far = scene.CreateObject("Clouds", &camera.GetTransform());
    CloudLayer& farLayer = far.Attach<CloudLayer>();
    farLayer.Drift = 0.6f;
    farLayer.Near = 80;
    farLayer.Reach = 60;
    // Far heaps are a touch bluer, taking on the sky's colour with distance.
    const Rgba distant = Rgba::Lerp({1, 1, 1, 1}, LookColors::SKY_HORIZON, 0.5f);
    Cloud(far, {-34, 30, 95}, 4.5f, distant);
    Cloud(far, {30, 42, 110}, 5.5f, distant);
    Cloud(far, {-12, 58, 120}, 4.0f, distant);
    Cloud(far, {40, 14, 90}, 3.5f, distant);
    Cloud(far, {-44, 6, 100}, 4.0f, distant);
    // Nearer, whiter heaps beside and below the course slide past as the camera goes on.
    SceneObject& nearby = scene.CreateObject("NearClouds", &camera.GetTransform());
    CloudLayer& nearLayer = nearby.Attach<CloudLayer>();
    nearLayer.Depth = 0.5f;
    nearLayer.Drift = 1.2f;
    nearLayer.Span = 100;
    nearLayer.Near = 25;
    nearLayer.Reach = 100;
    Cloud(nearby, {-24, 8, 40}, 2.2f);
    Cloud(nearby, {22, 14, 65}, 2.6f);
    Cloud(nearby, {-28, -4, 90}, 2.0f);
    Cloud(nearby, {26, -8, 110}, 2.4f);
    Cloud(nearby, {-18, 22, 120}, 1.8f);
}

void BuildSecretSky(SceneObject& level, float length) {
    SceneObject& sky = level.GetScene().CreateObject("SecretSky", &level.GetTransform());
    // Warm, deeply tinted heaps close along both sides of the whole course and a few high above
    // it: a place of its own, not the ordinary levels' far white clouds.
    static constexpr Rgba TINTS[] = {{1.0f, 0.45f, 0.75f, 1}, {1.0f, 0.7f, 0.2f, 1}, {0.65f, 0.45f, 1.0f, 1}};
    int n = 0;
    for (float z = -10; z < length + 120; z += 30, ++n) {
        const float side = n % 2 == 0 ? 1.0f : -1.0f;
        const float lift = static_cast<float>((n * 7) % 5) * 3.0f;
        Cloud(sky, {side * (15 + lift), 2 + lift, z}, 2.4f, TINTS[n % 3]);
        Cloud(sky, {-side * (19 + lift * 0.5f), 12 + lift, z + 15}, 2.0f, TINTS[(n + 1) % 3]);
        if (n % 2 == 0) Cloud(sky, {side * 6, 34 + lift, z + 10}, 3.0f, TINTS[(n + 2) % 3]);
    }
}
