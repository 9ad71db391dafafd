// The dialog base and the dialog manager in game time: the show and hide timelines, the queue,
// the backdrop and the back key.

#include <algorithm>
#include <cmath>

#include "dialog_fixture.h"

namespace {

// One frame at 60 per second. Events are noticed only at frame steps, so the time checks allow a
// frame or two around the nominal value.
constexpr double kFrame = 1.0 / 60;

TEST_F(DialogTest, TimingsOfTheShowAndHideTimelines) {
    struct Case {
        const char* what;
        TestDialogSetup spec;
        double inEnds;  // seconds after the request
        double closes;  // seconds after Hide(false)
    };
    const Case cases[] = {
        {"defaults: fade in and out over 0.2 s", {}, 0.2, 0.2},
        {"an out time of 0.01 s", {DialogAnimationType::FADE, 0.2f, 0.01f}, 0.2, 0.01},
        {"slide from the bottom", {DialogAnimationType::MOVE_BOT, 0.5f, 0.3f}, 0.5, 0.3},
        {"instant and scale", {DialogAnimationType::INSTANT_AND_SCALE, 0.2f, 0.2f}, 0.2, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TimeOf would otherwise find "A in ended" from the previous case and return at once.
        journal.clear();
        TestDialog* d = Make("A", c.spec);
        ASSERT_NE(d, nullptr);
        const double requested = Time::GameTimePrecise();
        d->RequestShow();
        EXPECT_TRUE(mgr->AreThereActiveDialogs());
        EXPECT_TRUE(d->IsActive());
        const double inEnded = TimeOf("A in ended");
        EXPECT_NEAR(inEnded - requested, c.inEnds, 2 * kFrame);
        EXPECT_TRUE(d->canvasGroup()->Interactable());
        EXPECT_TRUE(d->canvasGroup()->BlocksTouches());
        EXPECT_TRUE(d->BackButtonHideAvailable());

        // The manager destroys the dialog once it has closed, which leaves d dangling. The Ref
        // turns false instead, so it is what the test may read after the close.
        const Ref<TestDialog> ref = d;
        const double hidden = Time::GameTimePrecise();
        d->Hide(false);
        // Closing by the back key is refused from the moment hiding starts, not only once the
        // dialog is gone.
        EXPECT_FALSE(d->BackButtonHideAvailable());
        const double closed = TimeOf("A out ended");
        EXPECT_NEAR(closed - hidden, c.closes, 2 * kFrame);
        EXPECT_FALSE(mgr->AreThereActiveDialogs()) << "false from the start of the backdrop's fade";
        // The destruction is carried out by the next frame, so one has to run before the Ref is
        // checked.
        engine.RunFrames(1);
        EXPECT_FALSE(ref) << "the manager destroys a closed dialog";
    }
}

TEST_F(DialogTest, FadeRisesWithAnExponentialEaseAndIsNotInteractableWhileComingIn) {
    TestDialog* d = Make("A");
    EXPECT_EQ(d->canvasGroup()->Alpha(), 0) << "a fading dialog starts invisible";
    d->RequestShow();
    RunSeconds(0.05);
    EXPECT_FALSE(d->canvasGroup()->Interactable());
    // A dialog coming in already stops touches from reaching what lies behind it, though its own
    // controls do not react yet.
    EXPECT_TRUE(d->canvasGroup()->BlocksTouches());
    // Exponential ease-out: a quarter of the way in, far more than a quarter of the alpha.
    EXPECT_GT(d->canvasGroup()->Alpha(), 0.5f);
    RunSeconds(0.3);
    EXPECT_FLOAT_EQ(d->canvasGroup()->Alpha(), 1);
    d->Hide(false);
    RunSeconds(0.05);
    EXPECT_LT(d->canvasGroup()->Alpha(), 1);
    // At 0.05 s of 0.2 s a common exponential ease-in, 2^(10(t - 1)), has covered only about 0.6
    // percent, so alpha is still near 0.99. The matching ease-out above is at about 0.82 after the
    // same time.
    EXPECT_GT(d->canvasGroup()->Alpha(), 0.9f) << "exponential ease-in leaves slowly";
    EXPECT_FALSE(d->canvasGroup()->Interactable());
}

TEST_F(DialogTest, InstantAndScaleStepsAtTheirFactorsOfTheInTime) {
    TestDialog* d = Make("A", {DialogAnimationType::INSTANT_AND_SCALE, 0.2f, 0.2f});
    // This type does not fade, so it is fully opaque even before it is shown.
    EXPECT_EQ(d->canvasGroup()->Alpha(), 1);
    d->RequestShow();
    // Start values outside the expected scales make the test fail if one of the windows below gets
    // no sample.
    float peak = 0, low = 2;
    const double start = Time::GameTimePrecise();
    while (Time::GameTimePrecise() - start < 0.25) {
        engine.RunFrames(1);
        const float s = d->thisRectTransform()->LocalScale().x;
        const double t = Time::GameTimePrecise() - start;
        // With an in time of 0.2 s the first step ends at 0.066 s and the second at 0.132 s, a
        // factor of 0.33 each. Both windows are shifted by one frame, so the peak is not cut off
        // and does not leak into the search for the low.
        if (t < 0.066 + kFrame) peak = std::max(peak, s);
        if (t > 0.066 + kFrame && t < 0.132 + kFrame) low = std::min(low, s);
    }
    EXPECT_NEAR(peak, 1.02f, 0.004f) << "grows to 1.02 in the first step";
    EXPECT_NEAR(low, 0.99f, 0.004f) << "then shrinks to 0.99";
    EXPECT_FLOAT_EQ(d->thisRectTransform()->LocalScale().x, 1);
    d->Hide(false);
    // Halfway through the out time of 0.2 s, so the dialog still exists and can be read.
    RunSeconds(0.1);
    EXPECT_GT(d->thisRectTransform()->LocalScale().x, 1) << "grows as it closes";
}

TEST_F(DialogTest, SlidingDialogsEnterAndLeaveFromTheirEdges) {
    struct Case {
        DialogAnimationType type;
        Vec2 from, to;  // percent of the canvas
    };
    const Case cases[] = {
        {DialogAnimationType::MOVE_BOT, {50, -50}, {50, -50}},
        {DialogAnimationType::MOVE_FROM_LEFT, {-50, 50}, {150, 50}},
        {DialogAnimationType::MOVE_FROM_TOP, {50, 150}, {50, -50}},
    };
    const Vec2 size = canvas->Size();
    auto at = [&](Vec2 percent) {
        // Turns percent of the canvas into an offset from its centre: (50, 50) gives (0, 0), and x
        // = -50 gives (-50 - 50) / 100 = -1, one whole canvas width to the left. MOVE_BOT leaves
        // by the edge it came from, the other two by the opposite one.
        return Vec2{(percent.x - 50) / 100 * size.x, (percent.y - 50) / 100 * size.y};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TestDialog* d = Make("A", {c.type, 0.2f, 0.2f});
        // The starting place is set before the dialog is requested, so it does not flash at the
        // centre first.
        EXPECT_EQ(d->HidingPosition().x, at(c.from).x);
        EXPECT_EQ(d->HidingPosition().y, at(c.from).y);
        d->RequestShow();
        engine.RunFrames(1);
        const Vec2 early = d->thisRectTransform()->AnchoredPosition();
        EXPECT_GT(std::abs(early.x) + std::abs(early.y), 100) << "starts off centre";
        RunSeconds(0.3);
        EXPECT_EQ(d->thisRectTransform()->AnchoredPosition(), Vec2(0, 0)) << "shown at the centre";
        d->Hide(false);
        const Ref<TestDialog> alive = d;
        RunSeconds(0.15);
        ASSERT_TRUE(alive) << "still leaving";
        // Exponential ease-in: well on its way towards the target edge, not there yet.
        const Vec2 leaving = d->thisRectTransform()->AnchoredPosition();
        const Vec2 target = at(c.to);
        // Projects the position onto the line from the centre to the target: 0 is the centre and 1
        // the target. One formula serves horizontal and vertical slides. At 0.15 s of 0.2 s a
        // common exponential ease-in stands near 0.18, inside the bounds below.
        const float along =
            (leaving.x * target.x + leaving.y * target.y) / (target.x * target.x + target.y * target.y);
        EXPECT_GT(along, 0.05f);
        EXPECT_LT(along, 1.0f);
        // Together with the 0.15 s above this passes the out time, so the next case starts with no
        // dialog shown.
        RunSeconds(0.1);
    }
}

TEST_F(DialogTest, TheQueueShowsOneDialogAtATimeInRequestOrder) {
    TestDialog* a = Make("A");
    TestDialog* b = Make("B");
    a->RequestShow();
    b->RequestShow();
    EXPECT_FALSE(b->Object().LiveSelf()) << "B waits, inactive";
    // The shown dialog is no longer in the queue, so two requests leave a count of one.
    EXPECT_EQ(mgr->QueuedCount(), 1u);
    RunSeconds(0.3);
    const Ref<TestDialog> aRef = a;
    a->Hide(false);
    // Nothing of B happens before A's out animation has ended.
    TimeOf("B in started");
    // Taken only after the last frames have run, because a line added to the journal may
    // invalidate iterators into it. Their order is the order of the events.
    const auto aEnded = std::find(journal.begin(), journal.end(), "A out ended");
    const auto bStarted = std::find(journal.begin(), journal.end(), "B in started");
    ASSERT_NE(aEnded, journal.end());
    // If B had not started, bStarted would be the end of the journal and the order check below
    // would pass for the wrong reason.
    ASSERT_NE(bStarted, journal.end());
    EXPECT_LT(aEnded, bStarted);
    EXPECT_FALSE(aRef) << "A is gone before B shows";
    EXPECT_TRUE(mgr->AreThereActiveDialogs());
    EXPECT_EQ(mgr->currentDialog(), b);
}

TEST_F(DialogTest, ADialogRequestedWhileTheShownOneLeavesFollowsWithNoIdleMoment) {
    TestDialog* a = Make("A");
    a->RequestShow();
    RunSeconds(0.3);
    a->Hide(false);
    // A is 0.05 s into its 0.2 s out animation, so B is requested while the manager is busy
    // closing.
    RunSeconds(0.05);
    TestDialog* b = Make("B");
    b->RequestShow();
    bool idle = false;
    engine.RunUntil(
        [&] {
            // Checked on every frame and never reset, so a single idle frame between the dialogs
            // is enough to fail the test.
            idle = idle || !mgr->AreThereActiveDialogs();
            return b->IsActive();
        },
        600);
    // The run also stops at its limit of 600 frames, so reaching this line does not prove that B
    // was shown.
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(idle);
}

TEST_F(DialogTest, HideImmediatelyClosesAndShowsTheNextBeforeItReturns) {
    TestDialog* a = Make("A");
    TestDialog* b = Make("B");
    a->RequestShow();
    b->RequestShow();
    RunSeconds(0.1);  // still coming in
    // No frame runs after this call, so the checks below see only what happened inside it. That is
    // also why a may still be read: a closed dialog is destroyed by a later frame.
    a->Hide(true);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "A out ended"), journal.end());
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(b->IsActive());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "A in ended"), journal.end())
        << "hiding during the in animation ends its timeline";

    // Hiding a closed dialog again takes nothing more from the queue.
    TestDialog* c = Make("C");
    // C waits behind the shown B. If the second Hide on A ran the closing steps again, C would be
    // pulled from the queue.
    c->RequestShow();
    a->Hide(true);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A out ended"), 1);
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(mgr->QueuedCount(), 1u);
}

