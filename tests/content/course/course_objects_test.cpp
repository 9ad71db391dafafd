// The course objects of the shipped levels, built from the level files in the real main scene
// with its interface, met by the real character: what a player sees of them (sizes, colours,
// the key panel, the floating texts) and how often they fire.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "game/core/const.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/balloon_gate.h"
#include "game/gameplay/bonus_areas.h"
#include "game/gameplay/course_feedback.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/course_triggers.h"
#include "game/gameplay/gem_collectible.h"
#include "game/gameplay/obstacles.h"
#include "game/gameplay/player_controller.h"
#include "game/screens/hud.h"
#include "game/services/menu_pool_items.h"
#include "platform/audio/audio_system.h"
#include "platform/device/debug_log.h"
#include "platform/device/haptics.h"
#include "platform/device/platform_info.h"
#include "platform/device/random.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

const std::filesystem::path& ShippedLevels() {
    static const std::filesystem::path folder =
        std::filesystem::path(UPFLOAT_TEST_FIXTURES).parent_path().parent_path() / "content" / "levels";
    return folder;
}

class CourseObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        DebugLog::SetEchoToStderr(false);
        PlatformInfo::SetForTest(PlatformKind::Linux);
        Haptics::ClearRecord();
        Random::Seed(7);
        CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(ShippedLevels());
        ASSERT_TRUE(course.Ok());
        InstallCourse(CourseTemplates::FromCourse(std::move(course)));
        engine = std::make_unique<Engine>();
        input = std::make_unique<Input>(*engine);
        input->UseSource<InputScript>();
        physics = InstallPhysics(*engine);
        ui = InstallUi(*engine);
        RegisterContent(*engine);
        ASSERT_TRUE(engine->Scenes().OpenSceneNow(kMainSceneName));
        ASSERT_TRUE(Loaded());
    }
    void TearDown() override {
        ui.reset();
        physics.reset();
        input.reset();
        engine.reset();
        InstallCourse({});
        Resources::Clear();
        Haptics::ClearRecord();
        PlatformInfo::ResetForTest();
    }

    Scene& Active() { return engine->Scenes().Active(); }
    /// Runs until a level other than the one loaded before has loaded (the load runs its settling
    /// time fast) and the load has ended.
    bool Loaded() {
        const SceneObject* before = LevelMgr::Instance ? LevelMgr::Instance->CurrentLevel.Get() : nullptr;
        const bool settling = engine->RunUntil(
            [before] {
                const SceneObject* now =
                    LevelMgr::Instance ? LevelMgr::Instance->CurrentLevel.Get() : nullptr;
                return now != nullptr && now != before && Time::TimeScale() > 1;
            },
            2000);
        return settling &&
               engine->RunUntil(
                   [] { return GMgr::Instance && GMgr::Instance->GameRunning && Time::TimeScale() == 1; },
                   2000);
    }
    void RunSeconds(double seconds) {
        const double until = Time::GameTimePrecise() + seconds;
        engine->RunUntil([&] { return Time::GameTimePrecise() >= until - 1e-9; }, 100000);
    }
    /// Loads the shipped level n (from 1) and begins it.
    void Play(int n) {
        Storage::LevelTotal.SetValue(n - 1);
        LevelMgr::Instance->LoadLevel();
        ASSERT_TRUE(Loaded());
        GMgr::Instance->BeginLevel();
        engine->RunFrames(1);
    }
    SceneObject& Level() {
        SceneObject* level = LevelMgr::Instance->CurrentLevel.Get();
        EXPECT_NE(level, nullptr);
        return *level;
    }
    template <class T>
    T& First() {
        T* found = Level().FindBelow<T>(true);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    PlayerController& Character() { return *PlayerController::Instance; }
    /// The character's colliders: a volume reached by the character hears each of them.
    std::vector<Collider*> Body() { return Character().Object().FindAll<Collider>(); }
    void Enter(Component& volume) {
        for (Collider* c : Body()) volume.OnVolumeEnter(*c);
    }
    void Leave(Component& volume) {
        for (Collider* c : Body()) volume.OnVolumeExit(*c);
    }
    /// The floating texts out now, as "<text> <r,g,b>" with the colour rounded to tenths.
    std::vector<std::string> FloatingTexts() {
        std::vector<std::string> out;
        for (CollectTextPool* item : Active().FindAll<CollectTextPool>())
            if (item->Object().LiveInTree())
                if (const Text* t = item->Find<Text>()) out.push_back(t->GetText());
        std::sort(out.begin(), out.end());
        return out;
    }
    size_t Transients() const {
        size_t n = 0;
        for (const HapticRequest& r : Haptics::Record())
            n += r.kind == HapticRequest::Kind::Transient ? 1 : 0;
        return n;
    }

    ScopedPlayerStore store;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Input> input;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<UiSystem> ui;
};

