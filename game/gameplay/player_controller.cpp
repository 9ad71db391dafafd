/*
 * Moves the character through a level: each fixed step gathers touch, ground and cluster state,
 * hands it to FlightModel and writes back the position it returns. Level events frame this:
 * loading resets the character to the origin, the begin event turns movement on and the end event
 * turns it off. MovementEnabled is the shared switch, and other code clears it to carry the
 * character itself. Ground events drive the animator and the ramp that feeds the fall, while
 * volume events handle poles and jump pads.
 */
#include "game/gameplay/player_controller.h"

#include <algorithm>

#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/controls.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/finish_line.h"
#include "game/gameplay/gameplay_hooks.h"
#include "game/services/audio_manager.h"
#include "game/services/game_pool.h"
#include "game/services/vibration_mgr.h"
#include "platform/device/screen.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/easing.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tween_engine.h"

namespace {
constexpr int AIR_LAYER = 1;
constexpr float AIR_LAYER_WEIGHT = 0.4f;
// Where the cluster's waypoint hangs from the character: 10 up and 1 ahead.
constexpr Vec3 WAYPOINT_OFFSET{0, 10, 1};
}  // namespace

PlayerController::PlayerController() {
    DefaultSpeedInAir = 14;
    fallingSpeedMultiplier = 1;
}

float PlayerController::LiftSpeed(float balloonLift, int balloonCount) {
    return FlightModel::LiftSpeed(balloonLift, balloonCount);
}

// Gathers all that FlightModel::Step needs into one value, so the step works on a single snapshot.
// A missing ground checker counts as being in the air.
FlightModel::State PlayerController::MotionState() const {
    FlightModel::State s;
    s.position = GetTransform().Position();
    const ::GroundChecker* ground = GroundChecker.Get();
    s.grounded = ground != nullptr && ground->IsGrounded;
    // The count is read afresh every step, so a balloon gained or lost tells at once.
    // No cluster leaves no balloons: nothing holds the character up.
    if (const BalloonController* balloons = BalloonController::Instance.Get()) {
        s.balloons = balloons->BalloonCount;
        s.balloonLift = balloons->BalloonLift;
    }
    s.ramp = fallingAcceleration;
    s.fallMultiplier = fallingSpeedMultiplier;
    s.groundSpeed = ForwardSpeed;
    s.airSpeed = ForwardSpeedInAir;
    s.halfWidth = ClampingWidth;
    s.ceiling = Ceiling;
    return s;
}

void PlayerController::OnCreate() {
    SceneSingleton<PlayerController>::OnCreate();
    // A spare instance must not subscribe, or two characters would answer the same events. Below,
    // each Remove before its Add keeps a handler from being registered twice.
    if (!IsRegisteredInstance()) return;
    rb = Find<RigidBody>();
    ::GroundChecker::OnGrounded.Remove(this, &PlayerController::OnGrounded);
    ::GroundChecker::OnGrounded.Add(this, &PlayerController::OnGrounded);
    ::GroundChecker::OnLeavingGround.Remove(this, &PlayerController::OnLeavingGround);
    ::GroundChecker::OnLeavingGround.Add(this, &PlayerController::OnLeavingGround);
    GMgr::OnLevelLoaded.Remove(this, &PlayerController::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &PlayerController::OnLevelLoaded);
    // Where the last level ended may be where the next one has a trigger: out of its way first.
    LevelMgr::OnReplacingLevel.Remove(this, &PlayerController::PlaceAtStart);
    LevelMgr::OnReplacingLevel.Add(this, &PlayerController::PlaceAtStart);
    GMgr::OnLevelBegin.Remove(this, &PlayerController::OnStart);
    GMgr::OnLevelBegin.Add(this, &PlayerController::OnStart);
    GMgr::OnLevelEnd.Remove(this, &PlayerController::OnLevelFinished);
    GMgr::OnLevelEnd.Add(this, &PlayerController::OnLevelFinished);
    GMgr::OnLevelWin.Remove(this, &PlayerController::OnLevelWin);
    GMgr::OnLevelWin.Add(this, &PlayerController::OnLevelWin);
}

