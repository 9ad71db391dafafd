/*
 * Drives the interface with scripted mouse and touch input and checks which object is hit, which
 * events it gets and in what order, and how buttons, toggles and the pager react. Script steps are
 * queued first and take effect as frames run; WaitFrames splits them over frames, so a test must
 * run at least one frame more than it has waits before the last step. Test points are given in
 * canvas units and turned into screen pixels by ScreenAt. Handlers write into a journal, a list or
 * a counter, which the test then compares with the expected sequence.
 */
#include <string>
#include <vector>

#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/snap_pager.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a kind is added.
const char* KindName(PointerKind k) {
    switch (k) {
        case PointerKind::Enter:
            return "enter";
        case PointerKind::Exit:
            return "exit";
        case PointerKind::Down:
            return "down";
        case PointerKind::Up:
            return "up";
        case PointerKind::Click:
            return "click";
        case PointerKind::DragBegin:
            return "drag-begin";
        case PointerKind::Drag:
            return "drag";
        case PointerKind::DragEnd:
            return "drag-end";
    }
    return "?";
}

class TouchTest : public UiTest {
  protected:
    /// Records the kinds given on rect's object into the journal as "<name> <kind>".
    void Record(RectTransform& rect, std::vector<PointerKind> kinds) {
        // Kinds that are not listed get no entry here, and the trigger passes those up to the
        // parents.
        auto& trigger = rect.Object().Attach<PointerTrigger>();
        // Copied into each handler, because this local is gone by the time an event arrives.
        const std::string name = rect.Object().Name();
        for (PointerKind k : kinds)
            trigger.Add(
                k, [this, name](const PointerEvent& e) { journal.push_back(name + " " + KindName(e.kind)); });
    }
    // Asks the interface directly, without input or frames, so changes made just before the call
    // must already count.
    std::string Hit(Vec2 canvasPoint) {
        Graphic* g = ui->HitTest(ScreenAt(canvasPoint));
        return g ? g->Object().Name() : "nothing";
    }
    /// Runs one frame after the script's steps so far.
    void Frame(int n = 1) { engine.RunFrames(n); }
    std::vector<std::string> journal;
};

TEST_F(TouchTest, TheTopmostTargetIsHitThroughSortOrderDrawOrderAndCanvasGroups) {
    Canvas& back = MakeCanvas("back", 0);
    Canvas& front = MakeCanvas("front", 5);
    Box(*back.Rect(), "back panel", {1080, 1920});
    // Created first with the higher order: sort order wins over creation.
    RectTransform& dialog = Box(*front.Rect(), "dialog", {600, 600});
    RectTransform& button = Box(dialog, "button", {200, 100}, {0, -200});
    // This one covers -250 to -150 from the centre and the next -200 to -100, so both lie under
    // -175. The next is created later but moved to index 0, so it is drawn first and lies below,
    // which shows that sibling order decides and not creation.
    Box(dialog, "later sibling", {100, 100}, {-200, 0});
    Box(dialog, "earlier sibling", {100, 100}, {-150, 0}).SetSiblingIndex(0);
    RectTransform& label = Box(button, "label", {200, 100});
    label.Object().Find<Image>()->SetTouchTarget(false);
    // Touches at the ghost fall through to the dialog behind it. The box inside asks for touches
    // with a group of its own, but the outer group's refusal wins.
    RectTransform& ghost = Box(dialog, "ghost panel", {100, 100}, {200, 0});
    ghost.Object().Attach<CanvasGroup>().SetBlocksTouches(false);
    RectTransform& inGhost = Box(ghost, "inside the ghost", {50, 50});
    RectTransform& nested = Box(dialog, "nested groups", {100, 100}, {200, 200});
    nested.Object().Attach<CanvasGroup>();
    RectTransform& deep = Box(nested, "deep", {50, 50});
    inGhost.Object().Attach<CanvasGroup>().SetBlocksTouches(true);  // cannot undo the outer group

    const Vec2 c{540, 960};  // the canvas's centre
    struct Case {
        Vec2 at;
        const char* expected;
    };
    const Case cases[] = {
        {c, "dialog"},
        {c + Vec2{0, -200}, "button"},         // its label takes no touches
        {c + Vec2{-175, 0}, "later sibling"},  // where the two siblings overlap
        {c + Vec2{200, 0}, "dialog"},          // the ghost and all under it are passed over
        {c + Vec2{200, 200}, "deep"},
        {c + Vec2{0, 500}, "back panel"},
        {{-10, -10}, "nothing"},
    };
    for (const Case& k : cases) EXPECT_EQ(Hit(k.at), k.expected) << k.expected;

    // Until now the point hit "deep" because both groups above it let themselves be hit; turning
    // off the nearest one takes its whole subtree out.
    nested.Object().Find<CanvasGroup>()->SetBlocksTouches(false);
    EXPECT_EQ(Hit(c + Vec2{200, 200}), "dialog") << "an outer group that lets touches through";
    deep.Object().SetLive(false);
    dialog.Object().SetLive(false);
    EXPECT_EQ(Hit(c), "back panel");
    // The dialog is made live again while its canvas is disabled, so the canvas alone is what
    // hides it in the next check.
    front.SetEnabled(false);
    dialog.Object().SetLive(true);
    EXPECT_EQ(Hit(c), "back panel") << "a disabled canvas takes nothing";
    front.SetEnabled(true);
    // Both canvases now take touches and the dialog lies under the point, so the back panel wins
    // by order 10 against 5.
    back.SetSortOrder(10);
    EXPECT_EQ(Hit(c), "back panel");
}

