#pragma once
// Small builders for interface layout in canvas units (the reference canvas is 1080 x 1920,
// portrait): rects, images from the sprite atlas, labels and touch buttons. Buttons are at
// least THUMB units high so a thumb finds them.

#include <functional>
#include <string>

#include "platform/core/vec.h"
#include "platform/ui/text_layout.h"

class ButtonBase;
class Image;
class RectTransform;
class Scene;
class SceneObject;
class Text;
class Transform;

namespace UiBuild {

/// The smallest height of a touch button, canvas units (about 9 mm on a phone).
inline constexpr float THUMB = 150;

/// Placement of a rect in its parent: anchors, size beyond them, position of the pivot.
struct Place {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 position{0, 0};
    Vec2 pivot{0.5f, 0.5f};
};
/// Centred at position (from the parent's centre) with a size.
inline Place At(Vec2 position, Vec2 size) {
    return Place{{0.5f, 0.5f}, {0.5f, 0.5f}, size, position};
}
/// Stretched over the whole parent.
inline Place Fill() {
    return Place{{0, 0}, {1, 1}, {0, 0}, {0, 0}};
}
/// Anchored to a point of the parent (0..1 each way), placed from there.
inline Place Anchored(Vec2 anchor, Vec2 position, Vec2 size) {
    return Place{anchor, anchor, size, position};
}

RectTransform& Rect(Scene& scene, Transform* parent, const std::string& name, const Place& place);
/// An image; sprite "" is a plain colour. touch: whether it takes touches.
Image& Picture(Scene& scene, Transform* parent, const std::string& name, const std::string& sprite,
               Rgba color, const Place& place, bool touch = false);
Text& Label(Scene& scene, Transform* parent, const std::string& name, const std::string& text, float fontSize,
            Rgba color, const Place& place, TextAlign align = TextAlign::Center);
/// A rounded button with a label: the root takes the touches, its "Visual" child shrinks while
/// pressed. onClick runs on each accepted click (a release on the button).
ButtonBase& Button(Scene& scene, Transform* parent, const std::string& name, const std::string& label,
                   Rgba color, const Place& place, std::function<void()> onClick, Text** labelOut = nullptr);

/// A decline as a plain text link in color: the same touch rect as a button, no body.
ButtonBase& LinkButton(Scene& scene, Transform* parent, const std::string& name, const std::string& label,
                       Rgba color, const Place& place, std::function<void()> onClick,
                       Text** labelOut = nullptr);

/// A dialog's panel: a rounded face on a rim of PANEL_RIM_WIDTH; the frame (returned) takes
/// the touches and its first child "Face" is drawn before anything added to it.
Image& Panel(Scene& scene, Transform* parent, const std::string& name, const Place& place, Rgba face,
             Rgba rim);
inline constexpr float PANEL_RIM_WIDTH = 14;

/// A shine that sweeps across a button's look again and again (MaskButtonGlow), kept inside it
/// by a RectClip on look. size: the look's size in canvas units.
RectTransform& Shine(Scene& scene, Transform* look, Vec2 size);
/// Soft rays that turn behind a reward (GlowRotator), degrees a second about z.
RectTransform& Rays(Scene& scene, Transform* parent, const std::string& name, Vec2 position, float size,
                    Rgba color, float degreesPerSecond);

/// A dialog's panel grows a little on the tall phones, whose canvas has height to spare
/// (AspectRatioScaler); on other shapes the canvas is only as tall as the layout and the panel
/// keeps its size.
void FitToScreenShape(SceneObject& panel);
inline constexpr float TALL_PHONE_PANEL_SCALE = 1.08f;

}  // namespace UiBuild
