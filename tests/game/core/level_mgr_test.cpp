/*
 * Loads levels through the real loader and checks which one is chosen, when its key shows and in
 * what order a load proceeds. The fixture builds ten small levels and a secret one, and records
 * two things: a journal of overlay and load events, each event with the levels present at that
 * moment, and the lines of the debug log. A test sets the stored counter or the secret flag,
 * starts a load and runs frames until the overlay hides.
 */
#include "game/core/level_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/g_mgr.h"
#include "game/data/storage.h"
#include "platform/scene/template.h"
#include "support/game_scenario.h"

namespace {

class LevelMgrTest : public GameScenario {
  protected:
    LevelMgrTest() {
        // The sink captures this fixture, so the destructor has to remove it before the log lines
        // are destroyed.
        logSink = DebugLog::AddSink([this](LogLevel, std::string_view line) { logs.emplace_back(line); });
        for (int i = 0; i < 10; ++i) {
            const std::string name = "Level" + std::to_string(i);
            // The name is captured by value, because the builder runs long after this turn of the
            // loop has ended.
            levels.push_back(std::make_unique<Template>(name, [name](Scene& s) -> SceneObject& {
                SceneObject& root = s.CreateObject(name);
                SceneObject& key = s.CreateObject("Key", &root.GetTransform());
                key.Attach<LevelKey>();
                return root;
            }));
        }
        AddInterface();
        parent = &Active().CreateObject("Levels");
        loader = &Active().CreateObject("LevelMgr").Attach<LevelMgr>();
        std::vector<const Template*> list;
        for (auto& t : levels) list.push_back(t.get());
        loader->SetLevels(list);
        // Only levels are placed under this parent, so its children show which levels exist at any
        // moment.
        loader->SetLevelParent(parent);
        loader->SecretLevel = &secret;
        for (Event<GMgr>* e : {&GMgr::OnBeforeLevelLoaded, &GMgr::OnLevelLoaded, &GMgr::AfterLevelLoad}) {
            const char* name = e == &GMgr::OnBeforeLevelLoaded ? "before"
                               : e == &GMgr::OnLevelLoaded     ? "loaded"
                                                               : "after";
            e->Add([this, name] {
                std::string levelsThere;
                // Listing the children at the time of the event shows whether the old level was
                // already gone and the new one in place.
                for (Transform* child : parent->GetTransform().Children())
                    levelsThere += " " + child->Object().Name();
                journal.push_back(std::string(name) + levelsThere);
            });
        }
        engine->RunFrames(1);
    }
    ~LevelMgrTest() override { DebugLog::RemoveSink(logSink); }

    /// Runs a started load to its end (the overlay hidden).
    void FinishLoad() {
        // Only lines added from here on count, otherwise the "overlay hide" of an earlier load
        // would end the wait at once.
        const size_t before = journal.size();
        ASSERT_TRUE(engine->RunUntil(
            [&] {
                for (size_t i = before; i < journal.size(); ++i)
                    if (journal[i].rfind("overlay hide", 0) == 0) return true;
                return false;
            },
            1000));
    }
    /// The name of the level on screen.
    std::string Current() const {
        return loader->CurrentLevel ? loader->CurrentLevel->Name() : std::string("none");
    }
    bool LogHas(const std::string& line) const {
        return std::find(logs.begin(), logs.end(), line) != logs.end();
    }

    std::vector<std::unique_ptr<Template>> levels;
    Template secret{"Secret", [](Scene& s) -> SceneObject& { return s.CreateObject("Secret"); }};
    SceneObject* parent = nullptr;
    LevelMgr* loader = nullptr;
    std::vector<std::string> logs;
    int logSink = 0;
};

TEST_F(LevelMgrTest, TheCounterSelectsTheLevelInAnEndlessCycle) {
    // The ten levels repeat, so the last digit of the counter picks one: 23 gives Level3 and 10
    // starts over at Level0.
    struct Case {
        int levelTotal;
        const char* level;
    };
    // -1 is no counter the game writes: a damaged store's counter reads as 0, the first level.
    for (const Case c :
         {Case{23, "Level3"}, Case{0, "Level0"}, Case{9, "Level9"}, Case{10, "Level0"}, Case{-1, "Level0"}}) {
        SCOPED_TRACE(c.levelTotal);
        Storage::LevelTotal.SetValue(c.levelTotal);
        loader->LoadLevel();
        FinishLoad();
        EXPECT_EQ(Current(), c.level);
        // Also checks the passes after the first, where the previous level had to be removed.
        EXPECT_EQ(parent->GetTransform().Children().size(), 1u);  // exactly one level exists
    }
}

TEST_F(LevelMgrTest, TheKeyShowsFromTheSecondLevelOnEveryThirdLevel) {
    struct Case {
        int levelTotal;
        bool shown;
    };
    // Shown at 2, 5 and 8, the counters that leave 2 when divided by 3; the others cover the gaps
    // between them.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}, Case{4, false},
                         Case{5, true}, Case{8, true}}) {
        SCOPED_TRACE(c.levelTotal);
        logs.clear();
        Storage::LevelTotal.SetValue(c.levelTotal);
        loader->LoadLevel();
        FinishLoad();
        ASSERT_NE(loader->CurrentLevel.Get(), nullptr);
        const auto& children = loader->CurrentLevel->GetTransform().Children();
        ASSERT_EQ(children.size(), 1u);
        // A hidden key is switched off, not removed, which is why the level has its one child in
        // either case.
        EXPECT_EQ(children[0]->Object().LiveSelf(), c.shown);
        EXPECT_TRUE(LogHas("LevelTotal " + std::to_string(c.levelTotal)));
        EXPECT_TRUE(LogHas(std::string("ShowKey ") + (c.shown ? "True" : "False")));
        EXPECT_EQ(LevelMgr::ShowsKey(c.levelTotal), c.shown);
    }
    // A level without a key skips the rule and both lines.
    logs.clear();
    // The secret template builds a bare object without a key, so this load covers a level the rule
    // does not apply to.
    loader->SecretEnabled = true;
    loader->LoadNextLevel();
    FinishLoad();
    EXPECT_FALSE(LogHas("ShowKey False") || LogHas("ShowKey True"));
}

