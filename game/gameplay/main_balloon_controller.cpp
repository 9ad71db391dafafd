/*
 * Shows, hides and resets the main balloon and its rope as levels come and go. Before a level
 * loads both are shown again, which undoes a drop or a pop from the level before; shortly after
 * the load the rope is laid at rest. The balloon is switched as a whole object, while only the
 * rope's renderers are switched, so its object stays live.
 */
#include "game/gameplay/main_balloon_controller.h"

#include "game/core/g_mgr.h"
#include "game/services/audio_manager.h"
#include "platform/effects/rope.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/tween_engine.h"

namespace {
// Real seconds after the load: the level has been placed and the ends have settled.
constexpr float ROPE_RESET_DELAY = 0.3f;
}  // namespace

void MainBalloonController::OnCreate() {
    // Removing first keeps one subscription per handler, however often this runs.
    GMgr::OnBeforeLevelLoaded.Remove(this, &MainBalloonController::OnBeforeLevelLoaded);
    GMgr::OnBeforeLevelLoaded.Add(this, &MainBalloonController::OnBeforeLevelLoaded);
    GMgr::OnLevelLoaded.Remove(this, &MainBalloonController::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &MainBalloonController::OnLevelLoaded);
}

void MainBalloonController::OnDestroy() {
    GMgr::OnBeforeLevelLoaded.Remove(this, &MainBalloonController::OnBeforeLevelLoaded);
    GMgr::OnLevelLoaded.Remove(this, &MainBalloonController::OnLevelLoaded);
}

void MainBalloonController::SetRopeShown(bool shown) {
    SceneObject* rope = Rope.Get();
    if (rope == nullptr) return;
    if (MeshRenderer* renderer = rope->Find<MeshRenderer>()) renderer->SetEnabled(shown);
    // The member Rope hides the class of the same name in here, so the type needs the leading
    // colons.
    if (::Rope* simulation = rope->FindBelow<::Rope>(true))
        simulation->SetRendererEnabled(shown);
}

void MainBalloonController::OnBeforeLevelLoaded() {
    SetRopeShown(true);
    if (Balloon* balloon = MainBalloon.Get()) balloon->Object().SetLive(true);
}

void MainBalloonController::OnLevelLoaded() {
    // The callback holds a bare this, so the call is linked to this component.
    CurrentTweens().DelayedCall(ROPE_RESET_DELAY, [this] { ResetRope(); }).LinkTo(*this);
}

void MainBalloonController::ResetRope() {
    // The simulation is looked up at each call, and a rope object without one is left as it is.
    if (SceneObject* rope = Rope.Get())
        if (::Rope* simulation = rope->FindBelow<::Rope>(true)) simulation->ResetToRest();
}

void MainBalloonController::DropBalloon() {
    if (Balloon* balloon = MainBalloon.Get()) balloon->Object().SetLive(false);
    SetRopeShown(false);
}

void MainBalloonController::DestroyBalloon() {
    SetRopeShown(false);
    if (Balloon* balloon = MainBalloon.Get()) balloon->Object().SetLive(false);
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->Play(FxType::BALLOONPOP, FxPlayMode::FRAME, 0.35f, 1);
}
