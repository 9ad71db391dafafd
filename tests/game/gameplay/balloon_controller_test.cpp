/*
 * Checks how balloons join and leave the cluster that carries the character, and what the loss of
 * the last one sets off. The tests act on the cluster, the main balloon or the level manager
 * directly, let frames or seconds of simulated time pass, and read back the state.
 * StartingBalloons takes effect through Reload, so it is set before that call, and the tests of a
 * loss call BeginLevel first. Refs copied beforehand turn empty once a balloon is freed, which
 * tells a popped balloon from one still flying. Timed checks look shortly before and shortly after
 * the expected moment.
 */
#include "game/gameplay/balloon_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "character_fixture.h"
#include "game/gameplay/balloon_material_randomizer.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/flight_model.h"
#include "platform/effects/rope.h"
#include "platform/render/mesh_renderer.h"

namespace {

// Starts with four balloons, which the counts in the tests rely on: one added makes 5, one lost
// leaves 3.
class ClusterTest : public CharacterScenario {
  protected:
    ClusterTest() : CharacterScenario(4) {}

    /// The balloon's object has been freed (a released or popped balloon is gone).
    static bool Gone(const Ref<Balloon>& b) { return !b; }
    // Returns a copy, so the refs survive changes to the cluster's own list and can show later
    // which balloons were freed.
    std::vector<Ref<Balloon>> Snapshot() const { return cluster->ConnectedBalloons; }
    // The count is a field of its own beside the list, so every way in or out of the cluster has
    // to update both.
    void ExpectCountMatchesList() const {
        EXPECT_EQ(cluster->BalloonCount, static_cast<int>(cluster->ConnectedBalloons.size()));
    }
    // The main balloon is switched off rather than freed when it is lost, so its live flag is read
    // here instead of an empty ref.
    bool MainBalloonShown() const { return Main().MainBalloon->Object().LiveSelf(); }
};

// With no balloons from the start, drops and pops meet an empty list without a loss having come
// before.
class EmptyClusterTest : public CharacterScenario {
  protected:
    EmptyClusterTest() : CharacterScenario(0) {}
};

TEST_F(ClusterTest, EveryLoadStartsAFreshClusterOfStartingBalloonsUnderTheParent) {
    // Each pass replaces the cluster of the one before: first the fixture's four, then three.
    // After the passes with 0 and -2 there is nothing to free, and the check on the previous
    // balloons holds trivially.
    for (int starting : {3, 0, -2, 1}) {
        SCOPED_TRACE(starting);
        // Copied before Reload, which replaces the list.
        const std::vector<Ref<Balloon>> previous = Snapshot();
        cluster->StartingBalloons = starting;
        Reload();
        EXPECT_TRUE(std::all_of(previous.begin(), previous.end(), Gone));
        // A negative number counts as none: -2 gives max(-2, 0) = 0 balloons.
        EXPECT_EQ(cluster->BalloonCount, std::max(starting, 0));
        ExpectCountMatchesList();
        for (const Ref<Balloon>& b : cluster->ConnectedBalloons) {
            ASSERT_TRUE(b);
            EXPECT_TRUE(b->ConnectedToPlayer);
            EXPECT_EQ(b->Controller.Get(), cluster);
            EXPECT_TRUE(b->Find<BalloonMaterialRandomizer>()->IsPlayerBalloon);
            EXPECT_EQ(b->GetTransform().Parent(), &cluster->BalloonParent->GetTransform());
            EXPECT_EQ(b->Waypoint.Get(), cluster->BallonWaypoint.Get());
            EXPECT_TRUE(b->Player && b->EndPoint);
        }
        // An empty cluster at the start does not fail the level: only a loss does.
        RunGameSeconds(0.5);
        EXPECT_TRUE(mgr->GameRunning);
        EXPECT_TRUE(journal.empty());
    }
}

TEST_F(ClusterTest, AddingAppendsANewestBalloonAtTheMainBalloon) {
    // No frame runs between this reading and the comparison below, so the positions can be
    // compared exactly.
    const Vec3 main = Main().MainBalloon->GetTransform().Position();
    cluster->AddBalloon();
    ASSERT_EQ(cluster->BalloonCount, 5);
    ExpectCountMatchesList();
    Balloon& newest = *cluster->ConnectedBalloons.back();
    EXPECT_EQ(newest.GetTransform().Position(), main + Vec3(0, 0, -1));
    // Unlike the starting balloons, which hang under BalloonParent, an added one has no parent.
    EXPECT_EQ(newest.GetTransform().Parent(), nullptr);
    EXPECT_EQ(newest.Controller.Get(), cluster);
    EXPECT_TRUE(newest.Find<BalloonMaterialRandomizer>()->IsPlayerBalloon);
}

TEST_F(ClusterTest, DropsAndPopsTakeBalloonsAtOnceAndEndThemOnTime) {
    // One way of taking a balloon from a cluster of four. goneAfter is read only for released
    // balloons; the others are expected to be gone within about a frame.
    struct Case {
        const char* name;
        std::function<Ref<Balloon>(BalloonController&)> act;  // returns the balloon that leaves
        int countAfter;
        bool released;     // flies away rather than popping at once
        double goneAfter;  // real seconds until it is freed
    };
    const Case cases[] = {
        {"drop",
         [](BalloonController& c) {
             // The ref is taken first, because the drop removes the balloon from the list and
             // back() would then name another one.
             Ref<Balloon> b = c.ConnectedBalloons.back();
             c.DropBalloon();
             return b;
         },
         3, true, 3.0},
        {"drop and pop",
         [](BalloonController& c) {
             Ref<Balloon> b = c.ConnectedBalloons.back();
             c.DropAndDestroyBalloon();
             return b;
         },
         3, true, 0.25},
        {"pop a given one",
         [](BalloonController& c) {
             Ref<Balloon> b = c.ConnectedBalloons[1];
             c.DestroyBalloon(*b);
             return b;
         },
         3, false, 0},
        {"pop a released one",
         [](BalloonController& c) {
             // The drop brings the count from 4 to 3 and the pop must not take it to 2. The pop
             // also overrides the three seconds a dropped balloon would otherwise fly.
             Ref<Balloon> b = c.ConnectedBalloons.back();
             c.DropBalloon();
             c.DestroyBalloon(*b);
             return b;
         },
         3, false, 0},
        {"pop a random one",
         [](BalloonController& c) {
             // The caller can't know which balloon was picked, so an empty ref is returned and the
             // checks on a particular balloon are skipped. The number of freed balloons still
             // shows that exactly one went.
             c.DestroyBalloon();
             return Ref<Balloon>();
         },
         3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cluster->StartingBalloons = 4;
        Reload();
        const std::vector<Ref<Balloon>> before = Snapshot();
        const Ref<Balloon> leaving = c.act(*cluster);
        EXPECT_EQ(cluster->BalloonCount, c.countAfter);
        ExpectCountMatchesList();
        if (leaving) {
            EXPECT_EQ(std::count_if(cluster->ConnectedBalloons.begin(), cluster->ConnectedBalloons.end(),
                                    [&](const Ref<Balloon>& b) { return b.Get() == leaving.Get(); }),
                      0);
        }
        if (c.released) {
            EXPECT_FALSE(leaving->ConnectedToPlayer);
            EXPECT_TRUE(leaving->Find<Collider>()->IsVolume());
            // Two frames of 1/60 s last longer than one physics step of 0.02 s, so the balloon has
            // stepped at least once and set its flying velocity.
            engine->RunFrames(2);
            EXPECT_EQ(leaving->rb->Velocity(), Vec3(0, 1, 1) * leaving->Speed);  // up and forward
            EXPECT_FALSE(leaving->Line->Object().LiveSelf());
            // Stops short of the deadline. For 0.25 the balloon is still there after 0.033 + 0.15
            // = 0.183 s, and the 0.15 s below lead to 0.333 s, past it.
            RunRealSeconds(c.goneAfter - 0.1);
            EXPECT_TRUE(leaving);
        }
        RunRealSeconds(c.released ? 0.15 : 0.02);
        if (leaving) {
            EXPECT_FALSE(leaving);
        }
        // Counted over the whole old cluster, so a pop that took a second balloon along would show
        // even where the leaving one is unknown.
        const auto gone = std::count_if(before.begin(), before.end(), Gone);
        EXPECT_EQ(gone, 1);
        // The count changed once, at the release; a later pop leaves it alone.
        EXPECT_EQ(cluster->BalloonCount, c.countAfter);
        ExpectCountMatchesList();
        EXPECT_TRUE(mgr->GameRunning);
    }
}

TEST_F(EmptyClusterTest, DropsAndPopsOfAnEmptyClusterDoNothing) {
    cluster->DropBalloon();
    cluster->DropAndDestroyBalloon();
    cluster->DestroyBalloon();
    EXPECT_EQ(cluster->BalloonCount, 0);
    // Longer than the 2 s between a loss and its "failed" entry, so a failure wrongly started by
    // these calls would have reached the journal.
    RunGameSeconds(2.5);
    EXPECT_TRUE(mgr->GameRunning);
    EXPECT_TRUE(journal.empty());
}

TEST_F(ClusterTest, LosingTheLastBalloonDuringPlayFailsTheLevelOnce) {
    // Every way of losing a balloon, each applied to a cluster of one so that the count goes from
    // 1 to 0.
    const std::pair<const char*, std::function<void(BalloonController&)>> losses[] = {
        {"drop", [](BalloonController& c) { c.DropBalloon(); }},
        {"drop and pop", [](BalloonController& c) { c.DropAndDestroyBalloon(); }},
        {"pop", [](BalloonController& c) { c.DestroyBalloon(*c.ConnectedBalloons.back()); }},
        {"pop at random", [](BalloonController& c) { c.DestroyBalloon(); }},
    };
    for (const auto& [name, lose] : losses) {
        SCOPED_TRACE(name);
        cluster->StartingBalloons = 1;
        Reload();
        mgr->BeginLevel();
        engine->RunFrames(1);
        ASSERT_TRUE(MainBalloonShown());
        lose(*cluster);
        // Play ends within the losing call itself, as no frame has run since; the main balloon and
        // the journal entry follow later.
        EXPECT_FALSE(mgr->GameRunning);
        EXPECT_TRUE(Poses().Flag("SadIdle"));
        // The pop at 0.1 s is bracketed by looks at 0.07 s and 0.13 s, each 0.03 s away, which
        // leaves more than one frame of 1/60 s on either side.
        RunRealSeconds(0.07);
        EXPECT_TRUE(MainBalloonShown());
        RunRealSeconds(0.06);
        EXPECT_FALSE(MainBalloonShown());  // popped 0.1 s after the loss
        EXPECT_FALSE(Main().Rope->Find<MeshRenderer>()->Enabled());
        // 0.13 s have passed, so this leads to 1.93 s, just before the failure is reported, and
        // the next wait to 2.03 s, just after it.
        RunGameSeconds(1.8);
        EXPECT_TRUE(journal.empty());
        RunGameSeconds(0.1);
        EXPECT_EQ(journal, (Journal{"failed"}));  // 2 s after the loss

        // After the end another empty cluster changes nothing.
        cluster->AddBalloon();
        cluster->DropBalloon();
        RunGameSeconds(2.5);
        EXPECT_EQ(journal, (Journal{"failed"}));
        // The journal outlives the reload, so without this the next way of losing would start with
        // an old entry.
        journal.clear();
    }
}

TEST_F(ClusterTest, ALostLevelReleasesTheBalloonsNewestFirstAFifthOfATenthApart) {
    cluster->StartingBalloons = 5;
    Reload();
    mgr->BeginLevel();
    engine->RunFrames(1);
    const std::vector<Ref<Balloon>> balloons = Snapshot();
    // A time of -1 means not seen yet, so only the first sighting is recorded. A balloon that is
    // never released or freed keeps -1 and fails the checks below.
    std::vector<double> releasedAt(5, -1), goneAt(5, -1);
    double mainHiddenAt = -1;
    const double start = Time::RealTimePrecise();

    mgr->OnFail(2);                                                                       // a death zone
    for (const Ref<Balloon>& b : balloons) EXPECT_FALSE(b->Line->Object().LiveSelf());  // strings first
    // The condition doubles as the recorder: it looks at every balloon each time it is evaluated
    // and ends the run once all five are freed, about 0.2 + 3 = 3.2 s after the loss.
    engine->RunUntil(
        [&] {
            const double now = Time::RealTimePrecise() - start;
            for (size_t i = 0; i < 5; ++i) {
                // The empty ref is tested first, since a freed balloon can't be asked whether it
                // is connected.
                if (releasedAt[i] < 0 && (!balloons[i] || !balloons[i]->ConnectedToPlayer))
                    releasedAt[i] = now;
                if (goneAt[i] < 0 && !balloons[i]) goneAt[i] = now;
            }
            if (mainHiddenAt < 0 && !MainBalloonShown()) mainHiddenAt = now;
            return std::all_of(goneAt.begin(), goneAt.end(), [](double t) { return t >= 0; });
        },
        1000);
    const double frame = 1.0 / 60;
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Newest (index 4) first, then every 0.05 s.
        EXPECT_NEAR(releasedAt[i], 0.05 * static_cast<double>(4 - i), frame + 1e-9);
        // The three seconds count from each balloon's own release, so index 4 is gone at about 3 s
        // and index 0 at about 3.2 s. Times are seen only at frames, hence the tolerance of one
        // frame.
        EXPECT_NEAR(goneAt[i] - releasedAt[i], 3, frame + 1e-9);
    }
    // The main balloon does not wait for the cluster to empty: at 0.1 s only the third balloon,
    // index 2, is being let go.
    EXPECT_NEAR(mainHiddenAt, 0.1, frame + 1e-9);
    EXPECT_EQ(cluster->BalloonCount, 0);
}

TEST_F(ClusterTest, ARetryBeforeALostLevelHasLetItsBalloonsGoKeepsTheNewLevelsBalloons) {
    cluster->StartingBalloons = 40;  // two seconds of release, a twentieth apart
    Reload();
    mgr->BeginLevel();
    engine->RunFrames(1);
    mgr->OnFail(2);
    RunGameSeconds(0.5);
    ASSERT_GT(cluster->BalloonCount, 0);  // the release is still under way
    // Reloads with a good part of the old release still to come: 0.5 s at 0.05 s apart accounts
    // for roughly ten of the forty balloons.
    Reload();
    // Longer than the 1.5 s the old release had left. If it carried on across the load, it would
    // take balloons from the new cluster in this time.
    RunGameSeconds(3);
    EXPECT_EQ(cluster->BalloonCount, 40);
    ExpectCountMatchesList();
    EXPECT_TRUE(MainBalloonShown());
    EXPECT_TRUE(std::all_of(cluster->ConnectedBalloons.begin(), cluster->ConnectedBalloons.end(),
                            [](const Ref<Balloon>& b) { return b && b->ConnectedToPlayer; }));
}

TEST_F(ClusterTest, ALooseBalloonOnTheWayIsPickedUpOnceAndDrawnIntoTheMainBalloon) {
    // Hanging over the ground at z = 4: the walking character's volume meets it.
    SceneObject& loose = Active().CreateObject("Loose");
    loose.GetTransform().SetPosition({0, 1, 4});
    BalloonCollectible& collectible = loose.Attach<BalloonCollectible>();
    Collider& volume = loose.Attach<SphereCollider>(0.5f);
    static_cast<SphereCollider&>(volume).SetIsVolume(true);
    // The plain reference can't tell that the object is freed, but this ref turns empty when it
    // is.
    const Ref<SceneObject> looseRef = &loose;
    mgr->BeginLevel();
    // Taken as a baseline, so that impacts from before the pickup don't matter.
    const size_t heavy = HeavyImpacts();
    ASSERT_TRUE(engine->RunUntil([&] { return collectible.alreadyCollected; }, 200));
    EXPECT_EQ(cluster->BalloonCount, 5);
    EXPECT_EQ(HeavyImpacts(), heavy + 1);
    // The same balloon met again (another contact of the same meeting) is not taken twice.
    cluster->OnVolumeEnter(volume);
    EXPECT_EQ(cluster->BalloonCount, 5);
    ExpectCountMatchesList();

    // It flies into the main balloon over a second and is gone.
    RunGameSeconds(0.5);
    // The position is read through the plain reference below, which is valid only while the object
    // exists.
    ASSERT_TRUE(looseRef);
    const float left =
        Vec3::Distance(loose.GetTransform().Position(), Main().MainBalloon->GetTransform().Position());
    EXPECT_LT(left, 2.0f);
    // Brings the flight to 1.1 s, a little past the second it takes.
    RunGameSeconds(0.6);
    EXPECT_FALSE(looseRef);
}

TEST_F(ClusterTest, ASpikedPolePopsTheBalloonsItTouchesConnectedOrNot) {
    SceneObject& pole = Active().CreateObject("Pole");
    // Both obstacles stand far down the course, out of the cluster's reach, so the contacts in the
    // first part come only from the handlers called by hand.
    pole.GetTransform().SetPosition({0, 0, 500});
    pole.Attach<SpikedPoleObstacle>();
    Collider& spikes = pole.Attach<BoxCollider>();
    SceneObject& post = Active().CreateObject("Post");
    post.GetTransform().SetPosition({0, 0, 600});
    Collider& plain = post.Attach<BoxCollider>();

    Ref<Balloon> connected = cluster->ConnectedBalloons.front();
    // A collider without the spiked pole component on its object must leave the balloon alone.
    connected->OnVolumeEnter(plain);
    EXPECT_EQ(cluster->BalloonCount, 4);
    connected->OnVolumeEnter(spikes);
    EXPECT_EQ(cluster->BalloonCount, 3);
    Ref<Balloon> released = cluster->ConnectedBalloons.back();
    // The drop takes the count from 3 to 2. The released balloon can still be popped by the
    // spikes, which adds an effect but no second deduction.
    cluster->DropBalloon();
    released->OnVolumeEnter(spikes);
    EXPECT_EQ(EffectsPlaying("PopParticlePool"), 2);
    released->OnVolumeEnter(spikes);  // a second contact in the same frame pops nothing more
    // The connected balloon has been popped but is freed only when a frame runs, so it can still
    // receive a contact, here through the solid hit handler instead of the volume one.
    connected->OnHit(Collision{&spikes, {}, {}, {}, {}});
    EXPECT_EQ(EffectsPlaying("PopParticlePool"), 2);
    EXPECT_EQ(cluster->BalloonCount, 2);
    engine->RunFrames(1);
    EXPECT_FALSE(connected);
    EXPECT_FALSE(released);

    // A pole in the cluster's way pops through the physics contacts.
    pole.GetTransform().SetPosition(cluster->ConnectedBalloons.front()->GetTransform().Position());
    // Two balloons are left and no handler is called by hand here, so a lower count can only come
    // from the engine's own contacts.
    ASSERT_TRUE(engine->RunUntil([&] { return cluster->BalloonCount < 2; }, 50));
    ExpectCountMatchesList();
}

TEST_F(ClusterTest, AGateOnThreeHundredMakesTwelveHundredAndEveryOneCounts) {
    cluster->StartingBalloons = 300;
    Reload();
    mgr->BeginLevel();
    // 300 + 3 x 300 = 1200, added one by one with no frame in between.
    for (int i = 0; i < 900; ++i) cluster->AddBalloon();  // a x4 gate adds three times the cluster
    EXPECT_EQ(cluster->BalloonCount, 1200);
    engine->RunFrames(3);
    ExpectCountMatchesList();
    EXPECT_TRUE(
        std::all_of(cluster->ConnectedBalloons.begin(), cluster->ConnectedBalloons.end(),
                    [](const Ref<Balloon>& b) { return b && b->Waypoint && b->EndPoint && b->Player; }));
    // With 1,200 balloons of 1.6 the character climbs as fast as a climb goes.
    EXPECT_NEAR(PlayerController::LiftSpeed(cluster->BalloonLift, cluster->BalloonCount),
                FlightModel::CLIMB_MOST, 1e-4f);
    while (cluster->BalloonCount > 0) cluster->DestroyBalloon();
    // Popping at random down to nothing keeps the list and the count together all the way, and the
    // last pop is the loss that ends play.
    ExpectCountMatchesList();
    EXPECT_FALSE(mgr->GameRunning);
    RunGameSeconds(2.1);
    EXPECT_EQ(journal, (Journal{"failed"}));
}

TEST_F(ClusterTest, TheMainBalloonAndTheRopeComeBackWithEveryLevel) {
    // This drops the main balloon itself, not one of the cluster. The rope's own mesh and the
    // simulated rope below it have separate renderers, and both must go dark.
    Main().DropBalloon();
    EXPECT_FALSE(MainBalloonShown());
    EXPECT_FALSE(Main().Rope->Find<MeshRenderer>()->Enabled());
    Rope& rope = *Main().Rope->FindBelow<Rope>(true);
    EXPECT_FALSE(rope.RendererEnabled());
    mgr->OnFail(0);
    Reload();
    EXPECT_TRUE(MainBalloonShown());
    EXPECT_TRUE(Main().Rope->Find<MeshRenderer>()->Enabled());
    EXPECT_TRUE(rope.RendererEnabled());
    // The second way to lose the main balloon, tried after the reload has brought everything back,
    // so that it has something to hide.
    Main().DestroyBalloon();
    EXPECT_FALSE(MainBalloonShown());
    EXPECT_FALSE(rope.RendererEnabled());
}

TEST_F(ClusterTest, ThreeTenthsOfASecondAfterALoadTheRopeLiesAtRestBetweenItsEnds) {
    // How far the rope strays from the straight line between its ends.
    auto sag = [](const Rope& r) {
        const Vec3 a = r.Positions().front(), b = r.Positions().back();
        // A unit vector along the rope; the two ends must be apart, or the division has no
        // meaning.
        const Vec3 along = (b - a) * (1 / Vec3::Distance(a, b));
        float worst = 0;
        for (const Vec3& p : r.Positions()) {
            // Takes away the part that runs along the line and keeps the sideways part. With ends
            // at (0,0,0) and (0,2,0), a point at (0.3,1,0) leaves (0.3,0,0), a sag of 0.3.
            const Vec3 off = p - a - along * Vec3::Dot(p - a, along);
            worst = std::max(worst, off.Length());
        }
        return worst;
    };
    Rope& rope = *Main().Rope->FindBelow<Rope>(true);
    RunGameSeconds(1);
    // Makes sure there is a sag to remove; a rope that was straight all along would pass the later
    // check without the load having done anything.
    ASSERT_GT(sag(rope), 0.05f);  // hanging under its own weight
    double loadedAt = -1;
    auto c = GMgr::OnLevelLoaded.Add([&] { loadedAt = Time::RealTimePrecise(); });
    loader->LoadLevel();
    ASSERT_TRUE(engine->RunUntil([&] { return loadedAt >= 0; }, 100));
    // The listener writes to a local variable of this test, so it must not stay registered after
    // the test returns.
    GMgr::OnLevelLoaded.Remove(c);
    ASSERT_TRUE(engine->RunUntil([&] { return sag(rope) < 1e-4f; }, 100));
    // Both moments are noticed only as frames go by, so the 0.3 s may be off by one frame.
    EXPECT_NEAR(Time::RealTimePrecise() - loadedAt, 0.3, 1.0 / 60 + 1e-9);
}

}  // namespace
