#pragma once
// What the autoplay sees of the level on screen: every course object that matters to steering,
// as a box in world space with what it does to the character. Read from the level's live
// objects (their colliders and components), the way a player reads the screen.

#include <vector>

#include "platform/core/lifetime.h"
#include "platform/core/vec.h"

class SceneObject;
class SpikedPoleObstacle;

/// An axis-aligned box, world units.
struct CourseBox {
    Vec3 min{}, max{};
    bool Empty() const { return max.x < min.x; }
    Vec3 Center() const { return (min + max) * 0.5f; }
};

struct CourseFeature {
    enum class Kind {
        Gate,          // changes the cluster: op and value
        SpentGate,     // the other gate of a row already passed: touching it would still count
        Balloons,      // a group of loose balloons: value = how many are still hanging
        Gem,           // one gem
        Fan,           // drains balloons while touched
        Pole,          // fails the level on contact (moving: see pole)
        JumpPad,       // throws the character 20 up
        Ground,        // solid scenery tagged "Ground": the character walks on its top
        DeathZone,     // fails the level
        SpeedTrigger,  // air speed ramps to 45
        BigFall,       // vertical speed ramps to double (value 1: used already)
        Glass,         // carries the character to its waypoint (value: waypoint y)
        FinishBox,     // wins with factor
        PrizeRoom,     // wins with factor (whole)
        Secret,        // wins and leaves for the secret level
        Key,           // the level's key (only on the levels that show one)
    };
    Kind kind = Kind::Gem;
    CourseBox box;
    /// Gate: 0 multiply, 1 add, 2 subtract (the AddType values); its Value.
    int op = 0;
    int value = 0;
    float factor = 1;
    /// A moving pole, for its sweep; none for a still one.
    Ref<SpikedPoleObstacle> pole;
};

/// The course objects of level (the active ones, taken ones left out), sorted by the near end
/// of their boxes along z.
std::vector<CourseFeature> ScanCourse(SceneObject& level);

/// The world box of the first collider on obj (its object's position, scale and the collider's
/// centre; course objects are not turned), or an empty box without one.
CourseBox ColliderBox(const SceneObject& obj);
