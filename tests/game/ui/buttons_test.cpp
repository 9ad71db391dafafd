// The touch button's filters and press feedback, through real touches on a real button.

#include "dialog_fixture.h"
#include "game/gameplay/controls.h"

namespace {

// Puts one 400 by 200 button in the middle of the dialog canvas, so a touch at (540, 960), the
// centre of the 1080 by 1920 test screen, hits it. Handlers write into the inherited journal, and
// the tests read that, the button's down state and the scale of its visual child.
class ButtonTest : public DialogTest {
  protected:
    ButtonTest() {
        Scene& s = engine.Scenes().Active();
        SceneObject& o = s.CreateObject("Button", &canvas->Object().GetTransform());
        RectTransform& r = o.UseTransform<RectTransform>();
        r.SetSizeDelta({400, 200});
        o.Attach<Image>();
        trigger = &o.Attach<ButtonBaseEventTrigger>();
        trigger->Add(PointerKind::Up, [this] { journal.push_back("click"); });
        SceneObject& visual = s.CreateObject("Visual", &r);
        visual.UseTransform<RectTransform>();
        button = &o.Attach<ButtonBase>();
        button->gobToScale = &visual;
        // Records whether the button still counts as down while the Up handlers run, which is how
        // a test tells that clicks are handled before the release.
        trigger->Add(PointerKind::Up, [this] {
            journal.push_back(button->IsDown() ? "handler before release" : "handler after release");
        });
        controls = &s.CreateObject("Controls").Attach<Controls>();
        engine.RunFrames(1);
        RunSeconds(0.5);  // past the first 200 ms, which swallow the first click
    }
    float VisualScale() const { return button->gobToScale->GetTransform().LocalScale().x; }
    // The second Up handler writes to the journal too, so its size would not be the number of
    // clicks.
    int Clicks() const { return static_cast<int>(std::count(journal.begin(), journal.end(), "click")); }
    void Tap(double holdSeconds = 0.05) {
        script->Press(540, 960).WaitSeconds(holdSeconds).Release();
        // Two frames beyond the hold give the scripted release time to arrive before Tap returns.
        RunSeconds(holdSeconds + 2 * (1.0 / 60));
    }

    ButtonBaseEventTrigger* trigger = nullptr;
    ButtonBase* button = nullptr;
    Controls* controls = nullptr;
};

TEST_F(ButtonTest, ClicksCloserThan200MsOfGameTimeCountAsOne) {
    struct Case {
        double gap;  // seconds of game time between the two taps
        float timeScale;
        int clicks;
    };
    const Case cases[] = {{0.15, 1, 1},
                          {0.25, 1, 2},
                          {0.5, 1, 2},
                          // At time scale 5, 0.05 s of real time are 250 ms of game time.
                          {0.05, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        journal.clear();
        Time::SetTimeScale(c.timeScale);
        // The releases lie about one frame further apart than the gap: 0.15 s + 1/60 s is 0.167 s,
        // still under the 0.2 s spacing, while 0.25 s is over it.
        script->Press(540, 960)
            .WaitFrames(1)
            .Release()
            .WaitSeconds(c.gap)
            .Press(540, 960)
            .WaitFrames(1)
            .Release();
        // RunSeconds counts game time but the script waits in real time, hence the factor: (0.05 +
        // 0.2) * 5 = 1.25 game seconds cover 0.25 real ones.
        RunSeconds((c.gap + 0.2) * c.timeScale);
        Time::SetTimeScale(1);
        EXPECT_EQ(Clicks(), c.clicks);
        // Carries the next case's first tap past the spacing, so that a click from this case
        // cannot swallow it.
        RunSeconds(0.5);
    }
}

TEST_F(DialogTest, TheFirstClickOfAButtonBeforeTwoTenthsOfASecondOfGameTimeIsIgnored) {
    // previousClickTime starts at 0, so a click at a game time below 0.2 s is inside the spacing.
    ASSERT_LT(Time::GameTime(), 0.05f);
    // Built on DialogTest because the ButtonTest constructor has already run past the first 0.2 s.
    // The first release here comes within a few frames and is dropped; the second, 0.3 s later, is
    // the one click counted.
    SceneObject& o = engine.Scenes().Active().CreateObject("Button", &canvas->Object().GetTransform());
    o.UseTransform<RectTransform>().SetSizeDelta({400, 200});
    o.Attach<Image>();
    int clicks = 0;
    o.Attach<ButtonBaseEventTrigger>().Add(PointerKind::Up, [&] { ++clicks; });
    script->Press(540, 960).WaitFrames(1).Release().WaitSeconds(0.3).Press(540, 960).WaitFrames(1).Release();
    RunSeconds(0.5);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, PressShrinksTheVisualAndAClickRunsTheHandlerBeforeTheRelease) {
    script->Press(540, 960);
    RunSeconds(0.2);
    EXPECT_TRUE(button->IsDown());
    EXPECT_FLOAT_EQ(VisualScale(), 0.9f);
    EXPECT_FLOAT_EQ(button->gobToScale->GetTransform().LocalScale().z, 1) << "z is left alone";
    script->Release();
    RunSeconds(0.2);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "handler before release"), journal.end());
    EXPECT_FALSE(button->IsDown());
    EXPECT_FLOAT_EQ(VisualScale(), 1);
}

