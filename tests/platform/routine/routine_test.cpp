#include "platform/routine/routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

using ::testing::ElementsAre;

namespace {

struct Host : Component {};

// Marks a flag when the routine's frame is destroyed, proving locals are cleaned up.
struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
};

struct RoutineTest : ::testing::Test {
    Engine engine;
    Host& host = engine.Scenes().Active().CreateObject("host").Attach<Host>();
    std::vector<std::string> log;
};

Routine Steps(std::vector<std::string>& log) {
    log.push_back("begin");
    co_await WaitSeconds(0);
    log.push_back("after0:" + std::to_string(Time::FrameCount()));
    co_await WaitSeconds(0.1f);
    log.push_back("after0.1:" + std::to_string(Time::FrameCount()));
    co_await NextFrame{};
    log.push_back("next:" + std::to_string(Time::FrameCount()));
}

TEST_F(RoutineTest, RunsAtOnceThenResumesAsItsWaitsEnd) {
    host.StartRoutine(Steps(log));
    EXPECT_THAT(log, ElementsAre("begin"));
    engine.RunFrames(10);
    // 0 s resumes on frame 1; 0.1 s later is frame 7 at 1/60 s frames (6/60 = 0.1 exactly
    // in float would be frame 7 because of rounding in the sum, so accept either).
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "after0:1");
    EXPECT_TRUE(log[2] == "after0.1:7" || log[2] == "after0.1:8") << log[2];
    int f = std::stoi(log[2].substr(log[2].find(':') + 1));
    EXPECT_EQ(log[3], "next:" + std::to_string(f + 1));
}

TEST_F(RoutineTest, GameTimeWaitsStretchWithTheTimeScale) {
    bool done = false;
    auto r = [&]() -> Routine {
        co_await WaitSeconds(1.0f);
        done = true;
    };
    host.StartRoutine(r());
    Time::SetTimeScale(10);
    engine.RunFrames(5);  // 5/60 s real = 0.83 s game
    EXPECT_FALSE(done);
    engine.RunFrames(2);
    EXPECT_TRUE(done);
}

Routine Inner(std::vector<std::string>& log) {
    log.push_back("inner-begin");
    co_await NextFrame{};
    log.push_back("inner-end");
}

Routine Outer(std::vector<std::string>& log) {
    log.push_back("outer-begin");
    co_await Inner(log);
    log.push_back("outer-end");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItNested) {
    host.StartRoutine(Outer(log));
    EXPECT_THAT(log, ElementsAre("outer-begin", "inner-begin"));
    engine.RunFrames(1);
    EXPECT_THAT(log, ElementsAre("outer-begin", "inner-begin", "inner-end", "outer-end"));
    EXPECT_EQ(engine.Scenes().Routines().Count(), 0u);
}

Routine Guarded(bool& cleaned, int& steps) {
    Guard g{&cleaned};
    for (;;) {
        ++steps;
        co_await NextFrame{};
    }
}

Routine NestedGuarded(bool& outerCleaned, bool& innerCleaned, int& steps) {
    Guard g{&outerCleaned};
    co_await Guarded(innerCleaned, steps);
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutinesAndCleanTheirFrames) {
    bool outer = false, inner = false;
    int steps = 0;
    host.StartRoutine(NestedGuarded(outer, inner, steps));
    engine.RunFrames(2);
    EXPECT_EQ(steps, 3);
    host.Object().SetLive(false);
    EXPECT_TRUE(outer && inner);
    engine.RunFrames(2);
    EXPECT_EQ(steps, 3);
    // Reactivated, nothing resumes on its own; a new routine dies with the object.
    host.Object().SetLive(true);
    bool cleaned = false;
    host.StartRoutine(Guarded(cleaned, steps));
    engine.Scenes().Active().Destroy(host.Object());
    EXPECT_FALSE(cleaned);
    engine.RunFrames(1);
    EXPECT_TRUE(cleaned);
}

TEST_F(RoutineTest, InactiveObjectsStartNoRoutine) {
    host.Object().SetLive(false);
    ScopedLogCapture capture;
    int steps = 0;
    bool cleaned = false;
    EXPECT_FALSE(host.StartRoutine(Guarded(cleaned, steps)));
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(capture.Contains("inactive"));
}