// The box that took the press keeps the pointer until release: it still gets the release when that
// happens outside, but a click needs the pointer to be over it then.
TEST_F(TouchTest, APressCapturesThePointerLeavingSendsExitAndComingBackEnter) {
    Canvas& canvas = MakeCanvas();
    RectTransform& box = Box(*canvas.Rect(), "box", {200, 200});
    Record(box,
           {PointerKind::Enter, PointerKind::Exit, PointerKind::Down, PointerKind::Up, PointerKind::Click});
    const Vec2 inside = ScreenAt({540, 960}), outside = ScreenAt({540, 1400});

    script->Press(inside.x, inside.y).WaitFrames(1).MoveTo(outside.x, outside.y).WaitFrames(1);
    script->MoveTo(inside.x, inside.y).WaitFrames(1).MoveTo(outside.x, outside.y).WaitFrames(1).Release();
    // Four waits split the script into five frames: press, out, in, out, release.
    Frame(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"box enter", "box down", "box exit", "box enter", "box exit",
                                                 "box up"}))
        << "released outside: no click";

    journal.clear();
    // The pointer was left outside, so moving in sends the enter a frame before the press, and the
    // press adds no second one.
    script->MoveTo(inside.x, inside.y).WaitFrames(1).Press(inside.x, inside.y).WaitFrames(1).Release();
    Frame(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"box enter", "box down", "box up", "box click"}));
}

// A finger has no place once it is lifted, so an exit follows its release, while the mouse in the
// test above stays where it was and gets none.
TEST_F(TouchTest, TouchesAreOwnPointersAndEndWithAnExit) {
    Canvas& canvas = MakeCanvas();
    RectTransform& left = Box(*canvas.Rect(), "left", {200, 200}, {-300, 0});
    RectTransform& right = Box(*canvas.Rect(), "right", {200, 200}, {300, 0});
    for (RectTransform* r : {&left, &right})
        Record(*r, {PointerKind::Enter, PointerKind::Exit, PointerKind::Down, PointerKind::Up,
                    PointerKind::Click});
    const Vec2 l = ScreenAt({240, 960}), r = ScreenAt({840, 960});
    // The first frame holds both presses, the second the lift of finger 1 and the third the cancel
    // of finger 2, so neither finger's events disturb the other's.
    script->TouchDown(1, l.x, l.y)
        .TouchDown(2, r.x, r.y)
        .WaitFrames(1)
        .TouchUp(1)
        .WaitFrames(1)
        .TouchCancel(2);
    Frame(4);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"left enter", "left down", "right enter", "right down", "left up",
                                        "left click", "left exit", "right up", "right exit"}))
        << "a cancelled touch is released without a click";
}

TEST_F(TouchTest, TheInterfaceTellsWhetherThePointerIsOnIt) {
    Canvas& canvas = MakeCanvas();
    RectTransform& box = Box(*canvas.Rect(), "box", {200, 200});
    // The label covers the middle of the box but takes no touches, so the pointer at the centre
    // must count as being on the box behind it.
    Box(box, "label", {100, 40}).Object().Find<Image>()->SetTouchTarget(false);
    const Vec2 on = ScreenAt({540, 960}), off = ScreenAt({540, 1500});
    script->MoveTo(off.x, off.y);
    Frame();
    EXPECT_FALSE(ui->IsPointerOverInterface());
    // The three steps fall into three frames. The single frame run next only moves onto the box;
    // the two after it press and then drag off.
    script->MoveTo(on.x, on.y).WaitFrames(1).Press(on.x, on.y).WaitFrames(1).MoveTo(off.x, off.y);
    Frame(1);
    EXPECT_TRUE(ui->IsPointerOverInterface());
    Frame(2);
    EXPECT_FALSE(ui->IsPointerOverInterface());
    // Hovering follows where the pointer is now, a press where it began. That difference lets code
    // behind the interface ignore a drag that started on it.
    EXPECT_TRUE(ui->IsPressOnInterface()) << "the drag began on the interface";
    EXPECT_TRUE(ui->AnyPointerOnInterface());
    script->Release();
    Frame();
    EXPECT_FALSE(ui->IsPressOnInterface());
    EXPECT_FALSE(ui->AnyPointerOnInterface());
}

