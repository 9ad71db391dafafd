// The play styles on the authored course, through the real finger: the player who does nothing
// leaves the pointer alone once the level has begun, the greedy and steady players go through
// the gate of each row that their taste picks, and the line tells a taken key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/content.h"
#include "course_run.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/autoplay/course_scan.h"
#include "game/autoplay/play_styles.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/balloon_gate.h"
#include "game/gameplay/gem_collectible.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"
#include "platform/device/random.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/store/player_store.h"
#include "platform/ui/ui_system.h"

namespace {

struct StyleRun {
    AutoplayRunner* runner = nullptr;
    InputScript* script = nullptr;
    bool begun = false;
    bool ended = false;
};

// Plays one level (the counter at levelTotal) in style; watch is called every frame.
std::vector<std::string> PlayOne(PlayStyle style, int levelTotal,
                                 const std::function<void(StyleRun&)>& watch) {
    StyleRun state;
    // Once the game is up (its start clears the level events' listeners).
    std::optional<EventConnection> begin, end;
    CourseRun run;
    run.levelTotal = levelTotal;
    run.seed = 3;
    run.style = style;
    run.maxFrames = 60 * 150;
    run.watch = [&](AutoplayRunner& runner, InputScript& script) {
        if (!begin) {
            begin = GMgr::OnLevelBegin.Add([&state] { state.begun = true; });
            end = GMgr::OnLevelEnd.Add([&state] { state.ended = state.begun; });
        }
        state.runner = &runner;
        state.script = &script;
        watch(state);
    };
    std::vector<std::string> lines = PlayCourse(run);
    if (begin) GMgr::OnLevelBegin.Remove(*begin);
    if (end) GMgr::OnLevelEnd.Remove(*end);
    return lines;
}

TEST(PlayStyles, StillTapsToStartAndThenNeverTouches) {
    size_t stepsAtBegin = 0;
    bool seenBegin = false;
    const std::vector<std::string> lines = PlayOne(PlayStyle::Still, 0, [&](StyleRun& run) {
        // From the level's start to its end (the dialogs after it are tapped through).
        if (!run.begun || run.ended) return;
        if (!seenBegin) {
            seenBegin = true;
            stepsAtBegin = run.script->StepCount();
        }
        // The one step allowed after the level began is the finger lifting.
        EXPECT_LE(run.script->StepCount(), stepsAtBegin + 1);
    });
    ASSERT_TRUE(seenBegin);
    ASSERT_EQ(lines.size(), 1u) << "the level still ends";
    EXPECT_EQ(lines[0].rfind("level 1 ", 0), 0u) << lines[0];
}

// A level that shows its key says in its line whether the key was taken; one without says nothing.
TEST(PlayStyles, TheLineSaysWhetherTheShownKeyWasTaken) {
    const struct {
        int levelTotal;
        bool take;  // the key is taken as the level begins
        const char* expect;
    } cases[] = {{2, true, " key=1"}, {2, false, " key=0"}, {0, false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.levelTotal + 1 << (c.take ? ", taken" : ""));
        const std::vector<std::string> lines = PlayOne(PlayStyle::Still, c.levelTotal, [&](StyleRun& run) {
            if (!run.begun || run.ended || !c.take) return;
            if (SceneObject* level = LevelMgr::Instance->CurrentLevel.Get())
                if (KeyCollectible* key = level->FindBelow<KeyCollectible>())
                    key->AlreadyCollected(true);
        });
        ASSERT_EQ(lines.size(), 1u);
        if (c.expect)
            EXPECT_TRUE(lines[0].ends_with(c.expect)) << lines[0];
        else
            EXPECT_EQ(lines[0].find("key="), std::string::npos) << lines[0];
    }
}

// Each row of gates the character went through: the gate it used is the one the style's taste
// picks among the row at the count it came with.
TEST(PlayStyles, GreedyAndSteadyGoThroughTheGateTheirTastePicks) {
    struct Case {
        PlayStyle style;
        int levelTotal;
    };
    for (const Case c :
         {Case{PlayStyle::Greedy, 0}, Case{PlayStyle::Greedy, 1}, Case{PlayStyle::Steady, 0}}) {
        SCOPED_TRACE(std::string(PlayStyleName(c.style)) + " on level " + std::to_string(c.levelTotal + 1));
        std::vector<CourseFeature> before;  // the gates still to choose from, a frame ago
        int countBefore = 0;
        int startCount = -1;
        int rowsChecked = 0;
        PlayOne(c.style, c.levelTotal, [&](StyleRun& run) {
            const BalloonController* cluster = BalloonController::Instance.Get();
            const LevelMgr* loader = LevelMgr::Instance.Get();
            SceneObject* level = loader ? loader->CurrentLevel.Get() : nullptr;
            if (!run.begun || run.ended || cluster == nullptr || level == nullptr) return;
            if (startCount < 0) startCount = cluster->BalloonCount;
            for (const BalloonMultiplier* gate : level->FindAllBelow<BalloonMultiplier>()) {
                if (!gate->usedUp) continue;
                const float z = gate->GetTransform().Position().z;
                // A row used since the last frame: its gates were all still there then.
                std::vector<const CourseFeature*> row;
                const CourseFeature* used = nullptr;
                const float x = gate->GetTransform().Position().x;
                for (const CourseFeature& f : before)
                    if (f.kind == CourseFeature::Kind::Gate && std::abs(f.box.Center().z - z) < 0.5f) {
                        row.push_back(&f);
                        if (used == nullptr ||
                            std::abs(f.box.Center().x - x) < std::abs(used->box.Center().x - x))
                            used = &f;
                    }
                if (used == nullptr || row.size() < 2) continue;
                ++rowsChecked;
                auto liking = [&](const CourseFeature& f) {
                    const long long result = GateResult(f, countBefore);
                    return c.style == PlayStyle::Greedy ? result : -std::llabs(result - startCount);
                };
                for (const CourseFeature* other : row)
                    EXPECT_GE(liking(*used), liking(*other))
                        << "went through op " << used->op << " value " << used->value << " past op "
                        << other->op << " value " << other->value << " with " << countBefore;
            }
            before = ScanCourse(*level);
            countBefore = cluster->BalloonCount;
        });
        EXPECT_GE(rowsChecked, 1) << "the character went through no row of gates";
    }
}

}  // namespace
