/*
 * Builds interface objects in layers: Rect creates a scene object and lays it out, Picture and
 * Label attach an image or a text to such a rect, and Button, Panel, Shine and Rays are put
 * together from those. No state is kept between calls; the builders return references to parts of
 * what the scene created, so a caller can go on adjusting them. Whatever comes from Picture or
 * Label has a RectTransform, because both go through Rect.
 */
#include "content/ui_builders.h"

#include "game/ui/buttons.h"
#include "game/ui/ui_animations.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite_atlas.h"
#include "platform/ui/text.h"

namespace UiBuild {

RectTransform& Rect(Scene& scene, Transform* parent, const std::string& name, const Place& place) {
    SceneObject& o = scene.CreateObject(name, parent);
    RectTransform& r = o.UseTransform<RectTransform>();
    r.SetAnchors(place.anchorMin, place.anchorMax);
    r.SetPivot(place.pivot);
    r.SetSizeDelta(place.size);
    r.SetAnchoredPosition(place.position);
    return r;
}

Image& Picture(Scene& scene, Transform* parent, const std::string& name, const std::string& sprite,
               Rgba color, const Place& place, bool touch) {
    RectTransform& r = Rect(scene, parent, name, place);
    Image& image = r.Object().Attach<Image>();
    // With an empty name the atlas is not searched and the image is left without a sprite, showing
    // its colour alone.
    if (!sprite.empty()) image.SetSprite(SpriteAtlas::Shared().Find(sprite));
    image.SetColor(color);
    image.SetTouchTarget(touch);
    return image;
}

Text& Label(Scene& scene, Transform* parent, const std::string& name, const std::string& text, float fontSize,
            Rgba color, const Place& place, TextAlign align) {
    RectTransform& r = Rect(scene, parent, name, place);
    Text& t = r.Object().Attach<Text>();
    t.SetFont(Font::Display());
    t.SetText(text);
    t.SetFontSize(fontSize);
    t.SetColor(color);
    t.SetAlign(align);
    t.SetVerticalAlign(TextVerticalAlign::Middle);
    // A long text may shrink to half the asked size: a label of 64 goes down to 32 at the least.
    t.SetShrinkToFit(true, fontSize * 0.5f);
    return t;
}

ButtonBase& Button(Scene& scene, Transform* parent, const std::string& name, const std::string& label,
                   Rgba color, const Place& place, std::function<void()> onClick, Text** labelOut) {
    Place p = place;
    // Only a rect whose vertical anchors coincide is raised, say from 90 to 150. Between separate
    // anchors size.y is an amount added to the parent's span, not a height, so it is left alone.
    if (p.anchorMin.y == p.anchorMax.y && p.size.y < THUMB) p.size.y = THUMB;
    RectTransform& root = Rect(scene, parent, name, p);
    // The root takes the touch over its whole rect; the visual inside it is what shrinks.
    Image& hit = root.Object().Attach<Image>();
    hit.SetColor({1, 1, 1, 0});
    ButtonBaseEventTrigger& trigger = root.Object().Attach<ButtonBaseEventTrigger>();
    if (onClick) trigger.Add(PointerKind::Up, std::move(onClick));
    Image& visual = Picture(scene, &root, "Visual", "button_rounded", color, Fill());
    // Stretched over the visual less 40 by 20, so a 400 x 150 button leaves its label 360 x 130,
    // centred.
    Text& text = Label(scene, &visual.Object().GetTransform(), "Label", label, 64, {1, 1, 1, 1},
                       Place{{0, 0}, {1, 1}, {-40, -20}, {0, 0}});
    if (labelOut) *labelOut = &text;
    ButtonBase& button = root.Object().Attach<ButtonBase>();
    button.gobToScale = &visual.Object();
    button.imageToGrey = &visual;
    return button;
}

ButtonBase& LinkButton(Scene& scene, Transform* parent, const std::string& name, const std::string& label,
                       Rgba color, const Place& place, std::function<void()> onClick, Text** labelOut) {
    Text* text = nullptr;
    // The transparent body colour hides the button's shape. The local pointer makes Button hand
    // back the label even when the caller passed no labelOut, since it has to be coloured below.
    ButtonBase& button = Button(scene, parent, name, label, {1, 1, 1, 0}, place, std::move(onClick), &text);
    // A link has no body to grey: it is its words.
    button.imageToGrey = nullptr;
    text->SetColor(color);
    if (labelOut) *labelOut = text;
    return button;
}

RectTransform& Shine(Scene& scene, Transform* look, Vec2 size) {
    // A look that already has a clip keeps it, so no second one is attached.
    if (look->Object().Find<RectClip>() == nullptr) look->Object().Attach<RectClip>();
    // It starts well left of the look and sweeps to the mirrored place: it crosses the look in
    // the middle of each loop and is out of sight for the rest, a pause between two shines.
    const float width = size.y * 0.7f;
    // For a 400 x 150 look the stripe is 105 wide and starts centred at -505, well outside the
    // left edge at -200. It is taller than the look, and the clip trims the excess.
    Image& stripe =
        Picture(scene, look, "Shine", "shine", {1, 1, 1, 0.8f},
                Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {width, size.y * 1.2f}, {-(size.x + width), 0}});
    stripe.Object().Attach<MaskButtonGlow>();
    // The cast holds because Picture made this object through Rect.
    return static_cast<RectTransform&>(stripe.Object().GetTransform());
}

RectTransform& Rays(Scene& scene, Transform* parent, const std::string& name, Vec2 position, float size,
                    Rgba color, float degreesPerSecond) {
    Image& rays = Picture(scene, parent, name, "rays", color,
                          Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {size, size}, position});
    rays.Object().Attach<GlowRotator>().speed = {0, 0, degreesPerSecond};
    return static_cast<RectTransform&>(rays.Object().GetTransform());
}

Image& Panel(Scene& scene, Transform* parent, const std::string& name, const Place& place, Rgba face,
             Rgba rim) {
    Image& frame = Picture(scene, parent, name, "panel_rounded", rim, place, true);
    // The negative size insets the face by the rim width on each side: 28 less in all, 14 at each
    // edge.
    Picture(scene, &frame.Object().GetTransform(), "Face", "panel_rounded", face,
            Place{{0, 0}, {1, 1}, {-2 * PANEL_RIM_WIDTH, -2 * PANEL_RIM_WIDTH}, {0, 0}});
    return frame;
}

void FitToScreenShape(SceneObject& panel) {
    // Sets this one ratio only; the scaler's other settings stay as they are.
    panel.Attach<AspectRatioScaler>().RATIO_19x5_9 = TALL_PHONE_PANEL_SCALE;
}

}  // namespace UiBuild