void PlayerController::OnDestroy() {
    LevelMgr::OnReplacingLevel.Remove(this, &PlayerController::PlaceAtStart);
    ::GroundChecker::OnGrounded.Remove(this, &PlayerController::OnGrounded);
    ::GroundChecker::OnLeavingGround.Remove(this, &PlayerController::OnLeavingGround);
}

// Runs on the fixed time step. The touch is turned into a drag first, then the model is stepped,
// then the body and the balloons' waypoint are placed.
void PlayerController::OnStep() {
    if (!MovementEnabled) {
        // Something else may be carrying the character (a glass wall's throw): its balloons
        // still follow it.
        PlaceWaypoint();
        return;
    }
    const float dt = Time::FixedDeltaTime();

    const Controls* controls = Controls::Instance.Get();
    const Vec2 touch = Controls::TouchPosition();
    float drag = 0;
    // The step of the touch-down itself gives no drag, since prevTouchPos may still hold the place
    // of an earlier touch. An open dialog also blocks steering.
    if (controls != nullptr && controls->IsDragging && !controls->TouchDown &&
        !GameplayHooks::AreThereActiveDialogs()) {
        touchPos = {touch.x, touch.y, 0};
        drag = touch.x - prevTouchPos.x;
    }
    // Lifting the finger cancels any drag found above, so the release itself does not steer.
    if (controls != nullptr && controls->TouchUp) {
        touchPos = prevTouchPos;
        drag = 0;
    }
    // Stored on every moving step, dragging or not. Otherwise the first drag after a dialog would
    // jump by all the distance the finger had gone meanwhile.
    prevTouchPos = {touch.x, touch.y, 0};

    Transform& self = GetTransform();
    const FlightModel::State state = MotionState();
    // On the ground activeGravity keeps its last value from the air.
    if (!state.grounded) activeGravity = FlightModel::LiftSpeed(state.balloonLift, state.balloons);
    // The drag in shares of the screen's width: the same drag crosses the same share of the
    // lane in any window and at any render size.
    const int width = Screen::Width();
    // A drag of 108 pixels on a screen 1080 wide gives 0.1. A width of 0 gives no drag instead of
    // a division by zero.
    const float dragShare = width > 0 ? drag / static_cast<float>(width) : 0;
    const Vec3 next = FlightModel::Step(state, dragShare, SpeedMultiplier, dt);

    // With a rigid body the move goes through physics; the transform is written directly only when
    // there is none.
    if (RigidBody* body = rb.Get())
        body->MoveKinematicTo(next);
    else
        self.SetPosition(next);
    PlaceWaypoint();
}

// Called from the step, from the blocked step and after a level load, so the waypoint keeps its
// offset even while something else moves the character.
void PlayerController::PlaceWaypoint() {
    if (const BalloonController* balloons = BalloonController::Instance.Get())
        if (SceneObject* waypoint = balloons->BallonWaypoint.Get())
            waypoint->GetTransform().SetPosition(GetTransform().Position() + WAYPOINT_OFFSET);
}

