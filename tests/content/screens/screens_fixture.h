#pragma once
// The real main scene, headless, with the interface installed and two empty levels, and taps
// on its real buttons.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/ui_builders.h"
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

class ScreensTest : public ::testing::Test {
  protected:
    ScreensTest() {
        DebugLog::SetEchoToStderr(false);
        PlatformInfo::SetForTest(PlatformKind::Linux);
        Screen::ResetForTest();
        Analytics::ResetForTest();
        Start();
    }
    /// The game closed (at whatever point it was) and started again on the same store.
    void Restart() {
        ui.reset();
        input.reset();
        engine.reset();
        Start();
    }
    void Start() {
        engine = std::make_unique<Engine>();
        input = std::make_unique<Input>(*engine);
        script = &input->UseSource<InputScript>();
        ui = InstallUi(*engine);
        RegisterContent(*engine);
        EXPECT_TRUE(engine->Scenes().OpenSceneNow(kMainSceneName));
        LevelMgr::Instance->SetLevels({&first, &second});
        Loaded();
    }
    ~ScreensTest() override {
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
        // The small tolerance keeps rounding in the summed frame times from costing an extra
        // frame.
        engine->RunUntil([&] { return Time::GameTimePrecise() >= until - 1e-9; }, 100000);
    }
    bool RunUntil(const std::function<bool()>& pred, double seconds = 10) {
        const double until = Time::GameTimePrecise() + seconds;
        bool held = false;
        engine->RunUntil(
            [&] {
                // The predicate is asked before the clock, so a condition that comes true on the
                // last frame still counts; held tells that end apart from running out of time.
                held = pred();
                return held || Time::GameTimePrecise() > until;
            },
            100000);
        return held;
    }
    /// The named object under root, depth first.
    static SceneObject* Find(SceneObject& root, const std::string& name) {
        // The first match wins, root included. Where a name is repeated, pass a narrower root, as
        // the level loop does for "Value" under "CurrencyMainPanel".
        if (root.Name() == name) return &root;
        for (Transform* child : root.GetTransform().Children())
            if (SceneObject* found = Find(child->Object(), name)) return found;
        return nullptr;
    }
    /// A tap at the centre of the named element under root, as a player's finger would.
    void Tap(SceneObject& root, const std::string& name, bool mustHit = true) {
        SceneObject* target = Find(root, name);
        // An ASSERT leaves this helper but not the test, which records the failure and carries on
        // after the call.
        ASSERT_NE(target, nullptr) << name;
        auto* rect = dynamic_cast<RectTransform*>(&target->GetTransform());
        ASSERT_NE(rect, nullptr);
        const Vec2 c = rect->ScreenRect().Center();
        if (mustHit) {
            // Fails when something else lies in front at that point, or when nothing there takes
            // touches.
            ASSERT_EQ(ui->HitTest(c) ? &ui->HitTest(c)->Object() : nullptr, target)
                << name << " is what a finger at its centre touches";
        }
        // The press is held for one frame before the release, and the three frames run next let
        // the script play out and the click take effect.
        script->Press(c.x, c.y).WaitFrames(1).Release();
        engine->RunFrames(3);
    }
    SceneObject& Hud() { return *engine->Scenes().Active().Find("MainCanvas"); }
    template <class T>
    T* Shown() {
        // Null when no dialog is up and also when the current one is of another type, so it can be
        // polled in RunUntil.
        return dynamic_cast<T*>(DialogMgr::Instance->currentDialog());
    }
    /// Wins the level the way the finish does: the gems multiplied, then OnWin.
    void Win(int64_t gems, bool key = false) {
        GMgr::Instance->CollectedGems(gems);
        GMgr::Instance->KeyCollectedOnThisLevel(key);
        GMgr::Instance->OnWin(0, false);
        ASSERT_TRUE(RunUntil([&] { return Shown<LevelCompletedDialog_Full>() != nullptr; }));
    }
    /// Loads the level that follows `finished` levels, starts it on the HUD and wins it with 10
    /// gems: its results dialog.
    LevelCompletedDialog_Full& WinTheLevelAfter(int finished) {
        // Example: 4 makes this the fifth win, played on Level1 because 4 is even.
        Storage::LevelTotal.SetValue(finished);
        LevelMgr::Instance->LoadLevel();
        RunSeconds(0.5);
        Loaded();
        Tap(Hud(), "DragToMove");
        Win(10);
        return *Shown<LevelCompletedDialog_Full>();
    }
    /// Taps claim when the arrow is over the chosen zone; returns the multiplier applied.
    int ClaimAt(LevelCompletedDialog_Full& d, const std::function<bool(float)>& arrowAt) {
        auto* arrow = dynamic_cast<RectTransform*>(&d.XCoinsArrow->GetTransform());
        float last = arrow->AnchoredPosition().x;
        EXPECT_TRUE(RunUntil([&] {
            const float x = arrow->AnchoredPosition().x;
            // On the first call x equals last, so the arrow must be seen moving before a zone can
            // match; passes to the left are ignored.
            const bool right = x > last;
            last = x;
            return d.BackButtonHideAvailable() && right && arrowAt(x);
        }));
        Tap(d.Object(), "ClaimButton");
        // Read after the tap, since the arrow may have moved on from the x that matched.
        return d.RealXCoinsMultiplier;
    }

    // Declared first, so the store is in place before the constructor body starts the engine and
    // is still there when the destructor has ended it.
    ScopedPlayerStore store;
    // LevelMgr is handed the addresses of these two, so they have to outlive the engine.
    Template first{"Level1", [](Scene& s) -> SceneObject& { return s.CreateObject("Level1"); }};
    Template second{"Level2", [](Scene& s) -> SceneObject& { return s.CreateObject("Level2"); }};
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Input> input;
    // Borrowed from input, and not to be used once input is reset.
    InputScript* script = nullptr;
    std::unique_ptr<UiSystem> ui;
};
