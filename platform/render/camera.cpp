#include "platform/render/camera.h"

#include <cmath>

#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

namespace {
Camera* FirstMainCamera(Scene& scene) {
    for (SceneObject* obj : scene.FindObjectsWithTag("MainCamera"))
        for (Camera* cam : obj->GetComponents<Camera>())
            if (cam->IsActiveAndEnabled()) return cam;
    return nullptr;
}

// Keeps perspective division finite for points on the camera plane.
float SafeDepth(float z) {
    constexpr float kMin = 1e-6f;
    if (std::fabs(z) >= kMin) return z;
    return z < 0 ? -kMin : kMin;
}
}  // namespace

Camera* Camera::Main() {
    Engine* engine = Engine::CurrentOrNull();
    if (engine == nullptr) return nullptr;
    if (Camera* cam = FirstMainCamera(engine->Scenes().Active())) return cam;
    return FirstMainCamera(engine->Scenes().Persistent());
}

float Camera::Aspect() const {
    if (aspect) return *aspect;
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

Vec3 Camera::ToCameraSpace(Vec3 world) const {
    const Transform& t = GetTransform();
    return t.Rotation().Inverse() * (world - t.Position());
}

Vec3 Camera::FromCameraSpace(Vec3 local) const {
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

float Camera::HalfHeightAt(float distance) const {
    if (orthographic) return orthographicSize;
    return SafeDepth(distance) * std::tan(fieldOfView * 0.5f * kDeg2Rad);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 local = ToCameraSpace(world);
    float halfH = HalfHeightAt(local.z);
    float halfW = halfH * Aspect();
    float w = static_cast<float>(Screen::Width());
    float h = static_cast<float>(Screen::Height());
    float nx = halfW != 0 ? local.x / halfW : 0;
    float ny = halfH != 0 ? local.y / halfH : 0;
    return {(nx + 1) * 0.5f * w, (ny + 1) * 0.5f * h, local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    float w = static_cast<float>(Screen::Width());
    float h = static_cast<float>(Screen::Height());
    float nx = screen.x / w * 2 - 1;
    float ny = screen.y / h * 2 - 1;
    float halfH = HalfHeightAt(screen.z);
    float halfW = halfH * Aspect();
    return FromCameraSpace({nx * halfW, ny * halfH, screen.z});
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
    const Transform& t = GetTransform();
    Vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClip});
    if (orthographic) return {nearPoint, t.Forward().Normalized()};
    return {nearPoint, (nearPoint - t.Position()).Normalized()};
}