void PlayerController::OnVolumeEnter(Collider& other) {
    SceneObject& entered = other.Object();
    if (entered.Find<SpikedPoleObstacle>() != nullptr) {
        GMgr* mgr = GMgr::Instance.Get();
        // A pole ends the level only while the game runs, so touching one afterwards neither fails
        // again nor pushes the camera back again.
        if (mgr != nullptr && mgr->GameRunning) {
            mgr->OnFail(2);
            if (PoseMachine* animator = Animator.Get()) {
                animator->SetFlag("FallingBackwards", true);
                // Only the model slides back, by 2 units in its local z; the root stays where the
                // pole was hit.
                TransformTweens::LocalMoveTo(animator->GetTransform(), {0, 0, -2}, 0.45f)
                    .ByOffset()
                    .LinkTo(*animator);
            }
            if (CameraPush* camera = InterfaceHook<CameraPush>::Get()) camera->AddExtraOffset({0, 0, -4.5f});
            VibrationMgr::Vibrate(VibrationType::HeavyImpact);
        }
    }
    if (entered.Find<JumpPadObstacle>() != nullptr) {
        // The list pairs each pad with the number of the character's colliders inside it. Pads are
        // told apart by object, so entering a second pad while still in the first throws again.
        auto inside = std::find_if(padsInside.begin(), padsInside.end(),
                                   [&](const auto& pad) { return pad.first.Get() == &entered; });
        if (inside != padsInside.end()) {
            // The character's other collider coming in: the same entry.
            ++inside->second;
            return;
        }
        // Entries whose pad no longer exists are dropped before a new one is added, as they may
        // never get an exit.
        padsInside.erase(
            std::remove_if(padsInside.begin(), padsInside.end(), [](const auto& pad) { return !pad.first; }),
            padsInside.end());
        padsInside.emplace_back(&entered, 1);
        Transform& self = GetTransform();
        // Up and forward are separate one-axis tweens, so neither sets x. Both are offsets from
        // the present place, and the forward one covers ForwardSpeed units: 10 units for a speed
        // of 10, spread over THROW_SECONDS.
        TransformTweens::MoveAxisTo(self, Axis::Y, FlightModel::THROW_UP, FlightModel::THROW_SECONDS)
            .ByOffset()
            .Eased(Ease::OutQuad)
            .LinkTo(*this);
        TransformTweens::MoveAxisTo(self, Axis::Z, ForwardSpeed, FlightModel::THROW_SECONDS)
            .ByOffset()
            .Eased(Ease::OutQuad)
            .LinkTo(*this);
        VibrationMgr::Vibrate(VibrationType::HeavyImpact);
    }
}

void PlayerController::OnVolumeExit(Collider& other) {
    auto inside = std::find_if(padsInside.begin(), padsInside.end(),
                               [&](const auto& pad) { return pad.first.Get() == &other.Object(); });
    // The end test must come first, since most exits concern no pad and there is nothing to
    // decrement. With two colliders inside, the first exit leaves 1 and the second reaches 0 and
    // removes the entry, so the pad can throw again.
    if (inside != padsInside.end() && --inside->second <= 0) padsInside.erase(inside);
}

void PlayerController::StopMovement() {
    MovementEnabled = false;
    // Both velocities are cleared before the body turns kinematic, so no old motion is left for
    // when OnStart frees it again.
    if (RigidBody* body = rb.Get()) {
        body->SetVelocity({});
        body->SetAngularVelocity({});
        body->SetKinematic(true);
    }
}

void PlayerController::OnGrounded() {
    if (!MovementEnabled) return;
    PoseMachine* animator = Animator.Get();
    // The animator's flag doubles as the memory of the last landing: smoke, sound and vibration
    // come only when it was off. Loading a level sets it, so standing on the start causes none of
    // them.
    if (animator != nullptr && !animator->Flag("Grounded")) {
        if (GamePool* pool = GamePool::Instance.Get())
            pool->Spawn("SmokeExplosionPool", GetTransform().Position(), {0, 0, 0});
        if (AudioManager* audio = AudioManager::Instance.Get())
            audio->Play(FxType::GROUNDTOUCHSOUND, FxPlayMode::FRAME, 1, 1);
        VibrationMgr::Vibrate(VibrationType::MediumImpact);
    }
    if (animator != nullptr) {
        animator->SetFlag("Grounded", true);
        animator->SetLayerBlend(AIR_LAYER, 0);
    }
}