// With 2 keys stored, the level's key leaves the store at 2 and shows 3 on the panel, the
// newest popping in with the panel's sound.
TEST_F(CourseObjects, TheKeyShowsOnTheKeyPanelAsHeld) {
    Storage::SetKeys(2);
    Play(3);
    KeyCollectible& key = First<KeyCollectible>();
    ASSERT_TRUE(key.Object().LiveInTree()) << "the third level shows its key";
    KeyPanel& panel = *UIMgr::Instance->duringBattleKeyPanel;
    ASSERT_TRUE(panel.Object().LiveInTree());
    SilentAudioDevice* silent = AudioSystem::Current().Silent();
    ASSERT_NE(silent, nullptr);
    const int64_t sounds = silent->TotalStarts();
    Enter(key);
    EXPECT_EQ(Storage::Keys(), 2);
    EXPECT_EQ(panel.Count, 3);
    EXPECT_TRUE(panel.keys[2]->Object().LiveSelf());
    EXPECT_EQ(panel.keys[2]->Object().GetTransform().LocalScale().x, 0) << "the newest key pops in";
    EXPECT_TRUE(GMgr::Instance->KeyCollectedOnThisLevel());
    EXPECT_FALSE(key.model->LiveSelf());
    engine->RunFrames(2);
    EXPECT_GT(silent->TotalStarts(), sounds) << "the panel's sound";
    EXPECT_GT(key.ps->LiveCount(), 0) << "the pickup's particles";
    RunSeconds(1.1);
    EXPECT_FLOAT_EQ(panel.keys[2]->Object().GetTransform().LocalScale().x, 1);
}

// A gem pulses about its own size wherever it lies: in a prize room or a gem area (volumes
// stretched to their size) as on the open course, and so does its collider.
TEST_F(CourseObjects, GemsInRoomsAndAreasPulseAboutTheirOwnSize) {
    for (int level : {6, 8}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Play(level);
        std::vector<GemCollectible*> gems;
        if (level == 6)
            for (const auto& g : First<FirstPrizeRoom>().Gems) gems.push_back(g.Get());
        else
            for (const auto& g : First<LastMultiplier>().Gems) gems.push_back(g.Get());
        ASSERT_GE(gems.size(), 4u);
        float least = 10, most = 0, widest = 0;
        for (int frame = 0; frame < 150; ++frame) {
            engine->RunFrames(1);
            for (GemCollectible* gem : gems) {
                ASSERT_NE(gem, nullptr);
                const Vec3 s = gem->GetTransform().LossyScale();
                least = std::min({least, s.x, s.y, s.z});
                most = std::max({most, s.x, s.y, s.z});
                // The sphere's radius is scaled by the largest axis of the gem's world scale.
                const auto* volume = gem->Find<SphereCollider>();
                widest = std::max(widest, volume->Radius() * std::max({s.x, s.y, s.z}));
            }
        }
        EXPECT_GT(least, 0.99f);
        EXPECT_LT(most, 1.16f) << "the pulse's large end is 1.15";
        EXPECT_LT(widest, 0.45f * 1.16f);
    }
}

// Level 6's prize room: 12 gems times 3 are 36 at the moment the room fires; none of the room's
// gems reaches the character before the room does.
TEST_F(CourseObjects, APrizeRoomMultipliesTheGemsHeldWhenItIsEntered) {
    Play(6);
    FirstPrizeRoom& room = First<FirstPrizeRoom>();
    engine->RunFrames(60);  // the gems pulse a while first
    GMgr::Instance->CollectedGems(12);
    PlayerController& character = Character();
    character.MovementEnabled = false;
    const Vec3 at = room.GetTransform().Position();
    const float depth = room.GetTransform().LossyScale().z;
    int64_t gemsWhenFired = -1;
    for (float z = at.z - depth / 2 - 6; z < at.z && gemsWhenFired < 0; z += 0.2f) {
        character.GetTransform().SetPosition({at.x, at.y - 1, z});
        engine->RunFrames(1);
        if (room.activated) gemsWhenFired = GMgr::Instance->CollectedGems();
    }
    EXPECT_EQ(gemsWhenFired, 36);
}

