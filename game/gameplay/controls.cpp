/*
 * Turns the mouse or the first touch into the press flags, derives swipes from them, and answers
 * what lies under the pointer through 2D and 3D physics queries. Each unlocked frame recomputes
 * the flags first, because the swipe check reads them. The object queries use the same flags as a
 * gate, but take the pointer's position fresh from the input when called. Window positions pass
 * through ToScreen before they reach the camera, since window y runs down and screen y runs up.
 */
#include "game/gameplay/controls.h"

#include <array>
#include <cmath>

#include "game/util/platform_utils.h"
#include "game/util/screen_utils.h"
#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"

namespace {

constexpr float RAY_LENGTH = 100;
// In squared pixels, so it is compared without a root: a press and release under 0.00001 pixel
// apart count as the same spot.
constexpr float SAME_POSITION_SQR = 1e-10f;
constexpr float STRAIGHT_BAND = 0.5f;  // |sin| below this: within 30 degrees of an axis

bool IsPhone() {
    return PlatformUtils::isAndroid() || PlatformUtils::isApple();
}

}  // namespace

void Controls::OnCreate() {
    SceneSingleton<Controls>::OnCreate();
    // An instance that did not become the registered one leaves here and keeps its InputLocked as
    // it was.
    if (!IsRegisteredInstance()) return;
    InputLocked = false;
}

Vec2 Controls::ToScreen(Vec2 window) {
    // On a screen 1080 high, window y 100 becomes 980.
    return {window.x, static_cast<float>(Screen::Height()) - window.y};
}

Vec2 Controls::TouchPosition() {
    const Input& input = Input::Current();
    if (PlatformUtils::isDesktopPlatform()) return ToScreen(input.MousePosition());
    if (input.TouchCount() == 0) return {0, 0};
    return ToScreen(input.GetTouch(0).position);
}

bool Controls::Multitouch() {
    return Input::Current().TouchCount() > 1;
}

void Controls::OnFrame() {
    // The swipe check is skipped along with the flags: a TouchUp frozen at true could otherwise
    // raise the same swipe every frame.
    if (InputLocked) return;
    UpdateFlags();
    CheckSwipe();
}

void Controls::UpdateFlags() {
    const Input& input = Input::Current();
    if (PlatformUtils::isDesktopPlatform()) {
        TouchDown = input.MouseWentDown(MouseButton::Left);
        if (TouchDown) IsDragging = true;
        // Handled after the press, so a click that starts and ends within one frame leaves
        // TouchDown and TouchUp both true and IsDragging false.
        if (input.MouseWentUp(MouseButton::Left)) {
            TouchUp = true;
            IsDragging = false;
        } else {
            TouchUp = false;
        }
    } else if (IsPhone()) {
        if (input.TouchCount() == 0) {
            // On a phone this is where IsDragging falls; the Ended phase below sets TouchUp but
            // leaves the drag on until no touch is left.
            TouchDown = TouchUp = IsDragging = false;
            return;
        }
        // Only the first touch steers; IsDragging outlives its release by one frame.
        const Touch& first = input.GetTouch(0);
        if (first.phase == TouchPhase::Began) {
            TouchDown = true;
            IsDragging = true;
        } else {
            TouchDown = false;
        }
        TouchUp = first.phase == TouchPhase::Ended;
    }
}

