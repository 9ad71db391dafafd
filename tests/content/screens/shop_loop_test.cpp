// The chests, the shop and the settings in the real main scene, reached as a player reaches
// them: three keys after a won level, the HUD's buttons between levels.

#include "content/shop_dialogs.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/settings_dialog.h"
#include "game/screens/shop_dialog.h"
#include "game/services/game_settings.h"
#include "platform/device/screen.h"
#include "platform/ui/canvas.h"
#include "screens_fixture.h"

namespace {

// TapOn serves objects already in hand, such as one chest among several. Unlike Tap, it neither
// looks up a name nor checks what lies at the point, so the test has to confirm the effect itself.
class ShopLoop : public ScreensTest {
  protected:
    /// A tap at the middle of obj, at least the click spacing after the last one.
    void TapOn(SceneObject& obj) {
        RunSeconds(0.25);
        // The cast is unchecked: obj must be an interface object with a RectTransform.
        const Vec2 c = static_cast<RectTransform&>(obj.GetTransform()).ScreenRect().Center();
        script->Press(c.x, c.y).WaitFrames(1).Release();
        engine->RunFrames(3);
    }
};

TEST_F(ShopLoop, ThreeKeysOpenTheChestsAfterTheResultsAndSixChestsOpenWithTheExtraKeys) {
    // Two stored keys and the one won with the level make the three that open the chests.
    Storage::SetKeys(2);
    Tap(Hud(), "DragToMove");
    Win(40, true);
    LevelCompletedDialog_Full& results = *Shown<LevelCompletedDialog_Full>();
    RunSeconds(4.5);
    Tap(results.Object(), "NoThanksButton");
    ASSERT_TRUE(RunUntil([&] { return results.wrapperPhase2->ActiveSelf(); }));
    RunSeconds(2.5);
    // Taken after the 40 gems are credited, so the chests' gems can be checked as an addition to
    // it.
    const int64_t afterResults = Storage::CurrencyMain();
    EXPECT_EQ(afterResults, 40);
    Tap(results.Object(), "ContinueButton");
    EXPECT_EQ(Storage::Keys(), 0) << "the three keys went into the chests dialog";

    ASSERT_TRUE(RunUntil([&] { return Shown<ChestsDialog>() != nullptr; }));
    ChestsDialog& chests = *Shown<ChestsDialog>();
    // The reference above cannot tell when the dialog is destroyed; this one turns false, which is
    // what the closing check waits for.
    const Ref<ChestsDialog> alive = &chests;
    Loaded();
    RunSeconds(0.5);
    int64_t credited = 0;
    for (int i = 0; i < 6; ++i) {
        // The first three keys open chests 0 to 2; the button then gives three more for chests 3
        // to 5.
        if (i == 3) {
            ASSERT_TRUE(RunUntil([&] { return chests.buyMoreKeysButton->ActiveSelf(); }));
            RunSeconds(0.4);
            TapOn(*chests.buyMoreKeysButton);
            ASSERT_EQ(chests.KeysLeft, 3);
        }
        ChestButton& chest = *chests.chestButtons[static_cast<size_t>(i)];
        TapOn(chest.Object());
        ASSERT_TRUE(chest.Activated) << "chest " << i;
        // Read once the chest is open; a chest with a skin adds no gems to the expected sum.
        if (!chest.HasSkin) credited += chest.GemsCount;
    }
    EXPECT_EQ(Storage::CurrencyMain(), afterResults + credited);
    ASSERT_TRUE(RunUntil([&] { return !alive; }, 2)) << "the dialog closes a second after the sixth";
    EXPECT_FALSE(DialogMgr::Instance->AreThereActiveDialogs());
}

TEST_F(ShopLoop, AKeyBubbleFliesToTheKeyPanelAndAddsAKeyAtOnce) {
    Storage::SetKeys(1);
    Tap(Hud(), "DragToMove");
    SceneObject& bubble =
        BuildKeyBubble(engine->Scenes().Active(), &UIMgr::Instance->duringBattleUI->GetTransform(), {0, 200});
    RunSeconds(0.5);
    TapOn(bubble);
    // The two checks stand on either side of the 0.65 s mark: about 0.3 s after the tap the store
    // still holds 1 key, and 0.5 s later, at about 0.8 s, it holds 2.
    RunSeconds(0.3);
    EXPECT_EQ(Storage::Keys(), 1) << "stored at 0.65 s";
    EXPECT_TRUE(bubble.ActiveSelf());
    RunSeconds(0.5);
    // No win is needed: a bubble's key is stored during the level, unlike a key reported with the
    // win, which waits until the results dialog is left.
    EXPECT_EQ(Storage::Keys(), 2);
    EXPECT_FALSE(bubble.ActiveSelf());
    EXPECT_EQ(UIMgr::Instance->duringBattleKeyPanel->Count, 2);
}

TEST_F(ShopLoop, TheHudOpensTheShopAndTheSettingsBetweenLevels) {
    // Exactly the price of one purchase, so Buy has to leave 0.
    Storage::SetCurrencyMain(1000);
    Tap(Hud(), "ShopButton");
    ASSERT_TRUE(RunUntil([&] { return Shown<ShopDialog>() != nullptr; }));
    ShopDialog& shop = *Shown<ShopDialog>();
    EXPECT_TRUE(PlayerShopPreviewPlatform::Instance->cam->ActiveSelf());
    RunSeconds(0.5);
    Tap(shop.Object(), "Buy");
    EXPECT_EQ(Storage::CurrencyMain(), 0);
    RunSeconds(2.5);
    Tap(shop.Object(), "Close");
    ASSERT_TRUE(RunUntil([&] { return !DialogMgr::Instance->AreThereActiveDialogs(); }));
    // The preview camera is on while the shop is open and has to be off again once it has closed.
    EXPECT_FALSE(PlayerShopPreviewPlatform::Instance->cam->ActiveSelf());

    Tap(Hud(), "SettingsButton");
    ASSERT_TRUE(RunUntil([&] { return Shown<SettingsDialog>() != nullptr; }));
    SettingsDialog& settings = *Shown<SettingsDialog>();
    RunSeconds(1.5);
    // The row is found first, so that a switch in another row cannot be picked by the shared name.
    TapOn(*Find(*Find(settings.Object(), "VibrationRow"), "Switch"));
    // Both the live setting and the stored value have to change.
    EXPECT_FALSE(GameSettings::Instance->VibrationEnabled());
    EXPECT_FALSE(Storage::VibrationEnabled.Value());
}

}  // namespace