// Scenery hidden as the camera nears keeps its own colours at the start: the arches of levels 5
// to 12 are coloured per block.
TEST_F(CourseObjects, HiddenSceneryKeepsItsColoursWhenTheLevelBegins) {
    Storage::LevelTotal.SetValue(4);
    LevelMgr::Instance->LoadLevel();
    ASSERT_TRUE(Loaded());
    ObstacleHider& hider = First<ObstacleHider>();
    std::vector<std::pair<MeshRenderer*, Rgba>> built;
    for (MeshRenderer* r : hider.Object().FindAllBelow<MeshRenderer>(false))
        built.emplace_back(r, r->Color());
    ASSERT_GE(built.size(), 3u);
    GMgr::Instance->BeginLevel();
    engine->RunFrames(2);
    int coloured = 0;
    for (const auto& [r, colour] : built) {
        EXPECT_EQ(r->Color(), colour) << r->Object().Name();
        coloured += colour == Rgba(1, 1, 1, 1) ? 0 : 1;
    }
    EXPECT_GT(coloured, 0) << "the arches are not white";
    // Passed by the camera, each fades out in its own colour.
    hider.GetTransform().SetPosition(Camera::Main()->GetTransform().Position() - Vec3{0, 0, 10});
    RunSeconds(0.5);
    for (const auto& [r, colour] : built) {
        EXPECT_NEAR(r->Color().a, 0, 1e-4f);
        EXPECT_NEAR(r->Color().r, colour.r, 1e-4f);
    }
}

// A jump pad throws its platform up and stretches its spring to meet it, not into a pillar.
TEST_F(CourseObjects, AJumpPadsSpringReachesItsRisenPlatform) {
    Play(3);
    JumpPadObstacle& pad = First<JumpPadObstacle>();
    Transform& spring = pad.Spring->GetTransform();
    Transform& platform = pad.JumpPlatform->GetTransform();
    const float platformBefore = platform.Position().y;
    Enter(pad);
    RunSeconds(1);
    EXPECT_NEAR(platform.Position().y - platformBefore, JumpPadObstacle::PLATFORM_RISE, 1e-3f);
    const float stretch = spring.LocalScale().z;
    EXPECT_GT(stretch, 2);
    EXPECT_LT(stretch, 20);
    // The top coil is in the platform's reach.
    float top = -1e9f;
    for (MeshRenderer* coil : pad.Spring->FindAllBelow<MeshRenderer>(false))
        top = std::max(top, coil->GetTransform().Position().y);
    EXPECT_NEAR(top, platform.Position().y, 0.3f);
}

// The bunch's strings are held: each runs from just under its balloon down to the character's
// hands, in flight and on the ground, and the death zone's sea lies under the course while the
// character's shadow is drawn on the ground only.
TEST_F(CourseObjects, StringsMeetTheHandsAndTheShadowLeavesTheVoidAlone) {
    Play(1);
    std::vector<Vec3> hands;
    MeshRenderer* shadow = nullptr;
    for (MeshRenderer* r : Character().Object().FindAllBelow<MeshRenderer>()) {
        if (r->Object().Name() == "Hand") hands.push_back(r->GetTransform().Position());
        if (r->CastsBlobShadow()) shadow = r;
    }
    ASSERT_EQ(hands.size(), 2u);
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->CastsBlobShadow()) << "on the first island";
    auto check = [&](const char* when) {
        hands.clear();
        for (MeshRenderer* r : Character().Object().FindAllBelow<MeshRenderer>())
            if (r->Object().Name() == "Hand") hands.push_back(r->GetTransform().Position());
        const Vec3 grip = (hands[0] + hands[1]) * 0.5f;
        int strings = 0, loose = 0;
        for (const Ref<Balloon>& held : BalloonController::Instance->ConnectedBalloons) {
            const Balloon* b = held.Get();
            if (b == nullptr || !b->Line || !b->Line->Object().LiveSelf()) continue;
            ++strings;
            const Vec3 knot = b->BasePoint->GetTransform().Position();
            if ((b->Line->GetPosition(1) - grip).Length() > 0.3f || (b->Line->GetPosition(0) - knot).Length() > 0.3f)
                ++loose;
        }
        EXPECT_GT(strings, 5) << when;
        EXPECT_EQ(loose, 0) << when << ": strings that miss the knot or the hands";
    };
    RunSeconds(0.5);
    check("on the ground");
    RunSeconds(4);
    check("in flight");
    // Over the gap between the islands the shadow is gone; the sea is there to see instead.
    Transform& body = Character().GetTransform();
    body.SetPosition({0, 3, 150});
    engine->RunFrames(1);
    EXPECT_FALSE(shadow->CastsBlobShadow());
    EXPECT_GT(body.Position().z, 140) << "the character is over the gap";
    bool sea = false;
    for (MeshRenderer* r : Level().FindAllBelow<MeshRenderer>())
        sea = sea || r->Object().Name() == "Sea";
    EXPECT_TRUE(sea);
}

