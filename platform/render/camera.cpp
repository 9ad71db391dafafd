/*
 * Finds the main camera and converts between world space, view space and screen pixels.
 * WorldToScreen goes through the view and projection matrices, while the way back unprojects a
 * screen point into a view-space ray that ScreenToWorldPoint and RayAtScreen then carry into the
 * world. The matrices are worked out afresh on each call, so a moved transform or a resized screen
 * counts at once.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

namespace {
// Reads the scene's list of cameras, not its objects: the first in the order cameras were added.
Camera* FirstMainCamera(Scene& scene) {
    Camera* found = nullptr;
    scene.Each<Camera>([&](Camera& cam) {
        // The walk goes on after a match, so the test of found is what keeps the first camera.
        if (!found && cam.Enabled() && cam.Object().Tag() == "MainCamera") found = &cam;
    });
    return found;
}

// Keeps perspective division finite for points on the camera plane.
float SafeDepth(float z) {
    constexpr float kMin = 1e-6f;
    if (std::fabs(z) >= kMin) return z;
    // The sign is kept so points just behind the camera still mirror; 0 itself becomes 1e-6.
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

Mat4 Camera::ViewToWorld() const {
    const Transform& t = GetTransform();
    return Mat4::TRS(t.Position(), t.Rotation(), Vec3::One());
}

Mat4 Camera::ViewMatrix() const {
    // RigidInverse suits this matrix because ViewToWorld leaves scale at one.
    return ViewToWorld().RigidInverse();
}

Mat4 Camera::ProjectionMatrixFor(float widthOverHeight) const {
    if (!orthographic) return Mat4::Perspective(fieldOfView, widthOverHeight, nearClip, farClip);
    // A size of 5 at aspect 2 gives a view 20 wide and 10 high.
    float halfW = orthographicSize * widthOverHeight;
    return Mat4::Orthographic(-halfW, halfW, -orthographicSize, orthographicSize, nearClip, farClip);
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
    Vec3 view = ViewMatrix().PointToWorld(world);
    Vec4 clip = ProjectionMatrix() * Vec4{view, 1};
    float w = orthographic ? clip.w : SafeDepth(clip.w);
    float nx = clip.x / w, ny = clip.y / w;
    if (!std::isfinite(nx)) nx = 0;  // a view with no width or height
    if (!std::isfinite(ny)) ny = 0;
    // Maps -1..1 to pixels: nx = 0 on a screen 1000 wide gives 500.
    return {(nx + 1) * 0.5f * static_cast<float>(Screen::Width()),
            (ny + 1) * 0.5f * static_cast<float>(Screen::Height()), view.z};
}

Ray Camera::ViewRay(Vec3 screen) const {
    std::optional<Mat4> unproject = ProjectionMatrix().Inverse();
    if (!unproject) return {Vec3::Zero(), Vec3::Forward()};
    float nx = screen.x / static_cast<float>(Screen::Width()) * 2 - 1;
    float ny = screen.y / static_cast<float>(Screen::Height()) * 2 - 1;
    Vec3 nearPoint = unproject->ProjectPoint({nx, ny, -1});
    Vec3 farPoint = unproject->ProjectPoint({nx, ny, 1});
    Vec3 direction = (farPoint - nearPoint).Normalized();
    // ScreenToWorldPoint divides by direction.z, so what leaves here must point forward.
    if (direction.z <= 0 || !std::isfinite(direction.z)) return {Vec3::Zero(), Vec3::Forward()};
    return {nearPoint, direction};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    // The point on the ray through the screen point at the asked depth (behind the camera,
    // perspective mirrors, as WorldToScreen does).
    Ray ray = ViewRay(screen);
    // Turns a depth into a length along the ray: from origin z 0.3 with direction z 0.5, depth
    // 10.3 lies 20 along.
    Vec3 view = ray.GetPoint((screen.z - ray.origin.z) / ray.direction.z);
    return ViewToWorld().PointToWorld(view);
}

Ray Camera::RayAtScreen(Vec3 screen) const {
    Ray ray = ViewRay(screen);
    Mat4 toWorld = ViewToWorld();
    return {toWorld.PointToWorld(ray.origin), toWorld.TransformVector(ray.direction).Normalized()};
}
