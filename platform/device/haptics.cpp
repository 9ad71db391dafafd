/*
 * Records haptic requests and logs each one, without driving any hardware. Each request method
 * fills a HapticRequest, cleans its numbers, appends it to a bounded shared record and then writes
 * a log line. The record is filled even while the debug log is switched off. SupportsContinuous
 * does not gate anything here: Continuous records its request whatever that answer is.
 */
#include "platform/device/haptics.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/device/debug_log.h"

namespace {
struct HapticsState {
    std::vector<HapticRequest> record;
    // Has a value only while a test overrides the answer; nullopt means the desktop default.
    std::optional<bool> continuousOverride;
};
HapticsState& State() {
    static HapticsState state;
    return state;
}

float Unit(float v) {
    // NaN would fail both comparisons below and slip through, so it is caught first.
    if (std::isnan(v)) return 0;
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

void Append(const HapticRequest& r) {
    auto& record = State().record;
    // Drops the oldest request to make room, so the record stays within kRecordCapacity.
    if (record.size() >= Haptics::kRecordCapacity) record.erase(record.begin());
    record.push_back(r);
}
}  // namespace

void Haptics::Play(HapticPreset preset) {
    HapticRequest r;
    // Intensity, sharpness and duration keep their default of 0, so two requests for the same
    // preset compare equal.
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
    // Prints the clamped values, so the log matches the record: an intensity of 1.7 appears as
    // 1.00.
    std::snprintf(line, sizeof line, "Haptic: transient intensity %.2f sharpness %.2f", r.intensity,
                  r.sharpness);
    DebugLog::Log(line);
}

void Haptics::Continuous(float intensity, float sharpness, float duration) {
    HapticRequest r;
    r.kind = HapticRequest::Kind::ContinuousStart;
    r.intensity = Unit(intensity);
    r.sharpness = Unit(sharpness);
    // There is no upper limit: only NaN and negative values become 0.
    r.duration = std::isnan(duration) || duration < 0 ? 0 : duration;
    Append(r);
    // Leaves room for a huge duration: the largest float takes 42 characters with %.2f.
    char line[128];
    std::snprintf(line, sizeof line, "Haptic: continuous intensity %.2f sharpness %.2f for %.2f s",
                  r.intensity, r.sharpness, static_cast<double>(r.duration));
    DebugLog::Log(line);
}

void Haptics::StopContinuous() {
    HapticRequest r;
    // Recorded even when no continuous request came before it; starts and stops are not paired
    // here.
    r.kind = HapticRequest::Kind::ContinuousStop;
    Append(r);
    DebugLog::Log("Haptic: stop continuous");
}

bool Haptics::SupportsContinuous() {
    const auto& o = State().continuousOverride;
    // Tests for presence first, so an override of false is told apart from no override.
    return o ? *o : false;
}

// Refers to the live record, so later requests and ClearRecord change what the caller sees; copy
// it to keep a snapshot.
const std::vector<HapticRequest>& Haptics::Record() {
    return State().record;
}
void Haptics::ClearRecord() {
    State().record.clear();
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
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Failure";
}
