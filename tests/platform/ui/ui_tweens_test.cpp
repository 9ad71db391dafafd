/*
 * Tweens a panel's group, label, image, slider and rect together over engine frames and checks the
 * values they end on. Then it stops tweens early in two ways, by killing them by target and by
 * destroying the object they act on. The engine's tween list is the shared state that both ways
 * are judged by.
 */
#include "platform/ui/ui_tweens.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace {

using UiTweensTest = UiTest;

TEST_F(UiTweensTest, TweensReachTheirEndsAndStopWithTheirTargets) {
    Canvas& canvas = MakeCanvas();
    RectTransform& panel = Box(*canvas.Rect(), "panel", {400, 400});
    CanvasGroup& group = panel.Object().Attach<CanvasGroup>();
    Image& image = *panel.Object().Find<Image>();
    Slider& slider = panel.Object().Attach<Slider>();
    RectTransform& fill = Rect(panel, "fill", {0, 0}, {0, 1}, {0, 0});
    slider.SetFillRect(&fill);
    Text& label = Rect(panel, "label", {0, 0}, {1, 1}, {0, 0}).Object().Attach<Text>();

    UiTweens::FadeTo(group, 0.5f, 0.5f);
    UiTweens::FadeTo(label, 0, 0.5f);
    UiTweens::ColorTo(image, {1, 0, 0, 1}, 0.5f);
    UiTweens::ValueTo(slider, 0.75f, 0.5f);
    UiTweens::MoveAnchoredTo(panel, {100, -50}, 0.5f);
    UiTweens::ScaleTo(panel, {2, 2}, 0.5f);
    engine.RunFrames(40);
    EXPECT_FLOAT_EQ(group.Alpha(), 0.5f);
    EXPECT_FLOAT_EQ(label.Alpha(), 0);
    EXPECT_EQ(image.Color(), (Rgba{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(image.DrawnAlpha(), 0.5f) << "its group's alpha multiplies";
    EXPECT_FLOAT_EQ(slider.Value(), 0.75f);
    // The panel is 400 wide, the slider's value 0.75 makes the fill 300, and the panel's scale of
    // 2 makes that 600 in canvas units.
    EXPECT_EQ(fill.CanvasRect().size.x, 600) << "the fill spans three quarters of the scaled slider";
    EXPECT_EQ(panel.AnchoredPosition(), (Vec2{100, -50}));
    EXPECT_EQ(panel.LocalScale(), (Vec3{2, 2, 1}));

    UiTweens::FadeTo(group, 1, 1);
    engine.RunFrames(3);
    EXPECT_EQ(engine.Tweens().KillTweensOf(&group), 1) << "the group is the target";
    UiTweens::FadeTo(image, 0, 1);
    // The image's fade has barely begun here, so an empty tween list two frames later can't come
    // from the fade finishing.
    scene().Destroy(panel.Object());
    engine.RunFrames(2);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u) << "linked to the image's lifetime";
}

}  // namespace