// A glass wall shatters once per pass of the character, however many of its colliders come in,
// and again on a second pass.
TEST_F(CourseObjects, AGlassWallShattersOncePerPass) {
    Play(6);
    GlassTrigger& glass = First<GlassTrigger>();
    ASSERT_GE(Body().size(), 2u) << "the character meets volumes with more than one collider";
    const size_t before = Transients();
    Enter(glass);
    EXPECT_EQ(Transients() - before, 1u);
    EXPECT_FALSE(glass.FullGlass->LiveSelf());
    Leave(glass);
    Enter(glass);
    EXPECT_EQ(Transients() - before, 2u) << "a second pass shatters again";
}

// The secret level hides the ordinary background (the clouds) and shows its own; the next
// ordinary level brings the clouds back.
TEST_F(CourseObjects, TheSecretLevelHasABackgroundOfItsOwn) {
    SceneObject& background = *LevelMgr::Instance->BGParent;
    const auto drawn = [](SceneObject& obj) {
        int n = 0;
        for (MeshRenderer* r : obj.FindAllBelow<MeshRenderer>(false)) n += r->Enabled() ? 1 : 0;
        return n;
    };
    Play(4);
    EXPECT_TRUE(background.LiveInTree());
    EXPECT_GT(drawn(background), 10) << "the ordinary levels' clouds";
    Enter(First<SecretLevelTrigger>());
    ASSERT_TRUE(Loaded());
    ASSERT_NE(Level().Find<SecretLevel>(), nullptr);
    EXPECT_FALSE(background.LiveInTree());
    SceneObject* own = nullptr;
    for (Transform* child : Level().GetTransform().Children())
        if (child->Object().Name() == "SecretSky") own = &child->Object();
    ASSERT_NE(own, nullptr);
    EXPECT_GT(drawn(*own), 10);
    LevelMgr::Instance->LoadLevel();
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(background.LiveInTree());
}

