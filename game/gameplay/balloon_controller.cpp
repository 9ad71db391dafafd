/*
 * Keeps the list of balloons tied to the character and moves balloons in and out of it: made at
 * level load or on a pickup, released to fly off, or popped. ConnectedBalloons and BalloonCount
 * change together in each of these paths, and the list is ordered by age, newest last. Every path
 * that takes a balloon out during play ends in CheckForFail, which fails the running level once
 * the list is empty. Delayed releases after a loss carry the label failRelease, so that loading a
 * level can cancel them.
 */
#include "game/gameplay/balloon_controller.h"

#include <algorithm>
#include <string>

#include "game/core/g_mgr.h"
#include "game/gameplay/balloon_material_randomizer.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/main_balloon_controller.h"
#include "game/gameplay/player_controller.h"
#include "game/services/audio_manager.h"
#include "game/services/game_pool.h"
#include "game/services/menu_pool.h"
#include "game/services/vibration_mgr.h"
#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/tween_engine.h"

namespace {
constexpr Vec3 NEW_BALLOON_OFFSET{0, 0, -1};
// Real seconds: the slow-motion switch does not stretch them.
constexpr float RELEASED_LIFETIME = 3.0f;
constexpr float POP_AFTER_RELEASE = 0.25f;
constexpr float MAIN_BALLOON_DELAY = 0.1f;
constexpr float RELEASE_SPACING = 0.05f;
}  // namespace

BalloonController::BalloonController() {
    BalloonLift = 0.1f;
}

void BalloonController::OnCreate() {
    SceneSingleton<BalloonController>::OnCreate();
    // Only the registered instance subscribes, so a surplus controller does not answer the level
    // events as well.
    if (!IsRegisteredInstance()) return;
    // Removing first keeps a single subscription if this runs again for the same object.
    GMgr::OnLevelLoaded.Remove(this, &BalloonController::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &BalloonController::OnLevelLoaded);
    GMgr::OnLevelFail.Remove(this, &BalloonController::OnLevelFail);
    GMgr::OnLevelFail.Add(this, &BalloonController::OnLevelFail);
}

// Returns null, with the list and the count untouched, when there is no template or the template
// has no Balloon; the object already made is then destroyed again.
Balloon* BalloonController::CreateBalloon(Vec3 position, Transform* parent) {
    if (BalloonTemplate == nullptr) {
        DebugLog::Log("BalloonController: no BalloonTemplate, so no balloon is made");
        return nullptr;
    }
    SceneObject& made = GetScene().Make(*BalloonTemplate, position, Quat::Identity(), parent);
    Balloon* balloon = made.Find<Balloon>();
    if (balloon == nullptr) {
        DebugLog::Log("BalloonController: the template \"" + BalloonTemplate->Name() + "\" has no Balloon");
        GetScene().Destroy(made);
        return nullptr;
    }
    // Without this reference the balloon ignores spiked poles, because Balloon::HitBy returns
    // early when it has no controller.
    balloon->Controller = this;
    if (auto* colour = made.Find<BalloonMaterialRandomizer>()) colour->IsPlayerBalloon = true;
    ConnectedBalloons.push_back(balloon);
    ++BalloonCount;
    return balloon;
}

// Falls back from the main balloon to the waypoint and then to this object, so callers get a
// usable point even after the main balloon is gone.
Vec3 BalloonController::MainBalloonPosition() const {
    if (const MainBalloonController* main = MainBalloon.Get())
        if (const Balloon* balloon = main->MainBalloon.Get()) return balloon->GetTransform().Position();
    if (const SceneObject* waypoint = BallonWaypoint.Get()) return waypoint->GetTransform().Position();
    return GetTransform().Position();
}

