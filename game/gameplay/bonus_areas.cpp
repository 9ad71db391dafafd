/*
 * Reacts to colliders entering the bonus volumes and carries on the effects over later frames. The
 * two gem areas set a flag on entry, and their frame calls then move the listed gems towards the
 * player's current position. The secret trigger instead starts a routine that loads the next level
 * after a wait, while the secret level switches the shared background off and on again.
 */
#include "game/gameplay/bonus_areas.h"

#include <limits>

#include "game/core/g_mgr.h"
#include "game/core/interface_hooks.h"
#include "game/core/level_mgr.h"
#include "game/gameplay/player_controller.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"

namespace {

bool IsCharacter(const Collider& other) {
    return other.Object().Find<PlayerController>() != nullptr;
}

Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
    const Vec3 d = to - from;
    const float length = d.Length();
    // Landing exactly on the target avoids overshooting it. Otherwise the step is a fraction of
    // the way: with maxStep 0.2 and 5 units to go, the gem covers 0.2 / 5 = 0.04 of the distance.
    if (length <= maxStep || length == 0) return to;
    return from + d * (maxStep / length);
}

// Whole-number gems times a whole-number factor, held at the ends of the range.
int64_t MultiplyWhole(int64_t gems, int factor) {
    int64_t out = 0;
    if (!__builtin_mul_overflow(gems, static_cast<int64_t>(factor), &out)) return out;
    // On overflow the signs alone tell which end was passed: unlike signs mean a product below the
    // minimum, like signs one above the maximum.
    return (gems < 0) != (factor < 0) ? std::numeric_limits<int64_t>::min()
                                      : std::numeric_limits<int64_t>::max();
}

}  // namespace

void DrawGemsTowards(std::vector<Ref<GemCollectible>>& gems, Vec3 target, float dt) {
    for (size_t i = 0; i < gems.size(); ++i) {
        GemCollectible* gem = gems[i].Get();
        if (gem == nullptr) {
            // The next entry slides into this place and is skipped this time.
            gems.erase(gems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Transform& t = gem->GetTransform();
        t.SetPosition(MoveTowards(t.Position(), target, GEM_DRAW_SPEED * dt));
    }
}

namespace {
void DrawToCharacter(std::vector<Ref<GemCollectible>>& gems) {
    const PlayerController* player = PlayerController::Instance.Get();
    if (player == nullptr) return;
    DrawGemsTowards(gems, player->GetTransform().Position(), Time::DeltaTime());
}
}  // namespace

void FirstPrizeRoom::OnVolumeEnter(Collider& other) {
    GMgr* mgr = GMgr::Instance.Get();
    if (mgr == nullptr || !mgr->GameRunning || !IsCharacter(other)) return;
    activated = true;
    // The multiplied total is stored before OnWin is called, so the win starts from the new
    // number.
    mgr->CollectedGems(MultiplyWhole(mgr->CollectedGems(), Multiplier));
    mgr->OnWin(2, false);
}

void FirstPrizeRoom::OnFrame() {
    if (activated) DrawToCharacter(Gems);
}

void LastMultiplier::OnVolumeEnter(Collider& other) {
    if (IsCharacter(other)) activated = true;
}

void LastMultiplier::OnFrame() {
    if (activated) DrawToCharacter(Gems);
}

void SecretLevelTrigger::OnVolumeEnter(Collider&) {
    GMgr* mgr = GMgr::Instance.Get();
    if (used || mgr == nullptr || !mgr->GameRunning) return;
    // Set before the win and the routine start, so a second collider cannot start another load
    // during the wait.
    used = true;
    if (LoadTransition* overlay = InterfaceHook<LoadTransition>::Get()) overlay->Show();
    if (LevelMgr* loader = LevelMgr::Instance.Get()) loader->SecretEnabled = true;
    mgr->OnWin(2, true);
    StartRoutine(LoadSecretLevel());
}

Routine SecretLevelTrigger::LoadSecretLevel() {
    co_await WaitRealSeconds(LOAD_DELAY);
    // The loader is looked up again after the wait, since the one seen on entry may be gone by
    // then.
    if (LevelMgr* loader = LevelMgr::Instance.Get()) loader->LoadNextLevel();
}

void SecretLevel::OnReady() {
    if (const LevelMgr* loader = LevelMgr::Instance.Get())
        if (SceneObject* background = loader->BGParent.Get()) background->SetLive(false);
}

void SecretLevel::OnDestroy() {
    // Either object may already be gone when the level is torn down, so both are checked before
    // the background is shown again.
    if (const LevelMgr* loader = LevelMgr::Instance.Get())
        if (SceneObject* background = loader->BGParent.Get()) background->SetLive(true);
}
