#include "game/gameplay/camera_follow.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "game/core/g_mgr.h"
#include "game/core/interface_hooks.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/main_balloon_controller.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"

namespace {

// The view's axes of a camera turned by rotation.
struct ViewAxes {
    Vec3 right, up, forward;
    explicit ViewAxes(Quat rotation)
        : right(rotation * Vec3::Right()), up(rotation * Vec3::Up()), forward(rotation * Vec3::Forward()) {}
    Vec3 Of(Vec3 d) const { return {Vec3::Dot(d, right), Vec3::Dot(d, up), Vec3::Dot(d, forward)}; }
};

// How far the camera must move along its pull direction from the base position for a set of
// spheres and boxes to fit. Every bound is a point v in view space (x right, y up, z forward)
// with a radius; moving the camera by s along the direction (w in view space) makes it v - s w.
// A point keeps |x| + r <= side z, y + r <= top z, and for the target's bounds -(y - r) <= bottom z,
// each linear in s, so each gives the least s at once. A bound the move cannot help (the
// direction takes it no further in) asks for nothing.
struct PullOutNeed {
    float top, bottom, side;  // tangents of the half-angles the bounds may fill
    Vec3 w;                   // the pull direction in view space, w.z < 0
    float need = 0;

    // s a >= b
    void AtLeast(float a, float b) {
        if (a > 1e-6f) need = std::max(need, b / a);
    }
    void Above(Vec3 v, float r) { AtLeast(w.y - top * w.z, v.y + r - top * v.z); }
    void Below(Vec3 v, float r) { AtLeast(-(w.y + bottom * w.z), -(bottom * v.z + v.y - r)); }
    void Beside(Vec3 v, float r) { AtLeast(-side * w.z - std::fabs(w.x), std::fabs(v.x) + r - side * v.z); }
    void Beyond(Vec3 v, float r, float clearance) { AtLeast(-w.z, clearance + r - v.z); }
};

// A sphere's outline in perspective reaches a little past its radius off the axis.
constexpr float SPHERE_OUTLINE = 1.1f;
// The share of each step's vertical speed taken into the camera's reading of it.
constexpr float CLIMB_SMOOTHING = 0.2f;

}  // namespace

void CameraFollow::OnCreate() {
    GMgr::OnLevelLoaded.Remove(this, &CameraFollow::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &CameraFollow::OnLevelLoaded);
    GMgr::OnLevelBegin.Remove(this, &CameraFollow::OnLevelBegin);
    GMgr::OnLevelBegin.Add(this, &CameraFollow::OnLevelBegin);
    InterfaceHook<CameraPush>::Install(*this, *this);
}

void CameraFollow::OnDestroy() {
    GMgr::OnLevelLoaded.Remove(this, &CameraFollow::OnLevelLoaded);
    GMgr::OnLevelBegin.Remove(this, &CameraFollow::OnLevelBegin);
}

const Camera* CameraFollow::Lens() const {
    const Camera* lens = Find<Camera>();
    return lens != nullptr && !lens->Orthographic() ? lens : nullptr;
}

float CameraFollow::Lead() const {
    if (!frameCluster || !leadClimb) return 0;
    const float t = std::clamp(smoothSpeed, 0.0f, 1.0f);
    if (t <= 0) return 0;
    // Closing t of the gap every step, a camera behind a target moving at v settles v dt (1 - t) / t
    // short of it.
    const float lead = climbSpeed * Time::FixedDeltaTime() * (1 - t) / t;
    const float cap = std::max(maxPullOut, 0.0f);
    return std::clamp(lead, -cap, cap);
}

Vec3 CameraFollow::Base() const {
    return target->GetTransform().Position() + offset + extraOffset * ExtraOffsetMultiplier +
           Vec3{0, Lead(), 0};
}

