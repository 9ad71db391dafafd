// The chests, the shop and the settings in the real main scene, reached as a player reaches
// them: three keys after a won level, the HUD's buttons between levels.

#include <algorithm>

#include "content/shop_dialogs.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/settings_dialog.h"
#include "game/screens/shop_dialog.h"
#include "game/services/game_settings.h"
#include "platform/device/screen.h"
#include "platform/ui/canvas.h"
#include "screens_fixture.h"

namespace {

// Each test taps through the scripted input, lets game time run, then compares what the store
// holds with what the scene shows. Dialogs appear some frames after the tap that asks for them, so
// a test waits until Shown finds the dialog before it keeps a reference. The player store belongs
// to the fixture and outlives the engine, which is what lets a test restart the game halfway and
// read the balance and keys again.
class ShopLoop : public ScreensTest {
  protected:
    /// A tap at the middle of obj, at least the click spacing after the last one.
    void TapOn(SceneObject& obj) {
        RunSeconds(0.25);
        // Unlike Tap, this makes no check that obj is what the finger touches, and obj must have a
        // RectTransform because the cast is unchecked. The rectangle is read after the wait, so a
        // moving element is tapped where it is now.
        const Vec2 c = static_cast<RectTransform&>(obj.GetTransform()).ScreenRect().Center();
        script->Press(c.x, c.y).WaitFrames(1).Release();
        engine->RunFrames(3);
    }
};

TEST_F(ShopLoop, ThreeKeysOpenTheChestsAfterTheResultsAndSixChestsOpenWithTheExtraKeys) {
    // Two stored keys and the one collected during the win make the three that bring up the
    // chests.
    Storage::SetKeys(2);
    Tap(Hud(), "DragToMove");
    Win(40, true);
    LevelCompletedDialog_Full& results = *Shown<LevelCompletedDialog_Full>();
    // Tap asserts that the button is what a finger would hit, so this wait has to outlast the
    // dialog's entrance.
    RunSeconds(4.5);
    Tap(results.Object(), "NoThanksButton");
    ASSERT_TRUE(RunUntil([&] { return results.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    const int64_t afterResults = Storage::CurrencyMain();
    EXPECT_EQ(afterResults, 40);
    Tap(results.Object(), "ContinueButton");
    EXPECT_EQ(Storage::Keys(), 3) << "the keys stay stored until their chests are opened";

    ASSERT_TRUE(RunUntil([&] { return Shown<ChestsDialog>() != nullptr; }));
    ChestsDialog& chests = *Shown<ChestsDialog>();
    // A handle that turns empty when the dialog is destroyed. The plain reference above can't
    // tell, and must not be used after that.
    const Ref<ChestsDialog> alive = &chests;
    Loaded();
    RunSeconds(0.5);
    int64_t credited = 0;
    // Chests 0 to 2 use the stored keys. Before chest 3 the button for more keys refills the
    // dialog's own count to 3, and the store stays at 0 for the rest.
    for (int i = 0; i < 6; ++i) {
        if (i == 3) {
            ASSERT_TRUE(RunUntil([&] { return chests.buyMoreKeysButton->LiveSelf(); }));
            RunSeconds(0.4);
            TapOn(*chests.buyMoreKeysButton);
            ASSERT_EQ(chests.KeysLeft, 3);
        }
        ChestButton& chest = *chests.chestButtons[static_cast<size_t>(i)];
        TapOn(chest.Object());
        ASSERT_TRUE(chest.Activated) << "chest " << i;
        // A chest holding a skin pays no gems, so only the others count towards the expected
        // balance.
        if (!chest.HasSkin) credited += chest.GemsCount;
        // Chest 0 leaves 2 keys, chest 1 leaves 1 and chest 2 leaves 0. From chest 3 on, 2 - i is
        // negative and is held at 0.
        EXPECT_EQ(Storage::Keys(), std::max(0, 2 - i)) << "each of the first three chests spends a stored key";
    }
    EXPECT_EQ(Storage::CurrencyMain(), afterResults + credited);
    ASSERT_TRUE(RunUntil([&] { return !alive; }, 2)) << "the dialog closes a second after the sixth";
    EXPECT_FALSE(DialogMgr::Instance->AreThereActiveDialogs());
}

// A chest takes its key from the store with its prize: a game closed in the middle of the round
// keeps the keys of the chests not yet opened.
TEST_F(ShopLoop, AGameClosedDuringTheChestsKeepsTheKeysOfTheUnopenedChests) {
    Storage::SetKeys(2);
    Tap(Hud(), "DragToMove");
    Win(40, true);
    LevelCompletedDialog_Full& results = *Shown<LevelCompletedDialog_Full>();
    RunSeconds(4.5);
    Tap(results.Object(), "NoThanksButton");
    ASSERT_TRUE(RunUntil([&] { return results.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    Tap(results.Object(), "ContinueButton");
    ASSERT_TRUE(RunUntil([&] { return Shown<ChestsDialog>() != nullptr; }));
    ChestsDialog& chests = *Shown<ChestsDialog>();
    Loaded();
    RunSeconds(0.5);
    ChestButton& chest = *chests.chestButtons[0];
    // Read just before the tap, because the prize is credited with it.
    const int64_t before = Storage::CurrencyMain();
    TapOn(chest.Object());
    ASSERT_TRUE(chest.Activated);
    const int64_t after = before + (chest.HasSkin ? 0 : chest.GemsCount);

    // Only the tap's three frames have passed, so the prize and the spent key must be stored at
    // once and not when the gems land. The restart destroys the engine, so the dialog and chest
    // references are dead from here on; the expected balance was worked out beforehand.
    Restart();
    EXPECT_EQ(Storage::Keys(), 2) << "three keys less the one spent";
    EXPECT_EQ(Storage::CurrencyMain(), after);
}

// The icons of a flight that are shown on screen (active through the hierarchy, not shrunk away).
std::vector<RectTransform*> SeenIcons(const UICoinsAnimation& flight) {
    // Destroyed icons are skipped. The pointers are borrowed from the scene and stay in the
    // flight's order.
    std::vector<RectTransform*> seen;
    for (const Ref<SceneObject>& c : flight.coins)
        if (SceneObject* o = c.Get(); o && o->LiveInTree() && o->GetTransform().LocalScale().x > 0.05f)
            seen.push_back(&static_cast<RectTransform&>(o->GetTransform()));
    return seen;
}

TEST_F(ShopLoop, TheFreeGemsFlyVisiblyIntoTheBalanceAsItCountsUp) {
    Tap(Hud(), "ShopButton");
    ASSERT_TRUE(RunUntil([&] { return Shown<ShopDialog>() != nullptr; }));
    ShopDialog& shop = *Shown<ShopDialog>();
    RunSeconds(1);
    const Vec2 landing =
        static_cast<RectTransform&>(shop.uiGemsAnimationTarget->GetTransform()).ScreenRect().Center();
    TapOn(*shop.extraGemsButton);
    EXPECT_FALSE(shop.extraGemsButton->LiveSelf());
    // The store has the full amount within three frames of the tap, while the label is checked
    // only after the flight.
    EXPECT_EQ(Storage::CurrencyMain(), 350);
    // Out of the offer's place, spread, then into the balance: the same icons seen all the way.
    RunSeconds(0.8);
    std::vector<RectTransform*> spread = SeenIcons(*shop.uiGemsAnimation);
    ASSERT_EQ(spread.size(), 40u) << "every gem is seen bursting out";
    // Positions are copied because the pointers in spread follow the icons as they move.
    std::vector<Vec2> before;
    for (RectTransform* r : spread) before.push_back(r->ScreenRect().Center());
    RunSeconds(0.7);
    // About 1.5 s after the tap some icons may already have landed, so half of the 40 are enough.
    EXPECT_GE(SeenIcons(*shop.uiGemsAnimation).size(), 20u) << "on their way to the balance";
    int moved = 0;
    for (size_t i = 0; i < spread.size(); ++i)
        moved += (spread[i]->ScreenRect().Center() - before[i]).Length() > 20 ? 1 : 0;
    EXPECT_GE(moved, 20) << "the icons move on screen";
    RunSeconds(1.3);
    EXPECT_TRUE(SeenIcons(*shop.uiGemsAnimation).empty()) << "landed and shrunk away";
    // This covers every icon of the flight, including those shrunk too small for SeenIcons to
    // report.
    for (const Ref<SceneObject>& c : shop.uiGemsAnimation->coins)
        EXPECT_LT((static_cast<RectTransform&>(c->GetTransform()).ScreenRect().Center() - landing).Length(),
                  2.0f);
    EXPECT_EQ(shop.coinsText->GetText(), "350");
}

TEST_F(ShopLoop, AChestFliesGemsByItsAmountOverTheOtherChests) {
    Storage::SetKeys(3);
    auto* chests = DialogMgr::Instance->Create<ChestsDialog>();
    ASSERT_NE(chests, nullptr);
    chests->Initialize();
    chests->RequestShow();
    RunSeconds(1);
    // Icons grow with the gems but not in proportion: five times the gems, 500 against 100, gives
    // about four times the icons.
    const struct { int gems, icons; } cases[] = {{500, 113}, {250, 60}, {100, 29}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].gems);
        ChestButton& chest = *chests->chestButtons[i];
        // The prize is overwritten before the tap, so the result doesn't depend on what the chest
        // was given.
        chest.HasSkin = false;
        chest.GemsCount = cases[i].gems;
        TapOn(chest.Object());
        ASSERT_TRUE(chest.Activated);
        size_t icons = 0;
        for (const Ref<SceneObject>& c : chest.uiGemsAnimation->coins)
            icons += c->LiveInTree() ? 1 : 0;
        EXPECT_EQ(icons, static_cast<size_t>(cases[i].icons));
        RunSeconds(1.2);
        // 113 icons need 60 in sight, 60 need all 60, and 29 need all 29.
        EXPECT_GE(SeenIcons(*chest.uiGemsAnimation).size(), std::min<size_t>(icons, 60)) << "seen in the air";
        // Drawn after every chest, so no later chest covers them as they cross it.
        const Transform& flights = *chest.uiGemsAnimation->GetTransform().Parent();
        EXPECT_GT(flights.SiblingIndex(), chests->chestButtonsParent->GetTransform().SiblingIndex());
        // Lets this flight finish before the next chest is tapped.
        RunSeconds(3.5);
    }
}

TEST_F(ShopLoop, AKeyBubbleFliesToTheKeyPanelAndAddsAKeyAtOnce) {
    Storage::SetKeys(1);
    Tap(Hud(), "DragToMove");
    SceneObject& bubble =
        BuildKeyBubble(engine->Scenes().Active(), &UIMgr::Instance->duringBattleUI->GetTransform(), {0, 200});
    RunSeconds(0.5);
    TapOn(bubble);
    RunSeconds(0.3);
    // About 0.35 s after the tap the key is still in flight; the next half second carries it past
    // the moment of storing.
    EXPECT_EQ(Storage::Keys(), 1) << "stored at 0.65 s";
    EXPECT_TRUE(bubble.LiveSelf());
    RunSeconds(0.5);
    EXPECT_EQ(Storage::Keys(), 2);
    EXPECT_FALSE(bubble.LiveSelf());
    EXPECT_EQ(UIMgr::Instance->duringBattleKeyPanel->Count, 2);
}

TEST_F(ShopLoop, TheHudOpensTheShopAndTheSettingsBetweenLevels) {
    // Exactly the price of one purchase, so the balance must drop to 0.
    Storage::SetCurrencyMain(1000);
    Tap(Hud(), "ShopButton");
    ASSERT_TRUE(RunUntil([&] { return Shown<ShopDialog>() != nullptr; }));
    ShopDialog& shop = *Shown<ShopDialog>();
    EXPECT_TRUE(PlayerShopPreviewPlatform::Instance->cam->LiveSelf());
    RunSeconds(0.5);
    Tap(shop.Object(), "Buy");
    EXPECT_EQ(Storage::CurrencyMain(), 0);
    RunSeconds(2.5);
    Tap(shop.Object(), "Close");
    // The settings button can be tapped only once no dialog covers the HUD.
    ASSERT_TRUE(RunUntil([&] { return !DialogMgr::Instance->AreThereActiveDialogs(); }));
    EXPECT_FALSE(PlayerShopPreviewPlatform::Instance->cam->LiveSelf());

    Tap(Hud(), "SettingsButton");
    ASSERT_TRUE(RunUntil([&] { return Shown<SettingsDialog>() != nullptr; }));
    SettingsDialog& settings = *Shown<SettingsDialog>();
    RunSeconds(1.5);
    // The row is found first, so that a Switch in another row can't be taken by mistake.
    TapOn(*Find(*Find(settings.Object(), "VibrationRow"), "Switch"));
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
        // One frame lets the canvas take up the new size before the dialogs are built.
        engine->RunFrames(1);
        BaseDialog* dialogs[] = {DialogMgr::Instance->Create<ChestsDialog>(),
                                 DialogMgr::Instance->Create<ShopDialog>(),
                                 DialogMgr::Instance->Create<SettingsDialog>()};
        for (BaseDialog* d : dialogs) {
            ASSERT_NE(d, nullptr);
            // Initialize is called through the concrete type; one of the three casts matches for
            // each dialog.
            if (auto* c = dynamic_cast<ChestsDialog*>(d)) c->Initialize();
            if (auto* s = dynamic_cast<ShopDialog*>(d)) s->Initialize();
            if (auto* s = dynamic_cast<SettingsDialog*>(d)) s->Initialize();
            d->RequestShow();
            RunSeconds(2);  // in, the rows flown in, the pager settled
            const float scale = d->thisRectTransform()->RootCanvas()->ScaleFactor();
            std::vector<SceneObject*> buttons;
            for (ButtonBase* b : d->Object().FindAllBelow<ButtonBase>())
                buttons.push_back(&b->Object());
            // Only the first page's buttons are added to the list.
            if (auto* s = dynamic_cast<ShopDialog*>(d))
                for (auto& b : s->shopPages[0]->buttons) buttons.push_back(&b->Object());
            // Without this an empty list would pass, since the loop below would check nothing.
            EXPECT_GE(buttons.size(), 3u);
            for (SceneObject* b : buttons) {
                SCOPED_TRACE(b->Name());
                auto& rect = dynamic_cast<RectTransform&>(b->GetTransform());
                const UiRect r = rect.ScreenRect();
                EXPECT_GE(r.min.x, 0);
                EXPECT_GE(r.min.y, 0);
                EXPECT_LE(r.Max().x, static_cast<float>(sc.w));
                EXPECT_LE(r.Max().y, static_cast<float>(sc.h));
                // Dividing by the scale turns pixels into canvas units: at a scale of 1.5, 150
                // pixels are 100 units. The 1% slack absorbs rounding.
                EXPECT_GE(r.size.y / scale, UiBuild::THUMB * 0.99f);
                Graphic* hit = ui->HitTest(r.Center());
                // The graphic hit must sit on the button's own object; a child's graphic or a
                // cover in front fails.
                EXPECT_TRUE(hit && &hit->Object() == b) << (hit ? hit->Object().Name() : "nothing");
            }
            // Hidden before the next dialog is shown, so it can't take that one's hits.
            d->Hide(true);
            engine->RunFrames(1);
        }
    }
    // The screen size is static and outlives the engine, and the fixture's destructor doesn't
    // reset it.
    Screen::ResetForTest();
}

}  // namespace
