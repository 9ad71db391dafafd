// The load overlay, the screen message, and the coin burst, in game time.

#include "game/ui/overlays.h"
#include "dialog_fixture.h"
#include "platform/ui/text.h"

namespace {

// Objects go under the canvas that DialogTest provides, and RunSeconds advances game time, so the
// checks below depend on simulated seconds and not on wall time.
class OverlayTest : public DialogTest {
  protected:
    // Without a parent the object lands directly under the canvas. The transform is turned into a
    // RectTransform before it is returned, so callers can place and size it straight away.
    RectTransform& UiObject(const std::string& name, Transform* parent = nullptr) {
        SceneObject& o =
            engine.Scenes().Active().CreateObject(name, parent ? parent : &canvas->Object().GetTransform());
        RectTransform& r = o.UseTransform<RectTransform>();
        r.SetSizeDelta({100, 100});
        return r;
    }
};

TEST_F(OverlayTest, TheLoadOverlayIsTheCoresTransitionAndAHideWhileFadingInFadesOutFromWhereItIs) {
    RectTransform& overlay = UiObject("Overlay");
    overlay.Object().Attach<Image>();
    CanvasGroup& group = overlay.Object().Attach<CanvasGroup>();
    // The overlay starts as it looks after a finished fade-out: transparent, not interactable and
    // not live. Show has to undo all three.
    group.SetAlpha(0);
    group.SetInteractable(false);
    overlay.Object().SetLive(false);
    auto& transition = UiObject("Transition").Object().Attach<ScreenLoadTransition>();
    transition.canvasGroup = &group;
    // The hook is read only after one frame has run with the transition attached.
    engine.RunFrames(1);
    ASSERT_EQ(InterfaceHook<LoadTransition>::Get(), &transition);

    InterfaceHook<LoadTransition>::Get()->Show();
    // No frame runs between Show and these two checks, so the overlay must go live and block
    // touches within the call itself.
    EXPECT_TRUE(overlay.Object().LiveSelf());
    EXPECT_TRUE(group.BlocksTouches());
    RunSeconds(0.15);
    const float midway = group.Alpha();
    EXPECT_GT(midway, 0.2f);
    EXPECT_LT(midway, 1);
    EXPECT_FALSE(group.Interactable()) << "interactable only once faded in";
    // Hide comes 0.15 s into the fade-in, while alpha is still below 1. A fade-out that began at
    // full alpha would flash, which the comparison with midway would catch.
    transition.Hide();
    engine.RunFrames(1);
    EXPECT_LE(group.Alpha(), midway) << "fades out from where it stood";
    RunSeconds(0.2);
    EXPECT_FALSE(overlay.Object().LiveSelf());
    EXPECT_FALSE(group.BlocksTouches());
    EXPECT_FALSE(group.Interactable());

    transition.Show();
    // 0.35 s is enough for the whole fade-in, so the second Hide starts from full alpha.
    RunSeconds(0.35);
    EXPECT_FLOAT_EQ(group.Alpha(), 1);
    EXPECT_TRUE(group.Interactable());
    transition.Hide();
    RunSeconds(0.1);
    EXPECT_TRUE(overlay.Object().LiveSelf()) << "0.15 s to fade out";
    EXPECT_TRUE(group.BlocksTouches()) << "touches stay blocked while it fades out";
    // Now 0.2 s after Hide, past the 0.15 s fade-out.
    RunSeconds(0.1);
    EXPECT_FALSE(overlay.Object().LiveSelf());
}

TEST_F(OverlayTest, AScreenMessageFloatsUpFadesAndASecondOneRestartsIt) {
    // Has to stay ahead of the Attach below, as it covers the call made while no
    // ScreenTextAnimation exists.
    ScreenTextAnimation::Animate("nobody home", {0.5f, 0.5f});  // no instance: nothing happens
    RectTransform& r = UiObject("Message");
    Text& text = r.Object().Attach<Text>();
    auto& anim = r.Object().Attach<ScreenTextAnimation>();
    anim.messageText = &text;
    engine.RunFrames(1);
    EXPECT_FALSE(r.Object().LiveSelf()) << "hidden until a message comes";

    ScreenTextAnimation::Animate("You don't have keys!", {0.5f, 0.3f});
    EXPECT_EQ(text.GetText(), "You don't have keys!");
    const Vec2 start = r.AnchoredPosition();
    // The position is given as fractions of the canvas: 0.3 of its height becomes an anchored y of
    // 0.3 * Size().y.
    EXPECT_FLOAT_EQ(start.x, 0.5f * canvas->Size().x);
    EXPECT_FLOAT_EQ(start.y, 0.3f * canvas->Size().y);
    RunSeconds(2.0);
    EXPECT_GT(r.AnchoredPosition().y, start.y + 50);
    // At 2.0 s the text has risen by more than 50 but is still opaque, so the fade belongs to the
    // last part of the sequence.
    EXPECT_FLOAT_EQ(text.Alpha(), 1);
    ScreenTextAnimation::Animate("second", {0.5f, 0.5f});
    EXPECT_EQ(r.Object().GetTransform().LocalScale().x, 0) << "restarted";
    // This is 4.5 s after the first message, whose own sequence would have ended at 2.9 s and
    // hidden the object. The second is at 2.5 s, already fading but still live.
    RunSeconds(2.5);
    EXPECT_TRUE(r.Object().LiveSelf()) << "the first sequence no longer ends it";
    EXPECT_LT(text.Alpha(), 1);
    RunSeconds(0.5);
    EXPECT_FALSE(r.Object().LiveSelf()) << "done at 2.9 s";
}

TEST_F(OverlayTest, CoinsBurstOutAndLandOnTheTarget) {
    RectTransform& source = UiObject("Coins");
    auto& anim = source.Object().Attach<UICoinsAnimation>();
    // The 25 coins cap the burst: the amount of 40 below still uses 25, while an amount of 3 uses
    // three.
    for (int i = 0; i < 25; ++i) anim.coins.push_back(&UiObject("coin", &source).Object());
    RectTransform& target = UiObject("Target");
    target.SetAnchoredPosition({300, 700});
    engine.RunFrames(1);

    anim.Animate(target, 0, 400);
    EXPECT_FALSE(anim.LastSequence().IsActive()) << "nothing for an amount of 0";
    anim.Animate(target, 40, 400);
    // 25 coins: the last lands at 25 x 0.014 + 0.2 + 24 x 0.024 and has shrunk by 1.826 s.
    EXPECT_NEAR(anim.LastSequence().Duration(), 1.826f, 1e-4f);
    RunSeconds(1.0);
    RectTransform& last = static_cast<RectTransform&>(anim.coins.back()->GetTransform());
    EXPECT_GT(last.LocalScale().x, 0.5f) << "still on its way at 1 s";
    // 1.9 s in total, just past the 1.826 s at which the last coin is done.
    RunSeconds(0.9);
    for (const Ref<SceneObject>& c : anim.coins) {
        auto& r = static_cast<RectTransform&>(c->GetTransform());
        // Coin and target positions compare directly because the source keeps its default centred
        // place on the canvas, so an offset from its centre equals one from the canvas centre.
        EXPECT_NEAR(r.AnchoredPosition().x, 300, 1);
        EXPECT_NEAR(r.AnchoredPosition().y, 700, 1);
        EXPECT_FLOAT_EQ(r.LocalScale().x, 0);
        // A finished coin is shrunk to zero and stays live, and the next Animate call uses the
        // same objects again.
        EXPECT_TRUE(c->LiveSelf());
    }
    anim.Animate(target, 3, 100);
    // The same sum as for 25 coins, with n = 3: 0.042 + 0.7 + 0.048 + 0.2 = 0.99 s.
    EXPECT_NEAR(anim.LastSequence().Duration(), 3 * 0.014f + 0.7f + 2 * 0.024f + 0.2f, 1e-4f);
}

}  // namespace