void BalloonController::OnLevelLoaded() {
    // A retry can come before a lost level has let all of its balloons go: what is left of
    // that release must not take the new level's balloons.
    CurrentTweens().KillTweensOf(&failRelease);
    Scene& scene = GetScene();
    // Destroyed directly through the scene: DestroyBalloon would add a particle and a sound for
    // each and run the fail check, which could fail the level just loaded.
    for (const Ref<Balloon>& balloon : ConnectedBalloons)
        if (Balloon* b = balloon.Get()) scene.Destroy(b->Object());
    ConnectedBalloons.clear();
    BalloonCount = 0;

    const SceneObject* waypoint = BallonWaypoint.Get();
    const Vec3 at = waypoint != nullptr ? waypoint->GetTransform().Position() : GetTransform().Position();
    SceneObject* parent = BalloonParent.Get();
    if (StartingBalloons > 0) ConnectedBalloons.reserve(static_cast<size_t>(StartingBalloons));
    // Stops at the first failure, since a missing or unsuitable template would fail, and log, the
    // same way for each remaining balloon.
    for (int i = 0; i < StartingBalloons; ++i)
        if (CreateBalloon(at, parent != nullptr ? &parent->GetTransform() : nullptr) == nullptr) break;
}

void BalloonController::AddBalloon() {
    // With the main balloon at (0, 2, 5) the new one appears at (0, 2, 4). Unlike the starting
    // balloons it gets no parent.
    CreateBalloon(MainBalloonPosition() + NEW_BALLOON_OFFSET, nullptr);
}

void BalloonController::OnVolumeEnter(Collider& other) {
    BalloonCollectible* loose = other.Object().Find<BalloonCollectible>();
    if (loose == nullptr || loose->alreadyCollected) return;
    // Marked before anything else, because the loose object lives on for about a second while it
    // flies in and could enter the volume again, which would add a second balloon.
    loose->alreadyCollected = true;
    AddBalloon();
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->Play(FxType::POP2, FxPlayMode::FRAME, 1, 1);
    VibrationMgr::Vibrate(VibrationType::HeavyImpact);
    if (MenuPool* pool = MenuPool::Instance.Get()) {
        Ref<SceneObject> text = pool->Spawn("CollectTextPool");
        const Camera* camera = Camera::Main();
        if (SceneObject* t = text.Get(); t != nullptr && camera != nullptr)
            t->GetTransform().SetPosition(camera->WorldToScreen(loose->GetTransform().Position()));
    }
    StartRoutine(MoveIntoMainBalloon(&loose->Object()));
}

// Each frame covers the fraction t of the distance left, where t is the time in seconds since the
// start: at t = 0.5 a gap of 4 units shrinks to 2. The target is read anew each frame because the
// main balloon moves. The loop also ends if the object is destroyed by something else in the
// meantime.
Routine BalloonController::MoveIntoMainBalloon(Ref<SceneObject> loose) {
    float t = 0;
    while (SceneObject* obj = loose.Get()) {
        Transform& moving = obj->GetTransform();
        const Vec3 target = MainBalloonPosition();
        if (t >= 1) {
            moving.SetPosition(target);
            obj->GetScene().Destroy(*obj);
            co_return;
        }
        const Vec3 at = moving.Position();
        moving.SetPosition(at + (target - at) * std::min(t, 1.0f));
        co_await NextFrame();
        t += Time::DeltaTime();
    }
}

// Clearing ConnectedToPlayer makes Balloon::OnStep fly the balloon away and hide its string. As a
// volume its collider can still meet a spiked pole, through OnVolumeEnter. The entry leaves the
// list even if its balloon no longer exists, which keeps the count in step. The fail check is left
// to the caller.
Ref<Balloon> BalloonController::ReleaseNewest() {
    if (ConnectedBalloons.empty()) return {};
    Ref<Balloon> newest = ConnectedBalloons.back();
    if (Balloon* balloon = newest.Get()) {
        balloon->ConnectedToPlayer = false;
        if (Collider* collider = balloon->Find<Collider>()) collider->SetIsVolume(true);
    }
    ConnectedBalloons.pop_back();
    --BalloonCount;
    return newest;
}

void BalloonController::DropBalloon() {
    if (ConnectedBalloons.empty()) return;
    const Ref<Balloon> released = ReleaseNewest();
    // The callback holds a Ref and looks it up again, as a spiked pole may pop the balloon before
    // its lifetime is over.
    if (Balloon* balloon = released.Get())
        CurrentTweens()
            .DelayedCall(RELEASED_LIFETIME,
                         [released] {
                             if (Balloon* b = released.Get()) b->GetScene().Destroy(b->Object());
                         })
            .LinkTo(*balloon);
    CheckForFail();
}

