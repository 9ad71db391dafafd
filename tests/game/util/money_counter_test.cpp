#include <gtest/gtest.h>

#include <string>

#include "game/util/math_utils.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/text.h"

namespace {

struct Host : Component {};

struct MoneyCounterTest : ::testing::Test {
    Engine engine;
    Scene& scene() { return engine.Scenes().Active(); }
    Host& host = scene().CreateObject("host").Attach<Host>();
    Text& text = scene().CreateObject("label").Attach<Text>();

    RoutineHandle Count(int64_t from, int64_t to, float duration, std::string prefix) {
        return host.StartRoutine(MathUtils::MoneyCounter(from, to, text, duration, std::move(prefix)));
    }
    // The amount shown after the prefix.
    long long Shown(size_t prefixLength) const { return std::stoll(text.GetText().substr(prefixLength)); }
};

TEST_F(MoneyCounterTest, CountsUpOverTheDurationAndEndsOnTheExactAmount) {
    Count(0, 100, 1.0f, "+");
    EXPECT_EQ(text.GetText(), "+0");

    long long previous = 0;
    while (Time::GameTime() < 0.5f) {
        engine.RunFrames(1);
        long long now = Shown(1);
        EXPECT_GE(now, previous);
        previous = now;
    }
    EXPECT_GE(previous, 48);
    EXPECT_LE(previous, 52);

    while (Time::GameTime() < 1.0f) engine.RunFrames(1);
    engine.RunFrames(1);
    EXPECT_EQ(text.GetText(), "+100");

    // The routine has ended: nothing overwrites the text any more.
    text.SetText("untouched");
    engine.RunFrames(5);
    EXPECT_EQ(text.GetText(), "untouched");
}

TEST_F(MoneyCounterTest, ZeroOrNonsenseDurationShowsTheEndAtOnce) {
    for (float duration : {0.0f, -1.0f, NAN}) {
        text.SetText("");
        Count(10, 12'345, duration, "");
        EXPECT_EQ(text.GetText(), "12K") << duration;
    }
}

TEST_F(MoneyCounterTest, FollowsGameTimeNotFrames) {
    Time::SetTimeScale(10);
    Count(0, 1'000, 1.0f, "");
    engine.RunFrames(7);  // 7 frames of 1/6 s of game time
    EXPECT_EQ(text.GetText(), "1,000");
}

TEST_F(MoneyCounterTest, CountsDownAndHandlesSixtyFourBitAmounts) {
    Count(5'000'000'000, 0, 0.5f, "");
    EXPECT_EQ(text.GetText(), "5,000M");
    engine.RunFrames(40);
    EXPECT_EQ(text.GetText(), "0");
}

TEST_F(MoneyCounterTest, EndsOnceTheTextIsDestroyed) {
    const RoutineHandle counter = Count(0, 100, 1.0f, "+");
    engine.RunFrames(10);
    ASSERT_TRUE(engine.Scenes().Routines().IsRunning(counter));
    scene().Destroy(text.Object());
    engine.RunFrames(1);  // the text goes at the end of this frame
    // The next step sees the text gone and ends instead of writing to it (the address sanitizer
    // would also catch such a write).
    engine.RunFrames(1);
    EXPECT_FALSE(engine.Scenes().Routines().IsRunning(counter));
    EXPECT_TRUE(host.IsAlive());
}

TEST_F(MoneyCounterTest, StopsWithItsHostAndLeavesTheLastAmount) {
    Count(0, 100, 1.0f, "");
    engine.RunFrames(30);
    scene().Destroy(host.Object());
    engine.RunFrames(1);  // the host goes at the end of this frame
    std::string shown = text.GetText();
    EXPECT_NE(shown, "100");
    engine.RunFrames(60);
    EXPECT_EQ(text.GetText(), shown);
}

}  // namespace
