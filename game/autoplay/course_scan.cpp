/*
 * Turns a loaded level into a flat list of boxes in world space, ordered along z, for the play
 * styles to steer by. ScanCourse collects one kind of object after another, ColliderBox measures
 * each one, and Add puts it on the list unless its box is empty. Whatever has been collected or
 * used up is mostly left out, or kept under another kind or value where it still matters. The list
 * therefore describes the level at the moment of the call, and AutoplayRunner scans afresh on
 * every steered frame.
 */
#include "game/autoplay/course_scan.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/balloon_gate.h"
#include "game/gameplay/bonus_areas.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/course_triggers.h"
#include "game/gameplay/finish_line.h"
#include "game/gameplay/gem_collectible.h"
#include "game/gameplay/obstacles.h"
#include "game/gameplay/pickups.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

using Kind = CourseFeature::Kind;

CourseBox Around(Vec3 centre, Vec3 half) {
    return {centre - half, centre + half};
}

// An empty box, such as the inside-out one ColliderBox returns for an object without a collider,
// adds nothing.
void Add(std::vector<CourseFeature>& out, Kind kind, CourseBox box) {
    if (box.Empty()) return;
    CourseFeature f;
    f.kind = kind;
    f.box = box;
    out.push_back(f);
}

// For kinds whose box says it all: no used or collected state is checked and no value is filled
// in.
template <class T>
void AddEach(std::vector<CourseFeature>& out, SceneObject& level, Kind kind) {
    for (T* c : level.FindAllBelow<T>()) Add(out, kind, ColliderBox(c->Object()));
}

}  // namespace

// Measures the one collider that Find returns; ScanCourse takes ground only from that same
// collider, so an object with several is listed once. Position and scale are applied but rotation
// is not, so the box fits objects that stand along the world axes. With no collider, or a shape
// not handled below, min lies above max, which marks the box as empty.
CourseBox ColliderBox(const SceneObject& obj) {
    const Collider* collider = obj.Find<Collider>();
    if (collider == nullptr) return {{1, 1, 1}, {0, 0, 0}};
    const Transform& t = obj.GetTransform();
    const Vec3 s = t.LossyScale();
    const Vec3 c = collider->Center();
    const Vec3 centre = t.Position() + Vec3{c.x * s.x, c.y * s.y, c.z * s.z};
    // Sizes need the scale without its sign, while the centre offset above keeps it. A width of 2
    // at scale -3 gives a half width of 3; with the sign, the box would turn inside out.
    const Vec3 a{std::abs(s.x), std::abs(s.y), std::abs(s.z)};
    switch (collider->ShapeKind()) {
        case Collider::Shape::Box: {
            const Vec3 size = static_cast<const BoxCollider*>(collider)->Size();
            return Around(centre, Vec3{size.x * a.x, size.y * a.y, size.z * a.z} * 0.5f);
        }
        // A sphere stays a sphere under uneven scale, so the largest axis counts: radius 0.5 at
        // scale (1, 2, 1) gives 1.
        case Collider::Shape::Sphere: {
            const float r =
                static_cast<const SphereCollider*>(collider)->Radius() * std::max({a.x, a.y, a.z});
            return Around(centre, {r, r, r});
        }
        // Taken as standing upright along y. The height includes the round ends and so cannot be
        // less than two radii: radius 1 and height 1 at scale 1 give a half height of 1, not 0.5.
        case Collider::Shape::Capsule: {
            const auto* capsule = static_cast<const CapsuleCollider*>(collider);
            const float r = capsule->Radius() * std::max(a.x, a.z);
            const float h = std::max(capsule->Height() * a.y, 2 * r) * 0.5f;
            return Around(centre, {r, h, r});
        }
    }
    return {{1, 1, 1}, {0, 0, 0}};
}

