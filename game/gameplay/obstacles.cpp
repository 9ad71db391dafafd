/*
 * Runs the course's hazards: volume events start tweens, fail the level, or feed a shared counter
 * that costs balloons over time. Ground fans only raise and lower that counter, and its manager
 * turns it into losses frame by frame. Jump pads and glass walls count the character's colliders,
 * so a character with several sets them off once per entry. The character's own throw from a jump
 * pad is not made here, only the pad's motion.
 */
#include "game/gameplay/obstacles.h"

#include "game/core/g_mgr.h"
#include "game/gameplay/balloon.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/course_feedback.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/player_controller.h"
#include "game/services/audio_manager.h"
#include "game/services/vibration_mgr.h"
#include "platform/device/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tween_engine.h"

namespace {
// Real seconds: the fail sound keeps its moment whatever the time scale.
constexpr float FAIL_SOUND_DELAY = 0.5f;
constexpr float DEATH_FALL = 15;
constexpr float DEATH_FALL_SECONDS = 1.25f;
constexpr float FAN_TURN_SECONDS = 0.75f;
constexpr float POLE_SWEEP_SECONDS = 2;
constexpr float PAD_SECONDS = 0.5f;
constexpr float GLASS_CARRY_SECONDS = 1;
constexpr Vec3 GLASS_BLAST_BEHIND{0, 0, 50};

// Looks on the collider's own object only, so null means that object has no PlayerController.
PlayerController* CharacterOf(const Collider& other) {
    return other.Object().Find<PlayerController>();
}
}  // namespace

void DeathZone::OnVolumeEnter(Collider& other) {
    PlayerController* character = CharacterOf(other);
    GMgr* mgr = GMgr::Instance.Get();
    // Once the game has stopped running, a fall into the zone fails nothing and plays nothing.
    if (character == nullptr || mgr == nullptr || !mgr->GameRunning) return;
    mgr->OnFail(1);
    PoseMachine* animator = character->Animator.Get();
    if (animator != nullptr) animator->SetFlag("Falling", true);
    // The audio manager is looked up when the call fires, not now, so the callback keeps no
    // pointer across the delay.
    CurrentTweens().DelayedCall(FAIL_SOUND_DELAY, [] {
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->Play(FxType::FAIL, FxPlayMode::FRAME, 1, 1);
    });
    // The model's transform drops, not the character's root. The offset is relative: from y 2 it
    // ends at -13.
    if (animator != nullptr)
        TransformTweens::MoveAxisTo(animator->GetTransform(), Axis::Y, -DEATH_FALL, DEATH_FALL_SECONDS)
            .ByOffset()
            .Eased(Ease::OutQuad);
}

void GroundObstacleMgr::OnCreate() {
    SceneSingleton<GroundObstacleMgr>::OnCreate();
    // An instance that did not become the registered one stays unsubscribed, so it does not react
    // to level loads.
    if (!IsRegisteredInstance()) return;
    GMgr::OnLevelLoaded.Remove(this, &GroundObstacleMgr::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &GroundObstacleMgr::OnLevelLoaded);
}

void GroundObstacleMgr::OnDestroy() {
    GMgr::OnLevelLoaded.Remove(this, &GroundObstacleMgr::OnLevelLoaded);
}

void GroundObstacleMgr::OnLevelLoaded() {
    // Both start afresh, so neither touches nor part of a delay carry over from the last level.
    TouchedObstacles = 0;
    timer = 0;
}

void GroundObstacleMgr::OnFrame() {
    if (TouchedObstacles <= 0) return;
    timer += Time::DeltaTime();
    if (timer <= Delay) return;
    // Subtracting keeps the excess, so the losses hold their average pace: with Delay 0.5 and
    // timer 0.52, 0.02 counts towards the next one.
    timer -= Delay;
    if (BalloonController* balloons = BalloonController::Instance.Get()) {
        // The position is read before the drop below changes the cluster; the loss is counted
        // where the newest balloon was.
        if (!balloons->ConnectedBalloons.empty())
            if (const Balloon* newest = balloons->ConnectedBalloons.back().Get())
                CourseFeedback::CountLoss(newest->GetTransform().Position());
        balloons->DropAndDestroyBalloon();
    }
    VibrationMgr::Vibrate(VibrationType::MediumImpact);
}

void ObstacleGround::OnReady() {
    SceneObject* fan = FanObject.Get();
    if (fan == nullptr) return;
    // Taken as angles because a turn of 360 degrees ends in the same rotation it began with.
    // Linear easing keeps the restarts from showing: a steady 480 degrees a second.
    TransformTweens::LocalRotateTo(fan->GetTransform(), {0, 360, 0}, FAN_TURN_SECONDS, TurnPath::AsAngles)
        .ByOffset()
        .Eased(Ease::Linear)
        .Repeat(-1, Loop::Restart);
}

