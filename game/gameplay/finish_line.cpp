/*
 * Runs the end of a level, from the first box touched to a win, or to a loss when the row is
 * passed untouched. A MultiplierBox passes its factor to FinishTrigger, which stops the player and
 * starts a delayed routine that multiplies the gems and reports the win to GMgr.
 * MultiplierBoxSetter numbers the boxes, while FinishLine colours them and watches for a miss.
 * FinishTrigger's alreadyTouched links the two outcomes: once set, later boxes can't change the
 * factor and FinishLine no longer fails the level.
 */
#include "game/gameplay/finish_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "game/core/const.h"
#include "game/core/g_mgr.h"
#include "game/gameplay/player_controller.h"
#include "game/services/audio_manager.h"
#include "game/util/logs.h"
#include "platform/device/random.h"
#include "platform/scene/scene_object.h"

void FinishTrigger::OnCreate() {
    SceneSingleton::OnCreate();
    // An instance that did not become the registered one never subscribes to level loads.
    if (!IsRegisteredInstance()) return;
    GMgr::OnLevelLoaded.Remove(this, &FinishTrigger::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &FinishTrigger::OnLevelLoaded);
}

void FinishTrigger::OnDestroy() {
    GMgr::OnLevelLoaded.Remove(this, &FinishTrigger::OnLevelLoaded);
}

void FinishTrigger::OnLevelLoaded() {
    alreadyTouched = false;
    touchedBonus = 0;
}

int32_t FinishTrigger::MultiplyGems(int64_t gems, float bonus) {
    const float product = bonus * static_cast<float>(gems);
    // NaN fails both range comparisons below and its cast to an integer is undefined, so it is
    // caught first.
    if (std::isnan(product)) return 0;
    // 2^31 is exact in float; anything at or past it would overflow the cast.
    if (product >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (product <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    // The cast drops the fraction: 25 gems at 1.3 make 32.5, which counts as 32.
    return static_cast<int32_t>(product);
}

void FinishTrigger::OnFinishMultiplierTouched(float bonus) {
    if (alreadyTouched) return;
    // Set before anything else happens, so a second box touched during the delay can't start a
    // second routine and multiply the gems twice.
    alreadyTouched = true;
    touchedBonus = bonus;
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->Play(FxType::COINPICKUP, FxPlayMode::FRAME, 1, 1.5f);
    if (PlayerController* player = PlayerController::Instance.Get()) player->StopMovement();
    const GMgr* mgr = GMgr::Instance.Get();
    const bool glass = mgr != nullptr && mgr->GlassTriggeredThisRound();
    StartRoutine(FinishRoutine(glass ? WIN_DELAY_AFTER_GLASS : WIN_DELAY, bonus));
}

Routine FinishTrigger::FinishRoutine(float delay, float bonus) {
    co_await WaitSeconds(delay);
    // The manager is looked up after the wait, since it may have gone in the meantime.
    GMgr* mgr = GMgr::Instance.Get();
    if (mgr == nullptr) co_return;
    // Gems that reached the character during the wait are counted before the multiplication.
    mgr->CollectedGems(MultiplyGems(mgr->CollectedGems(), bonus));
    // If the game stopped running during the wait, the gems are still multiplied but no win is
    // reported.
    if (mgr->GameRunning) mgr->OnWin(0, false);
}

void MultiplierBox::OnVolumeEnter(Collider& other) {
    if (alreadyTouched || other.Object().Find<PlayerController>() == nullptr) return;
    // This flag only silences this box; another box can still emit its particle, and FinishTrigger
    // decides whose factor counts.
    alreadyTouched = true;
    if (ParticleEffect* effect = hitPS.Get()) effect->Emit(1);
    if (FinishTrigger* finish = FinishTrigger::Instance.Get()) finish->OnFinishMultiplierTouched(Multiplier);
}

std::string MultiplierBox::Label(float multiplier) {
    char text[48];
    // Seven digits hide the float rounding of FactorAt: index 2 reads "X 1.3".
    std::snprintf(text, sizeof text, "X %.7g", static_cast<double>(multiplier));
    return text;
}

float MultiplierBoxSetter::FactorAt(int index) {
    return static_cast<float>(index) * 0.1f + 1.1f;
}

void MultiplierBoxSetter::OnReady() {
    for (size_t i = 0; i < Boxes.size(); ++i) {
        MultiplierBox* box = Boxes[i].Get();
        // An empty slot still uses up its index, so the boxes after it keep their factors.
        if (box == nullptr) continue;
        box->Multiplier = FactorAt(static_cast<int>(i));
        if (::Text* label = box->Text.Get()) label->SetText(MultiplierBox::Label(box->Multiplier));
    }
}

void FinishLine::OnCreate() {
    const Const::ColorsGroup& colors = Const::Colors();
    const std::vector<Rgba>* palettes[] = {&colors.multiplierBoxes1, &colors.multiplierBoxes2,
                                           &colors.multiplierBoxes3};
    const std::vector<Rgba>& palette = *palettes[Random::Range(0, 3)];
    // Both of the first two entries are read below, so a shorter palette has to stop here.
    if (palette.size() < 2) {
        Logs::I("FinishLine: a box palette holds fewer than two colours; the boxes keep theirs");
        return;
    }
    const size_t n = multiplierBoxes.size();
    for (size_t i = 0; i < n; ++i) {
        MultiplierBox* box = multiplierBoxes[i].Get();
        MeshRenderer* renderer = box != nullptr ? box->meshRenderer.Get() : nullptr;
        if (renderer == nullptr) continue;
        // Dividing by n, not n - 1, gives five boxes the shares 0, 0.2, 0.4, 0.6 and 0.8. An empty
        // row never gets here, so n is not zero.
        renderer->SetColor(BaseColor,
                           Rgba::Lerp(palette[0], palette[1], static_cast<float>(i) / static_cast<float>(n)));
    }
}

void FinishLine::OnReady() {
    // Starting from the line's own position gives a usable end even with no boxes.
    rowEnd = GetTransform().Position().z;
    for (const Ref<MultiplierBox>& box : multiplierBoxes)
        if (const MultiplierBox* b = box.Get()) rowEnd = std::max(rowEnd, b->GetTransform().Position().z);
}

void FinishLine::OnStep() {
    if (missed) return;
    GMgr* mgr = GMgr::Instance.Get();
    const PlayerController* character = PlayerController::Instance.Get();
    if (mgr == nullptr || character == nullptr || !mgr->GameRunning) return;
    if (const FinishTrigger* finish = FinishTrigger::Instance.Get();
        finish != nullptr && finish->AlreadyTouched())
        return;
    // With the row ending at z 100, the character may reach 120 and fails beyond it.
    if (character->GetTransform().Position().z <= rowEnd + MISSED_AFTER) return;
    // Latched so that later steps don't report the failure again.
    missed = true;
    Logs::I("FinishLine: the character flew past the finish without touching a box; the level is lost");
    mgr->OnFail(0);
}