TEST_F(DialogTest, ShowImmediatelyEndsTheInAnimationOnlyWhileItPlays) {
    TestDialog* d = Make("A", {DialogAnimationType::FADE, 1.0f, 0.2f});
    d->ShowImmediatelyIfShowing();  // not shown yet: nothing
    EXPECT_TRUE(journal.empty());
    d->RequestShow();
    RunSeconds(0.1);
    d->ShowImmediatelyIfShowing();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A in ended"), 1);
    EXPECT_TRUE(d->canvasGroup()->Interactable());
    // Passes the 1.0 s at which the in animation would have ended by itself, to show that the
    // shortened timeline does not report its end a second time.
    RunSeconds(1.2);
    d->ShowImmediatelyIfShowing();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "A in ended"), 1) << "the in animation ran once";
}

TEST_F(DialogTest, AWaitingDialogDestroyedMeanwhileIsSkipped) {
    TestDialog* a = Make("A");
    TestDialog* b = Make("B");
    TestDialog* c = Make("C");
    a->RequestShow();
    b->RequestShow();
    c->RequestShow();
    RunSeconds(0.3);
    // B goes while its request is still queued. When A closes, the manager has to step over that
    // entry and show C; b must not be used from here on.
    b->GetScene().Destroy(b->Object());  // a scene load, say
    engine.RunFrames(1);
    a->Hide(false);
    RunSeconds(0.3);
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "B in started"), journal.end());
    EXPECT_TRUE(c->IsActive());
    EXPECT_EQ(mgr->currentDialog(), c);

    // With only destroyed dialogs waiting, the manager goes idle.
    TestDialog* d = Make("D");
    d->RequestShow();
    d->GetScene().Destroy(d->Object());
    engine.RunFrames(1);
    // The queue holds only the destroyed D, so closing C must end in the idle state and not in a
    // search for another dialog to show.
    c->Hide(false);
    RunSeconds(0.3);
    EXPECT_FALSE(mgr->AreThereActiveDialogs());
}