// Only the pose and the vibration depend on MovementEnabled. The ramp below restarts on every
// take-off, even while the character is being carried.
void PlayerController::OnLeavingGround() {
    if (MovementEnabled) {
        if (PoseMachine* animator = Animator.Get()) {
            animator->SetLayerBlend(AIR_LAYER, AIR_LAYER_WEIGHT);
            animator->SetFlag("Grounded", false);
        }
        VibrationMgr::Vibrate(VibrationType::LightImpact);
    }
    fallingAcceleration = 0;
    // An earlier ramp still running would write fallingAcceleration against the new one, so it is
    // stopped first. MotionState reads the value at each step.
    fallingRamp.Kill();
    fallingRamp =
        CurrentTweens()
            .FromTo(FlightModel::RAMP_FROM, FlightModel::RAMP_TO, FlightModel::RAMP_SECONDS,
                    [this](float v) { fallingAcceleration = v; })
            .Eased(Ease::OutQuad)
            .LinkTo(*this);
}

void PlayerController::PlaceAtStart() {
    Transform& self = GetTransform();
    // A launch or a fall still under way belongs to the last level.
    TransformTweens::Kill(self);
    // Transform and body are both sent to the origin, so the body has no old target to pull the
    // character back to.
    self.SetPosition({0, 0, 0});
    if (RigidBody* body = rb.Get()) body->MoveKinematicTo({0, 0, 0});
}

// Undoes what the last level left behind, in the air speed, the pads, the root and the model. The
// waypoint comes last, because it is measured from the position PlaceAtStart sets.
void PlayerController::OnLevelLoaded() {
    ForwardSpeedInAir = DefaultSpeedInAir;
    // A big fall belongs to its level: without this a level with no big-fall trigger of its own
    // (whose landing hook resets it) would fly and fall at the last level's doubled speed.
    fallingSpeedMultiplier = 1;
    // The old level's pads may be gone without an exit event, so their counts are not kept.
    padsInside.clear();
    Ceiling = CeilingOfLevel();
    PlaceAtStart();
    if (PoseMachine* animator = Animator.Get()) {
        Transform& model = animator->GetTransform();
        // The model may still be sliding back from a pole or dropping in a death zone. Those
        // tweens must end before it is put back, or they would move it off again.
        TransformTweens::Kill(model);
        model.SetPosition({0, 0, 0});
        animator->SetFlag("Grounded", true);
        animator->SetFlag("Idle", true);
        animator->SetFlag("Dance", false);
        animator->SetFlag("FallingBackwards", false);
        animator->SetFlag("SadIdle", false);
        animator->SetFlag("Falling", false);
        animator->SetLayerBlend(AIR_LAYER, 0);
    }
    PlaceWaypoint();
}

float PlayerController::CeilingOfLevel() const {
    // The finish's top box is as high as the character goes: whatever it climbs to, the finish
    // catches it.
    float top = -FlightModel::NO_CEILING;
    // The search starts from -NO_CEILING, which also stands for no box found. Boxes at heights 40
    // and 55 give 55; a level without boxes gives NO_CEILING.
    for (const MultiplierBox* box : Object().GetScene().FindAll<MultiplierBox>(false))
        top = std::max(top, box->GetTransform().Position().y);
    return top > -FlightModel::NO_CEILING ? top : FlightModel::NO_CEILING;
}

void PlayerController::OnStart() {
    // The finger that started the level is where the drag starts from: no step has seen it
    // yet, and the last touch a step saw may be from the last level.
    const Vec2 touch = Controls::TouchPosition();
    // Without this the first step's drag could be the whole distance between the old touch and the
    // new one, throwing the character sideways.
    prevTouchPos = touchPos = {touch.x, touch.y, 0};
    // The counterpart of StopMovement, which left the body kinematic.
    if (RigidBody* body = rb.Get()) body->SetKinematic(false);
    MovementEnabled = true;
    if (PoseMachine* animator = Animator.Get()) animator->SetFlag("Idle", false);
}

void PlayerController::OnLevelFinished() {
    StopMovement();
}

void PlayerController::OnLevelWin() {
    if (PoseMachine* animator = Animator.Get()) {
        // Grounded is set as well, so a win in mid-air doesn't leave the animator in its airborne
        // state under the dance.
        animator->SetFlag("Grounded", true);
        animator->SetFlag("Dance", true);
    }
}