std::vector<CourseFeature> ScanCourse(SceneObject& level) {
    std::vector<CourseFeature> out;
    // A row of gates is passed once one of them is used: the others of the row are no choice.
    const std::vector<BalloonMultiplier*> gates = level.FindAllBelow<BalloonMultiplier>();
    // Filled in a pass of its own, since a used gate may come later in the list than its
    // neighbours.
    std::vector<float> usedRows;
    for (const BalloonMultiplier* gate : gates)
        if (gate->usedUp) usedRows.push_back(gate->GetTransform().Position().z);
    // Gates less than 0.5 apart in z form a row. With the one at z 50 used, a gate at 50.3 becomes
    // a SpentGate and one at 50.6 is still a choice; the used gate itself is dropped.
    for (BalloonMultiplier* gate : gates) {
        const float z = gate->GetTransform().Position().z;
        if (std::any_of(usedRows.begin(), usedRows.end(),
                        [z](float used) { return std::abs(used - z) < 0.5f; })) {
            if (!gate->usedUp) Add(out, Kind::SpentGate, ColliderBox(gate->Object()));
            continue;
        }
        Add(out, Kind::Gate, ColliderBox(gate->Object()));
        if (!out.empty() && out.back().kind == Kind::Gate) {
            out.back().op = static_cast<int>(gate->AddType);
            out.back().value = gate->Value;
        }
    }
    // A group of loose balloons is one feature: the box around its hanging balloons.
    for (CollectibleBalloonMaterialSetter* group :
         level.FindAllBelow<CollectibleBalloonMaterialSetter>()) {
        // Starts inside out so that the first balloon sets all sides. Balloons already collected
        // are skipped, so both the box and the count shrink as the group is picked up: 5 with 2
        // taken has value 3.
        CourseBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        int count = 0;
        for (BalloonCollectible* b : group->Object().FindAllBelow<BalloonCollectible>()) {
            if (b->alreadyCollected) continue;
            const CourseBox one = ColliderBox(b->Object());
            if (one.Empty()) continue;
            box.min = {std::min(box.min.x, one.min.x), std::min(box.min.y, one.min.y),
                       std::min(box.min.z, one.min.z)};
            box.max = {std::max(box.max.x, one.max.x), std::max(box.max.y, one.max.y),
                       std::max(box.max.z, one.max.z)};
            ++count;
        }
        if (count == 0) continue;
        Add(out, Kind::Balloons, box);
        out.back().value = count;
    }
    for (GemCollectible* gem : level.FindAllBelow<GemCollectible>())
        if (!gem->AlreadyCollected()) Add(out, Kind::Gem, ColliderBox(gem->Object()));
    // A level that shows no key has it deactivated: not found here.
    for (KeyCollectible* key : level.FindAllBelow<KeyCollectible>())
        if (!key->AlreadyCollected()) Add(out, Kind::Key, ColliderBox(key->Object()));
    AddEach<ObstacleGround>(out, level, Kind::Fan);
    for (SpikedPoleObstacle* pole : level.FindAllBelow<SpikedPoleObstacle>()) {
        CourseBox box = ColliderBox(pole->Object());
        if (box.Empty()) continue;
        // The sweep is taken as centred on x 0, with half the pole's own width added on each side:
        // movementWidth 3 and a pole 1 wide give -3.5 to 3.5. The left side is worked out first,
        // while the right one still holds the measured width.
        if (pole->MovementEnabled) {
            // The box covers the whole sweep; the pilot follows the pole itself.
            box.min.x = -pole->movementWidth - (box.max.x - box.min.x) / 2;
            box.max.x = -box.min.x;
        }
        Add(out, Kind::Pole, box);
        // Set only for a moving pole; for one that stands still the box alone tells where it is.
        if (pole->MovementEnabled) out.back().pole = pole;
    }
    AddEach<JumpPadObstacle>(out, level, Kind::JumpPad);
    AddEach<DeathZone>(out, level, Kind::DeathZone);
    for (SpeedTrigger* t : level.FindAllBelow<SpeedTrigger>())
        if (!t->used) Add(out, Kind::SpeedTrigger, ColliderBox(t->Object()));
    // A used one still sets the fall back to normal at every landing: kept, with value 1.
    for (BigFallTrigger* t : level.FindAllBelow<BigFallTrigger>()) {
        Add(out, Kind::BigFall, ColliderBox(t->Object()));
        if (!out.empty() && out.back().kind == Kind::BigFall) out.back().value = t->used ? 1 : 0;
    }
    for (GlassTrigger* glass : level.FindAllBelow<GlassTrigger>()) {
        Add(out, Kind::Glass, ColliderBox(glass->Object()));
        if (SceneObject* waypoint = glass->Waypoint.Get())
            out.back().factor = waypoint->GetTransform().Position().y;
    }
    for (MultiplierBox* box : level.FindAllBelow<MultiplierBox>()) {
        Add(out, Kind::FinishBox, ColliderBox(box->Object()));
        out.back().factor = box->Multiplier;
    }
    for (FirstPrizeRoom* room : level.FindAllBelow<FirstPrizeRoom>()) {
        if (room->activated) continue;
        Add(out, Kind::PrizeRoom, ColliderBox(room->Object()));
        out.back().factor = static_cast<float>(room->Multiplier);
    }
    for (SecretLevelTrigger* t : level.FindAllBelow<SecretLevelTrigger>())
        if (!t->used) Add(out, Kind::Secret, ColliderBox(t->Object()));
    // Solid scenery the character stands on.
    for (Collider* c : level.FindAllBelow<Collider>())
        if (!c->IsVolume() && c->Object().HasTag("Ground") && c->Object().Find<Collider>() == c)
            Add(out, Kind::Ground, ColliderBox(c->Object()));
    // Ordered by the near edge along z. Being stable, the sort leaves features with the same edge
    // in the order they were collected above, so a gate stays ahead of a gem and equal levels give
    // equal lists.
    std::stable_sort(out.begin(), out.end(), [](const CourseFeature& a, const CourseFeature& b) {
        return a.box.min.z < b.box.min.z;
    });
    return out;
}