TEST_F(RoutineTest, ConditionsAndEndOfFrame) {
    bool flag = false;
    std::vector<std::string> order;
    struct Late : Component {
        std::vector<std::string>* order;
        void OnLateFrame() override { order->push_back("late"); }
    };
    host.Object().Attach<Late>().order = &order;
    auto untilFlag = [&]() -> Routine {
        co_await WaitUntil([&] { return flag; });
        order.push_back("until");
    };
    auto endOfFrame = [&]() -> Routine {
        co_await WaitEndOfFrame{};
        order.push_back("eof1");
        co_await WaitEndOfFrame{};  // begun at the end of a frame: the end of the next one
        order.push_back("eof2");
    };
    host.StartRoutine(untilFlag());
    host.StartRoutine(endOfFrame());
    engine.RunFrames(1);
    EXPECT_THAT(order, ElementsAre("late", "eof1"));
    flag = true;
    engine.RunFrames(1);
    EXPECT_THAT(order, ElementsAre("late", "eof1", "until", "late", "eof2"));
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndOthersMidStep) {
    RoutineHandle other;
    int otherSteps = 0;
    bool otherCleaned = false;
    other = host.StartRoutine(Guarded(otherCleaned, otherSteps));
    auto stopper = [&]() -> Routine {
        co_await NextFrame{};
        host.StopAllRoutines();  // includes this one: it ends at its next wait
        co_await NextFrame{};
        ADD_FAILURE() << "resumed after being stopped";
    };
    host.StartRoutine(stopper());
    engine.RunFrames(3);
    EXPECT_TRUE(otherCleaned);
    EXPECT_FALSE(engine.Scenes().Routines().IsRunning(other));
    EXPECT_EQ(engine.Scenes().Routines().Count(), 0u);
}

TEST_F(RoutineTest, AThrowingRoutineIsLoggedAndEnded) {
    ScopedLogCapture capture;
    auto thrower = [&]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    host.StartRoutine(thrower());
    engine.RunFrames(2);
    EXPECT_TRUE(capture.Contains("boom"));
    EXPECT_EQ(engine.Scenes().Routines().Count(), 0u);
}

}  // namespace

namespace {

// The predicate lives in the scheduler's entry; stopping its routine from inside it must not
// free it while it runs (three captures: too big for the callable's inline storage).
TEST_F(RoutineTest, APredicateMayStopItsOwnRoutine) {
    bool stop = false, flag = false;
    int checks = 0;
    auto waiter = [&]() -> Routine {
        co_await WaitUntil([&stop, &flag, &checks, h = &host] {
            if (stop) h->StopAllRoutines();
            ++checks;
            return flag;
        });
        ADD_FAILURE() << "resumed after being stopped";
    };
    host.StartRoutine(waiter());
    engine.RunFrames(1);
    stop = true;
    engine.RunFrames(2);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(engine.Scenes().Routines().Count(), 0u);
}

}  // namespace

namespace {

Routine FollowUp(int& n) {
    ++n;
    co_await NextFrame{};
    ++n;
}

// Starts a routine when destroyed, as a clean-up step held in a routine's frame might.
struct StartsOnExit {
    Component* host;
    int* followUps;
    ~StartsOnExit() { host->StartRoutine(FollowUp(*followUps)); }
};

Routine HoldsExitStep(Component& host, int& followUps) {
    StartsOnExit exit{&host, &followUps};
    for (;;) co_await NextFrame{};
}

TEST_F(RoutineTest, StoppingOneRoutineWhoseFrameStartsAnotherOnTheWayOut) {
    int followUps = 0, steps = 0;
    bool cleaned = false;
    RoutineHandle h = host.StartRoutine(HoldsExitStep(host, followUps));
    host.StartRoutine(Guarded(cleaned, steps));  // an entry after it, so the list has to grow
    host.StopRoutine(h);
    EXPECT_EQ(followUps, 1);
    engine.RunFrames(1);
    EXPECT_EQ(followUps, 2);
    EXPECT_EQ(steps, 2);
    host.StopAllRoutines();
    EXPECT_EQ(engine.Scenes().Routines().Count(), 0u);
}

}  // namespace

namespace {

Routine Forever() {
    for (;;) co_await NextFrame{};
}

// Handles find their own routine however many others started, ended and were squeezed out
// around them, and a handle of an ended routine stays harmless.
TEST_F(RoutineTest, StopAndIsRunningFindTheRoutineOfTheirHandle) {
    RoutineScheduler& routines = engine.Scenes().Routines();
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < 64; ++i) handles.push_back(host.StartRoutine(Forever()));
    // One that ends at once, among them.
    handles.push_back(host.StartRoutine([]() -> Routine { co_return; }()));
    for (int i = 0; i < 8; ++i) handles.push_back(host.StartRoutine(Forever()));
    std::vector<bool> running(handles.size(), true);
    running[64] = false;
    for (size_t i = 0; i < handles.size(); i += 3) {
        routines.Stop(handles[i]);
        running[i] = false;
    }
    engine.RunFrames(1);  // the ended ones are squeezed out of the list
    for (size_t i = 1; i < handles.size(); i += 3) {
        routines.Stop(handles[i]);
        routines.Stop(handles[i]);
        running[i] = false;
    }
    routines.Stop(handles[0]);  // long gone
    routines.Stop(RoutineHandle{});
    for (size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(routines.IsRunning(handles[i]), running[i]) << i;
    EXPECT_EQ(routines.Count(), static_cast<size_t>(std::count(running.begin(), running.end(), true)));
    EXPECT_FALSE(routines.IsRunning(RoutineHandle{handles.back().id + 1}));
}

}  // namespace
