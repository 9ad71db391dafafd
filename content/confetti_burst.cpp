/*
 * Plays a confetti burst whose whole picture is a function of the time since it was enabled.
 * Enabling rewinds the clock, each frame advances it, and both then redraw flash and pieces from
 * their start values, so no error builds up between frames and a replay needs no reset of
 * positions. The builder fills in the flash and the piece list that the drawing step reads.
 */
#include "content/confetti_burst.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/ui_builders.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace {

// A fixed spread in 0..1 for piece i and a salt: the same every run.
float Spread(int i, int salt) {
    const float v = std::sin(static_cast<float>(i * 12.9898 + salt * 78.233)) * 43758.5453f;
    // Taking off the floor lifts negative values into range too: -3.25 gives 0.75.
    return v - std::floor(v);
}

}  // namespace

void ConfettiBurst::OnEnable() {
    age = 0;
    Place();
}

void ConfettiBurst::OnFrame() {
    // The test comes before the step, so the frame that crosses FLIGHT_TIME still draws once, with
    // t capped there and the pieces at alpha 0.
    if (age > FLIGHT_TIME) return;
    age += Time::DeltaTime();
    Place();
}

void ConfettiBurst::Place() {
    const float t = std::min(age, FLIGHT_TIME);
    if (Image* f = flash.Get()) {
        const float k = std::clamp(t / FLASH_TIME, 0.0f, 1.0f);
        const float scale = 0.3f + 1.2f * k;
        f->GetTransform().SetLocalScale({scale, scale, 1});
        Rgba c = f->Color();
        c.a = 1 - k;
        f->SetColor(c);
    }
    // The pieces slow in the air, so they open out quickly and then drift down.
    const float drag = 2.2f;
    // The integral of exp(-drag * t) levels off at 1 / 2.2, so a start speed of 900 carries a
    // piece at most about 409 units, gravity aside.
    const float travelled = (1 - std::exp(-drag * t)) / drag;
    // Full until 1.3 s, then falling evenly to 0 at 1.8 s.
    const float fade = std::clamp((FLIGHT_TIME - t) / 0.5f, 0.0f, 1.0f);
    for (const Piece& p : pieces) {
        Image* image = p.image.Get();
        if (image == nullptr) continue;
        auto& rect = static_cast<RectTransform&>(image->GetTransform());
        rect.SetAnchoredPosition(
            {p.velocity.x * travelled, p.velocity.y * travelled - 0.5f * GRAVITY * 0.35f * t * t});
        rect.SetLocalEulerAngles({0, 0, p.spin * t});
        Rgba c = image->Color();
        c.a = fade;
        image->SetColor(c);
    }
}

ConfettiBurst& BuildConfettiBurst(Scene& scene, Transform& parent, int count,
                                  const std::vector<Rgba>& colours, float flashSize) {
    using namespace UiBuild;
    RectTransform& root = Rect(scene, &parent, "Burst", At({0, 0}, {10, 10}));
    ConfettiBurst& burst = root.Object().Attach<ConfettiBurst>();
    burst.flash =
        &Picture(scene, &root, "Flash", "glow", {1, 0.95f, 0.7f, 1}, At({0, 0}, {flashSize, flashSize}));
    // A count of 0 skips the loop, and with it the division by count.
    for (int i = 0; i < count; ++i) {
        // Every way round, more of them upwards; faster ones further out.
        const float angle =
            6.2831853f * (static_cast<float>(i) + 0.5f * Spread(i, 1)) / static_cast<float>(count);
        const float speed = 900 + 900 * Spread(i, 2);
        const Vec2 velocity{std::cos(angle) * speed * 1.2f, std::sin(angle) * speed + 500};
        const Rgba colour =
            colours.empty() ? Rgba{1, 1, 1, 1} : colours[static_cast<size_t>(i) % colours.size()];
        const bool strip = i % 3 == 0;
        Image& piece =
            Picture(scene, &root, "Piece", "", colour, At({0, 0}, strip ? Vec2{12, 34} : Vec2{24, 18}));
        burst.pieces.push_back({&piece, velocity, (i % 2 == 0 ? 1.0f : -1.0f) * (300 + 400 * Spread(i, 3))});
    }
    return burst;
}
