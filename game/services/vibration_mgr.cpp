/*
 * Turns vibration requests into haptics calls, checking the player's setting before starting one.
 * Presets go through one lookup table, while transient and continuous values pass straight on.
 */
#include "game/services/vibration_mgr.h"

#include <array>

#include "game/services/game_settings.h"

HapticPreset VibrationMgr::ToType(VibrationType type) {
    // Indexed by the enum's number, so the order must match VibrationType: LightImpact is 4 and
    // picks the fifth entry.
    static constexpr std::array<HapticPreset, 8> TABLE = {
        HapticPreset::Selection,   HapticPreset::Success,     HapticPreset::Warning,
        HapticPreset::Failure,     HapticPreset::LightImpact, HapticPreset::MediumImpact,
        HapticPreset::HeavyImpact, HapticPreset::None,
    };
    const int value = static_cast<int>(type);
    if (value < 0 || value >= static_cast<int>(TABLE.size())) return HapticPreset::Failure;
    return TABLE[static_cast<size_t>(value)];
}

void VibrationMgr::Vibrate(VibrationType type) {
    if (!GameSettings::VibrationOn()) return;
    Haptics::Play(ToType(type));
}

void VibrationMgr::VibrateTransient(float intensity, float sharpness) {
    if (!GameSettings::VibrationOn()) return;
    Haptics::Transient(intensity, sharpness);
}

void VibrationMgr::ContinousHaptic(float intensity, float sharpness, float duration) {
    if (!GameSettings::VibrationOn()) return;
    if (Haptics::SupportsContinuous())
        Haptics::Continuous(intensity, sharpness, duration);
    else
        Haptics::Play(HapticPreset::Selection);
}

void VibrationMgr::StopContinousHaptic() {
    // No check of the setting here, so a haptic begun before the player switched vibration off can
    // still be stopped.
    Haptics::StopContinuous();
}

Routine VibrationMgr::VibrateContinously(VibrationType type, int count, float delay, float initialDelay) {
    if (!GameSettings::VibrationOn()) co_return;
    co_await WaitSeconds(initialDelay);
    const HapticPreset preset = ToType(type);
    for (int i = 0; i < count; ++i) {
        Haptics::Play(preset);
        // The pause also follows the last play: with initialDelay 0.5, count 3 and delay 0.2 the
        // waits add up to 1.1 s.
        co_await WaitSeconds(delay);
    }
}
