// The HUD of the main scene: the key panel, the level strip, the balance, the views on the level
// events, the developer keys, and a layout a thumb can use on phones of several shapes.

#include <array>

#include "game/gameplay/balloon_controller.h"
#include "game/screens/chests_dialog.h"
#include "game/services/developer_tools.h"
#include "platform/audio/audio_system.h"
#include "platform/effects/particle_effect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "screens_fixture.h"

namespace {

using HudScreen = ScreensTest;

TEST_F(HudScreen, TheKeyPanelShowsAtMostThreeKeysAndPopsTheNewest) {
    // The key is stored before the panel comes into view, so the first check covers what the panel
    // reads on appearing. The later SetKeys(2) covers a change while it is up.
    Storage::SetKeys(1);
    Tap(Hud(), "DragToMove");
    KeyPanel& panel = *UIMgr::Instance->duringBattleKeyPanel;
    EXPECT_EQ(panel.Count, 1) << "shows the stored keys as it comes into view";
    // Asks each key object for its own live flag, so a hidden parent would not change the number.
    auto shown = [&] {
        int n = 0;
        for (const Ref<Image>& key : panel.keys) n += key->Object().LiveSelf() ? 1 : 0;
        return n;
    };
    // Counts outside 0 to 3 are part of the rule: -1 lights no key, and 5 lights the three there
    // are.
    const struct { int count, shown; } cases[] = {{-1, 0}, {0, 0}, {2, 2}, {3, 3}, {5, 3}};
    for (const auto& c : cases) {
        panel.SetKeyCount(c.count);
        EXPECT_EQ(shown(), c.shown) << c.count;
    }
    // The last count set by hand was 5, so a 2 on the panel can only have come through the store.
    Storage::SetKeys(2);
    EXPECT_EQ(panel.Count, 2) << "follows the stored keys";

    SilentAudioDevice* silent = AudioSystem::Current().Silent();
    ASSERT_NE(silent, nullptr);
    panel.SetKeyCount(0);
    // TotalStarts is a running total, so it is read after the count goes to 0 and before Animate.
    // The same figure serves the second check too, as the first one shows that nothing was added
    // in between.
    const int64_t before = silent->TotalStarts();
    panel.Animate();
    engine->RunFrames(2);
    EXPECT_GT(panel.ps->LiveCount(), 0) << "particles even without a key";
    EXPECT_EQ(silent->TotalStarts(), before) << "no sound without a key";
    panel.SetKeyCount(2);
    panel.Animate();
    // Read before a frame runs: Animate itself must put the scale to 0, or the key would flash at
    // full size first. Of two keys the newest has index 1.
    EXPECT_EQ(panel.keys[1]->Object().GetTransform().LocalScale().x, 0) << "the newest key pops in";
    engine->RunFrames(2);
    EXPECT_GT(silent->TotalStarts(), before);
    RunSeconds(1.1);
    EXPECT_FLOAT_EQ(panel.keys[1]->Object().GetTransform().LocalScale().x, 1);
}

TEST_F(HudScreen, TheBalloonCountFollowsTheClusterAndPopsWhenItChanges) {
    Tap(Hud(), "DragToMove");
    SceneObject* panel = Find(*UIMgr::Instance->duringBattleUI, "BalloonCount");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->LiveInTree());
    BalloonController& cluster = *BalloonController::Instance;
    const Text& value = *panel->Find<BalloonCountPanel>()->text;
    engine->RunFrames(1);
    EXPECT_EQ(value.GetText(), std::to_string(cluster.BalloonCount));
    EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().x, 1) << "no pop for the count the level starts with";
    // Leaves alpha out, so the comparison with white is about the tint alone.
    const auto rgb = [](const Text& t) { return std::array{t.Color().r, t.Color().g, t.Color().b}; };
    const auto white = std::array{1.0f, 1.0f, 1.0f};
    // Adding comes first, so the four balloons destroyed in the second round are matched by four
    // just added and the cluster ends at the count it began with.
    for (const bool more : {true, false}) {
        SCOPED_TRACE(more ? "more" : "fewer");
        const int before = cluster.BalloonCount;
        for (int i = 0; i < 4; ++i) more ? cluster.AddBalloon() : cluster.DestroyBalloon();
        ASSERT_EQ(cluster.BalloonCount, before + (more ? 4 : -4));
        engine->RunFrames(4);
        EXPECT_EQ(value.GetText(), std::to_string(cluster.BalloonCount));
        EXPECT_GT(panel->GetTransform().LocalScale().x, 1.1f) << "pops";
        EXPECT_EQ(more, value.Color().g > value.Color().r) << "green for more, red for fewer";
        // Long enough for the pop to end. The second round then starts from scale 1 and white, and
        // cannot pass on what the first one left behind.
        RunSeconds(0.6);
        EXPECT_NEAR(panel->GetTransform().LocalScale().x, 1, 1e-3f);
        EXPECT_EQ(rgb(value), white);
    }
}