TEST_F(DialogTest, TheShownDialogDestroyedWithoutClosingLetsTheNextShow) {
    TestDialog* a = Make("A");
    TestDialog* b = Make("B");
    a->RequestShow();
    b->RequestShow();
    RunSeconds(0.3);
    // A gets no Hide call and so no out animation. Two frames are enough for the manager to find
    // it gone and show B.
    a->GetScene().Destroy(a->Object());
    engine.RunFrames(2);
    EXPECT_TRUE(b->IsActive());
    EXPECT_TRUE(mgr->AreThereActiveDialogs());
}

TEST_F(DialogTest, ClearQueueDismissesTheWaitingDialogsAndLeavesTheShownOne) {
    TestDialog* a = Make("A");
    TestDialog* b = Make("B");
    TestDialog* c = Make("C");
    a->RequestShow();
    b->RequestShow();
    c->RequestShow();
    const Ref<TestDialog> bRef = b, cRef = c;
    mgr->ClearQueue();
    EXPECT_EQ(mgr->QueuedCount(), 0u);
    // This turns false although A is still on screen, so after ClearQueue it does not tell whether
    // a dialog is visible; IsActive on the dialog does.
    EXPECT_FALSE(mgr->AreThereActiveDialogs());
    EXPECT_TRUE(a->IsActive());
    // The waiting dialogs are destroyed without being shown, and one frame later their Refs are
    // empty.
    engine.RunFrames(1);
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(cRef);
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "B in started"), journal.end());
}

