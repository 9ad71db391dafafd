/*
 * Applies the player's sound and vibration choices, brings the rows in and opens the studio's
 * pages. A toggle reads the current state from GameSettings, inverts it and calls the setter that
 * Initialize uses too, so the stored value, the running service and the look of the switch change
 * together. The entrance has two halves that must run in order: OnAwake lowers and shrinks the
 * rows, and InAnimationStarted takes back that same offset.
 */
#include "game/screens/settings_dialog.h"

#include <string>

#include "game/data/storage.h"
#include "game/services/audio_manager.h"
#include "game/services/game_settings.h"
#include "game/services/startup_scripts.h"
#include "game/services/talvor_constants.h"
#include "game/ui/overlays.h"
#include "platform/device/debug_log.h"
#include "platform/scene/scene_object.h"
#include "platform/store/player_store.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite_atlas.h"
#include "platform/ui/ui_tweens.h"

namespace {
// Rows are interface rects, placed by their anchored position; anything else by its position.
RectTransform* RowRect(SceneObject& row) {
    return dynamic_cast<RectTransform*>(&row.GetTransform());
}
}  // namespace

void SettingsDialog::OnAwake() {
    BaseDialog::OnAwake();
    // A row authored at y 50 waits at y -150 with scale zero, and InAnimationStarted brings it
    // back to 50. Empty entries are skipped.
    for (const Ref<SceneObject>& row : objectsToScale) {
        SceneObject* o = row.Get();
        if (o == nullptr) continue;
        if (RectTransform* r = RowRect(*o))
            r->SetAnchoredPosition(r->AnchoredPosition() - Vec2{0, ROWS_RISE});
        else
            o->GetTransform().SetPosition(o->GetTransform().Position() - Vec3{0, ROWS_RISE, 0});
        o->GetTransform().SetLocalScale({0, 0, 0});
    }
}

void SettingsDialog::InAnimationStarted() {
    BaseDialog::InAnimationStarted();
    for (size_t i = 0; i < objectsToScale.size(); ++i) {
        SceneObject* o = objectsToScale[i].Get();
        if (o == nullptr) continue;
        Transform& t = o->GetTransform();
        // The growth is staggered by index: row 0 starts at once, row 2 after 0.6 s. An empty
        // entry still uses up its turn.
        TransformTweens::ScaleTo(t, 1, 1)
            .Eased(Ease::OutExpo)
            .Delayed(static_cast<float>(i) * 0.3f)
            .LinkTo(*o);
        // The target is relative to where the row stands now, so it meets the authored place
        // because OnAwake lowered the row by the same ROWS_RISE.
        Tween rise = RowRect(*o) ? UiTweens::MoveAnchoredTo(
                                       *RowRect(*o), RowRect(*o)->AnchoredPosition() + Vec2{0, ROWS_RISE}, 1)
                                 : TransformTweens::MoveTo(t, t.Position() + Vec3{0, ROWS_RISE, 0}, 1);
        rise.Eased(Ease::OutExpo).Delayed(0.3f).LinkTo(*o);
    }
}

void SettingsDialog::ShowSwitch(Image* icon, Image* tile, const std::string& sprite, bool on) {
    if (icon != nullptr) {
        icon->SetColor(on ? ICON_ACTIVE : ICON_INACTIVE);
        // A name the atlas does not have leaves the sprite as it is; the colour still tells the
        // state.
        if (!sprite.empty())
            if (auto found = SpriteAtlas::Shared().Find(sprite)) icon->SetSprite(std::move(found));
    }
    if (tile != nullptr) tile->SetColor(on ? SWITCH_ON : SWITCH_OFF);
}

void SettingsDialog::Initialize() {
    // Goes through the full setters, so opening the dialog also writes the current values back to
    // the store.
    SetSound(GameSettings::SoundOn());
    SetVibration(GameSettings::VibrationOn());
}

void SettingsDialog::SetSound(bool enabled) {
    // The store is written even when no GameSettings or AudioManager exists. The audio manager is
    // told last, when both places already hold the new value.
    Storage::SoundEnabled.SetValue(enabled);
    if (GameSettings* settings = GameSettings::Instance.Get()) settings->SetSoundEnabled(enabled);
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->SoundSettingChanged();
    ShowSwitch(soundIcon.Get(), soundSwitch.Get(), enabled ? soundOnSprite : soundOffSprite, enabled);
}

void SettingsDialog::SetVibration(bool enabled) {
    Storage::VibrationEnabled.SetValue(enabled);
    if (GameSettings* settings = GameSettings::Instance.Get()) settings->SetVibrationEnabled(enabled);
    ShowSwitch(vibrationIcon.Get(), vibrationSwitch.Get(), enabled ? vibrationOnSprite : vibrationOffSprite,
               enabled);
}

void SettingsDialog::ToggleSound() {
    SetSound(!GameSettings::SoundOn());
}

void SettingsDialog::ToggleVibration() {
    SetVibration(!GameSettings::VibrationOn());
}

void SettingsDialog::Settings_PrivacyPolicyClicked() {
    TalvorConstants::Open(TalvorConstants::TALVOR_PRIVACY_POLICY_URL);
}

void SettingsDialog::LikeUsOnFBClicked() {
    TalvorConstants::Open(TalvorConstants::TALVOR_FB_PAGE_URL);
}

void SettingsDialog::LikeUsOnIGClicked() {
    TalvorConstants::Open(TalvorConstants::TALVOR_IG_PAGE_URL);
}

void SettingsDialog::OpenTalvorWebsite() {
    TalvorConstants::Open(downloadPageUrl);
}

void SettingsDialog::ToggleDeveloperModeSetByUser() {
    KeyValueStore& store = PlayerStore::Get();
    // Any stored value other than 0 counts as on: 0 or a missing key becomes 1, while 1 or 5
    // becomes 0.
    const int v = store.ReadInt(ResolutionScript::DeveloperModeForcedByUserKey, 0) == 0 ? 1 : 0;
    DebugLog::SetEnabled(v == 1);
    store.WriteInt(ResolutionScript::DeveloperModeForcedByUserKey, v);
    const std::string message = "DeveloperModeForced set to " + std::to_string(v);
    ScreenTextAnimation::Animate(message, {0.5f, 0.5f});
    DebugLog::Log(message);
}
