#pragma once
// Poses of the moving bodies at the last two physics steps, so a frame draws them where they
// were between those steps instead of jumping at 50 Hz on a 60 Hz screen.
//
// Record() runs after every fixed step (the renderer attaches it to the Contacts phase, which
// follows the world's step) and keeps each dynamic body's pose before and after that step.
// Prepare() at drawing time works out, for every body still at the pose the last step left it
// in, the placement between the two poses by the fraction of a step that game time has gone
// past the last one; a body moved since (a teleport by the game) is drawn where it is. Objects
// below a body move with it.

#include <cstdint>
#include <unordered_map>

#include "platform/core/lifetime.h"
#include "platform/core/mat4.h"
#include "platform/core/vec.h"

class SceneManager;
class RigidBody;
class Transform;

class PoseHistory {
  public:
    /// Notes the pose of every enabled dynamic body of both scenes after a fixed step.
    void Record(SceneManager& scenes);
    /// Works out this frame's corrections at the given fraction (0..1) of a step past the last.
    void Prepare(float fraction);
    /// The fraction of a step that game time has gone past the last recorded step, 0..1.
    float StepFraction() const;

    /// The drawing placement of something whose world matrix is `world`: corrected by the
    /// nearest body at or above `transform`, or world itself.
    Mat4 DrawMatrix(const Transform& transform, const Mat4& world) const;
    /// Bodies with a pose between steps this frame.
    size_t CorrectedCount() const { return corrections.size(); }

  private:
    struct Entry {
        Ref<RigidBody> body;
        const Transform* transform = nullptr;
        Vec3 previousPosition, currentPosition;
        Quat previousRotation, currentRotation;
        uint64_t seenInStep = 0;
    };
    std::unordered_map<const RigidBody*, Entry> entries;
    std::unordered_map<const Transform*, Mat4> corrections;
    uint64_t steps = 0;
    double lastStepTime = 0;
};
