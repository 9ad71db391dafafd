#pragma once
// The game's facade over the haptics back end. Every operation except stopping does nothing
// while the player has switched vibration off (GameSettings).

#include "platform/device/haptics.h"
#include "platform/routine/routine.h"
#include "platform/scene/component.h"

enum class VibrationType {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 7,
};

class VibrationMgr : public Component {
  public:
    /// The mapped preset once. A value outside 0..7 plays the failure preset.
    static void Vibrate(VibrationType type);
    /// One transient haptic; intensity and sharpness 0..1.
    static void VibrateTransient(float intensity, float sharpness);
    /// A continuous haptic of duration seconds; the selection preset on devices without
    /// continuous haptics.
    static void ContinousHaptic(float intensity, float sharpness, float duration);
    /// Stops a running continuous haptic, whatever the setting.
    static void StopContinousHaptic();
    /// A routine for the caller to start on its own object: ends at once while vibration is off
    /// when it starts; otherwise waits initialDelay seconds of game time (0: the next frame),
    /// then plays the preset count times, waiting delay seconds after each. Switching vibration
    /// off meanwhile does not stop it; destroying the caller's object does.
    static Routine VibrateContinously(VibrationType type, int count, float delay, float initialDelay);

  private:
    static HapticPreset ToType(VibrationType type);
};
