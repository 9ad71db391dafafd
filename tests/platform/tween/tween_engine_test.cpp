/*
 * Drives a bare tween engine with hand-picked time steps and compares the tweened variables,
 * callback counts and journals with values worked out by hand. Advance takes game time first and
 * real time second; the two differ only where the time scale is tested. The tests go from single
 * tweens and their handles to all kinds side by side, then to sequences that take tweens over as
 * steps, and last to callbacks that change the engine while it is updating. Linear easing is set
 * wherever a value partway through has to be easy to predict.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/tween/tween_engine.h"

using ::testing::ElementsAre;

namespace {

// Feeds both clocks the same amount, so it makes no difference here which of them a tween follows.
void Step(TweenEngine& engine, int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine.Advance(dt, dt);
}

// Something a tween can be bound to.
struct Owner : Lifetime {
    float value = 0;
    int writes = 0;
    // Ends the lifetime while the object itself stays in memory, so a test can still read value
    // and writes afterwards and see whether a tween touched them.
    void Die() { EndLifetime(); }
};

// --- Single tweens --------------------------------------------------------------------------

TEST(Tween, ReachesItsEndExactlyWithTheDefaultEase) {
    TweenEngine engine;
    float x = 0;
    int completions = 0;
    Tween t = engine.To(&x, 10, 1).WhenDone([&] { ++completions; });
    engine.Advance(0.5f, 0.5f);
    // The eased fraction is 1 - (1 - 0.5)^2 = 0.75, and 0.75 of 10 is 7.5.
    EXPECT_FLOAT_EQ(x, 7.5f);  // quadratic ease-out at half time
    EXPECT_TRUE(t.IsPlaying());
    // Goes to 1.25 s, past the 1 s duration. The value must stop at 10 instead of overshooting,
    // and the handle goes dead in the same advance.
    engine.Advance(0.75f, 0.75f);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST(Tween, StartValueIsReadWhenTheDelayIsOverAndLeftoverTimeCounts) {
    TweenEngine engine;
    float x = 4;
    engine.To(&x, 10, 1).Delayed(0.5f).Eased(Ease::Linear);
    x = 5;  // changes after creation are seen
    engine.Advance(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(x, 5);  // still waiting
    // This is the last write before the delay runs out, so 6 becomes the start value: 6 + (10 - 6)
    // * 0.25 = 7 after the next advance.
    x = 6;
    engine.Advance(0.5f, 0.5f);  // 0.25 s of the delay left, 0.25 s of tweening
    EXPECT_FLOAT_EQ(x, 6 + 4 * 0.25f);
    engine.Advance(0.75f, 0.75f);
    EXPECT_FLOAT_EQ(x, 10);
}

TEST(Tween, RelativeTweensAddUp) {
    TweenEngine engine;
    float x = 1;
    engine.To(&x, 2, 1).ByOffset().Eased(Ease::Linear);
    engine.To(&x, 3, 0.5f).ByOffset().Eased(Ease::Linear).Delayed(0.25f);
    engine.Advance(0.5f, 0.5f);
    // The first tween is halfway, 2 * 0.5 = 1. The second has used 0.25 s on its delay and is
    // halfway through its own 0.5 s, 3 * 0.5 = 1.5.
    EXPECT_FLOAT_EQ(x, 1 + 1 + 1.5f);
    // A plain write in between is kept: relative tweens add changes, not values.
    x += 10;
    Step(engine, 4, 0.25f);
    EXPECT_FLOAT_EQ(x, 1 + 2 + 3 + 10);
}

TEST(Tween, RelativeVectorTweensOnOneValueAddUp) {
    TweenEngine engine;
    Vec3 p{1, 1, 1};
    // The jump-pad launch: up and forward as two separate tweens of one position.
    engine.To(&p, Vec3{0, 20, 0}, 1).ByOffset();
    engine.To(&p, Vec3{0, 0, 7}, 1).ByOffset();
    // Each tween adds zero on the axes it does not move, so neither undoes the other: y ends at 1
    // + 20 and z at 1 + 7.
    Step(engine, 3, 0.5f);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 21);
    EXPECT_FLOAT_EQ(p.z, 8);
}

TEST(Tween, LoopTypes) {
    struct Case {
        Loop type;
        float at025, at125, at250, atEnd;
    };
    // The columns give x after 0.25, 1.25 and 2.5 s and at the end of three 1 s loops. At 1.25 s
    // the second loop is a quarter done: Restart is at 0.25 again, PingPong is on its way back at
    // 1 - 0.25 = 0.75, and Accumulate builds on the first loop, 1 + 0.25. An odd number of
    // PingPong loops ends at the far value.
    const Case cases[] = {
        {Loop::Restart, 0.25f, 0.25f, 0.5f, 1},
        {Loop::PingPong, 0.25f, 0.75f, 0.5f, 1},
        {Loop::Accumulate, 0.25f, 1.25f, 2.5f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TweenEngine engine;
        float x = 0;
        int completions = 0;
        // The count includes the first run, so 3 means 3 s in total, and WhenDone fires once for
        // the whole tween, not once per loop.
        engine.To(&x, 1, 1).Eased(Ease::Linear).Repeat(3, c.type).WhenDone([&] { ++completions; });
        // The calls add up to 1, 5, 10 and 12 quarter seconds, which are the times in the table.
        Step(engine, 1, 0.25f);
        EXPECT_NEAR(x, c.at025, 1e-5f);
        Step(engine, 4, 0.25f);
        EXPECT_NEAR(x, c.at125, 1e-5f);
        Step(engine, 5, 0.25f);
        EXPECT_NEAR(x, c.at250, 1e-5f);
        Step(engine, 2, 0.25f);
        EXPECT_FLOAT_EQ(x, c.atEnd);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(engine.ActiveCount(), 0u);
    }
}

TEST(Tween, LoopsCarryLeftoverTimeAndInfiniteLoopsKeepGoing) {
    TweenEngine engine;
    float restart = 0, yoyo = 0;
    // A negative count repeats without end, so these two stay active until something ends them.
    engine.To(&restart, 1, 1).Eased(Ease::Linear).Repeat(-1);
    Tween y = engine.To(&yoyo, 1, 1).Eased(Ease::Linear).Repeat(-1, Loop::PingPong);
    Step(engine, 4, 0.3f);  // 1.2 s: 0.2 s into the second loop
    EXPECT_NEAR(restart, 0.2f, 1e-5f);
    EXPECT_NEAR(yoyo, 0.8f, 1e-5f);
    // The 104 steps of 0.3 s add up to 31.2 s. Rounding errors build up over that many additions,
    // hence the wider tolerance.
    Step(engine, 100, 0.3f);  // 31.2 s
    EXPECT_NEAR(restart, 0.2f, 1e-4f);
    EXPECT_NEAR(yoyo, 0.8f, 1e-4f);  // loop 31 runs backwards
    EXPECT_EQ(engine.ActiveCount(), 2u);
    // Completing a forever-loop ends the current loop.
    y.Complete();
    // The loop under way runs backwards, so it ends at the start value 0 and not at 1.
    EXPECT_FLOAT_EQ(yoyo, 0);
    EXPECT_FALSE(y.IsActive());
}

TEST(Tween, PingPongWithAnEvenCountEndsAtTheStart) {
    TweenEngine engine;
    float x = 2;
    // The first loop goes from 2 to 5 and the second back to 2. Both are over after 1 s, well
    // within the 2.5 s stepped below.
    engine.To(&x, 5, 0.5f).Repeat(2, Loop::PingPong);
    Step(engine, 10, 0.25f);
    EXPECT_FLOAT_EQ(x, 2);
}

TEST(Tween, ZeroDurationEndsInItsFirstAdvance) {
    TweenEngine engine;
    float x = 0, y = 0, z = 0;
    int completions = 0;
    engine.To(&x, 5, 0).WhenDone([&] { ++completions; });
    engine.To(&y, 5, 0).Delayed(0.5f);
    engine.To(&z, 5, 0).Repeat(-1);  // must neither hang nor run forever
    EXPECT_FLOAT_EQ(x, 0);           // nothing happens at creation
    // An advance by no time at all is enough to finish a tween without duration. y still has its
    // delay to wait out and so ends in the second advance.
    engine.Advance(0, 0);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(z, 5);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(y, 0);
    engine.Advance(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(y, 5);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST(Tween, KillStopsSilentlyCompleteJumpsToTheEnd) {
    TweenEngine engine;
    float a = 0, b = 0;
    std::vector<std::string> calls;
    Tween killed = engine.To(&a, 10, 1).Eased(Ease::Linear).WhenDone([&] { calls.push_back("a"); });
    Tween completed = engine.To(&b, 10, 1).Eased(Ease::Linear).WhenDone([&] { calls.push_back("b"); });
    engine.Advance(0.5f, 0.5f);
    // Neither call waits for an advance: Kill leaves a at its halfway value 5 and drops its
    // callback, while Complete writes 10 to b and runs its callback.
    killed.Kill();
    completed.Complete();
    EXPECT_FLOAT_EQ(a, 5);
    EXPECT_FLOAT_EQ(b, 10);
    EXPECT_THAT(calls, ElementsAre("b"));
    // Dead handles do nothing, twice or later.
    killed.Kill();
    completed.Complete();
    killed.Complete();
    Step(engine, 4, 0.5f);
    EXPECT_FLOAT_EQ(a, 5);
    EXPECT_THAT(calls, ElementsAre("b"));
}

TEST(Tween, CompleteBeforeTheStartReadsTheStartAndEndsAtTheRightLoop) {
    TweenEngine engine;
    float x = 3, y = 1;
    // The delay is skipped, but the start value still has to be read before the end is written.
    engine.To(&x, 8, 1).Delayed(5).Complete();
    EXPECT_FLOAT_EQ(x, 8);
    // Accumulate moves on by 2 - 1 = 1 in each loop, so four loops end at 1 + 4 * 1 = 5.
    engine.To(&y, 2, 1).Repeat(4, Loop::Accumulate).Complete();
    EXPECT_FLOAT_EQ(y, 5);
}

TEST(Tween, AStaleHandleNeverReachesTheTweenThatReusedItsSlot) {
    TweenEngine engine;
    float x = 0, y = 0;
    Tween old = engine.To(&x, 1, 1);
    old.Kill();
    Tween fresh = engine.To(&y, 1, 1).Eased(Ease::Linear);
    old.Kill();
    old.Complete();
    // If this reached the new tween, y would still be waiting at 0 after the next advance instead
    // of standing at 0.5.
    old.Delayed(10);
    engine.Advance(0.5f, 0.5f);
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_FALSE(old.IsActive());
}

TEST(Tween, HandlesOutliveTheEngine) {
    Tween t;
    Sequence s;
    {
        TweenEngine engine;
        float x = 0;
        t = engine.To(&x, 1, 1);
        s = engine.CreateSequence();
    }
    // The engine is gone by now. Calls through its handles must do nothing, chained calls
    // included, and a sequence's length reads as 0.
    EXPECT_FALSE(t.IsActive());
    t.Kill();
    t.Complete();
    s.Then([] {}).Restart();
    EXPECT_FLOAT_EQ(s.Duration(), 0);
}

TEST(Tween, EndsSilentlyWhenItsTargetDies) {
    TweenEngine engine;
    Owner owner;
    int completions = 0;
    // Three things hang on the owner: a tween through a getter and a counting setter, a tween
    // through a pointer, and a sequence with a callback.
    engine.To([&] { return owner.value; }, [&](float v) { owner.value = v, ++owner.writes; }, 1.0f, 1)
        .LinkTo(owner)
        .WhenDone([&] { ++completions; });
    Tween completedLater = engine.To(&owner.value, 1, 1).LinkTo(owner).WhenDone([&] { ++completions; });
    Sequence s = engine.CreateSequence();
    s.Wait(1).Then([&] { ++completions; }).LinkTo(owner);
    engine.Advance(0.25f, 0.25f);
    EXPECT_EQ(owner.writes, 1);
    EXPECT_EQ(engine.ActiveCount(), 3u);
    owner.Die();
    engine.Advance(0.25f, 0.25f);
    // Completing normally writes the end value and runs callbacks. With the owner dead it must do
    // neither, even when asked for directly.
    completedLater.Complete();
    s.Complete();
    Step(engine, 4, 0.25f);
    EXPECT_EQ(owner.writes, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST(Tween, KillTweensOfEndsOnlyThatTargetsTweens) {
    TweenEngine engine;
    int a = 0, b = 0;
    float x = 0, y = 0, z = 0;
    std::vector<std::string> calls;
    // The label is an address used as a key for the lookups below. It need not be the variable
    // that is tweened: here x, y and z change while a and b only lend their addresses.
    engine.To(&x, 1, 1).Label(&a).WhenDone([&] { calls.push_back("x"); });
    engine.To(&y, 1, 1).Label(&b).WhenDone([&] { calls.push_back("y"); });
    engine.To(&z, 1, 1).Label(&a).WhenDone([&] { calls.push_back("z"); });
    engine.Advance(0.5f, 0.5f);
    EXPECT_TRUE(engine.IsTweening(&a));
    // Passing true completes the tweens, so x jumps to 1 and the callbacks run. Without it, as for
    // b below, they end where they are and stay silent. The result is the number of tweens ended.
    EXPECT_EQ(engine.KillTweensOf(&a, true), 2);
    EXPECT_THAT(calls, ElementsAre("x", "z"));  // in creation order
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FALSE(engine.IsTweening(&a));
    EXPECT_TRUE(engine.IsTweening(&b));
    EXPECT_EQ(engine.KillTweensOf(&b), 1);
    EXPECT_EQ(engine.KillTweensOf(&b), 0);
    EXPECT_LT(y, 1);
    EXPECT_THAT(calls, ElementsAre("x", "z"));
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST(Tween, RealTimeTweensAndDelayedCallsIgnoreTheTimeScale) {
    TweenEngine engine;
    float game = 0, real = 0;
    std::vector<std::string> calls;
    engine.To(&game, 1, 1).Eased(Ease::Linear);
    engine.To(&real, 1, 1).Eased(Ease::Linear).SetRealTime();
    engine.DelayedCall(1, [&] { calls.push_back("real"); });
    // A delayed call follows real time unless told otherwise; the trailing false puts this one on
    // game time.
    engine.DelayedCall(
        1, [&] { calls.push_back("game"); }, false);
    engine.Advance(0, 0.5f);  // time scale 0
    EXPECT_FLOAT_EQ(game, 0);
    EXPECT_FLOAT_EQ(real, 0.5f);
    // Both clocks now stand at 1 s: 0.5 + 0.5 real and 0 + 1 game. Both calls fall due in this
    // advance and run in creation order.
    engine.Advance(1, 0.5f);
    EXPECT_THAT(calls, ElementsAre("real", "game"));
    EXPECT_FLOAT_EQ(game, 1);
}

TEST(Tween, OtherValueKinds) {
    TweenEngine engine;
    Quat q = Quat::Euler(0, 0, 350);
    Rgba c{1, 0, 0, 1};
    Vec2 p{0, 0};
    float from = 0;
    engine.To(&q, Quat::Euler(0, 0, 10), 1).Eased(Ease::Linear);
    engine.To(&c, Rgba{0, 0, 1, 0}, 1).Eased(Ease::Linear);
    engine.To(&p, Vec2{4, -2}, 1).Eased(Ease::Linear);
    engine.FromTo(-0.3f, 1.0f, 1.3f, [&](float v) { from = v; });
    // Advancing by zero starts the tweens and writes their start values without moving them on,
    // which leaves the full 0.5 s for the next call.
    engine.Advance(0, 0);
    EXPECT_FLOAT_EQ(from, -0.3f);  // a given start, not the current value
    engine.Advance(0.5f, 0.5f);
    EXPECT_LT(Quat::Angle(q, Quat::Identity()), 0.01f);  // the short way, through 0
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, -1);
}

TEST(Tween, CurveEaseWithRelativeRestartLoopsWobblesAroundTheStart) {
    TweenEngine engine;
    // The first two numbers of a key are time and value. The curve begins and ends at 0, so a
    // restart brings no jump, and its value is the fraction of the offset applied: 2 + 1 * 0.06 =
    // 2.06 at a quarter of the loop.
    AnimationCurve warp{{0, 0, 0, 0}, {0.25f, 0.06f, 0, 0}, {0.75f, -0.06f, 0, 0}, {1, 0, 0, 0}};
    float scale = 2;
    engine.To(&scale, 1, 1).ByOffset().Eased(warp).Repeat(-1);
    Step(engine, 1, 0.25f);
    EXPECT_NEAR(scale, 2.06f, 1e-5f);
    Step(engine, 12, 0.25f);  // 3.25 loops
    EXPECT_NEAR(scale, 2.06f, 1e-4f);
    // This makes 15 quarter steps, or 3.75 loops, where the curve is at its low point: 2 - 0.06 =
    // 1.94.
    Step(engine, 2, 0.25f);
    EXPECT_NEAR(scale, 1.94f, 1e-4f);
}

TEST(Tween, ShakeStaysWithinItsStrengthAndReturnsToTheStart) {
    // A fixed seed gives the shake the same random course on each run, so the limits below cannot
    // pass one time and fail the next.
    Random::Seed(7);
    TweenEngine engine;
    Vec3 p{5, 5, 5};
    float most = 0, lateMost = 0;
    // The strength on z is 0, so z must stay at exactly 5 throughout.
    engine.Shake([&] { return p; }, [&](Vec3 v) { p = v; }, 0.5f, Vec3{10, 10, 0}, 10, 90, true);
    for (int i = 0; i < 30; ++i) {
        engine.Advance(1.0f / 60, 1.0f / 60);
        Vec3 off = p - Vec3{5, 5, 5};
        EXPECT_LE(std::abs(off.x), 10.0f + 1e-4f);
        EXPECT_LE(std::abs(off.y), 10.0f + 1e-4f);
        EXPECT_FLOAT_EQ(p.z, 5);
        most = std::max(most, off.Length());
        // Frames 24 to 29 are the last fifth of the 0.5 s shake.
        if (i >= 24) lateMost = std::max(lateMost, off.Length());
    }
    EXPECT_GT(most, 3);              // it does shake
    EXPECT_LT(lateMost, 10 * 0.4f);  // and fades out
    EXPECT_NEAR(p.x, 5, 1e-4f);
    EXPECT_NEAR(p.y, 5, 1e-4f);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST(Tween, ShakeAddsToAMoveOfTheSameValue) {
    Random::Seed(3);
    TweenEngine engine;
    Vec3 p{};
    engine.To(&p, Vec3{0, 100, 0}, 1).ByOffset();
    engine.Shake([&] { return p; }, [&](Vec3 v) { p = v; }, 0.5f, Vec3{10, 10, 10});
    // The 70 frames cover about 1.17 s, enough for both tweens to end. The shake adds changes that
    // cancel out by its end, so what remains is the move alone, 100 on y.
    Step(engine, 70, 1.0f / 60);
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.y, 100, 1e-3f);
    EXPECT_NEAR(p.z, 0, 1e-3f);
}

TEST(Tween, PauseAndPlay) {
    TweenEngine engine;
    float x = 0;
    Tween t = engine.To(&x, 1, 1).Eased(Ease::Linear);
    engine.Advance(0.25f, 0.25f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    // These 2.5 s must not count. After Play the tween goes on from 0.25 s, so a further 0.25 s
    // gives 0.5.
    Step(engine, 10, 0.25f);
    EXPECT_FLOAT_EQ(x, 0.25f);
    t.Play();
    engine.Advance(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST(Tween, KeptTweenCanBeRestarted) {
    TweenEngine engine;
    float x = 0;
    int completions = 0;
    Tween t = engine.To(&x, 1, 0.5f).KeepWhenDone().WhenDone([&] { ++completions; });
    Step(engine, 3, 0.25f);
    // A kept tween stays active after it is done but no longer plays. Restart below writes the
    // start value at once and lets the callback run a second time.
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    t.Restart();
    EXPECT_FLOAT_EQ(x, 0);
    Step(engine, 3, 0.25f);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_EQ(completions, 2);
    // Reaching the end does not remove a kept tween, so it has to be killed before the engine is
    // empty.
    t.Kill();
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

// --- Kinds side by side -----------------------------------------------------------------------

// Every kind keeps slots of its own; one maker per kind, each tagging its work in the journal.
struct KindCase {
    const char* name;
    // The callbacks hold the position and the journal by reference, so both must stay alive for as
    // long as the tween can run.
    std::function<Tween(TweenEngine&, Vec3&, std::vector<std::string>&)> make;
};
// The tests below pick entries by position: 0 is the value tween, 1 the shake and 2 the delayed
// call. All three last 0.5 s, so tweens made together end in the same advance.
const KindCase KINDS[] = {
    {"value",
     [](TweenEngine& e, Vec3& p, std::vector<std::string>& j) {
         return e.To(&p.x, 1, 0.5f).WhenDone([&j] { j.push_back("value"); });
     }},
    {"shake",
     [](TweenEngine& e, Vec3& p, std::vector<std::string>& j) {
         return e.Shake([&p] { return p; }, [&p](Vec3 v) { p = v; }, 0.5f, Vec3{1, 1, 1}).WhenDone([&j] {
             j.push_back("shake");
         });
     }},
    {"call", [](TweenEngine& e, Vec3&,
                std::vector<std::string>& j) { return e.DelayedCall(0.5f, [&j] { j.push_back("call"); }); }},
};

TEST(TweenKinds, AStaleHandleOfAnyKindNeverReachesAnotherTween) {
    for (const KindCase& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        TweenEngine engine;
        Vec3 p{};
        std::vector<std::string> journal;
        // One of each kind first, so that every pool's first slot is taken.
        std::vector<Tween> others;
        for (const KindCase& other : KINDS) others.push_back(other.make(engine, p, journal));
        Sequence seq = engine.CreateSequence();
        seq.Wait(0.5f);
        Tween old = kind.make(engine, p, journal);
        old.Kill();
        Tween fresh = kind.make(engine, p, journal);  // reuses the killed tween's slot
        // None of these calls may reach the new tween in the slot or a tween of another kind. A
        // Complete that did would leave an entry in the journal, and a Pause would stop the
        // playing checks from holding.
        old.Complete();
        old.Kill();
        old.Pause();
        EXPECT_FALSE(old.IsActive());
        EXPECT_TRUE(fresh.IsPlaying());
        for (const Tween& t : others) EXPECT_TRUE(t.IsPlaying());
        EXPECT_TRUE(seq.IsPlaying());
        EXPECT_TRUE(journal.empty());
        // One tween of each of the three kinds, the sequence and the new tween make 5.
        EXPECT_EQ(engine.ActiveCount(), 5u);
        others[0].Kill();
        EXPECT_TRUE(fresh.IsActive());
        EXPECT_TRUE(seq.IsActive());
    }
}

TEST(TweenKinds, EveryKindRunsInCreationOrderAndIsFoundByItsTarget) {
    TweenEngine engine;
    Vec3 p{};
    std::vector<std::string> journal;
    int target = 0;
    // The creation order here differs from the order of KINDS. An engine that ran its tweens kind
    // by kind would therefore give a different journal below.
    Tween call = KINDS[2].make(engine, p, journal).Label(&target);
    Sequence seq = engine.CreateSequence();
    seq.Wait(0.5f).WhenDone([&] { journal.push_back("sequence"); }).Label(&target);
    Tween shake = KINDS[1].make(engine, p, journal).Label(&target);
    Tween value = KINDS[0].make(engine, p, journal).Label(&target);
    engine.Advance(0.25f, 0.25f);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(engine.IsTweening(&target));
    engine.Advance(0.25f, 0.25f);
    EXPECT_THAT(journal, ElementsAre("call", "sequence", "shake", "value"));
    EXPECT_FALSE(engine.IsTweening(&target));

    journal.clear();
    KINDS[0].make(engine, p, journal).Label(&target);
    KINDS[2].make(engine, p, journal).Label(&target);
    Sequence again = engine.CreateSequence();
    // The shake now belongs to the sequence, yet its label still finds it. The count of 4 is made
    // up of the value tween, the call, the sequence and this inner shake.
    again.Then(KINDS[1].make(engine, p, journal).Label(&target)).Label(&target).WhenDone([&] {
        journal.push_back("sequence");
    });
    // The shake inside the sequence is killed, the rest complete in creation order.
    EXPECT_EQ(engine.KillTweensOf(&target, true), 4);
    EXPECT_THAT(journal, ElementsAre("value", "call", "sequence"));
    EXPECT_EQ(engine.ActiveCount(), 0u);
    EXPECT_FALSE(engine.IsTweening(&target));
}

// --- Sequences ------------------------------------------------------------------------------

TEST(Sequence, StepsFollowEachOtherAndReadTheirStartOnArrival) {
    TweenEngine engine;
    float x = 0, y = 0, z = 0;
    Sequence s = engine.CreateSequence();
    // Then starts at the current end, With starts together with the step before it, and At takes a
    // fixed time. So x runs over 0 to 1 and 1 to 2 s, y over 1 to 2 s and z over 0.5 to 0.75 s,
    // and Wait moves the end to 2.5 s.
    s.Then(engine.To(&x, 1, 1).Eased(Ease::Linear))
        .Then(engine.To(&x, 3, 1).Eased(Ease::Linear))
        .With(engine.To(&y, 1, 1).Eased(Ease::Linear))
        .At(0.5f, engine.To(&z, 1, 0.25f).Eased(Ease::Linear))
        .Wait(0.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    EXPECT_EQ(engine.ActiveCount(), 1u);  // the tweens belong to the sequence
    engine.Advance(0.3f, 0.3f);
    EXPECT_FLOAT_EQ(x, 0.3f);
    engine.Advance(0.95f, 0.95f);  // 1.25: the first step ended, the second took over
    // The second step took its start from where the first one left x, at 1, and is a quarter of
    // the way to 3.
    EXPECT_FLOAT_EQ(x, 1 + 2 * 0.25f);
    EXPECT_FLOAT_EQ(y, 0.25f);
    EXPECT_FLOAT_EQ(z, 1);
    Step(engine, 4, 0.25f);  // 2.25: in the closing interval
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_TRUE(s.IsPlaying());
    engine.Advance(0.25f, 0.25f);
    EXPECT_FALSE(s.IsActive());
}

TEST(Sequence, CallbacksAtFrameEdgesDoNotDrift) {
    // Frames of 0.3 s never meet the 1 s loop end: a loop that restarted from zero at the
    // frame would lose up to 0.3 s per loop.
    TweenEngine engine;
    std::vector<double> times;
    double now = 0;
    Sequence s = engine.CreateSequence();
    for (int i = 0; i < 10; ++i) s.At(0.1f * i, [&times, &now] { times.push_back(now); });
    s.Wait(0.1f);  // length 1.0
    s.Repeat(-1);
    for (int f = 0; f < 29; ++f) {  // 8.7 s
        // The test keeps its own clock in double, apart from the engine's float steps, to judge
        // the callbacks against.
        now += 0.3;
        engine.Advance(0.3f, 0.3f);
    }
    ASSERT_EQ(times.size(), 88u);  // 8 whole loops and 0.0..0.7 of the ninth
    // Each callback runs in the first frame that reaches its time.
    for (size_t i = 0; i < times.size(); ++i) {
        // Ten callbacks make one loop of 1 s, so the index gives loop and place: number 37 is due
        // at 3 + 0.7 = 3.7 s.
        double due = static_cast<double>(i / 10) + 0.1 * static_cast<double>(i % 10);
        EXPECT_GE(times[i] + 1e-4, due) << i;
        // A callback may be late by one frame at most; the 1e-4 leaves room for float rounding.
        EXPECT_LT(times[i], due + 0.3 + 1e-4) << i;
    }
}

TEST(Sequence, AStepHandsItsLeftoverTimeToTheNext) {
    TweenEngine engine;
    float x = 0;
    Sequence s = engine.CreateSequence();
    for (int i = 1; i <= 4; ++i) s.Then(engine.To(&x, static_cast<float>(i), 0.25f).Eased(Ease::Linear));
    s.Repeat(3);
    engine.Advance(0.3f, 0.3f);
    // The first step ended at 0.25 s and passed 0.05 s on: 0.05 / 0.25 = 0.2 of the way from 1 to
    // 2.
    EXPECT_NEAR(x, 1 + 0.2f, 1e-5f);
    engine.Advance(0.8f, 0.8f);  // 1.1: the second loop rewound to 0 and ran 0.1 s
    EXPECT_NEAR(x, 0.4f, 1e-5f);
    engine.Advance(1.9f, 1.9f);  // 3.0: done
    EXPECT_FLOAT_EQ(x, 4);
    EXPECT_FALSE(s.IsActive());
}

TEST(Sequence, CompleteRunsTheRemainingCallbacksInTimeOrder) {
    TweenEngine engine;
    std::vector<std::string> calls;
    float x = 0;
    Sequence s = engine.CreateSequence();
    // The steps are added out of time order on purpose. Callbacks at equal times, such as b1 and
    // b2, keep the order in which they were added.
    s.At(0.8f, [&] { calls.push_back("c"); })
        .At(0.2f, [&] { calls.push_back("a"); })
        .At(0.5f, [&] { calls.push_back("b1"); })
        .At(0.5f, [&] { calls.push_back("b2"); })
        .At(0.4f, engine.To(&x, 9, 1).WhenDone([&] { calls.push_back("tween"); }))
        .At(0.25f, engine.To(&x, 1, 0.1f).WhenDone([&] { calls.push_back("short"); }))
        .Repeat(2)
        .WhenDone([&] { calls.push_back("done"); });
    engine.Advance(0.3f, 0.3f);
    EXPECT_THAT(calls, ElementsAre("a"));
    // Finishes the rest of the first loop and then runs the whole second one. The tween started at
    // 0.4 s ends last, at 1.4 s, after every plain callback; the short one ends at 0.35 s, between
    // a and b1.
    s.Complete();
    // A tween's completion counts at its end time, among the callbacks.
    EXPECT_THAT(calls, ElementsAre("a", "short", "b1", "b2", "c", "tween", "a", "short", "b1", "b2", "c",
                                   "tween", "done"));
    EXPECT_FLOAT_EQ(x, 9);
    EXPECT_FALSE(s.IsActive());
    s.Complete();
    EXPECT_EQ(calls.size(), 13u);
}

TEST(Sequence, KillDropsRemainingCallbacksButNotTweensTheyStarted) {
    TweenEngine engine;
    float fromCallback = 0, inside = 0;
    bool late = false;
    Sequence s = engine.CreateSequence();
    s.At(0, [&] { engine.To(&fromCallback, 1, 1).Eased(Ease::Linear); })
        .At(0, engine.To(&inside, 1, 1).Eased(Ease::Linear))
        .At(1, [&] { late = true; });
    engine.Advance(0.25f, 0.25f);
    s.Kill();
    // The tween started by the callback belongs to the engine and first moves in the advance after
    // its creation, so it needs these four steps for its full second. The inner one stays at the
    // 0.25 it had when the sequence was killed.
    Step(engine, 4, 0.25f);
    EXPECT_FALSE(late);
    EXPECT_FLOAT_EQ(inside, 0.25f);
    EXPECT_FLOAT_EQ(fromCallback, 1);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST(Sequence, PausedRestartAndZeroLength) {
    TweenEngine engine;
    std::vector<std::string> calls;
    float x = 0;
    Sequence s = engine.CreateSequence();
    s.Pause();
    s.At(0, [&] { calls.push_back("start"); }).Then(engine.To(&x, 1, 1).Eased(Ease::Linear)).Then([&] {
        calls.push_back("end");
    });
    Step(engine, 3, 0.25f);
    EXPECT_TRUE(calls.empty());  // built while paused: nothing ran
    // Restart also ends the pause; no Play is needed.
    s.Restart();
    Step(engine, 2, 0.25f);
    EXPECT_THAT(calls, ElementsAre("start"));
    EXPECT_FLOAT_EQ(x, 0.5f);
    s.Restart();  // rewinds the tween it drives
    EXPECT_FLOAT_EQ(x, 0);
    Step(engine, 5, 0.25f);
    EXPECT_THAT(calls, ElementsAre("start", "start", "end"));
    EXPECT_FLOAT_EQ(x, 1);

    // Only callbacks at 0: the whole sequence runs in its first update, in insertion order.
    calls.clear();
    Sequence now = engine.CreateSequence();
    now.Then([&] { calls.push_back("1"); }).Then([&] { calls.push_back("2"); });
    // A sequence of length 0 needs no elapsed time: this single advance runs both callbacks and
    // ends it.
    engine.Advance(0, 0);
    EXPECT_THAT(calls, ElementsAre("1", "2"));
    EXPECT_FALSE(now.IsActive());
}

TEST(Sequence, DelayAndLoopingTweensRewindEachLoop) {
    TweenEngine engine;
    float angle = 0;
    int repeats = 0;
    Sequence s = engine.CreateSequence();
    s.Then([&] { ++repeats; })
        .Then(engine.To(&angle, -4, 0.2f).Eased(Ease::Linear))
        .Then(engine.To(&angle, 4, 0.3f).Eased(Ease::Linear))
        .Then(engine.To(&angle, 0, 0.1f).Eased(Ease::Linear))
        .Repeat(-1)
        .Delayed(1);
    engine.Advance(0.9f, 0.9f);
    EXPECT_EQ(repeats, 0);
    engine.Advance(0.2f, 0.2f);  // 0.1 into the first loop
    EXPECT_EQ(repeats, 1);
    EXPECT_NEAR(angle, -2, 1e-5f);
    // One loop lasts 0.2 + 0.3 + 0.1 = 0.6 s. The delay is served once and not again per loop, so
    // 0.7 s after it the angle is halfway through the first step again.
    Step(engine, 6, 0.1f);  // 0.7: 0.1 into the second loop
    EXPECT_EQ(repeats, 2);
    EXPECT_NEAR(angle, -2, 1e-4f);
}

TEST(Sequence, RefusesTweensThatAlreadyRan) {
    ScopedLogCapture log;
    TweenEngine engine;
    float x = 0;
    Tween used = engine.To(&x, 1, 1);
    engine.Advance(0.1f, 0.1f);
    Sequence s = engine.CreateSequence();
    // A step must not have started yet. This tween has already run 0.1 s, so the sequence logs the
    // refusal, stays at length 0 and lets the tween play on by itself.
    s.Then(used);
    EXPECT_TRUE(log.Contains("fresh tween"));
    EXPECT_FLOAT_EQ(s.Duration(), 0);
    EXPECT_TRUE(used.IsPlaying());  // left alone
    Tween inner = engine.To(&x, 1, 1);
    s.Then(inner);
    inner.Kill();  // controlled by the sequence
    EXPECT_TRUE(inner.IsActive());
    EXPECT_TRUE(log.Contains("controlled by its sequence"));
}

TEST(Sequence, KillTweensOfSilencesTweensInsideSequences) {
    TweenEngine engine;
    int target = 0;
    float x = 0;
    bool ended = false;
    Sequence s = engine.CreateSequence();
    s.Then(engine.To(&x, 1, 1).Label(&target)).Then([&] { ended = true; });
    engine.Advance(0.5f, 0.5f);
    float reached = x;
    // Counts the inner tween but does not complete it, even with true: x stays where it was. The
    // sequence keeps the step's time and still reaches its closing callback.
    EXPECT_EQ(engine.KillTweensOf(&target, true), 1);
    Step(engine, 3, 0.5f);
    EXPECT_FLOAT_EQ(x, reached);
    EXPECT_TRUE(ended);  // the sequence itself ran on
}

// --- Changes during an update -----------------------------------------------------------------

TEST(TweenSafety, CallbacksCreateAndKillTweensDuringAnAdvance) {
    TweenEngine engine;
    float a = 0, b = 0, c = 0, d = 0;
    Tween created;
    Tween later;
    engine.To(&a, 1, 0.1f).WhenDone([&] {
        // The variable is filled in after this callback is created but before it runs; the capture
        // by reference makes that work.
        later.Kill();  // not reached yet in this update
        created = engine.To(&c, 1, 1).Eased(Ease::Linear);
        // Enough new tweens to need fresh storage while this callback runs.
        for (int i = 0; i < 1000; ++i) engine.To(&d, 1, 1);
    });
    later = engine.To(&b, 1, 1);
    engine.Advance(0.2f, 0.2f);
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_FLOAT_EQ(c, 0);  // created during the update: first advanced by the next
    engine.Advance(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    // The 1000 tweens of d and the one of c are left; a has ended and b was killed.
    EXPECT_EQ(engine.ActiveCount(), 1001u);
}

TEST(TweenSafety, TweensEndThemselvesFromTheirOwnCallbacks) {
    TweenEngine engine;
    float x = 0, y = 0, z = 0;
    int updates = 0, completions = 0;
    Tween self;
    std::string seen;
    // The capture is too big to sit inside the callback object, so freeing the callback while
    // it runs would show up as a use after free.
    self = engine.To(&x, 1, 1).OnChange([&, tag = std::string(64, 'k')] {
        ++updates;
        self.Kill();
        // Reads the capture after the kill, so the callback has to stay alive until it returns.
        seen = tag;
    });
    Tween selfComplete;
    selfComplete =
        engine.To(&y, 1, 1).OnChange([&] { selfComplete.Complete(); }).WhenDone([&] { ++completions; });
    engine.To(&z, 1, 1).OnChange([&] { engine.KillAll(); });
    // The first step settles everything: one tween kills itself, one completes itself and the last
    // clears the engine. The other two steps must find nothing to do.
    Step(engine, 3, 0.25f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(y, 1);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST(TweenSafety, SequenceCallbacksChangeTheirOwnSequence) {
    TweenEngine engine;
    std::vector<std::string> calls;
    Sequence killer = engine.CreateSequence();
    killer
        .At(0.1f,
            [&] {
                calls.push_back("kill");
                // Also stops the callback due at the same 0.1 s, not just the later one.
                killer.Kill();
            })
        .At(0.1f, [&] { calls.push_back("never"); })
        .At(0.2f, [&] { calls.push_back("never"); });
    Sequence grower = engine.CreateSequence();
    grower.At(0, [&] {
        calls.push_back("grow");
        // Adds steps to the list while one of its own callbacks is running. They also extend a
        // sequence that so far ended at 0, which keeps it alive until the second advance reaches
        // 0.5 s.
        for (int i = 0; i < 50; ++i) grower.At(0.5f, [&] { calls.push_back("added"); });
    });
    Sequence completer = engine.CreateSequence();
    completer
        .At(0.1f,
            [&] {
                calls.push_back("complete");
                completer.Complete();
            })
        .At(0.9f, [&] { calls.push_back("rest"); })
        .WhenDone([&] { calls.push_back("completed"); });
    engine.Advance(0.3f, 0.3f);
    // The callback at 0.9 s runs although only 0.3 s have passed, because Complete brings it
    // forward.
    EXPECT_THAT(calls, ElementsAre("kill", "grow", "complete", "rest", "completed"));
    engine.Advance(0.3f, 0.3f);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "added"), 50);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "never"), 0);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST(TweenSafety, AdvanceFromInsideAnAdvanceIsRefused) {
    ScopedLogCapture log;
    TweenEngine engine;
    float x = 0;
    // If the nested call went through, its extra second would carry x past 0.5. It must be logged
    // and otherwise have no effect.
    engine.To(&x, 1, 1).Eased(Ease::Linear).OnChange([&] { engine.Advance(1, 1); });
    engine.Advance(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_TRUE(log.Contains("inside an update"));
}

TEST(TweenEngineCapacity, ReservedRoomHoldsManyTweens) {
    TweenEngine engine;
    engine.Reserve(500, 300);
    // The vector gets its full size before any tween is made: the tweens keep pointers to its
    // elements, which growing it would leave dangling.
    std::vector<float> values(800);
    for (float& v : values) engine.To(&v, 1, 1);
    EXPECT_EQ(engine.ActiveCount(), 800u);
    engine.Advance(1, 1);
    EXPECT_EQ(engine.ActiveCount(), 0u);
    for (float v : values) EXPECT_FLOAT_EQ(v, 1);
}

}  // namespace