TEST_F(LevelMgrTest, TheSecretFlagIsTakenByOneNextLoadOnly) {
    Storage::LevelTotal.SetValue(4);
    loader->SecretEnabled = true;
    loader->LoadLevel();  // an ordinary load leaves the flag alone
    FinishLoad();
    EXPECT_EQ(Current(), "Level4");
    EXPECT_TRUE(loader->SecretEnabled);

    loader->LoadNextLevel();
    // The flag is cleared inside the call, before the load has finished, so a further request
    // cannot take it again.
    EXPECT_FALSE(loader->SecretEnabled);
    FinishLoad();
    EXPECT_EQ(Current(), "Secret");
    loader->LoadNextLevel();
    FinishLoad();
    // Back to the level of the counter, which playing the secret one did not move.
    EXPECT_EQ(Current(), "Level4");
}

TEST_F(LevelMgrTest, ALoadReplacesTheLevelBeforeItsEventsAndSettlesAtTenTimesSpeedBehindTheOverlay) {
    loader->LoadLevel();
    FinishLoad();
    journal.clear();
    Storage::LevelTotal.SetValue(1);

    loader->LoadLevel();
    // The call itself only shows the overlay; the level is replaced in a later frame, once the
    // screen is covered.
    EXPECT_EQ(journal, (Journal{"overlay show"}));
    ASSERT_TRUE(engine->RunUntil([&] { return journal.size() > 1; }, 1000));
    // The old level is gone and the new one in place when the three events are raised, in order.
    EXPECT_EQ(journal, (Journal{"overlay show", "before Level1", "loaded Level1", "after Level1"}));
    const double settleStart = Time::GameTimePrecise();
    EXPECT_EQ(Time::TimeScale(), 10);
    ASSERT_TRUE(engine->RunUntil([] { return Time::TimeScale() != 10; }, 1000));
    // Measured in game time: 2 s at ten times speed is about 0.2 s for the player. The tolerance
    // allows for a frame, which is ten times as long in game time here.
    EXPECT_NEAR(Time::GameTimePrecise() - settleStart, 2.0, 0.2);
    // The overlay starts to fade out at the end of the frame that set the scale back.
    EXPECT_EQ(journal.back(), "overlay hide at scale 1.000000");
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(LevelMgrTest, WithNothingToLoadTheLoaderSaysSoAndLeavesTheScreenAlone) {
    loader->LoadLevel();
    FinishLoad();
    journal.clear();
    loader->SecretLevel = nullptr;
    // With the flag set and no secret level, the loader must not fall back to an ordinary level.
    loader->SecretEnabled = true;
    loader->LoadNextLevel();
    loader->SetLevels({});
    loader->LoadLevel();
    // Long enough for a load that was started by mistake to show up in the journal.
    engine->RunFrames(60);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Current(), "Level0");
    EXPECT_TRUE(LogHas("LevelMgr: no secret level is authored; nothing is loaded"));
    EXPECT_TRUE(LogHas("LevelMgr: Levels is empty; nothing is loaded"));
}

TEST_F(LevelMgrTest, TheGameManagerAsksForTheFirstLevelBeforeItsFirstFrame) {
    Storage::SetCurrencyMain(70);
    // The test never calls LoadLevel: the manager has to ask the fixture's loader by itself.
    GMgr& mgr = Active().CreateObject("GMgr").Attach<GMgr>();
    const double start = Time::GameTimePrecise();
    ASSERT_TRUE(engine->RunUntil([&] { return mgr.GameRunning; }, 1000));
    // The level may not count as running before 0.3 s of game time have passed since the manager
    // was attached.
    EXPECT_GE(Time::GameTimePrecise() - start, 0.3);
    EXPECT_EQ(Current(), "Level0");
    EXPECT_EQ(gemCounter->text, "70");
}

}  // namespace
