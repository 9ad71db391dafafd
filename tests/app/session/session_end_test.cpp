// The game ended at each moment of a level, with the finger on the screen and off it, as the
// executable ends it (its last frame, Ctrl-C): the session takes the game's objects down while
// the input, the physics and the interface their destroy hooks reach are still there. A read of
// anything already freed shows in the sanitizer build.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/game_session.h"
#include "content/level_schema.h"
#include "game/core/g_mgr.h"
#include "game/gameplay/player_controller.h"
#include "game/screens/level_completed_dialog.h"
#include "game/screens/level_failed_dialog.h"
#include "game/ui/dialog_mgr.h"
#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/resources/resources.h"
#include "platform/store/player_store.h"

namespace {

bool Flying() {
    const PlayerController* player = PlayerController::Instance.Get();
    return player != nullptr && player->MovementEnabled;
}

// The level is there and waits for its start.
bool Waiting() {
    const GMgr* mgr = GMgr::Instance.Get();
    return mgr != nullptr && mgr->GameRunning && PlayerController::Instance.Get() != nullptr && !Flying();
}

template <class D>
bool Showing() {
    const DialogMgr* dialogs = DialogMgr::Instance.Get();
    const BaseDialog* d = dialogs ? dialogs->currentDialog() : nullptr;
    return d != nullptr && dynamic_cast<const D*>(d) != nullptr && d->IsActive();
}

enum class Moment { BeforeStart, Flying, Results, Failed };

struct Case {
    const char* name;
    Moment moment;
    bool fingerDown;
    PlayStyle style;
};

struct SessionEnd : ::testing::Test {
    void SetUp() override {
        DebugLog::SetEchoToStderr(false);
        ASSERT_TRUE(InstallCourseFrom(LevelsFolder()));
    }
    void TearDown() override {
        Resources::Clear();
        Screen::ResetForTest();
        DebugLog::SetEchoToStderr(true);
    }
};

TEST_F(SessionEnd, AtEachMomentOfALevelWithTheFingerDownOrUp) {
    const Case cases[] = {
        {"before the start, nothing pressed", Moment::BeforeStart, false, PlayStyle::Pilot},
        // The autoplay's finger has gone down on the start area; the level has not begun.
        {"before the start, the finger going down", Moment::BeforeStart, true, PlayStyle::Pilot},
        {"flying, steered by a held finger", Moment::Flying, true, PlayStyle::Pilot},
        {"flying, the finger lifted", Moment::Flying, false, PlayStyle::Still},
        {"on the results dialog, nothing pressed", Moment::Results, false, PlayStyle::Pilot},
        {"on the results dialog, a finger down", Moment::Results, true, PlayStyle::Pilot},
        {"on the failed dialog, nothing pressed", Moment::Failed, false, PlayStyle::Pilot},
        {"on the failed dialog, a finger down", Moment::Failed, true, PlayStyle::Pilot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPlayerStore store;
        SessionOptions options;
        options.headless = true;
        options.autoplay = true;
        options.autoplayStyle = c.style;
        options.autoplaySeed = 1;
        std::string error;
        std::unique_ptr<GameSession> session = GameSession::Start(options, error);
        ASSERT_TRUE(session) << error;
        Input& input = session->GetInput();
        auto* script = dynamic_cast<InputScript*>(input.Source());
        ASSERT_NE(script, nullptr);

        bool failAsked = false;
        const std::function<bool()> reached = [&] {
            const bool held = input.MouseHeld();
            switch (c.moment) {
                case Moment::BeforeStart:
                    return Waiting() && (c.fingerDown ? script->PendingCount() > 0 : !held);
                case Moment::Flying:
                    return Flying() && held == c.fingerDown;
                case Moment::Results:
                    return Showing<LevelCompletedDialog_Full>() && !held;
                case Moment::Failed:
                    if (Flying() && !failAsked) {
                        failAsked = true;
                        GMgr::Instance.Get()->OnFail(0);
                    }
                    return Showing<LevelFailedDialog>() && !held;
            }
            return false;
        };
        bool there = false;
        for (int frame = 0; frame < 60 * 120 && !there; ++frame) {
            session->RunHeadlessFrame();
            there = reached();
        }
        ASSERT_TRUE(there) << "the moment never came";
        if (c.fingerDown && (c.moment == Moment::Results || c.moment == Moment::Failed)) {
            // A finger on the dim backdrop, clear of the dialog's buttons.
            script->Press(2, 2);
            session->RunHeadlessFrame();
            EXPECT_TRUE(input.MouseHeld());
        }
        session.reset();
        EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
    }
}

}  // namespace