// Loose balloons share one colour per level, the level's by the stored counter.
TEST_F(CourseObjects, LooseBalloonsTakeTheLevelsColour) {
    const std::vector<Rgba>& colours = Const::Colors().BalloonColors;
    for (int level : {1, 2, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Play(level);
        const Rgba expected = colours[static_cast<size_t>(level - 1) % colours.size()];
        int balloons = 0;
        for (BalloonCollectible* loose : Level().FindAllBelow<BalloonCollectible>(true)) {
            ++balloons;
            EXPECT_EQ(loose->Find<MeshRenderer>()->Color(), expected);
        }
        EXPECT_GT(balloons, 10);
    }
}

// A passed gate flashes and its effect rises from the cluster; balloons popped together by a
// pole show as one loss, a fan's one at a time.
TEST_F(CourseObjects, GatesAndLossesShowWhatTheyDidToTheCluster) {
    Play(3);
    BalloonController& cluster = *BalloonController::Instance;
    std::vector<BalloonMultiplier*> gates = Level().FindAllBelow<BalloonMultiplier>(true);
    ASSERT_FALSE(gates.empty());
    BalloonMultiplier* multiply = nullptr;
    for (BalloonMultiplier* g : gates)
        if (g->AddType == AddType::Multiply && multiply == nullptr) multiply = g;
    ASSERT_NE(multiply, nullptr);
    MeshRenderer* pane = nullptr;
    for (MeshRenderer* r : multiply->Object().FindAllBelow<MeshRenderer>(false))
        if (r->Object().Name() == "Pane") pane = r;
    ASSERT_NE(pane, nullptr);
    const Rgba paneBefore = pane->Color();

    const int count = cluster.BalloonCount;
    Enter(*multiply);
    ASSERT_EQ(cluster.BalloonCount, count * (multiply->Value + 1));
    engine->RunFrames(1);
    EXPECT_GT(pane->Color().r + pane->Color().g + pane->Color().b,
              paneBefore.r + paneBefore.g + paneBefore.b + 0.3f)
        << "the gate flashes";
    EXPECT_EQ(FloatingTexts(), (std::vector<std::string>{"+" + std::to_string(count * multiply->Value)}));
    RunSeconds(1);
    EXPECT_EQ(pane->Color(), paneBefore) << "and comes back to its colour";
    EXPECT_TRUE(FloatingTexts().empty());

    // A pole through four balloons in one step.
    SpikedPoleObstacle& pole = First<SpikedPoleObstacle>();
    Collider& spikes = *pole.Find<Collider>();
    for (int i = 0; i < 4; ++i) cluster.ConnectedBalloons[static_cast<size_t>(i)]->OnVolumeEnter(spikes);
    RunSeconds(CourseFeedback::LOSS_GATHER_SECONDS + 0.05);
    EXPECT_EQ(FloatingTexts(), (std::vector<std::string>{"-4"}));
    RunSeconds(1);

    // A loose balloon's pickup still says "+1" in white after the texts above.
    BalloonCollectible& loose = First<BalloonCollectible>();
    cluster.OnVolumeEnter(*loose.Find<Collider>());
    engine->RunFrames(1);
    EXPECT_EQ(FloatingTexts(), (std::vector<std::string>{"+1"}));
    for (CollectTextPool* item : Active().FindAll<CollectTextPool>())
        if (item->Object().LiveInTree()) {
            EXPECT_EQ(item->Find<Text>()->Color().g, 1);
        }
    RunSeconds(1);

    // A fan takes a balloon every half second: 1.2 s in it shows two losses of one.
    GroundObstacleMgr& fans = *GroundObstacleMgr::Instance;
    ObstacleGround& fan = First<ObstacleGround>();
    const int inFan = cluster.BalloonCount;
    std::vector<std::string> shown;
    std::vector<const CollectTextPool*> out;
    const auto watch = [&](double seconds) {
        const double until = Time::GameTimePrecise() + seconds;
        engine->RunUntil(
            [&] {
                std::vector<const CollectTextPool*> now;
                for (const CollectTextPool* item : Active().FindAll<CollectTextPool>())
                    if (item->Object().LiveInTree()) {
                        now.push_back(item);
                        if (std::find(out.begin(), out.end(), item) == out.end())
                            shown.push_back(item->Find<Text>()->GetText());
                    }
                out = now;
                return Time::GameTimePrecise() >= until;
            },
            100000);
    };
    fan.OnVolumeEnter(*Body().front());
    watch(1.2);
    fan.OnVolumeExit(*Body().front());
    EXPECT_EQ(fans.TouchedObstacles, 0);
    watch(0.6);
    EXPECT_EQ(cluster.BalloonCount, inFan - 2);
    EXPECT_EQ(shown, (std::vector<std::string>{"-1", "-1"}));
}

}  // namespace

namespace {

// What a passed gate shows: the factor the cluster is multiplied by, the balloons added, the
// balloons actually dropped.
TEST(CourseFeedback, AGatesTextIsWhatItDidToTheCluster) {
    struct Case {
        AddType type;
        int value, change;
        const char* shown;
    };
    const Case cases[] = {
        {AddType::Multiply, 2, 10, "+10"},  // X 2 on five balloons adds ten
        {AddType::Add, 10, 10, "+10"},
        {AddType::Subtract, 5, -5, "-5"},
        {AddType::Subtract, 5, -3, "-3"},  // only three were left to drop
    };
    Engine engine;
    for (const Case& c : cases) {
        BalloonMultiplier& gate =
            engine.Scenes().Active().CreateObject("Gate").Attach<BalloonMultiplier>();
        gate.AddType = c.type;
        gate.Value = c.value;
        EXPECT_EQ(CourseFeedback::GateText(gate, c.change), c.shown);
    }
}

}  // namespace
