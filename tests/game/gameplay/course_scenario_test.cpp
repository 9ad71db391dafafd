// Course objects against the character in a running level: the gate arithmetic, the death zone's
// failure and its delay, and the finish's product of gems and factor.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "character_fixture.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_gate.h"
#include "game/gameplay/finish_line.h"
#include "game/gameplay/obstacles.h"
#include "platform/physics/collider.h"

namespace {

class CourseScenario : public CharacterScenario {
  protected:
    Collider& Body() const { return *player->Find<CapsuleCollider>(); }

    /// A fresh attempt with n balloons, begun.
    void StartWith(int n) {
        cluster->StartingBalloons = n;
        Reload();
        mgr->BeginLevel();
        attempts = Storage::LevelAttempts.Value();
    }

    /// Attempts ended since StartWith (nothing here wins, so these are failures).
    int Failures() const { return Storage::LevelAttempts.Value() - attempts; }

    int attempts = 0;
};

TEST_F(CourseScenario, AGateChangesTheClusterOnceByItsKind) {
    struct Case {
        AddType type;
        int value, before, after;
        bool fails;
    };
    const Case cases[] = {
        {AddType::Multiply, 2, 5, 15, false},  // X 2 adds twice the cluster: 5 become 15
        {AddType::Multiply, 3, 0, 0, false},   // nothing to multiply
        {AddType::Add, 3, 4, 7, false},
        {AddType::Subtract, 3, 2, 0, true},  // both go, the level fails once, the third drop is nothing
        {AddType::Subtract, 0, 4, 4, false},
        {AddType::Add, -2, 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(BalloonMultiplier::Label(c.type, c.value) + " on " + std::to_string(c.before));
        StartWith(c.before);
        BalloonMultiplier& gate = Active().CreateObject("Gate").Attach<BalloonMultiplier>();
        gate.AddType = c.type;
        gate.Value = c.value;
        engine->RunFrames(1);
        const size_t heavy = HeavyImpacts();
        gate.OnVolumeEnter(Body());
        gate.OnVolumeEnter(Body());  // a second collider of the character: nothing, not even the haptic
        EXPECT_TRUE(gate.usedUp);
        EXPECT_EQ(HeavyImpacts() - heavy, c.fails ? 2u : 1u);  // the gate's, and the failure's
        EXPECT_EQ(cluster->BalloonCount, c.after);
        EXPECT_EQ(mgr->GameRunning, !c.fails);
        EXPECT_EQ(Failures(), c.fails ? 1 : 0);
        Active().Destroy(gate.Object());
    }
}

TEST_F(CourseScenario, ADeathZoneFailsAtOnceWithTheDialogASecondLaterAndNothingAfterTheEnd) {
    StartWith(5);
    DeathZone& zone = Active().CreateObject("DeathZone").Attach<DeathZone>();
    engine->RunFrames(1);
    zone.OnVolumeEnter(Body());
    EXPECT_FALSE(mgr->GameRunning);
    EXPECT_TRUE(Poses().Flag("Falling"));
    RunGameSeconds(0.9);
    EXPECT_TRUE(journal.empty());
    RunGameSeconds(0.2);
    EXPECT_EQ(journal, (Journal{"failed"}));
    zone.OnVolumeEnter(Body());  // the level has ended: a second zone changes nothing
    RunGameSeconds(1.2);
    EXPECT_EQ(journal, (Journal{"failed"}));
    EXPECT_EQ(Failures(), 1);
}

// Over or beside the boxes a character with lift to spare would float on for ever: once it is
// past the row with no box touched, the level is lost, once.
TEST_F(CourseScenario, FlyingPastTheFinishWithoutTouchingABoxFailsTheLevelOnce) {
    StartWith(5);
    SceneObject& row = Active().CreateObject("Finish");
    row.GetTransform().SetPosition({0, 0, 30});
    FinishLine& line = row.Attach<FinishLine>();
    SceneObject& boxObj = Active().CreateObject("Box", &row.GetTransform());
    boxObj.GetTransform().SetLocalPosition({0, 0, 2});
    line.multiplierBoxes.push_back(&boxObj.Attach<MultiplierBox>());
    engine->RunFrames(2);
    const auto placeAt = [&](float z) {
        player->GetTransform().SetPosition({0, 40, z});
        engine->RunFrames(3);
    };
    placeAt(32 + FinishLine::MISSED_AFTER - 1);  // high above the box, not yet past the row
    EXPECT_TRUE(mgr->GameRunning);
    placeAt(32 + FinishLine::MISSED_AFTER + 1);
    EXPECT_FALSE(mgr->GameRunning);
    placeAt(32 + FinishLine::MISSED_AFTER + 30);
    EXPECT_EQ(Failures(), 1);
}

TEST(FinishTrigger, GemsTimesTheFactorInSinglePrecisionTruncatedAndSaturated) {
    struct Case {
        int64_t gems;
        float factor;
        int32_t expected;
    };
    constexpr int32_t MOST = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {25, 1.3f, 32},
        {37, 1.8f, 66},
        {0, 2.0f, 0},
        {10, 1.1f, 11},
        {10, 1.5f, 15},
        {10, 2.0f, 20},
        {MOST, 2.0f, MOST},
        {int64_t{1} << 40, 1.1f, MOST},
        {-(int64_t{1} << 40), 1.1f, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FinishTrigger::MultiplyGems(c.gems, c.factor), c.expected) << c.gems << " x " << c.factor;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(FinishTrigger::MultiplyGems(10, MultiplierBoxSetter::FactorAt(i)), 11 + i);
}

}  // namespace
