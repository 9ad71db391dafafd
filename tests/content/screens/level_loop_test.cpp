// The loop around the levels in the real main scene, headless, through scripted touches on the
// real buttons: start a level from a fresh save, win, claim at a chosen arrow zone, continue to
// the next level; lose and try again.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "content/content.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/screens/hud.h"
#include "game/screens/level_completed_dialog.h"
#include "game/screens/level_failed_dialog.h"
#include "game/ui/buttons.h"
#include "game/ui/dialog_mgr.h"
#include "game/ui/overlays.h"
#include "platform/device/analytics.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/template.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

class LevelLoop : public ::testing::Test {
  protected:
    LevelLoop() {
        DebugLog::SetEchoToStderr(false);
        PlatformInfo::SetForTest(PlatformKind::Linux);
        Screen::ResetForTest();
        Analytics::ResetForTest();
        engine = std::make_unique<Engine>();
        input = std::make_unique<Input>(*engine);
        script = &input->UseSource<InputScript>();
        ui = InstallUi(*engine);
        RegisterContent(*engine);
        EXPECT_TRUE(engine->Scenes().LoadSceneNow(kMainSceneName));
        LevelMgr::Instance->SetLevels({&first, &second});
        Loaded();
    }
    ~LevelLoop() override {
        ui.reset();
        input.reset();
        engine.reset();
        PlatformInfo::ResetForTest();
        Analytics::ResetForTest();
    }

    /// Runs until a level has loaded and the overlay has gone.
    void Loaded() {
        ASSERT_TRUE(
            engine->RunUntil([] { return GMgr::Instance->GameRunning && Time::TimeScale() == 1; }, 2000));
        RunSeconds(0.3);
    }
    void RunSeconds(double seconds) {
        const double until = Time::GameTimePrecise() + seconds;
        engine->RunUntil([&] { return Time::GameTimePrecise() >= until - 1e-9; }, 100000);
    }
    bool RunUntil(const std::function<bool()>& pred, double seconds = 10) {
        const double until = Time::GameTimePrecise() + seconds;
        bool held = false;
        engine->RunUntil(
            [&] {
                held = pred();
                return held || Time::GameTimePrecise() > until;
            },
            100000);
        return held;
    }
    /// The named object under root, depth first.
    static SceneObject* Find(SceneObject& root, const std::string& name) {
        if (root.Name() == name) return &root;
        for (Transform* child : root.GetTransform().Children())
            if (SceneObject* found = Find(child->Object(), name)) return found;
        return nullptr;
    }
    /// A tap at the centre of the named element under root, as a player's finger would.
    void Tap(SceneObject& root, const std::string& name, bool mustHit = true) {
        SceneObject* target = Find(root, name);
        ASSERT_NE(target, nullptr) << name;
        auto* rect = dynamic_cast<RectTransform*>(&target->GetTransform());
        ASSERT_NE(rect, nullptr);
        const Vec2 c = rect->ScreenRect().Center();
        if (mustHit) {
            ASSERT_EQ(ui->HitTest(c) ? &ui->HitTest(c)->Object() : nullptr, target)
                << name << " is what a finger at its centre touches";
        }
        script->Press(c.x, c.y).WaitFrames(1).Release();
        engine->RunFrames(3);
    }
    SceneObject& Hud() { return *engine->Scenes().Active().Find("MainCanvas"); }
    template <class T>
    T* Shown() {
        return dynamic_cast<T*>(DialogMgr::Instance->currentDialog());
    }
    /// Wins the level the way the finish does: the gems multiplied, then OnWin.
    void Win(int64_t gems, bool key = false) {
        GMgr::Instance->CollectedGems(gems);
        GMgr::Instance->KeyCollectedOnThisLevel(key);
        GMgr::Instance->OnWin(0, false);
        ASSERT_TRUE(RunUntil([&] { return Shown<LevelCompletedDialog_Full>() != nullptr; }));
    }
    /// Taps claim when the arrow is over the chosen zone; returns the multiplier applied.
    int ClaimAt(LevelCompletedDialog_Full& d, const std::function<bool(float)>& arrowAt) {
        auto* arrow = dynamic_cast<RectTransform*>(&d.XCoinsArrow->GetTransform());
        float last = arrow->AnchoredPosition().x;
        EXPECT_TRUE(RunUntil([&] {
            const float x = arrow->AnchoredPosition().x;
            const bool right = x > last;
            last = x;
            return d.BackButtonHideAvailable() && right && arrowAt(x);
        }));
        Tap(d.Object(), "ClaimButton");
        return d.RealXCoinsMultiplier;
    }

