/*
 * Smooths the drawing of rigid bodies between fixed steps. Record keeps the poses of enabled,
 * non-kinematic bodies from its last two calls, and Prepare blends them into a correction matrix
 * for each body that moved. DrawMatrix applies the correction found nearest up the parent chain,
 * so children follow their body. Transforms are only read, and corrections stay as computed until
 * the next Prepare.
 */
#include "platform/render/internal/pose_history.h"

#include <algorithm>

#include "platform/engine/scene_manager.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

void PoseHistory::Record(SceneManager& scenes) {
    ++steps;
    lastStepTime = Time::GameTimePrecise();
    scenes.ForEachScene([&](Scene& scene) {
        scene.Each<RigidBody>([&](RigidBody& body) {
            if (!body.Enabled() || body.IsKinematic()) return;
            const Transform& t = body.GetTransform();
            const Vec3 p = t.Position();
            const Quat r = t.Rotation();
            Entry& e = entries[&body];
            // A new body, or a new one at the address of one that is gone: no earlier pose.
            if (e.body.Get() != &body || e.seenInStep + 1 != steps) {
                e.body = Ref<RigidBody>(&body);
                e.previousPosition = p;
                e.previousRotation = r;
            } else {
                e.previousPosition = e.currentPosition;
                e.previousRotation = e.currentRotation;
            }
            e.transform = &t;
            e.currentPosition = p;
            e.currentRotation = r;
            e.seenInStep = steps;
        });
    });
    // Entries not stamped in this step belong to bodies that are gone, disabled or kinematic.
    // Dropping them makes such a body start without a blend when it returns.
    std::erase_if(entries, [&](const auto& kv) { return kv.second.seenInStep != steps; });
}

float PoseHistory::StepFraction() const {
    if (steps == 0) return 1;
    // With a fixed step of 0.02 s, 0.005 s after the last Record gives 0.25; the clamp holds the
    // result at 1 when the next step is late.
    const double f = (Time::GameTimePrecise() - lastStepTime) / Time::FixedDeltaTime();
    return static_cast<float>(std::clamp(f, 0.0, 1.0));
}

void PoseHistory::Prepare(float fraction) {
    corrections.clear();
    fraction = Clamp01(fraction);
    for (auto& [key, e] : entries) {
        RigidBody* body = e.body.Get();
        if (body == nullptr || !body->Enabled() || body->IsKinematic()) continue;
        const Transform& t = body->GetTransform();
        // A body moved since Record, by a teleport for instance, is drawn where it is now, not
        // blended from its old pose.
        if (&t != e.transform || t.Position() != e.currentPosition || t.Rotation() != e.currentRotation)
            continue;
        if (e.previousPosition == e.currentPosition && e.previousRotation == e.currentRotation) continue;
        const Vec3 scale = t.LossyScale();
        const Vec3 p = Vec3::Lerp(e.previousPosition, e.currentPosition, fraction);
        const Quat r = Quat::Slerp(e.previousRotation, e.currentRotation, fraction);
        // The drawn placement times the inverse of the real one: applied to the body's world
        // matrix and to those of the objects under it alike.
        corrections[&t] =
            Mat4::TRS(p, r, scale) * Mat4::InverseTRS(e.currentPosition, e.currentRotation, scale);
    }
}

Mat4 PoseHistory::DrawMatrix(const Transform& transform, const Mat4& world) const {
    if (corrections.empty()) return world;
    // The search stops at the first match: a body nested under another uses its own correction
    // alone, which already leads from its real world pose to its drawn one.
    for (const Transform* t = &transform; t != nullptr; t = t->Parent()) {
        const auto it = corrections.find(t);
        if (it != corrections.end()) return it->second * world;
    }
    return world;
}