namespace {

// Every button of the chests, shop and settings dialogs lies on the screen, is thumb sized, and
// is what a finger at its centre touches, on a tall phone, a 16:9 phone and a tablet.
TEST_F(ShopLoop, ButtonsAreOnScreenThumbSizedAndReachable) {
    const struct { int w, h; } screens[] = {{1080, 2400}, {1080, 1920}, {1536, 2048}};
    for (const auto& sc : screens) {
        SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h));
        Screen::SetSize(sc.w, sc.h);
        // One frame lets the interface take up the new size before the dialogs are made.
        engine->RunFrames(1);
        BaseDialog* dialogs[] = {DialogMgr::Instance->Create<ChestsDialog>(),
                                 DialogMgr::Instance->Create<ShopDialog>(),
                                 DialogMgr::Instance->Create<SettingsDialog>()};
        for (BaseDialog* d : dialogs) {
            ASSERT_NE(d, nullptr);
            // Each dialog has its own Initialize, reached by finding its type, and it runs before
            // the dialog is shown.
            if (auto* c = dynamic_cast<ChestsDialog*>(d)) c->Initialize();
            if (auto* s = dynamic_cast<ShopDialog*>(d)) s->Initialize();
            if (auto* s = dynamic_cast<SettingsDialog*>(d)) s->Initialize();
            d->RequestShow();
            RunSeconds(2);  // in, the rows flown in, the pager settled
            // Rects are measured in screen pixels and THUMB in canvas units, so heights are
            // divided by this factor: 200 pixels at a scale of 2 are 100 units.
            const float scale = d->thisRectTransform()->RootCanvas()->ScaleFactor();
            std::vector<SceneObject*> buttons;
            for (ButtonBase* b : d->Object().GetComponentsInChildren<ButtonBase>())
                buttons.push_back(&b->Object());
            // The first page's buttons are added from the page's own list, on top of those found
            // by component.
            if (auto* s = dynamic_cast<ShopDialog*>(d))
                for (auto& b : s->shopPages[0]->buttons) buttons.push_back(&b->Object());
            // Without this, an empty list would skip the loop below and pass.
            EXPECT_GE(buttons.size(), 3u);
            for (SceneObject* b : buttons) {
                SCOPED_TRACE(b->Name());
                auto& rect = dynamic_cast<RectTransform&>(b->GetTransform());
                const UiRect r = rect.ScreenRect();
                EXPECT_GE(r.min.x, 0);
                EXPECT_GE(r.min.y, 0);
                EXPECT_LE(r.Max().x, static_cast<float>(sc.w));
                EXPECT_LE(r.Max().y, static_cast<float>(sc.h));
                // The 1% allowance absorbs rounding in the scaling.
                EXPECT_GE(r.size.y / scale, UiBuild::THUMB * 0.99f);
                // The hit has to be the button's own object; a child or a neighbour taking the
                // touch fails.
                Graphic* hit = ui->HitTest(r.Center());
                EXPECT_TRUE(hit && &hit->Object() == b) << (hit ? hit->Object().Name() : "nothing");
            }
            // Hidden and given a frame before the next dialog is shown, so that it does not cover
            // that one's buttons.
            d->Hide(true);
            engine->RunFrames(1);
        }
    }
    // The screen size is static and the fixture's destructor does not restore it.
    Screen::ResetForTest();
}

}  // namespace
