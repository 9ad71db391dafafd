// The steering of the simple play styles on small courses of a few boxes, and the names the
// command line takes.

#include "game/autoplay/play_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Kind = CourseFeature::Kind;

CourseFeature Feature(Kind kind, float x, float z, float y = 8) {
    CourseFeature f;
    f.kind = kind;
    f.box = {{x - 1, y - 2, z}, {x + 1, y + 2, z + 1}};
    return f;
}

CourseFeature Gate(float x, float z, int op, int value) {
    CourseFeature f = Feature(Kind::Gate, x, z);
    f.op = op;
    f.value = value;
    return f;
}

PilotView At(float x, float z, int balloons) {
    PilotView view;
    view.position = {x, 8, z};
    view.balloons = balloons;
    view.grounded = false;
    return view;
}

TEST(PlayStyles, NamesRoundTripAndAnythingElseIsNoStyle) {
    for (PlayStyle s :
         {PlayStyle::Pilot, PlayStyle::Greedy, PlayStyle::Steady, PlayStyle::Noisy, PlayStyle::Still})
        EXPECT_EQ(PlayStyleNamed(PlayStyleName(s)), s);
    for (const char* text : {"", "Pilot", "greedy ", "stil", "pilot,greedy"})
        EXPECT_FALSE(PlayStyleNamed(text)) << text;
    EXPECT_EQ(PlayStyleNames(), "pilot, greedy, steady, noisy, still");
}

TEST(PlayStyles, AGateResultIsWhatTheGameMakesOfTheCount) {
    const struct {
        int op, value;
        long long count, result;
    } cases[] = {
        {0, 2, 30, 90},                                    // "X 2" adds twice the count
        {1, 20, 30, 50}, {2, 10, 30, 20}, {2, 50, 30, 0},  // not below none
        {0, 0, 30, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GateResult(Gate(0, 0, c.op, c.value), c.count), c.result) << c.op << " " << c.value;
}

TEST(PlayStyles, EachTastePicksItsGateOfTheNextRow) {
    const struct {
        NaiveSteering::Taste taste;
        int start, now;  // the count at the level's start, and at the row
        float expect;    // the x of the gate taken
    } cases[] = {
        // Left ×1 (doubles), middle +20, right −10.
        {NaiveSteering::Taste::MostBalloons, 30, 30, -3},  // 60 beats 50
        {NaiveSteering::Taste::MostBalloons, 10, 10, 0},   // 30 beats 20
        {NaiveSteering::Taste::NearStart, 30, 30, 3},      // 20 is nearer 30 than 50 or 60
        {NaiveSteering::Taste::NearStart, 30, 12, 0},      // from 12: 24, 32 or 2
    };
    const std::vector<CourseFeature> course{Gate(-3, 30, 0, 1), Gate(0, 30, 1, 20), Gate(3, 30, 2, 10),
                                            // a later row the first row hides
                                            Gate(-3, 60, 1, 500), Gate(3, 60, 1, 1)};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", at the row " << c.now);
        NaiveSteering steering(c.taste);
        steering.SteerX(course, At(0, 0, c.start));
        EXPECT_EQ(steering.StartCount(), c.start);
        EXPECT_FLOAT_EQ(steering.SteerX(course, At(0, 10, c.now)), c.expect);
    }
}

TEST(PlayStyles, BetweenRowsGreedyGoesForAGemInReachAndSteadyHoldsItsLine) {
    const std::vector<CourseFeature> course{
        Feature(Kind::Gem, 4, 2),                        // too far across for the finger in the time left
        Feature(Kind::Gem, -2, 10, 30),                  // far above the character
        Feature(Kind::Key, 2, 15), Gate(-3, 200, 0, 1),  // far ahead: not looked at yet
    };
    NaiveSteering greedy(NaiveSteering::Taste::MostBalloons);
    EXPECT_FLOAT_EQ(greedy.SteerX(course, At(0.5f, 0, 20)), 2);
    NaiveSteering steady(NaiveSteering::Taste::NearStart);
    EXPECT_FLOAT_EQ(steady.SteerX(course, At(0.5f, 0, 20)), 0.5f);
    // A gate row once in sight, with no gem before it.
    EXPECT_FLOAT_EQ(greedy.SteerX(course, At(0.5f, 170, 20)), -3);
    // Whatever comes first: the key before a row in sight, then the row.
    const std::vector<CourseFeature> keyBeforeRow{Feature(Kind::Key, 2, 15), Gate(-3, 30, 1, 5),
                                                  Gate(3, 30, 2, 5)};
    EXPECT_FLOAT_EQ(greedy.SteerX(keyBeforeRow, At(0.5f, 0, 20)), 2);
    EXPECT_FLOAT_EQ(greedy.SteerX(keyBeforeRow, At(2, 17, 20)), -3);
}

TEST(PlayStyles, TheHandFollowsThePilotAReactionLateAndRepeatsWithItsSeed) {
    auto play = [](uint64_t seed) {
        HumanHand hand(seed);
        hand.NewLevel();
        std::vector<float> xs;
        for (int frame = 0; frame <= 60; ++frame) {
            const float now = 10 + frame / 60.0f;
            const float wanted = now < 10.5f ? 0.0f : 3.0f;  // the pilot jumps across at 10.5 s
            xs.push_back(hand.Follow(now, wanted, -1));
        }
        return xs;
    };
    const std::vector<float> xs = play(7);
    const float spread = 5 * HumanHand::WOBBLE;
    // Nothing seen a reaction ago yet: the character's own x.
    EXPECT_NEAR(xs[5], -1, spread);
    // At 10.6 s the hand still heads for what the pilot wanted at 10.35 s; at 10.8 s for 3.
    EXPECT_NEAR(xs[36], 0, spread);
    EXPECT_NEAR(xs[48], 3, spread);
    EXPECT_EQ(play(7), xs);
    EXPECT_NE(play(8), xs);
    float wobble = 0;
    for (size_t i = 20; i < 30; ++i) wobble = std::max(wobble, std::abs(xs[i]));
    EXPECT_GT(wobble, 0.01f) << "the hand wobbles";
}

}  // namespace
