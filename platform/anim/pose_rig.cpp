/*
 * Turns the state names, fades and weights of a PoseMachine into local rotations and positions of
 * joints. Joints come first, as SetPose attaches its motion to a joint that is already there. On
 * each late frame Apply moves the clock and the shown weights on, then builds every joint's
 * rotation and offset from layer 0 upwards and adds them to the rest. Starting from the rest each
 * time keeps changes from piling up over frames.
 */
#include "platform/anim/pose_rig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/device/debug_log.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

int PoseRig::AddJoint(std::string name, SceneObject& joint) {
    for (size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name == name) return static_cast<int>(i);
    const Transform& t = joint.GetTransform();
    joints.push_back({std::move(name), &joint, t.LocalPosition(), t.LocalRotation(), {}});
    return JointCount() - 1;
}

void PoseRig::SetPose(std::string_view state, std::string_view joint, const JointPose& pose, int layer) {
    auto j = std::find_if(joints.begin(), joints.end(), [&](const Joint& x) { return x.name == joint; });
    if (j == joints.end()) {
        DebugLog::Log("PoseRig: no joint \"" + std::string(joint) + "\" for the pose of \"" +
                      std::string(state) + "\"");
        return;
    }
    // A joint holds one motion per state and layer, so setting it again replaces the pose. The
    // state name is not checked against the machine.
    for (Motion& m : j->motions)
        if (m.state == state && m.layer == layer) {
            m.pose = pose;
            return;
        }
    j->motions.push_back({std::string(state), layer, pose});
}

float PoseRig::ShownWeight(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < shownWeights.size()
               ? shownWeights[static_cast<size_t>(layer)]
               : 0.0f;
}

const JointPose* PoseRig::Find(const Joint& j, std::string_view state, int layer) const {
    if (state.empty()) return nullptr;
    for (const Motion& m : j.motions)
        if (m.layer == layer && m.state == state) return &m.pose;
    return nullptr;
}

void PoseRig::Evaluate(const JointPose& p, Quat& rotation, Vec3& offset) const {
    // At rate 0 the clock is left out and the joint stands still at its phase: phase 0 gives the
    // middle, 0.25 the middle plus the full swing.
    const float s = p.rate == 0 ? std::sin(2 * std::numbers::pi_v<float> * p.phase)
                                : std::sin(2 * std::numbers::pi_v<float> * (p.rate * clock + p.phase));
    rotation = Quat::Euler(p.angles + p.angleSwing * s);
    offset = p.offset + p.offsetSwing * s;
}

PoseMachine* PoseRig::Machine() {
    // While no machine is found, the search is repeated on each call, so one added later is picked
    // up.
    if (!machine) machine = Object().Find<PoseMachine>();
    return machine.Get();
}

void PoseRig::Apply(float dt) {
    PoseMachine* poses = Machine();
    if (poses == nullptr) return;
    clock += dt;
    const int layers = poses->LayerCount();
    if (shownWeights.size() != static_cast<size_t>(layers)) {
        // A layer shows its weight from the start; only later changes are followed.
        shownWeights.resize(static_cast<size_t>(layers));
        for (int l = 0; l < layers; ++l) shownWeights[static_cast<size_t>(l)] = poses->LayerBlend(l);
    } else {
        // A full change from 0 to 1 takes WeightFollowSeconds: with 0.25 s and a dt of 0.05 the
        // step is 0.2, so five calls. The min and max below stop the weight at its target instead
        // of letting it swing past.
        const float step = WeightFollowSeconds > 0 ? dt / WeightFollowSeconds : 1.0f;
        for (int l = 0; l < layers; ++l) {
            float& w = shownWeights[static_cast<size_t>(l)];
            const float target = poses->LayerBlend(l);
            w = w < target ? std::min(target, w + step) : std::max(target, w - step);
        }
    }

    for (Joint& j : joints) {
        SceneObject* obj = j.object.Get();
        if (obj == nullptr) continue;
        Quat rotation{};
        Vec3 offset{};
        for (int l = 0; l < layers; ++l) {
            const JointPose* now = Find(j, poses->State(l), l);
            const JointPose* before = Find(j, poses->FadingFrom(l), l);
            // Where a state's pose names nothing for the joint, the base layer means rest and a
            // higher layer means what the layers below show.
            const Quat belowRotation = l == 0 ? Quat{} : rotation;
            const Vec3 belowOffset = l == 0 ? Vec3{} : offset;
            if (l > 0 && now == nullptr && before == nullptr) continue;
            // The base layer shows in full whatever weight the machine gives it.
            const float weight = l == 0 ? 1.0f : shownWeights[static_cast<size_t>(l)];
            if (weight <= 0) continue;
            Quat r = belowRotation;
            Vec3 o = belowOffset;
            if (now != nullptr) Evaluate(*now, r, o);
            // Asks the machine and not before, so a joint the old state does not name still blends
            // in from what lies below instead of jumping.
            if (!poses->FadingFrom(l).empty()) {
                Quat rb = belowRotation;
                Vec3 ob = belowOffset;
                if (before != nullptr) Evaluate(*before, rb, ob);
                const float f = poses->Fade(l);
                r = Quat::Slerp(rb, r, f);
                o = Vec3::Lerp(ob, o, f);
            }
            // A layer replaces what is below rather than adding to it: at weight 1 the lower
            // layers vanish for this joint, at 0.5 it stands halfway.
            rotation = Quat::Slerp(belowRotation, r, weight);
            offset = Vec3::Lerp(belowOffset, o, weight);
        }
        Transform& t = obj->GetTransform();
        // The order of the product matters, as quaternion multiplication does not commute.
        t.SetLocalRotation(j.restRotation * rotation);
        t.SetLocalPosition(j.restPosition + offset);
    }
}

void PoseRig::OnLateFrame() {
    Apply(Time::DeltaTime());
}