// The spin repeats without end and is not linked to an object, so it has to be stopped by hand.
void ObstacleGround::OnDestroy() {
    if (SceneObject* fan = FanObject.Get()) TransformTweens::Kill(fan->GetTransform());
}

void ObstacleGround::OnVolumeEnter(Collider&) {
    // Each collider that enters adds one and takes it off on leaving, so overlapping fans and
    // several colliders simply add up.
    if (GroundObstacleMgr* mgr = GroundObstacleMgr::Instance.Get()) ++mgr->TouchedObstacles;
}

void ObstacleGround::OnVolumeExit(Collider&) {
    if (GroundObstacleMgr* mgr = GroundObstacleMgr::Instance.Get()) --mgr->TouchedObstacles;
}

// The sweep spans the lane the character is clamped to; without a character movementWidth keeps
// its own value. The pole is put at the left edge first, since the tween runs from where it
// stands: 2 seconds across, 4 there and back.
void SpikedPoleObstacle::OnReady() {
    if (!MovementEnabled) return;
    if (const PlayerController* character = PlayerController::Instance.Get())
        movementWidth = character->ClampingWidth;
    Transform& self = GetTransform();
    startPos = self.Position();
    self.SetPosition({-movementWidth, startPos.y, startPos.z});
    TransformTweens::MoveAxisTo(self, Axis::X, movementWidth, POLE_SWEEP_SECONDS)
        .Eased(Ease::InOutSine)
        .Repeat(-1, Loop::PingPong);
}

void SpikedPoleObstacle::OnDestroy() {
    TransformTweens::Kill(GetTransform());
}

void JumpPadObstacle::OnVolumeEnter(Collider& other) {
    // The character test comes first, so other colliders are not counted. The count rises even
    // when the entry is ignored: the first collider sees 0 and goes on, the second sees 1 and
    // returns, leaving 2 to be matched by two exits.
    if (CharacterOf(other) == nullptr || characterColliders++ > 0) return;
    if (SceneObject* platform = JumpPlatform.Get())
        TransformTweens::MoveAxisTo(platform->GetTransform(), Axis::Y, PLATFORM_RISE, PAD_SECONDS)
            .ByOffset()
            .Eased(Ease::OutBounce);
    if (SceneObject* spring = Spring.Get())
        TransformTweens::ScaleAxisTo(spring->GetTransform(), Axis::Z, SpringStretch, PAD_SECONDS)
            .ByOffset()
            .Eased(Ease::OutBounce);
}

void JumpPadObstacle::OnVolumeExit(Collider& other) {
    if (CharacterOf(other) != nullptr && characterColliders > 0) --characterColliders;
}

void GlassTrigger::OnVolumeEnter(Collider& other) {
    PlayerController* character = CharacterOf(other);
    if (character == nullptr || characterColliders++ > 0) return;
    // With movement on, the character's own step would write its position against the carrying
    // tween.
    character->MovementEnabled = false;
    Transform& carried = character->GetTransform();
    const Vec3 at = carried.Position();
    const SceneObject* waypoint = Waypoint.Get();
    const Vec3 target = waypoint != nullptr ? waypoint->GetTransform().Position() : at;
    // The character keeps its x and takes the waypoint's y and z. Without a waypoint the target is
    // its present place.
    TransformTweens::MoveTo(carried, {at.x, target.y, target.z}, GLASS_CARRY_SECONDS);
    // The blast centre lies 50 units back along z: entering at z 100 puts it at z 50, so fragments
    // ahead are pushed onward.
    Shatter(at - GLASS_BLAST_BEHIND, true);
    if (GMgr* mgr = GMgr::Instance.Get()) mgr->GlassTriggeredThisRound(true);
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->Play(FxType::GLASS_BREAK, FxPlayMode::FRAME, 1, 1);
    VibrationMgr::VibrateTransient(0.5f, 0.5f);
}

void GlassTrigger::OnVolumeExit(Collider& other) {
    if (CharacterOf(other) != nullptr && characterColliders > 0) --characterColliders;
}

void GlassTrigger::Push() {
    const SceneObject* waypoint = Waypoint.Get();
    Shatter(waypoint != nullptr ? waypoint->GetTransform().Position() : GetTransform().Position(), false);
}

void GlassTrigger::Shatter(Vec3 centre, bool spin) {
    if (SceneObject* pane = FullGlass.Get()) pane->SetLive(false);
    for (const Ref<SceneObject>& ref : GlassFragments) {
        SceneObject* fragment = ref.Get();
        if (fragment == nullptr) continue;
        // The fragment is switched on before its body is pushed. One without a body still appears
        // but gets no force.
        fragment->SetLive(true);
        RigidBody* body = fragment->Find<RigidBody>();
        if (body == nullptr) continue;
        body->AddBlastPush(Force, centre, EXPLOSION_RADIUS, UPWARDS_MODIFIER);
        if (spin) {
            const int a = Random::Range(0, 360), b = Random::Range(0, 360), c = Random::Range(0, 360);
            body->AddTorque({static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)});
        }
    }
}