    ScopedPlayerStore store;
    Template first{"Level1", [](Scene& s) -> SceneObject& { return s.CreateObject("Level1"); }};
    Template second{"Level2", [](Scene& s) -> SceneObject& { return s.CreateObject("Level2"); }};
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Input> input;
    InputScript* script = nullptr;
    std::unique_ptr<UiSystem> ui;
};

TEST_F(LevelLoop, FromAFreshSaveWinClaimAtAChosenZoneAndGoOnToTheNextLevel) {
    struct Case {
        const char* zone;
        std::function<bool(float)> arrowAt;
        int multiplier;
    };
    const Case cases[] = {
        {"x5 in the middle", [](float x) { return x > -85 && x < -45; }, 5},
        {"x2 at the right end", [](float x) { return x > 320; }, 2},
    };
    int64_t balance = 0;
    int levelTotal = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(Storage::LevelTotal.Value(), levelTotal);
        EXPECT_EQ(LevelMgr::Instance->CurrentLevel->Name(), levelTotal % 2 == 0 ? "Level1" : "Level2");
        UIMgr& hud = *UIMgr::Instance;
        EXPECT_TRUE(hud.beforeBattleUI->ActiveSelf());
        EXPECT_FALSE(hud.duringBattleUI->ActiveSelf());

        Tap(Hud(), "DragToMove");
        EXPECT_FALSE(hud.beforeBattleUI->ActiveSelf()) << "the press area began the level";
        EXPECT_TRUE(hud.duringBattleUI->ActiveSelf());
        EXPECT_EQ(hud.currencyDuringGameText->GetText(), std::to_string(balance));

        Win(40);
        EXPECT_EQ(hud.currencyDuringGameText->GetText(), std::to_string(balance + 40));
        LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
        EXPECT_TRUE(DialogMgr::Instance->AreThereActiveDialogs());
        const int m = ClaimAt(d, c.arrowAt);
        EXPECT_EQ(m, c.multiplier);
        balance += 40 * m;
        EXPECT_EQ(Storage::CurrencyMain(), balance) << "credited in the store at the claim";

        // Phase 2: the gift progress of the first and second win.
        ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->ActiveSelf(); }));
        RunSeconds(2.5);
        EXPECT_EQ(d.newSkinProgressValueText->GetText(), std::to_string(20 * (levelTotal + 1)) + "%");
        Tap(d.Object(), "ContinueButton");
        ++levelTotal;
        ASSERT_TRUE(RunUntil([&] { return !DialogMgr::Instance->AreThereActiveDialogs(); }));
        Loaded();
        EXPECT_EQ(Storage::CurrencyMain(), balance);
    }
    EXPECT_EQ(LevelMgr::Instance->CurrentLevel->Name(), "Level1") << "two wins later, the list comes round";
}