TEST_F(DialogTest, TheBackdropFollowsTheShownDialog) {
    TestDialog* a = Make("A");
    a->RequestShow();
    EXPECT_TRUE(backdrop->TouchTarget()) << "takes touches as soon as it fades in";
    RunSeconds(0.2);
    EXPECT_GT(backdrop->Color().a, 0.2f);
    EXPECT_LT(backdrop->Color().a, 0.6f) << "still fading in at 0.2 s of 0.35";
    // Now 0.4 s have passed, more than the 0.35 s fade, so the backdrop rests at its full alpha of
    // 0.6.
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(backdrop->Color().a, 0.6f);

    // A dialog without a backdrop: it fades out even though the previous one had it in.
    TestDialog* b = Make("B", {DialogAnimationType::FADE, 0.2f, 0.2f, false});
    b->RequestShow();
    a->Hide(false);
    TimeOf("B in started");
    // Touches are let through as soon as the fade-out begins, before the backdrop has become
    // invisible.
    EXPECT_FALSE(backdrop->TouchTarget());
    RunSeconds(0.4);
    EXPECT_FLOAT_EQ(backdrop->Color().a, 0);
    b->Hide(false);
    RunSeconds(0.3);
    EXPECT_FALSE(mgr->AreThereActiveDialogs());
}

