#pragma once
// Shows the poses a PoseMachine chooses on a figure's joints.
//
// A joint is an object of the figure (an arm's pivot, the head); its local place and rotation
// when it joins the rig are its rest. A pose gives some joints a motion: a rotation in degrees
// and an offset from the rest place, each swinging back and forth around its middle at a rate.
// Every late frame the rig shows, per joint:
// - on the base layer, the pose of the machine's state, crossfaded from the pose of the state
//   it is fading from (a joint that a state's pose does not name rests in it);
// - over that, each further layer's pose by that layer's weight, for the joints that layer's
//   pose names (the others show the layers below). A weight the machine changes at once is
//   followed over WeightFollowSeconds, so an arm lifts instead of jumping.
// The swings run on one clock of game time, so a crossfade between two moving poses does not
// jerk. Joints that are destroyed are passed over.

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/pose_machine.h"
#include "platform/core/lifetime.h"
#include "platform/core/vec.h"
#include "platform/scene/component.h"

class SceneObject;

/// One joint's motion in a pose: value = middle + amplitude * sin(2 pi (rate * t + phase)).
struct JointPose {
    /// Rotation from the rest rotation, degrees about x, y, z (applied as Quat::Euler).
    Vec3 angles;
    Vec3 angleSwing;
    /// Offset from the rest place, in the parent's units.
    Vec3 offset;
    Vec3 offsetSwing;
    /// Swings per second; 0 holds the middle.
    float rate = 0;
    /// Where in its swing the joint starts, 0..1 of a swing.
    float phase = 0;
};

class PoseRig : public Component {
  public:
    /// The machine to follow; without one the rig uses the PoseMachine on its own object.
    void SetMachine(PoseMachine* poses) { machine = poses; }

    /// Adds a joint; its current local place and rotation are its rest. Returns its index; a
    /// name given twice keeps the first joint (and returns its index).
    int AddJoint(std::string name, SceneObject& joint);
    int JointCount() const { return static_cast<int>(joints.size()); }

    /// Sets the motion of a joint in a state of a layer. An unknown joint logs one line and
    /// sets nothing.
    void SetPose(std::string_view state, std::string_view joint, const JointPose& pose, int layer = 0);

    /// Seconds over which the shown weight of a layer follows the machine's weight.
    float WeightFollowSeconds = 0.25f;
    /// The weight a layer is shown with now, 0..1.
    float ShownWeight(int layer) const;

    /// Moves the clock and the shown weights on by dt seconds and places the joints.
    void Apply(float dt);
    void OnLateFrame() override;

  private:
    struct Motion {
        std::string state;
        int layer = 0;
        JointPose pose;
    };
    struct Joint {
        std::string name;
        Ref<SceneObject> object;
        Vec3 restPosition;
        Quat restRotation;
        std::vector<Motion> motions;
    };
    const JointPose* Find(const Joint& j, std::string_view state, int layer) const;
    // The rotation and offset of a pose at the rig's clock.
    void Evaluate(const JointPose& p, Quat& rotation, Vec3& offset) const;
    PoseMachine* Machine();

    Ref<PoseMachine> machine;
    std::vector<Joint> joints;
    std::vector<float> shownWeights;
    float clock = 0;
};