TEST_F(TouchTest, ButtonsClickOnlyWhileTheyAndTheirGroupsAreInteractable) {
    Canvas& canvas = MakeCanvas();
    RectTransform& panel = Box(*canvas.Rect(), "panel", {800, 800});
    CanvasGroup& group = panel.Object().Attach<CanvasGroup>();
    RectTransform& rect = Box(panel, "play", {300, 120});
    RectTransform& label = Rect(rect, "label", {0, 0}, {1, 1}, {0, 0});
    label.Object().Attach<Text>().SetText("Play");
    Button& button = rect.Object().Attach<Button>();
    Toggle& toggle = Box(panel, "sound", {100, 100}, {0, 300}).Object().Attach<Toggle>();
    int clicks = 0;
    std::vector<bool> toggled;
    button.OnClicked.Add([&] { ++clicks; });
    toggle.OnToggled.Add([&](bool on) { toggled.push_back(on); });
    // One tap takes three frames: press, release, and one more. Running them all keeps a tap from
    // spilling into the next one.
    auto tap = [&](Vec2 canvasPoint) {
        const Vec2 p = ScreenAt(canvasPoint);
        script->Press(p.x, p.y).WaitFrames(1).Release().WaitFrames(1);
        Frame(3);
    };
    tap({540, 960});
    EXPECT_EQ(clicks, 1);
    button.SetInteractable(false);
    tap({540, 960});
    // The button is enabled again before its group is disabled, so the taps that follow test the
    // group alone. The second of them shows that the toggle obeys it as well.
    button.SetInteractable(true);
    group.SetInteractable(false);
    tap({540, 960});
    tap({540, 1260});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(toggled.empty());
    group.SetInteractable(true);
    tap({540, 1260});
    tap({540, 1260});
    EXPECT_EQ(toggled, (std::vector<bool>{true, false}));
    // Two taps left the toggle off, so this is a real change; the false keeps OnToggled from being
    // raised.
    toggle.SetOn(true, false);
    EXPECT_EQ(toggled.size(), 2u) << "a quiet change";
    EXPECT_TRUE(toggle.IsOn());
}

// Entries for one kind run in the order they were added, whatever lies between them. The outer box
// records downs too but gets none, because the inner trigger has entries for that kind and the
// press stops there.
TEST_F(TouchTest, APointerTriggerRunsItsEntriesInOrderAndPassesOtherKindsUp) {
    Canvas& canvas = MakeCanvas();
    RectTransform& outer = Box(*canvas.Rect(), "outer", {400, 400});
    RectTransform& inner = Box(outer, "inner", {200, 200});
    Record(outer, {PointerKind::Down, PointerKind::Up, PointerKind::Click});
    auto& trigger = inner.Object().Attach<PointerTrigger>();
    trigger.Add(PointerKind::Down, [&](const PointerEvent&) { journal.push_back("inner down 1"); });
    trigger.Add(PointerKind::Enter, [&](const PointerEvent&) { journal.push_back("inner enter"); });
    trigger.Add(PointerKind::Down, [&](const PointerEvent&) { journal.push_back("inner down 2"); });
    const Vec2 p = ScreenAt({540, 960});
    script->Press(p.x, p.y).WaitFrames(1).Release();
    Frame(2);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"inner enter", "inner down 1", "inner down 2", "outer click"}))
        << "the release goes to the receiver that took the press (which takes no releases); the click passes "
           "up";
}