TEST_F(LevelLoop, AFailureAndTryAgainReloadsTheSameLevel) {
    Storage::LevelTotal.SetValue(1);
    LevelMgr::Instance->LoadLevel();
    RunSeconds(0.5);
    Loaded();
    ASSERT_EQ(LevelMgr::Instance->CurrentLevel->Name(), "Level2");
    Tap(Hud(), "DragToMove");
    GMgr::Instance->CollectedGems(12);
    GMgr::Instance->OnFail(1);
    RunSeconds(0.5);
    EXPECT_EQ(Shown<LevelFailedDialog>(), nullptr) << "after its delay";
    ASSERT_TRUE(RunUntil([&] { return Shown<LevelFailedDialog>() != nullptr; }));
    LevelFailedDialog& d = *Shown<LevelFailedDialog>();
    RunSeconds(0.3);
    const Ref<SceneObject> oldLevel = LevelMgr::Instance->CurrentLevel;
    Tap(d.Object(), "ContinueButton");
    Tap(d.Object(), "ContinueButton", false);  // a second tap while it leaves starts nothing more
    Loaded();
    EXPECT_FALSE(oldLevel);
    EXPECT_EQ(LevelMgr::Instance->CurrentLevel->Name(), "Level2");
    EXPECT_EQ(Storage::LevelTotal.Value(), 1);
    EXPECT_EQ(Storage::CurrencyMain(), 0) << "a lost level's gems are discarded";
    EXPECT_EQ(engine->Scenes().Active().FindAll<LevelFailedDialog>(true).size(), 0u);
}

TEST_F(LevelLoop, DecliningCreditsTheGemsOnceAndAKeyCountsWhenTheDialogIsLeft) {
    Storage::SetKeys(1);
    Tap(Hud(), "DragToMove");
    Win(40, true);
    LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
    RunSeconds(1);
    Tap(d.Object(), "NoThanksButton");
    EXPECT_EQ(Storage::CurrencyMain(), 0) << "the decline button waits 4 s";
    RunSeconds(3.5);
    Tap(d.Object(), "NoThanksButton");
    EXPECT_EQ(Storage::CurrencyMain(), 40);
    RunSeconds(0.5);
    int flying = 0;
    for (const Ref<SceneObject>& coin : d.currencyMainAnimation->coins) flying += coin->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(flying, 10) << "a decline flies 10 coins";
    EXPECT_EQ(Storage::Keys(), 1) << "the key counts only when the dialog is left";
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->ActiveSelf(); }));
    RunSeconds(2.5);
    Tap(d.Object(), "ContinueButton");
    EXPECT_EQ(Storage::Keys(), 2);
    Loaded();
    EXPECT_EQ(Storage::CurrencyMain(), 40);
    EXPECT_EQ(UIMgr::Instance->duringBattleKeyPanel->Count, 2);
}

TEST_F(LevelLoop, TheFifthWinOffersAHelmetAndCollectingItUnlocksAndWearsIt) {
    Storage::LevelTotal.SetValue(4);
    LevelMgr::Instance->LoadLevel();
    RunSeconds(0.5);
    Loaded();
    Tap(Hud(), "DragToMove");
    Win(10);
    LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
    ASSERT_TRUE(d.SkinUnlocked);
    ASSERT_TRUE(d.UnlockedSkinResult);
    const int id = d.UnlockedSkinResult->id;
    EXPECT_FALSE(Storage::SkinHelmet.Unlocked.Value(id));
    EXPECT_EQ(d.newSkinProgressValueText->GetText(), "80%");
    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->ActiveSelf(); }));
    RunSeconds(2.5);
    EXPECT_TRUE(d.skinUnlockedWrapper1->ActiveSelf());
    Tap(d.Object(), "ContinueButton");
    EXPECT_TRUE(d.giftUnlockedWrapper->ActiveSelf());
    RunSeconds(0.5);
    Tap(d.Object(), "CollectGiftButton");
    EXPECT_TRUE(Storage::SkinHelmet.Unlocked.Value(id));
    EXPECT_EQ(Storage::SkinHelmet.Selected(), id) << "worn at once: the toggle is on by default";
    Loaded();
    EXPECT_EQ(Storage::LevelTotal.Value(), 5);
}

}  // namespace
