#include "game/autoplay/play_styles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

using Kind = CourseFeature::Kind;

struct NamedStyle {
    PlayStyle style;
    const char* name;
};
constexpr std::array<NamedStyle, 5> STYLES{{{PlayStyle::Pilot, "pilot"},
                                            {PlayStyle::Greedy, "greedy"},
                                            {PlayStyle::Steady, "steady"},
                                            {PlayStyle::Noisy, "noisy"},
                                            {PlayStyle::Still, "still"}}};

// The character's body around its position (feet at y), and the heights a player reads as "at
// the character" when looking for a gem on screen.
constexpr float SEEN_BELOW = 1.5f, SEEN_ABOVE = 3.5f;
// A player steers a little past the finger's exact reach.
constexpr float REACH_SLACK = 0.5f;

}  // namespace

std::optional<PlayStyle> PlayStyleNamed(std::string_view name) {
    for (const NamedStyle& s : STYLES)
        if (name == s.name) return s.style;
    return std::nullopt;
}

const char* PlayStyleName(PlayStyle style) {
    for (const NamedStyle& s : STYLES)
        if (s.style == style) return s.name;
    return "?";
}

std::string PlayStyleNames() {
    std::string out;
    for (const NamedStyle& s : STYLES) {
        if (!out.empty()) out += ", ";
        out += s.name;
    }
    return out;
}

long long GateResult(const CourseFeature& gate, long long count) {
    const long long value = gate.value;
    switch (gate.op) {
        case 0:
            return count + value * count;
        case 1:
            return count + value;
        case 2:
            return std::max(0LL, count - value);
        default:
            return count;
    }
}

float NaiveSteering::SteerX(const std::vector<CourseFeature>& course, const PilotView& view) {
    return KeepOffPoles(course, view, Want(course, view));
}

float NaiveSteering::KeepOffPoles(const std::vector<CourseFeature>& course, const PilotView& view, float want) {
    const float z = view.position.z, y = view.position.y;
    const float lane = view.halfWidth;
    for (const CourseFeature& c : course) {
        if (c.kind != Kind::Pole) continue;
        if (c.box.max.z < z - BODY_HALF || c.box.min.z - z > POLE_LOOKAHEAD) continue;
        // Only what meets the character itself: a person watches the figure, not the balloons.
        if (c.box.min.y > y + BODY_ABOVE || c.box.max.y < y - BODY_BELOW) continue;
        const float poleX = c.box.Center().x;
        const float clear = (c.box.max.x - c.box.min.x) / 2 + BODY_HALF + POLE_ROOM;
        if (std::abs(want - poleX) >= clear) continue;
        // To the side the wish is on, unless the lane ends there.
        const float right = poleX + clear, left = poleX - clear;
        const bool goRight = want >= poleX ? right <= lane : left < -lane;
        want = goRight ? right : left;
    }
    return std::clamp(want, -lane, lane);
}

float NaiveSteering::Want(const std::vector<CourseFeature>& course, const PilotView& view) {
    if (!startCount) startCount = view.balloons;
    const float z = view.position.z;
    const float x = view.position.x;
    const float lane = view.halfWidth;

    // The nearest row of gates not yet passed: the gates at its depth.
    float rowZ = std::numeric_limits<float>::max();
    for (const CourseFeature& c : course)
        if (c.kind == Kind::Gate && c.box.max.z > z) rowZ = std::min(rowZ, c.box.min.z);

    if (taste == Taste::MostBalloons) {
        // Whatever comes first: the nearest gem (or the key) before that row, at the character's
        // height, that the finger can reach.
        const float speed = std::max(1.0f, view.grounded ? view.groundSpeed : view.airSpeed);
        for (const CourseFeature& c : course) {
            if (c.kind != Kind::Gem && c.kind != Kind::Key) continue;
            const float ahead = c.box.min.z - z;
            if (ahead < 0 || ahead > GEM_LOOKAHEAD || c.box.min.z >= rowZ) continue;
            if (c.box.max.y < view.position.y - SEEN_BELOW || c.box.min.y > view.position.y + SEEN_ABOVE)
                continue;
            const float across = c.box.Center().x;
            if (std::abs(across - x) > view.dragSpeed * ahead / speed + REACH_SLACK) continue;
            return std::clamp(across, -lane, lane);
        }
    }

    if (rowZ - z < GATE_LOOKAHEAD) {
        const CourseFeature* best = nullptr;
        long long bestScore = 0;
        for (const CourseFeature& c : course) {
            if (c.kind != Kind::Gate || c.box.max.z <= z || std::abs(c.box.min.z - rowZ) >= 0.5f) continue;
            const long long result = GateResult(c, view.balloons);
            // Higher is better for both: the most balloons, or the least way off the start.
            const long long score = taste == Taste::MostBalloons
                                        ? result
                                        : -std::llabs(result - static_cast<long long>(*startCount));
            const bool nearer =
                best != nullptr && std::abs(c.box.Center().x - x) < std::abs(best->box.Center().x - x);
            if (best == nullptr || score > bestScore || (score == bestScore && nearer)) {
                best = &c;
                bestScore = score;
            }
        }
        if (best != nullptr) return std::clamp(best->box.Center().x, -lane, lane);
    }

    return std::clamp(x, -lane, lane);
}

HumanHand::HumanHand(uint64_t seed) : state(seed ^ 0x68616e64ull) {}

void HumanHand::NewLevel() {
    wanted.clear();
    wobble = 0;
    last = -1;
}

double HumanHand::Uniform() {
    // splitmix64: a stream of the hand's own, so the game's random draws stay as they are.
    state += 0x9e3779b97f4a7c15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;  // (0, 1)
}

float HumanHand::Follow(float now, float want, float current) {
    while (!wanted.empty() && wanted.back().first > now) wanted.pop_back();
    wanted.emplace_back(now, want);
    // Keep the last wish at least REACTION old, and everything after it.
    while (wanted.size() > 1 && wanted[1].first <= now - REACTION) wanted.pop_front();

    if (last >= 0 && now > last) {
        // A slow drift around the wish (mean-reverting, WOBBLE spread whatever the frame rate).
        const double keep = std::exp(-(now - last) / WOBBLE_TIME);
        const double gauss =
            std::sqrt(-2 * std::log(Uniform())) * std::cos(2 * 3.14159265358979323846 * Uniform());
        wobble = static_cast<float>(keep * wobble + WOBBLE * std::sqrt(1 - keep * keep) * gauss);
    }
    if (last < 0 || now > last) last = now;

    const bool seen = wanted.front().first <= now - REACTION;
    return (seen ? wanted.front().second : current) + wobble;
}