TEST_F(DialogTest, BackKeyAndBackdropCloseOnlyDialogsThatAskForItOnceTheyAreIn) {
    TestDialog* stays = Make("S");
    stays->RequestShow();
    RunSeconds(0.3);
    script->Tap(Key::Back);
    RunSeconds(0.3);
    EXPECT_TRUE(stays->IsActive()) << "HidesOnBackClicked is false by default";
    // Closes S within the call, so that D is the shown dialog as soon as it is requested.
    stays->Hide(true);

    // The two trues are the backdrop and closing on back, in that order.
    TestDialog* d = Make("D", {DialogAnimationType::FADE, 0.2f, 0.2f, true, true});
    d->RequestShow();
    engine.RunFrames(1);
    script->Tap(Key::Back);
    engine.RunFrames(2);
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "D out started"), journal.end())
        << "the back key is ignored while the dialog comes in";
    mgr->OnDialogBackgroundClicked();
    // D has finished coming in by now and is still open, so the early back key and backdrop click
    // were dropped, not kept for later.
    RunSeconds(0.3);
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "D out started"), journal.end());

    script->Tap(Key::Back);
    engine.RunFrames(2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "D out started"), 1);
    script->Tap(Key::Back);  // a second press while it leaves
    RunSeconds(0.3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "D out started"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "D out ended"), 1);

    // A touch on the backdrop reaches the shown dialog.
    TestDialog* e = Make("E", {DialogAnimationType::FADE, 0.2f, 0.2f, true, true});
    e->RequestShow();
    RunSeconds(0.5);
    // The point (20, 20) is near a corner, well away from the 600 by 400 panel in the middle, so
    // the touch lands on the backdrop.
    script->Press(20, 20).WaitFrames(1).Release();
    RunSeconds(0.4);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "E out ended"), 1);
}

TEST_F(DialogTest, CreateFindsTheTemplateOfTheClassOrNone) {
    EXPECT_EQ(DialogMgr::GetTemplate<TestDialog>(), testTemplate.get());
    // OtherDialog derives from TestDialog and its template comes second in the list, so the lookup
    // must not settle for the first dialog of the base class.
    EXPECT_EQ(DialogMgr::GetTemplate<OtherDialog>(), otherTemplate.get());
    class Unknown : public BaseDialog {};
    const size_t before = engine.Scenes().Active().ObjectCount();
    EXPECT_EQ(mgr->Create<Unknown>(), nullptr);
    EXPECT_EQ(engine.Scenes().Active().ObjectCount(), before) << "nothing is created";
    OtherDialog* o = Make<OtherDialog>("O");
    ASSERT_NE(o, nullptr);
    // A new dialog stays inactive under the manager's canvas until its turn to be shown.
    EXPECT_FALSE(o->Object().LiveSelf());
    EXPECT_EQ(o->Object().GetTransform().Parent(), &canvas->Object().GetTransform());
}

}  // namespace