void Controls::CheckSwipe() {
    if (onSwipe.Empty()) return;
    if (TouchDown) firstPressPos = TouchPosition();
    if (!TouchUp) return;
    // TouchUp on a phone means the ended touch is still listed, so this reads its last position
    // and not the (0, 0) of an empty list.
    secondPressPos = TouchPosition();
    const Vec2 d = secondPressPos - firstPressPos;
    // Also keeps the division by length below away from zero.
    if (d.x * d.x + d.y * d.y < SAME_POSITION_SQR) return;
    swipe.start = firstPressPos;
    swipe.end = secondPressPos;
    const float length = d.Length();
    tmp = {d.x / length, d.y / length};
    // The two bands cannot both hold for a unit vector, so the order of the tests below does not
    // matter. A move of (30, 100) gives about (0.29, 0.96): upright, not level, hence UP. A move
    // of (100, 100) gives 0.71 on both axes and fits neither.
    const bool upright = -STRAIGHT_BAND < tmp.x && tmp.x < STRAIGHT_BAND;
    const bool level = -STRAIGHT_BAND < tmp.y && tmp.y < STRAIGHT_BAND;
    // A diagonal matches none of these and keeps the previous swipe's direction.
    if (tmp.y > 0 && upright) {
        swipe.Direction = SwipeDirection::UP;
    } else if (tmp.y < 0 && upright) {
        swipe.Direction = SwipeDirection::DOWN;
    } else if (tmp.x < 0 && level) {
        swipe.Direction = SwipeDirection::LEFT;
    } else if (tmp.x > 0 && level) {
        swipe.Direction = SwipeDirection::RIGHT;
    }
    // Listeners receive a reference to the shared member; one that needs the values later must
    // copy them.
    onSwipe.Raise(swipe);
}

RaycastHit2D Controls::Raycast(Vec2 point) {
    // Cleared first, so a miss or an absent physics world returns an empty collider that still
    // carries the queried point.
    hit = {};
    hit.point = point;
    if (PhysicsWorld* world = PhysicsWorld::Current()) {
        const Camera* camera = ScreenUtils::MainCamera.Get();
        const Vec3 view = camera ? camera->GetTransform().Forward() : Vec3{0, 0, 1};
        const float z = camera ? camera->GetTransform().Position().z : 0;
        hit.collider = world->ColliderAtPoint({point.x, point.y, z}, view);
    }
    return hit;
}

Collider* Controls::PointerHit3D() const {
    if (!TouchDown && !IsDragging && !TouchUp) return nullptr;
    const Camera* camera = ScreenUtils::MainCamera.Get();
    PhysicsWorld* world = PhysicsWorld::Current();
    if (camera == nullptr || world == nullptr) return nullptr;
    const Vec2 mouse = ToScreen(Input::Current().MousePosition());
    const Ray ray = camera->RayAtScreen({mouse.x, mouse.y, 0});
    std::array<RaycastHit, 1> hits;
    if (world->Raycast(ray.origin, ray.direction, RAY_LENGTH, hits) == 0) return nullptr;
    return hits[0].collider.Get();
}

SceneObject* Controls::Raycast3D() {
    Collider* collider = PointerHit3D();
    if (collider == nullptr) return nullptr;
    DebugLog::Log(collider->Object().Name());
    return &collider->Object();
}

bool Controls::Is3DObjectClicked(const SceneObject& object) {
    Collider* collider = PointerHit3D();
    // Compares the object that holds the collider, so a hit on a child with its own collider does
    // not count for its parent.
    return collider != nullptr && &collider->Object() == &object;
}

bool Controls::IsAny3DObjectClicked() {
    return PointerHit3D() != nullptr;
}

bool Controls::ToWorld(Vec2 screen, Vec2& world) {
    const Camera* camera = ScreenUtils::MainCamera.Get();
    // world is left untouched on failure, so callers must check the result first.
    if (camera == nullptr) return false;
    const Vec3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    world = {w.x, w.y};
    return true;
}

bool Controls::IsObjectClicked(const SceneObject& object, bool /*flag*/) {
    // TouchUp alone does not pass. In the frame of a release a mouse drag has already ended, while
    // a phone's still counts.
    if (!TouchDown && !IsDragging) return false;
    Vec2 world;
    if (!ToWorld(TouchPosition(), world)) return false;
    const RaycastHit2D single = Raycast(world);
    if (single) {
        // Follows the first pointer alone: a match found among the other touches below returns
        // true with touching left false.
        touching = &single.collider->Object() == &object;
        if (touching) return true;
    } else {
        touching = false;
    }
    if (Multitouch()) {
        for (const Touch& t : Input::Current().Touches()) {
            if (!ToWorld(ToScreen(t.position), touchPos)) return false;
            hit2 = Raycast(touchPos);
            if (hit2 && &hit2.collider->Object() == &object) return true;
        }
    }
    return false;
}