TEST_F(HudScreen, TheLevelStripShowsThePageThatHoldsTheCurrentLevel) {
    SceneObject* strip = Find(Hud(), "ProgressionPanel");
    ASSERT_NE(strip, nullptr);
    ProgressionPanel& panel = *strip->Find<ProgressionPanel>();
    // The loop below indexes entries 0 to 4, so a shorter list has to stop the test here.
    ASSERT_EQ(panel.entries.size(), 5u);
    struct Case {
        int levelTotal;
        const char* number;
        int firstLevel, current;
    };
    // Levels count from 0 and pages hold five. A total of 7 gives the page starting at 7 / 5 * 5 =
    // 5 and the entry 7 % 5 = 2, while the title shows 7 + 1 = 8.
    const Case cases[] = {{0, "Level 1", 0, 0}, {7, "Level 8", 5, 2}, {10, "Level 11", 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelTotal);
        Storage::LevelTotal.SetValue(c.levelTotal);
        LevelMgr::Instance->LoadLevel();
        RunSeconds(0.5);
        Loaded();
        EXPECT_EQ(panel.levelNumber->GetText(), c.number);
        for (int b = 0; b < 5; ++b) {
            const ProgressionPanelEntry& e = *panel.entries[static_cast<size_t>(b)];
            EXPECT_EQ(e.Level, c.firstLevel + b);
            EXPECT_EQ(e.State(), b == c.current  ? ProgressionPanelEntryState::CURRENT
                                 : b < c.current ? ProgressionPanelEntryState::ACTIVE
                                                 : ProgressionPanelEntryState::INACTIVE);
            // Level counts from 0 and the key rule from 1: on the page starting at 5, the entries
            // with Level 5 and 8 stand for levels 6 and 9 and show a key in place of their number.
            const bool key = (e.Level + 1) % 3 == 0;
            EXPECT_EQ(e.key->LiveSelf(), key) << "levels 3, 6, 9... carry a key";
            EXPECT_EQ(e.levelText->Object().LiveSelf(), !key);
            EXPECT_FALSE(e.skull->LiveSelf());
        }
    }
    // Relies on the last case: with a total of 10 the first entry is the current one.
    EXPECT_EQ(panel.entries[0]->square->Color(), Const::Colors().progressionPanelCurrent);
}

TEST_F(HudScreen, TheLevelStripAtTheCountersLastValueShowsItsNumbers) {
    ProgressionPanel& panel = *Find(Hud(), "ProgressionPanel")->Find<ProgressionPanel>();
    // The title is this value plus one, which a 32-bit int cannot hold, so the strip has to add in
    // a wider type.
    Storage::LevelTotal.SetValue(std::numeric_limits<int>::max());
    LevelMgr::Instance->LoadLevel();
    RunSeconds(0.5);
    Loaded();
    EXPECT_EQ(panel.levelNumber->GetText(), "Level 2147483648");
    // 2147483647 is the third of its page of five: the page runs from 2147483646 to 2147483650.
    EXPECT_EQ(panel.entries[2]->State(), ProgressionPanelEntryState::CURRENT);
    // The text is compared even where a key would cover it: 2147483646 divides by 3, so by the key
    // rule its number is hidden but still set.
    EXPECT_EQ(panel.entries[0]->levelText->GetText(), "2147483646");
    EXPECT_EQ(panel.entries[4]->levelText->GetText(), "2147483650");
}

TEST_F(HudScreen, TheBalanceAndTheViewsFollowTheGame) {
    SceneObject* balance = Find(Hud(), "CurrencyMainPanel");
    ASSERT_NE(balance, nullptr);
    Text& text = *balance->Find<CurrencyMainPanel>()->text;
    // Set after the level has loaded. The main panel follows at once, while the text shown during
    // the level keeps its earlier 0.
    Storage::SetCurrencyMain(12345);
    EXPECT_EQ(text.GetText(), "12345") << "a plain integer";

    UIMgr& ui = *UIMgr::Instance;
    Tap(Hud(), "DragToMove");
    EXPECT_TRUE(ui.duringBattleUI->LiveSelf());
    EXPECT_EQ(ui.currencyDuringGameText->GetText(), "0") << "the balance as it was when the level loaded";
    // No frame runs between this call and the checks, so the views must go with the failure itself
    // and not wait for the dialog.
    GMgr::Instance->OnFail(5);
    EXPECT_FALSE(ui.beforeBattleUI->LiveSelf());
    EXPECT_FALSE(ui.duringBattleUI->LiveSelf()) << "no view while the result is up";
}

