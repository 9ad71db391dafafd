/*
 * Lays the sky's gradient and the title on a canvas of their own and removes them once the main
 * scene can stand for itself. BuildStartupTitle makes the canvas, the bands, the shadow and the
 * title, then attaches the component that ends them. That component asks for its object to be kept
 * across loads, waits for the main scene to be the active one, and each frame from then on weighs
 * the load cover's opacity against a time limit before destroying the object.
 */
#include "content/look/startup_title.h"

#include <algorithm>

#include "content/content.h"
#include "content/look/palette.h"
#include "game/ui/overlays.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"

namespace {

// Above the game's screens (0) and dialogs (10), under the overlay canvas with the load cover (20).
constexpr int TITLE_CANVAS_ORDER = 15;
// Bands of the sky's gradient, drawn from the top down: one draw call however many.
constexpr int SKY_BANDS = 24;
constexpr Rgba TITLE_COLOR{1, 1, 1, 1};
constexpr Rgba TITLE_SHADOW = Rgba::Hex(0x1f5fa8);

// The anchors are fractions of the parent and the size delta is zero, so the rect is exactly that
// part of the parent at any screen size.
RectTransform& Stretched(Scene& scene, Transform& parent, const char* name, Vec2 min, Vec2 max) {
    SceneObject& obj = scene.CreateObject(name, &parent);
    RectTransform& rect = obj.UseTransform<RectTransform>();
    rect.SetAnchors(min, max);
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
    return rect;
}

// Title and shadow share this rect and these font settings, so they shrink to the same size and
// differ only in offset and colour.
Text& TitleText(Scene& scene, Transform& parent, const char* name, Vec2 offset, Rgba color) {
    RectTransform& rect = Stretched(scene, parent, name, {0, 0.55f}, {1, 0.75f});
    rect.SetAnchoredPosition(offset);
    Text& text = rect.Object().Attach<Text>();
    text.SetText("Upfloat");
    text.SetFont(Font::Display());
    text.SetFontSize(190);
    text.SetAlign(TextAlign::Center);
    text.SetVerticalAlign(TextVerticalAlign::Middle);
    text.SetShrinkToFit(true, 40);
    text.SetColor(color);
    text.SetTouchTarget(false);
    return text;
}

}  // namespace

void StartupTitle::OnCreate() {
    Engine::Current().Scenes().KeepAcrossLoads(Object());
}

void StartupTitle::OnFrame() {
    if (Engine::Current().Scenes().Active().Name() != kMainSceneName) return;
    // Negative means the wait has not begun. Real time is used so that slowed or paused game time
    // cannot hold the title up.
    if (mainSince < 0) mainSince = Time::RealTime();
    const ScreenLoadTransition* cover = ScreenLoadTransition::Instance.Get();
    const CanvasGroup* group = cover != nullptr ? cover->canvasGroup.Get() : nullptr;
    // A cover still fading in does not count, or the scene would show through it.
    const bool covered = group != nullptr && group->Object().LiveInTree() && group->Alpha() >= 1;
    if (covered || Time::RealTime() - mainSince > LONGEST) Object().GetScene().Destroy(Object());
}

void BuildStartupTitle(Scene& scene) {
    SceneObject& root = scene.CreateObject("StartupTitle");
    root.UseTransform<RectTransform>();
    root.Attach<Canvas>().SetSortOrder(TITLE_CANVAS_ORDER);
    Transform& at = root.GetTransform();
    // The sky as the course's camera draws it: the horizon's colour low, deepening upwards.
    const RenderSettings sky = LookSkySettings();
    // Band i ends at (i + 1) / 24, the very value band i + 1 starts from, so no gap opens between
    // them.
    for (int i = 0; i < SKY_BANDS; ++i) {
        const float low = static_cast<float>(i) / SKY_BANDS, high = static_cast<float>(i + 1) / SKY_BANDS;
        const float mid = (low + high) / 2;
        const float t = std::clamp((mid - sky.skyBlendFrom) / (sky.skyBlendTo - sky.skyBlendFrom), 0.0f, 1.0f);
        Image& band = Stretched(scene, at, "Sky", {0, low}, {1, high}).Object().Attach<Image>();
        band.SetColor(Rgba::Lerp(sky.skyColor, sky.skyTopColor, t));
        band.SetTouchTarget(false);
    }
    // Made before the title so that it lies under it, 6 units right and 8 down.
    TitleText(scene, at, "TitleShadow", {6, -8}, TITLE_SHADOW);
    TitleText(scene, at, "Title", {0, 0}, TITLE_COLOR);
    root.Attach<StartupTitle>();
}
