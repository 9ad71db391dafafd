#include "game/gameplay/balloon.h"

#include <algorithm>
#include <cmath>

#include "game/core/g_mgr.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/balloon_material_randomizer.h"
#include "game/gameplay/course_feedback.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/player_controller.h"
#include "platform/core/run_state.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace {

constexpr Vec3 PULL_TARGET_OFFSET{0, 0, -1};
constexpr Vec3 FACING_TARGET_OFFSET{0, 4, 0};
constexpr Vec3 STRING_START_OFFSET{0, 0.1f, 0};
constexpr Vec3 STRING_END_OFFSET{0, -0.4f, 0};
constexpr Vec3 RELEASED_DIRECTION{0, 1, 1};
constexpr float TILT_DEGREES = -75;
const Quat TILT = Quat::AngleAxis(TILT_DEGREES, Vec3::Right());

/// The rotation whose forward (+z) points along forward with +y as near to up as it goes.
Quat LookRotation(Vec3 forward, Quat fallback) {
    const float length = forward.Length();
    // Without a usable length there is no direction to turn to, and dividing by zero would give
    // infinities. The negated test also catches a NaN length.
    if (!(length > 1e-6f)) return fallback;
    const Vec3 z = forward * (1 / length);
    Vec3 x = Vec3::Cross(Vec3::Up(), z);
    if (x.Length() < 1e-6f) x = Vec3::Cross(Vec3::Forward(), z);  // looking straight up or down
    x = x * (1 / x.Length());
    const Vec3 y = Vec3::Cross(z, x);
    // The matrix with columns x, y, z as a quaternion.
    const float trace = x.x + y.y + z.z;
    Quat q;
    // The branch is chosen to keep the divisor s away from zero. Forward (0, 0, -1) gives a trace
    // of -1, for which the first formula would divide by 0; y.y is the largest diagonal entry
    // there, so s is 4 and the result is (0, 1, 0, 0), a half turn about y.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, s / 4};
    } else if (x.x > y.y && x.x > z.z) {
        const float s = std::sqrt(1 + x.x - y.y - z.z) * 2;
        q = {s / 4, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (y.y > z.z) {
        const float s = std::sqrt(1 + y.y - x.x - z.z) * 2;
        q = {(y.x + x.y) / s, s / 4, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        const float s = std::sqrt(1 + z.z - x.x - y.y) * 2;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, s / 4, (x.y - y.x) / s};
    }
    return q;
}

/// The shared points every balloon looks up, found once per frame and scene: a gate that
/// multiplies a large cluster makes hundreds of balloons in one frame, and a tag search walks
/// every object of the scene.
struct SharedPoints {
    int64_t frame = -1;
    const Scene* scene = nullptr;
    Ref<SceneObject> waypoint, endPoint;
};
SharedPoints shared;
const bool sharedReset = RunState::AtReset([] { shared = {}; });

}  // namespace

void Balloon::OnCreate() {
    rb = Find<RigidBody>();
    balloonMaterialRandomizer = Find<BalloonMaterialRandomizer>();
    if (const SphereCollider* sphere = Find<SphereCollider>()) {
        const Vec3 scale = GetTransform().LossyScale();
        spreadRadius = sphere->Radius() * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    }
    GMgr::OnLevelLoaded.Remove(this, &Balloon::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &Balloon::OnLevelLoaded);
}

void Balloon::OnReady() {
    FindReferences();
}

void Balloon::OnDestroy() {
    GMgr::OnLevelLoaded.Remove(this, &Balloon::OnLevelLoaded);
}

void Balloon::OnLevelLoaded() {
    FindReferences();
}

void Balloon::FindReferences() {
    (void)sharedReset;
    const Scene& scene = GetScene();
    const bool fresh = shared.frame == Time::FrameCount() && shared.scene == &scene;
    if (!fresh || !shared.waypoint) shared.waypoint = scene.FindTagged("BalloonWaypoint");
    if (!fresh || !shared.endPoint) shared.endPoint = scene.FindTagged("RopeEnd");
    shared.frame = Time::FrameCount();
    shared.scene = &scene;
    Waypoint = shared.waypoint;
    EndPoint = shared.endPoint;
    if (PlayerController* player = PlayerController::Instance.Get())
        Player = &player->Object();
    else
        Player = nullptr;
}

void Balloon::OnStep() {
    RigidBody* body = rb.Get();
    if (!ConnectedToPlayer) {
        if (body != nullptr) body->SetVelocity(RELEASED_DIRECTION * Speed);
        HideString();
        return;
    }
    Transform& self = GetTransform();
    const Vec3 at = self.Position();
    // The physics world's crowd keeps the bunch apart from this velocity on.
    if (body != nullptr && Waypoint) body->SetVelocity(PullVelocity());
    if (const SceneObject* player = Player.Get()) {
        const Quat current = self.Rotation();
        const Quat look =
            LookRotation(player->GetTransform().Position() + FACING_TARGET_OFFSET - at, current);
        const Quat turned = Quat::Slerp(current, look, Time::FixedDeltaTime() * RotationSpeed) * TILT;
        if (body != nullptr)
            body->TurnKinematicTo(turned);
        else
            self.SetRotation(turned);
    }
    // The string's ends follow the knot and where the strings meet, read when it is drawn.
    LineRenderer* line = Line.Get();
    const SceneObject* base = BasePoint.Get();
    const SceneObject* end = StringEnd ? StringEnd.Get() : EndPoint.Get();
    if (line != nullptr && base != nullptr && end != nullptr) {
        line->SetEnd(0, base, STRING_START_OFFSET);
        line->SetEnd(1, end, StringEnd ? StringEndOffset : STRING_END_OFFSET);
    }
}

Vec3 Balloon::PullVelocity() const {
    const SceneObject* waypoint = Waypoint.Get();
    if (waypoint == nullptr) return {};
    // The pull is proportional to the distance: 2 units away at Speed 5 gives 10 units per second,
    // less as the balloon closes in.
    return (waypoint->GetTransform().Position() + PULL_TARGET_OFFSET - GetTransform().Position()) * Speed;
}

void Balloon::HideString() {
    if (LineRenderer* line = Line.Get())
        if (line->Object().LiveSelf()) line->Object().SetLive(false);
}

void Balloon::OnHit(const Collision& collision) {
    if (Collider* other = collision.collider.Get()) HitBy(other->Object());
}

void Balloon::OnVolumeEnter(Collider& other) {
    HitBy(other.Object());
}

void Balloon::HitBy(SceneObject& other) {
    if (other.Find<SpikedPoleObstacle>() == nullptr) return;
    BalloonController* controller = Controller.Get();
    if (controller == nullptr) return;
    // A balloon already let go is popped without counting as the cluster's loss.
    if (ConnectedToPlayer) CourseFeedback::CountLoss(GetTransform().Position());
    controller->DestroyBalloon(*this);
}