TEST_F(ButtonTest, SlidingOffAndReleasingIsACancelThatSnapsTheVisualBack) {
    int canceled = 0;
    trigger->pointerUpCanceled.push_back([&] { ++canceled; });
    // The point (100, 100) lies outside the button. Leaving and then releasing there must give one
    // cancel in total and no Up.
    script->Press(540, 960).WaitSeconds(0.2).MoveTo(100, 100).WaitFrames(1).Release();
    RunSeconds(0.4);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(canceled, 1);
    EXPECT_FALSE(button->IsDown());
    EXPECT_FLOAT_EQ(VisualScale(), 1) << "snaps back at once";
}

TEST_F(ButtonTest, ADisabledButtonNeitherShrinksNorClicks) {
    button->ButtonEnabled(false);
    script->Press(540, 960);
    RunSeconds(0.2);
    EXPECT_FALSE(button->IsDown());
    EXPECT_FLOAT_EQ(VisualScale(), 1);
    script->Release();
    RunSeconds(0.1);
    EXPECT_EQ(Clicks(), 0);
    button->ButtonEnabled(true);
    // This release follows the refused one by less than 0.2 s and still counts, so a click on a
    // disabled button does not start the spacing.
    Tap();
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(ButtonTest, LockedInputIgnoresPressLeaveAndRelease) {
    // The lock has to be set before the press. The touch then leaves the button and returns, so
    // without the lock the leave would have marked the event as canceled.
    controls->InputLocked = true;
    script->Press(540, 960)
        .WaitFrames(2)
        .MoveTo(100, 100)
        .WaitFrames(2)
        .MoveTo(540, 960)
        .WaitFrames(1)
        .Release();
    RunSeconds(0.3);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_FALSE(trigger->EventCanceled) << "the leave was ignored too";
    EXPECT_FLOAT_EQ(VisualScale(), 1);
}

TEST_F(ButtonTest, APressDuringTheGrowBackJumpsToFullSizeFirst) {
    Tap();
    RunSeconds(0.3);
    script->Press(540, 960).WaitFrames(1).Release().WaitFrames(2).Press(540, 960);
    engine.RunFrames(3);
    // The grow-back was cut short by the second press, which started from full size.
    const float afterPress = VisualScale();
    EXPECT_LT(afterPress, 1);
    EXPECT_GT(afterPress, 0.9f);
    // The last press is still held, so the visual settles at 0.9 and does not grow back until the
    // release below.
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(VisualScale(), 0.9f);
    script->Release();
    RunSeconds(0.2);
}

TEST_F(ButtonTest, AReleaseTheTriggerRefusedStillLetsTheVisualGo) {
    Tap();
    // The second release falls inside the click spacing; the end of the touch releases the visual.
    script->Press(540, 960).WaitFrames(1).Release();
    RunSeconds(0.05);
    RunSeconds(0.2);
    // Tap gave the one click. The later release is refused as a click, yet the button must not
    // stay down or small.
    EXPECT_EQ(Clicks(), 1);
    EXPECT_FALSE(button->IsDown());
    EXPECT_FLOAT_EQ(VisualScale(), 1);
}

}  // namespace
