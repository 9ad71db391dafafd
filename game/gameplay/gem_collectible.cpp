#include "game/gameplay/gem_collectible.h"

#include <algorithm>

#include "game/core/g_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/course_hooks.h"
#include "game/gameplay/player_controller.h"
#include "game/services/audio_manager.h"
#include "game/services/menu_pool.h"
#include "game/services/vibration_mgr.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

void GemHarvester::OnVolumeEnter(Collider& other) {
    GemCollectible* gem = other.Object().Find<GemCollectible>();
    if (gem == nullptr || gem->AlreadyCollected()) return;
    gem->AlreadyCollected(true);
    if (GMgr* mgr = GMgr::Instance.Get()) mgr->CollectedGems(mgr->CollectedGems() + 1);
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->Play(FxType::COINPICKUP, FxPlayMode::FRAME, 1, 1);
    VibrationMgr::Vibrate(VibrationType::HeavyImpact);
    if (MenuPool* pool = MenuPool::Instance.Get()) {
        if (SceneObject* icon = pool->Spawn("GemCollectPool").Get()) {
            if (const Camera* camera = Camera::Main())
                icon->GetTransform().SetPosition(camera->WorldToScreen(gem->GetTransform().Position()));
        }
    }
    gem->GetScene().Destroy(gem->Object());
}

GemAnimation::GemAnimation() : goingUp(true), scalingUp(true) {}

void GemAnimation::OnFrame() {
    if (!isAnimated) return;
    Transform& t = GetTransform();
    const float dt = Time::DeltaTime();
    if (isRotating) t.SetLocalRotation(t.LocalRotation() * Quat::Euler(rotationAngle * (rotationSpeed * dt)));
    if (isFloating) {
        floatTimer += dt;
        t.Translate(t.Forward() * floatSpeed);
        if (floatTimer >= floatRate) {
            // The sign flips at every second phase change: one phase one way, then two each way,
            // so after the first phase the gem swings evenly about where it started.
            if (goingUp) {
                goingUp = false;
                floatTimer = 0;
                floatSpeed = -floatSpeed;
            } else {
                goingUp = true;
                floatTimer = 0;
            }
        }
    }
    if (isScaling) {
        scaleTimer += dt;
        const Vec3 target = scalingUp ? endScale : startScale;
        t.SetLocalScale(Vec3::Lerp(t.LocalScale(), target, std::min(scaleSpeed * dt, 1.0f)));
        if (scaleTimer >= scaleRate) {
            scaleTimer = 0;
            scalingUp = !scalingUp;
        }
    }
}

void KeyCollectible::OnVolumeEnter(Collider& other) {
    if (alreadyCollected || other.Object().Find<PlayerController>() == nullptr) return;
    alreadyCollected = true;
    InLevelKeyPanel* panel = InterfaceHook<InLevelKeyPanel>::Get();
    // The raise of the keys-changed event shows the new count; the stored count goes back at
    // once, so a key found in a level that is then lost is not kept.
    Storage::SetKeys(Storage::Keys() + 1);
    if (panel != nullptr) panel->Animate();
    Storage::SetKeys(Storage::Keys() - 1);
    if (panel != nullptr) panel->SetKeyCount(Storage::Keys() + 1);
    if (GMgr* mgr = GMgr::Instance.Get()) mgr->KeyCollectedOnThisLevel(true);
    if (ParticleEffect* effect = ps.Get()) effect->Emit(60);
    if (SceneObject* visible = model.Get()) visible->SetLive(false);
    if (Collider* c = collider.Get()) c->SetEnabled(false);
}