// The count drops at release, not at the pop: DestroyBalloon later no longer finds the balloon in
// the list and leaves the count alone.
void BalloonController::DropAndDestroyBalloon() {
    if (ConnectedBalloons.empty()) return;
    const Ref<Balloon> released = ReleaseNewest();
    if (Balloon* balloon = released.Get()) {
        const Ref<BalloonController> self = this;
        CurrentTweens()
            .DelayedCall(POP_AFTER_RELEASE,
                         [self, released] {
                             BalloonController* controller = self.Get();
                             Balloon* b = released.Get();
                             if (controller != nullptr && b != nullptr) controller->DestroyBalloon(*b);
                         })
            .LinkTo(*balloon);
    }
    CheckForFail();
}

// Also takes balloons that are not in the list, such as released ones; they pop with the same
// effects but do not change the count.
void BalloonController::DestroyBalloon(Balloon& balloon) {
    // A balloon already on its way out (popped twice in one frame) pops once.
    if (balloon.Object().DestroyPending()) return;
    const auto it = std::find_if(ConnectedBalloons.begin(), ConnectedBalloons.end(),
                                 [&](const Ref<Balloon>& b) { return b.Get() == &balloon; });
    if (it != ConnectedBalloons.end()) {
        ConnectedBalloons.erase(it);
        --BalloonCount;
    }
    if (GamePool* pool = GamePool::Instance.Get())
        pool->Spawn("PopParticlePool", balloon.GetTransform().Position(), {0, 0, 0});
    balloon.GetScene().Destroy(balloon.Object());
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->Play(FxType::BALLOONPOP, FxPlayMode::FRAME, 0.35f, 1);
    CheckForFail();
}

void BalloonController::DestroyBalloon() {
    if (ConnectedBalloons.empty()) return;
    const size_t index = static_cast<size_t>(Random::Range(0, static_cast<int>(ConnectedBalloons.size())));
    const Ref<Balloon> chosen = ConnectedBalloons[index];
    // Taken out by index before the pop, so a reference to a vanished balloon goes too. The
    // overload called below then finds no entry, and the count falls by one, not two.
    ConnectedBalloons.erase(ConnectedBalloons.begin() + static_cast<std::ptrdiff_t>(index));
    --BalloonCount;
    if (Balloon* balloon = chosen.Get())
        DestroyBalloon(*balloon);
    else
        CheckForFail();
}

// Does nothing while a balloon is left or the game is not running, so callers may call it after
// every removal.
void BalloonController::CheckForFail() {
    if (!ConnectedBalloons.empty()) return;
    GMgr* mgr = GMgr::Instance.Get();
    if (mgr == nullptr || !mgr->GameRunning) return;
    const Ref<MainBalloonController> main = MainBalloon;
    CurrentTweens()
        .DelayedCall(MAIN_BALLOON_DELAY,
                     [main] {
                         if (MainBalloonController* m = main.Get()) m->DestroyBalloon();
                     })
        .Label(&failRelease)
        .LinkTo(*this);
    mgr->OnFail(2);
    if (PlayerController* player = PlayerController::Instance.Get())
        if (PoseMachine* animator = player->Animator.Get()) animator->SetFlag("SadIdle", true);
}

void BalloonController::OnLevelFail() {
    const Ref<MainBalloonController> main = MainBalloon;
    CurrentTweens()
        .DelayedCall(MAIN_BALLOON_DELAY,
                     [main] {
                         if (MainBalloonController* m = main.Get()) m->DropBalloon();
                     })
        .Label(&failRelease)
        .LinkTo(*this);
    // With 5 balloons the calls come at 0, 0.05, 0.1, 0.15 and 0.2 seconds. Each call drops
    // whichever balloon is newest at that moment, not balloon i, so the strings are all hidden up
    // front. If some balloons pop in between, the surplus calls find the list empty and return.
    for (size_t i = 0; i < ConnectedBalloons.size(); ++i) {
        if (Balloon* balloon = ConnectedBalloons[i].Get()) balloon->HideString();
        CurrentTweens()
            .DelayedCall(static_cast<float>(i) * RELEASE_SPACING, [this] { DropBalloon(); })
            .Label(&failRelease)
            .LinkTo(*this);
    }
}
