#pragma once
// The haptics back end. Every request is written to the debug log as one line and appended to a
// record that tests (and the developer overlay) can read. A desktop has no motor of its own; a
// motor installed with SetMotor (a game controller's) plays each request as a rumble.

#include <functional>
#include <optional>
#include <vector>

/// The package's preset patterns.
enum class HapticPreset {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    None
};

/// One request as the back end received it (values already clamped).
struct HapticRequest {
    enum class Kind { Preset, Transient, ContinuousStart, ContinuousStop };
    Kind kind = Kind::Preset;
    HapticPreset preset = HapticPreset::None;  // Preset only
    float intensity = 0;                       // Transient and ContinuousStart, 0..1
    float sharpness = 0;                       // Transient and ContinuousStart, 0..1
    float duration = 0;                        // ContinuousStart, seconds >= 0

    bool operator==(const HapticRequest&) const = default;
};

class Haptics {
  public:
    static void Play(HapticPreset preset);
    /// One short pulse; intensity and sharpness are clamped to 0..1 (not-a-number reads as 0).
    static void Transient(float intensity, float sharpness);
    /// A pulse held for `duration` seconds (negative reads as 0). Callers check
    /// SupportsContinuous first; a device without it ignores the request.
    static void Continuous(float intensity, float sharpness, float duration);
    static void StopContinuous();
    /// Whether the device plays continuous haptics: false on every desktop.
    static bool SupportsContinuous();

    /// The most recent requests, oldest first (at most kRecordCapacity; older ones drop out so
    /// a long session does not grow it without bound).
    static const std::vector<HapticRequest>& Record();
    static void ClearRecord();
    static constexpr size_t kRecordCapacity = 4096;

    /// A rumble: low and high frequency motor strengths 0..1, held for seconds (0 stops).
    using Motor = std::function<void(float low, float high, float seconds)>;
    /// Where every request also goes from now on; empty: nowhere.
    static void SetMotor(Motor motor);

    /// Makes SupportsContinuous answer `value` (nullopt: the device's real answer).
    static void SetSupportsContinuousForTest(std::optional<bool> value);

    /// "Selection", "Success", ... "None".
    static const char* Name(HapticPreset preset);
};