class PagerTest : public TouchTest {
  protected:
    // The view is 800 wide around x = 540, so it spans 140 to 940 and a page is 800 units. The
    // pages are made without a size; the pager places them, which the tap on a page's centre
    // button in the last test depends on. The content is handed over after its pages exist.
    PagerTest() {
        Canvas& canvas = MakeCanvas();
        RectTransform& view = Box(*canvas.Rect(), "pager", {800, 1000});
        pager = &view.Object().Attach<SnapPager>();
        RectTransform& content = Rect(view, "content", {0, 0}, {0, 1}, {0, 0});
        for (int i = 0; i < 3; ++i) {
            RectTransform& page = Rect(content, "page " + std::to_string(i), {0, 0}, {0, 0}, {0, 0});
            Box(page, "skin button", {200, 200}).Object().Attach<Button>().OnClicked.Add([this] {
                ++clicks;
            });
        }
        pager->SetContent(&content);
        pager->OnPageChanged.Add([this](int page) { pages.push_back(page); });
    }
    /// Drags across the pager's middle from x0 to x1 (canvas) in steps, one a frame, and lets go.
    void Drag(float x0, float x1, int steps) {
        // One frame for the press, one for each step and one for the release make steps + 2. Fewer
        // steps over the same distance mean a faster drag, which is how the tests choose between a
        // slow drag and a flick. The last step lands exactly on x1.
        const Vec2 a = ScreenAt({x0, 960});
        script->Press(a.x, a.y).WaitFrames(1);
        for (int i = 1; i <= steps; ++i) {
            const Vec2 p =
                ScreenAt({x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(steps), 960});
            script->MoveTo(p.x, p.y).WaitFrames(1);
        }
        script->Release();
        Frame(steps + 2);
    }
    SnapPager* pager = nullptr;
    // The pages announced by OnPageChanged in order, so a repeated or missing announcement shows
    // up.
    std::vector<int> pages;
    int clicks = 0;
};

TEST_F(PagerTest, ASlowDragSnapsToTheNearestPageWithATween) {
    EXPECT_EQ(pager->PageCount(), 3);
    EXPECT_EQ(pager->Content()->GetChild(2)->Object().Name(), "page 2");
    // 300 / 800 is 0.375 of a page, so it falls back to page 0, and as the page stays the same
    // nothing is announced. At 60 frames a second this is 600 units a second and the next drag
    // 1000, both too slow to count as a flick.
    Drag(900, 900 - 300, 30);  // 300 of 800: not half way
    EXPECT_TRUE(pager->Snapping());
    EXPECT_TRUE(pages.empty());
    Frame(30);
    EXPECT_FLOAT_EQ(pager->ScrollPosition(), 0);
    Drag(900, 900 - 500, 30);  // more than half way
    // 500 / 800 is 0.625, so page 1 is nearest. It is announced on release while the tween is
    // still on its way, hence a position between a half and 1.
    EXPECT_EQ(pages, (std::vector<int>{1}));
    EXPECT_GT(pager->ScrollPosition(), 0.5f);
    EXPECT_LT(pager->ScrollPosition(), 1);
    Frame(30);
    EXPECT_FLOAT_EQ(pager->ScrollPosition(), 1);
    EXPECT_EQ(clicks, 0) << "a drag that began on a button is no click";
    EXPECT_FALSE(pager->Snapping());
}

TEST_F(PagerTest, AFlickTurnsOnePageEvenWhenShort) {
    // The distance is 0.19 of a page, which by itself would fall back, so the speed alone turns
    // the page.
    Drag(800, 800 - 150, 3);  // 150 units in 3 frames: 3000 units a second
    EXPECT_EQ(pages, (std::vector<int>{1}));
    Frame(30);
    EXPECT_FLOAT_EQ(pager->ScrollPosition(), 1);
    Drag(300, 300 + 150, 3);
    EXPECT_EQ(pages, (std::vector<int>{1, 0}));
    // A flick past the first page is clamped: the current page stays 0 and no further change is
    // announced.
    Drag(300, 300 + 150, 3);  // already on the first page: it stays
    Frame(30);
    EXPECT_EQ(pages, (std::vector<int>{1, 0}));
    EXPECT_FLOAT_EQ(pager->ScrollPosition(), 0);
}

TEST_F(PagerTest, GoToPageClampsRaisesOnceAndTapsStillClick) {
    // Three pages make 2 the last index, so 7 ends there. Asking for 2 again changes nothing and
    // so announces nothing.
    pager->GoToPage(7);
    EXPECT_EQ(pager->CurrentPage(), 2);
    pager->GoToPage(2);
    EXPECT_EQ(pages, (std::vector<int>{2}));
    Frame(30);
    EXPECT_FLOAT_EQ(pager->ScrollPosition(), 2);
    // With false there is no tween: the position is 0 at once, without a frame being run, and page
    // 0's button is under the tap that follows.
    pager->GoToPage(0, false);
    EXPECT_FLOAT_EQ(pager->ScrollPosition(), 0);
    const Vec2 p = ScreenAt({540, 960});
    // Press and release at one point do not count as a drag, so the pager leaves the click to the
    // button.
    script->Press(p.x, p.y).WaitFrames(1).Release();
    Frame(3);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
