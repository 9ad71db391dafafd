/*
 * Turns haptic requests into a bounded record, an optional call to a two-motor rumble and a log
 * line. The public calls build a HapticRequest with its numbers brought into range and pass it to
 * Append, which records it and, if a motor is set, plays what RumbleOf makes of it. Record, motor
 * and test override share one process-wide state with no locking.
 */
#include "platform/device/haptics.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/device/debug_log.h"

namespace {
struct HapticsState {
    std::vector<HapticRequest> record;
    std::optional<bool> continuousOverride;
    Haptics::Motor motor;
};
HapticsState& State() {
    static HapticsState state;
    return state;
}

// Clamps to 0..1. NaN needs its own test, since it fails both comparisons below and would pass
// through unchanged.
float Unit(float v) {
    if (std::isnan(v)) return 0;
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

struct Rumble {
    float low, high, seconds;
};

// A phone's patterns as a pad's two motors feel them: impacts grow in weight, the notices are
// longer, and a selection is a faint tick on the high motor.
Rumble RumbleOf(const HapticRequest& r) {
    switch (r.kind) {
        case HapticRequest::Kind::Preset:
            switch (r.preset) {
                case HapticPreset::Selection:
                    return {0.0f, 0.25f, 0.03f};
                case HapticPreset::LightImpact:
                    return {0.2f, 0.3f, 0.05f};
                case HapticPreset::MediumImpact:
                    return {0.45f, 0.5f, 0.08f};
                case HapticPreset::HeavyImpact:
                    return {0.8f, 0.7f, 0.12f};
                case HapticPreset::Success:
                    return {0.3f, 0.6f, 0.15f};
                case HapticPreset::Warning:
                    return {0.5f, 0.5f, 0.2f};
                case HapticPreset::Failure:
                    return {0.9f, 0.6f, 0.3f};
                // Zero seconds keeps Append from calling the motor, so None is recorded and logged
                // but does not cut off a rumble already playing.
                case HapticPreset::None:
                    return {0, 0, 0};
            }
            return {0, 0, 0};
        case HapticRequest::Kind::Transient:
        case HapticRequest::Kind::ContinuousStart: {
            // Sharpness moves the weight from the low motor to the high one.
            const float low = r.intensity * (1 - 0.5f * r.sharpness);
            // With intensity 0.8, sharpness 0 gives low 0.8 and high 0.4, while sharpness 1 gives
            // low 0.4 and high 0.8. Inputs within 0..1 keep both motors within 0..1.
            const float high = r.intensity * (0.5f + 0.5f * r.sharpness);
            return {low, high, r.kind == HapticRequest::Kind::Transient ? 0.05f : r.duration};
        }
        // All zeros, yet Append still passes this on to the motor as the order to stop.
        case HapticRequest::Kind::ContinuousStop:
            return {0, 0, 0};
    }
    return {0, 0, 0};
}

// Each request passes through here. It is recorded whether or not a motor is set, and at
// kRecordCapacity the oldest entry makes room.
void Append(const HapticRequest& r) {
    auto& record = State().record;
    if (record.size() >= Haptics::kRecordCapacity) record.erase(record.begin());
    record.push_back(r);
    if (const Haptics::Motor& motor = State().motor) {
        const Rumble rumble = RumbleOf(r);
        // Nothing to play, but a stop still stops.
        if (rumble.seconds > 0 || r.kind == HapticRequest::Kind::ContinuousStop)
            motor(rumble.low, rumble.high, rumble.seconds);
    }
}
}  // namespace

void Haptics::Play(HapticPreset preset) {
    HapticRequest r;
    r.kind = HapticRequest::Kind::Preset;
    r.preset = preset;
    Append(r);
    DebugLog::Log(std::string("Haptic: ") + Name(preset));
}

void Haptics::Transient(float intensity, float sharpness) {
    HapticRequest r;
    r.kind = HapticRequest::Kind::Transient;
    r.intensity = Unit(intensity);
    r.sharpness = Unit(sharpness);
    Append(r);
    char line[96];
    std::snprintf(line, sizeof line, "Haptic: transient intensity %.2f sharpness %.2f", r.intensity,
                  r.sharpness);
    DebugLog::Log(line);
}

void Haptics::Continuous(float intensity, float sharpness, float duration) {
    HapticRequest r;
    r.kind = HapticRequest::Kind::ContinuousStart;
    r.intensity = Unit(intensity);
    r.sharpness = Unit(sharpness);
    // NaN and negative durations become 0; such a request is recorded and logged but never reaches
    // the motor.
    r.duration = std::isnan(duration) || duration < 0 ? 0 : duration;
    Append(r);
    char line[128];
    // The buffer holds even the longest float: 39 digits and two decimals bring the line to 97
    // characters.
    std::snprintf(line, sizeof line, "Haptic: continuous intensity %.2f sharpness %.2f for %.2f s",
                  r.intensity, r.sharpness, static_cast<double>(r.duration));
    DebugLog::Log(line);
}

void Haptics::StopContinuous() {
    HapticRequest r;
    r.kind = HapticRequest::Kind::ContinuousStop;
    Append(r);
    DebugLog::Log("Haptic: stop continuous");
}

// False unless a test sets the override. Continuous does not consult this, so a caller that cares
// must ask first.
bool Haptics::SupportsContinuous() {
    const auto& o = State().continuousOverride;
    return o ? *o : false;
}

// Refers to the live record, oldest first; a later request or ClearRecord changes what the caller
// sees.
const std::vector<HapticRequest>& Haptics::Record() {
    return State().record;
}
void Haptics::ClearRecord() {
    State().record.clear();
}
// An empty function disconnects the motor; requests are then only recorded and logged.
void Haptics::SetMotor(Motor motor) {
    State().motor = std::move(motor);
}
void Haptics::SetSupportsContinuousForTest(std::optional<bool> value) {
    State().continuousOverride = value;
}

const char* Haptics::Name(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection:
            return "Selection";
        case HapticPreset::Success:
            return "Success";
        case HapticPreset::Warning:
            return "Warning";
        case HapticPreset::Failure:
            return "Failure";
        case HapticPreset::LightImpact:
            return "LightImpact";
        case HapticPreset::MediumImpact:
            return "MediumImpact";
        case HapticPreset::HeavyImpact:
            return "HeavyImpact";
        case HapticPreset::None:
            return "None";
    }
    return "Failure";
}