TEST_F(HudScreen, DeveloperKeysActOnlyInDeveloperMode) {
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        DeveloperTools::DebugMode = developer;
        script->Tap(Key::T).WaitFrames(1).Tap(Key::Q);
        engine->RunFrames(4);
        EXPECT_EQ(Time::TimeScale(), developer ? 5 : 1);
        EXPECT_EQ(Shown<LevelFailedDialog>() != nullptr, developer);
        // Put back by hand, or the steps after it would run at five times the speed.
        Time::SetTimeScale(1);
        if (BaseDialog* d = DialogMgr::Instance->currentDialog()) d->Hide(true);
        script->Tap(Key::W);
        engine->RunFrames(3);
        EXPECT_EQ(Shown<LevelCompletedDialog_Full>() != nullptr, developer);
        if (BaseDialog* d = DialogMgr::Instance->currentDialog()) d->Hide(true);
        engine->RunFrames(2);
        // Starting each round from one key tells the two modes apart: the developer key raises it
        // to 3, and without the mode it stays 1.
        Storage::SetKeys(1);
        script->Tap(Key::C);
        engine->RunFrames(3);
        EXPECT_EQ(Storage::Keys(), developer ? 3 : 1);
        EXPECT_EQ(Shown<ChestsDialog>() != nullptr, developer) << "three keys open the chests";
        if (BaseDialog* d = DialogMgr::Instance->currentDialog()) d->Hide(true);
        engine->RunFrames(2);
    }
    // The flag is static and would carry over into later tests. The loop uses only EXPECT checks,
    // which do not return, so a failed one still gets here.
    DeveloperTools::DebugMode = false;
}

// Every button of the HUD and the level dialogs lies on the screen, is thumb sized, and is what
// a finger at its centre touches, on a tall phone, a 16:9 phone and a tablet.
TEST_F(HudScreen, ButtonsAreOnScreenThumbSizedAndReachable) {
    const struct { int w, h; } screens[] = {{1080, 2400}, {1080, 1920}, {1536, 2048}};
    for (const auto& sc : screens) {
        SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h));
        Screen::SetSize(sc.w, sc.h);
        engine->RunFrames(1);
        // The unary plus turns each captureless lambda into a plain function pointer. Without it
        // the two would have different types and the list could not be deduced.
        for (auto make :
             {+[] {
                  return static_cast<BaseDialog*>(DialogMgr::Instance->Create<LevelCompletedDialog_Full>());
              },
              +[] { return static_cast<BaseDialog*>(DialogMgr::Instance->Create<LevelFailedDialog>()); }}) {
            BaseDialog* d = make();
            ASSERT_NE(d, nullptr);
            // Only the win dialog takes figures, and it gets them before it is shown.
            if (auto* full = dynamic_cast<LevelCompletedDialog_Full*>(d)) full->Initialize(40, false, 0);
            d->RequestShow();
            RunSeconds(1.5);  // in, and phase 1's elements have flown in
            const float scale = d->thisRectTransform()->RootCanvas()->ScaleFactor();
            for (ButtonBase* b : d->Object().FindAllBelow<ButtonBase>(true)) {
                SCOPED_TRACE(b->Object().Name());
                auto& rect = dynamic_cast<RectTransform&>(b->Object().GetTransform());
                const UiRect r = rect.ScreenRect();
                EXPECT_GE(r.min.x, 0);
                EXPECT_GE(r.min.y, 0);
                EXPECT_LE(r.Max().x, static_cast<float>(sc.w));
                EXPECT_LE(r.Max().y, static_cast<float>(sc.h));
                EXPECT_GE(rect.LocalRect().size.y, UiBuild::THUMB);
                // Touch and drawn size count only for a button that is live and has grown to full
                // scale; one still popping in would measure too small.
                if (b->Object().LiveInTree() && rect.CanvasScale().x > 0.99f) {
                    // Screen pixels divided by the canvas scale give the units THUMB is in: 200
                    // pixels at scale 2 are 100 units. The 1% slack matches the 0.99 scale let
                    // through above.
                    EXPECT_GE(r.size.y / scale, UiBuild::THUMB * 0.99f);
                    // The topmost hit must sit on the button's own object, so a graphic covering
                    // its centre fails the check, as does no hit.
                    Graphic* hit = ui->HitTest(r.Center());
                    EXPECT_TRUE(hit && &hit->Object() == &b->Object());
                }
            }
            d->Hide(true);
            engine->RunFrames(1);
        }
    }
    // The screen size is static too, and later tests would otherwise lay out for the tablet.
    Screen::ResetForTest();
}

}  // namespace
