/*
 * Checks which tween engine the global accessor hands out. Scopes and engines register themselves
 * on construction and withdraw when they end, and the newest one still alive is current. With none
 * alive, the nullable accessor gives null, while the other one still returns something that
 * accepts tweens, logs a message and leaves the values alone.
 */
#include "platform/tween/current_tweens.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/tween/tween_engine.h"

namespace {

TEST(CurrentTweens, TheNewestScopeStillAliveIsCurrentWhateverOrderScopesEndIn) {
    TweenEngine a, b, c;
    EXPECT_EQ(CurrentTweensOrNull(), nullptr);
    std::optional<CurrentTweensScope> first(a), second(b), third(c);
    EXPECT_EQ(CurrentTweensOrNull(), &c);
    second.reset();  // out of order: the newest stays current
    EXPECT_EQ(CurrentTweensOrNull(), &c);
    third.reset();  // back to the older one, not to the one that ended
    EXPECT_EQ(CurrentTweensOrNull(), &a);
    first.reset();
    EXPECT_EQ(CurrentTweensOrNull(), nullptr);
}

TEST(CurrentTweens, AnEngineInstallsItsTweensForItsLifetime) {
    {
        Engine outer;
        EXPECT_EQ(&CurrentTweens(), &outer.Tweens());
        {
            Engine inner;
            EXPECT_EQ(&CurrentTweens(), &inner.Tweens());
            float x = 0;
            // A zero duration lets a single frame finish the tween, so x tells at once whether the
            // inner engine played it.
            CurrentTweens().To(&x, 1, 0);
            inner.RunFrames(1);
            EXPECT_FLOAT_EQ(x, 1);  // played by the engine that runs
        }
        EXPECT_EQ(&CurrentTweens(), &outer.Tweens());
    }
    EXPECT_EQ(CurrentTweensOrNull(), nullptr);
}

TEST(CurrentTweens, WithoutAnEngineLogsOnceAndNeverPlays) {
    RunState::Reset();  // whatever an earlier test left idle
    ScopedLogCapture log;
    float x = 0;
    Tween t = CurrentTweens().To(&x, 1, 0);
    Tween u = CurrentTweens().To(&x, 2, 0);
    EXPECT_EQ(log.Count("no engine is running"), 1);
    {
        Engine engine;
        engine.RunFrames(2);
    }
    // Tweens made while no engine was alive are not handed to one started later; two frames would
    // have finished these zero-length ones.
    EXPECT_FLOAT_EQ(x, 0);
    t.Kill();
    u.Kill();
}

}  // namespace
