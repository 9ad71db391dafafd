#pragma once
// A headless game for scenario tests: a fresh engine with its input played from a script, a
// memory player store, an analytics and haptics record, and stand-ins for the interface objects
// the game core talks to (dialogs, load overlay, in-level gem counter), each writing what it was
// asked into one journal.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/interface_hooks.h"
#include "game/services/developer_tools.h"
#include "game/util/logs.h"
#include "platform/device/analytics.h"
#include "platform/device/debug_log.h"
#include "platform/device/haptics.h"
#include "platform/device/platform_info.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "support/recorder.h"

/// The dialog manager's stand-in: "completed <gems> <second> <amount>" and "failed"; it keeps
/// what the last results dialog was told the win had stored.
class FakeDialogs : public Component, public LevelDialogs {
  public:
    explicit FakeDialogs(Journal& j) : journal(&j) {}
    void OnCreate() override { InterfaceHook<LevelDialogs>::Install(*this, *this); }
    void OnDestroy() override { InterfaceHook<LevelDialogs>::Uninstall(*this); }
    void ShowLevelCompleted(int64_t gems, bool second, int64_t amount, StoredWinnings s) override {
        stored = s;
        journal->push_back("completed " + std::to_string(gems) + " " + (second ? "true" : "false") + " " +
                           std::to_string(amount));
    }
    void ShowLevelFailed() override { journal->push_back("failed"); }
    Journal* journal;
    StoredWinnings stored;
};

/// The transition overlay's stand-in: "overlay show" / "overlay hide" with the time scale then.
class FakeTransition : public Component, public LoadTransition {
  public:
    explicit FakeTransition(Journal& j) : journal(&j) {}
    void OnCreate() override { InterfaceHook<LoadTransition>::Install(*this, *this); }
    void OnDestroy() override { InterfaceHook<LoadTransition>::Uninstall(*this); }
    void Show() override { journal->push_back("overlay show"); }
    void Hide() override { journal->push_back("overlay hide at scale " + std::to_string(Time::TimeScale())); }
    Journal* journal;
};

/// UIMgr's gem counter's stand-in: keeps the last text.
class FakeGemCounter : public Component, public InLevelGemCounter {
  public:
    void OnCreate() override { InterfaceHook<InLevelGemCounter>::Install(*this, *this); }
    void SetCurrencyDuringGame(std::string_view t) override { text = std::string(t); }
    std::string text;
};

class GameScenario : public ::testing::Test {
  protected:
    GameScenario() {
        DebugLog::SetEchoToStderr(false);
        Analytics::ResetForTest();
        Haptics::ClearRecord();
        PlatformInfo::SetForTest(PlatformKind::Linux);
        DeveloperTools::DebugMode = false;
        engine = std::make_unique<Engine>();
        input = std::make_unique<Input>(*engine);
        script = &input->UseSource<InputScript>();
    }
    ~GameScenario() override {
        input.reset();
        engine.reset();
        PlatformInfo::ResetForTest();
        DeveloperTools::DebugMode = false;
        Analytics::ResetForTest();
        Haptics::ClearRecord();
    }

    Scene& Active() { return engine->Scenes().Active(); }

    /// The interface stand-ins on one object.
    void AddInterface() {
        SceneObject& ui = Active().CreateObject("Interface");
        fakeDialogs = &ui.Attach<FakeDialogs>(journal);
        ui.Attach<FakeTransition>(journal);
        gemCounter = &ui.Attach<FakeGemCounter>();
    }

    /// The progression events sent so far, as "<status> <level>".
    std::vector<std::string> Progression() const {
        std::vector<std::string> out;
        for (const std::string& line : Analytics::RecentLines()) {
            auto field = [&](std::string_view key) {
                const std::string k = std::string("\"").append(key).append("\":\"");
                const size_t at = line.find(k);
                if (at == std::string::npos) return std::string("?");
                const size_t from = at + k.size();
                return line.substr(from, line.find('"', from) - from);
            };
            if (field("progression1") != "world1" || field("progression2") != "stage1") continue;
            out.push_back(field("status") + " " + field("progression3"));
        }
        return out;
    }

    /// Every heavy-impact preset played so far.
    size_t HeavyImpacts() const {
        size_t n = 0;
        for (const HapticRequest& r : Haptics::Record())
            n += r.kind == HapticRequest::Kind::Preset && r.preset == HapticPreset::HeavyImpact ? 1 : 0;
        return n;
    }

    /// Runs headless frames until the game time has advanced by seconds.
    void RunGameSeconds(double seconds) {
        const double until = Time::GameTimePrecise() + seconds;
        engine->RunUntil([&] { return Time::GameTimePrecise() >= until - 1e-9; }, 100000);
    }

    ScopedPlayerStore store;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Input> input;
    InputScript* script = nullptr;
    Journal journal;
    FakeGemCounter* gemCounter = nullptr;
    FakeDialogs* fakeDialogs = nullptr;
};
