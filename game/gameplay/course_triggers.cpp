/*
 * Changes the character's fall and air speed from trigger volumes, and fades scenery by its
 * distance to the main camera. Both triggers react to an object carrying PlayerController, spend
 * themselves through used, and hand the change to a tween that writes one controller field.
 * BigFallTrigger also listens for GroundChecker::OnGrounded to put the multiplier back to 1.
 * ObstacleHider captures colours in OnReady, and OnStart and OnFrame both draw through Apply.
 */
#include "game/gameplay/course_triggers.h"

#include <algorithm>

#include "game/core/g_mgr.h"
#include "game/gameplay/ground_checker.h"
#include "game/gameplay/player_controller.h"
#include "platform/device/debug_log.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/tween_engine.h"

namespace {
// FlightModel declares constants with these names and values, so a change here has to be made
// there too for them to agree.
constexpr float BIG_FALL_MULTIPLIER = 2;
constexpr float BIG_FALL_SECONDS = 1.5f;
}  // namespace

void BigFallTrigger::OnCreate() {
    // Removing before adding keeps a single subscription if this runs again.
    GroundChecker::OnGrounded.Remove(this, &BigFallTrigger::OnGround);
    GroundChecker::OnGrounded.Add(this, &BigFallTrigger::OnGround);
}

void BigFallTrigger::OnDestroy() {
    GroundChecker::OnGrounded.Remove(this, &BigFallTrigger::OnGround);
}

void BigFallTrigger::OnGround() {
    if (PlayerController* character = PlayerController::Instance.Get()) character->fallingSpeedMultiplier = 1;
}

void BigFallTrigger::OnVolumeEnter(Collider& other) {
    if (used) return;
    PlayerController* character = other.Object().Find<PlayerController>();
    // Other objects leave before used is set, so they don't spend the trigger.
    if (character == nullptr) return;
    used = true;
    character->fallingSpeedMultiplier = 1;
    // The tween callback runs on later frames, when either object may be gone, so it holds Refs
    // and looks them up at each update.
    const Ref<PlayerController> target = character;
    const Ref<SceneObject> self = &Object();
    // The ramp belongs to this level's trigger: a level unloaded under it stops it, even in the
    // frame its object is only marked for destruction.
    CurrentTweens()
        .FromTo(1.0f, BIG_FALL_MULTIPLIER, BIG_FALL_SECONDS,
                [target, self](float v) {
                    PlayerController* c = target.Get();
                    const SceneObject* s = self.Get();
                    if (c != nullptr && s != nullptr && !s->DestroyPending()) c->fallingSpeedMultiplier = v;
                })
        .LinkTo(*this);
}

void SpeedTrigger::OnVolumeEnter(Collider& other) {
    if (used) return;
    PlayerController* character = other.Object().Find<PlayerController>();
    if (character == nullptr) return;
    used = true;
    const Ref<PlayerController> target = character;
    const Ref<SceneObject> self = &Object();
    // Linked to the trigger, so the next level load (which restores the air speed) ends it.
    CurrentTweens()
        .FromTo(character->DefaultSpeedInAir, BOOSTED_SPEED_IN_AIR, BOOST_SECONDS,
                [target, self](float v) {
                    PlayerController* c = target.Get();
                    const SceneObject* s = self.Get();
                    if (c != nullptr && s != nullptr && !s->DestroyPending()) c->ForwardSpeedInAir = v;
                })
        .Eased(Ease::Linear)
        .LinkTo(*this);
}

void ObstacleHider::OnReady() {
    // The three lists share one index, so they are emptied and filled together.
    renderers.clear();
    propBlocks.clear();
    ownColors.clear();
    for (MeshRenderer* r : Object().FindAllBelow<MeshRenderer>(false)) {
        // A renderer disabled at this moment is left out and the fade never touches it.
        if (!r->Enabled()) continue;
        renderers.push_back(r);
        propBlocks.push_back(r->GetColor(MeshRenderer::BASE_COLOR));
    }
    // Scenery is coloured per object: each renderer fades from the colour it was built with, not
    // from the shared material's.
    ownColors = propBlocks;
    if (renderers.empty()) {
        DebugLog::Log("ObstacleHider on \"" + Object().Name() + "\": no active renderer to fade");
        defaultColor = Rgba(1, 1, 1, 1);
    } else {
        defaultColor = ownColors.front();
    }
    fadedColor = defaultColor;
    fadedColor.a = 0;
    GMgr::OnLevelBegin.Remove(this, &ObstacleHider::OnStart);
    GMgr::OnLevelBegin.Add(this, &ObstacleHider::OnStart);
}

void ObstacleHider::OnDestroy() {
    GMgr::OnLevelBegin.Remove(this, &ObstacleHider::OnStart);
}

// Blends from the captured colour, not the current one, so repeated calls don't add up: an own
// alpha of 0.8 at faded 0.5 gives 0.4, with red, green and blue unchanged.
void ObstacleHider::Apply(float faded) {
    for (size_t i = 0; i < renderers.size(); ++i) {
        Rgba clear = ownColors[i];
        clear.a = 0;
        propBlocks[i] = Rgba::Lerp(ownColors[i], clear, faded);
        if (MeshRenderer* r = renderers[i].Get()) r->SetColor(MeshRenderer::BASE_COLOR, propBlocks[i]);
    }
}

void ObstacleHider::OnStart() {
    Apply(0);
}

void ObstacleHider::OnFrame() {
    const GMgr* mgr = GMgr::Instance.Get();
    const Camera* camera = Camera::Main();
    if (mgr == nullptr || !mgr->GameRunning || camera == nullptr) return;
    // With the camera at z 10 an object at z 16 still waits and one at 15.9 fades; after 0.15 s of
    // fading the share is 0.5.
    if (GetTransform().Position().z >= camera->GetTransform().Position().z + ActivationOffset) return;
    timer += Time::DeltaTime();
    Apply(std::clamp(timer / FadeDuration, 0.0f, 1.0f));
}