float CameraFollow::NeededPullOut() const {
    const Camera* lens = Lens();
    if (!frameCluster || !target || lens == nullptr) return 0;
    const float tanHalf = std::tan(lens->FieldOfView() * 0.5f * 3.14159265f / 180.0f);
    if (!(tanHalf > 0)) return 0;
    const float band = std::clamp(begun ? hudBand : hudBandBeforeBegin, 0.0f, 0.45f);
    const float margin = std::clamp(frameMargin, 0.0f, 0.45f);
    const Vec3 base = Base();
    const ViewAxes view(GetTransform().Rotation());
    PullOutNeed fit{tanHalf * (1 - 2 * band), tanHalf * (1 - 2 * margin),
                    tanHalf * lens->Aspect() * (1 - 2 * margin), view.Of(PullDirection())};

    // The target's box, every corner: inside the frame and under the band.
    const Vec3 at = target->GetTransform().Position();
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{(corner & 1) != 0 ? targetMax.x : targetMin.x,
                     (corner & 2) != 0 ? targetMax.y : targetMin.y,
                     (corner & 4) != 0 ? targetMax.z : targetMin.z};
        const Vec3 v = view.Of(at + p - base);
        fit.Above(v, 0);
        fit.Below(v, 0);
        fit.Beside(v, 0);
        fit.Beyond(v, 0, lens->NearClipPlane() + 1);
    }
    // Every balloon of the cluster where it is now (not as many as the count would suggest:
    // the bunch spreads, sags in a climb and trails after a throw), and the main balloon. One in
    // front of the camera stays under the band; one the camera would fly into (in its view, or
    // at the lens) stays clearance away. One out of the view below or to a side asks for
    // nothing: the camera may pass over a bunch it has left behind. Which are in front and in
    // view depends on the pull-out itself, so they are taken again from where the last pass
    // put the camera until no more is needed.
    std::vector<std::pair<Vec3, float>>& balls = spheres;
    balls.clear();
    auto sphere = [&](const Balloon& b) {
        if (b.Object().LiveInTree())
            balls.emplace_back(view.Of(b.GetTransform().Position() - base),
                               b.SpreadRadius() * SPHERE_OUTLINE);
    };
    if (const BalloonController* cluster = BalloonController::Instance.Get()) {
        for (const Ref<Balloon>& b : cluster->ConnectedBalloons)
            if (const Balloon* balloon = b.Get()) sphere(*balloon);
        if (const MainBalloonController* main = cluster->MainBalloon.Get())
            if (const Balloon* balloon = main->MainBalloon.Get()) sphere(*balloon);
    }
    const float wide = tanHalf * lens->Aspect();
    for (int pass = 0; pass < 4; ++pass) {
        const float was = fit.need;
        for (const auto& [v, r] : balls) {
            const Vec3 there = v - fit.w * was;
            if (there.z <= -r) continue;
            fit.Above(v, r);
            const float ahead = std::max(there.z, 0.0f);
            if (std::fabs(there.x) <= wide * ahead + 1.5f * r &&
                std::fabs(there.y) <= tanHalf * ahead + 1.5f * r)
                fit.Beyond(v, r, clusterClearance);
        }
        if (fit.need <= was + 1e-3f) break;
    }
    return std::clamp(fit.need, 0.0f, std::max(maxPullOut, 0.0f));
}

Vec3 CameraFollow::PullDirection() const {
    // Along the offset, away from the target: the target's own place stays where it is in the
    // picture and everything else draws in towards it. A camera looking along the offset (or
    // without one) backs away along its view.
    const Vec3 back = -(GetTransform().Rotation() * Vec3::Forward());
    const float length = offset.Length();
    if (length < 1e-4f) return back;
    const Vec3 along = offset / length;
    return Vec3::Dot(along, back) > 0.1f ? along : back;
}

Vec3 CameraFollow::FramingOffset() const {
    if (!frameCluster) return {};
    return PullDirection() * pullOut + Vec3{0, Lead(), 0};
}

Vec3 CameraFollow::Desired() const {
    return target->GetTransform().Position() + offset + FramingOffset() + extraOffset * ExtraOffsetMultiplier;
}

void CameraFollow::TrackTarget() {
    const Vec3 at = target->GetTransform().Position();
    float speed = tracking ? (at.y - lastTarget.y) / Time::FixedDeltaTime() : 0;
    if (!tracking || Vec3::Distance(at, lastTarget) > TELEPORT_SPEED * Time::FixedDeltaTime()) speed = 0;
    climbSpeed += (speed - climbSpeed) * CLIMB_SMOOTHING;
    lastTarget = at;
    tracking = true;
}

void CameraFollow::OnStep() {
    if (!target) return;
    if (frameCluster) {
        TrackTarget();
        const float wanted = std::min(NeededPullOut() + std::max(climbPullOut, 0.0f) * std::fabs(climbSpeed),
                                      std::max(maxPullOut, 0.0f));
        const float rate = std::clamp(wanted > pullOut ? pullOutRise : pullOutFall, 0.0f, 1.0f);
        pullOut += (wanted - pullOut) * rate;
    }
    Transform& self = GetTransform();
    const Vec3 p0 = self.Position();
    const float t = std::clamp(smoothSpeed, 0.0f, 1.0f);
    Vec3 next = p0 + (Desired() - p0) * t;
    if (freezeX) next.x = p0.x;
    if (freezeY) next.y = p0.y;
    if (freezeZ) next.z = p0.z;
    self.SetPosition(next);
}

void CameraFollow::LerpImmediately() {
    if (!target) return;
    if (frameCluster) {
        climbSpeed = 0;
        lastTarget = target->GetTransform().Position();
        tracking = true;
        pullOut = NeededPullOut();
    }
    GetTransform().SetPosition(Desired());
}

void CameraFollow::OnLevelLoaded() {
    extraOffset = {0, 0, 0};
    begun = false;
    LerpImmediately();
}

void CameraFollow::OnLevelBegin() {
    begun = true;
}
