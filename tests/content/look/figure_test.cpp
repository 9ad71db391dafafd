#include "content/look/figure.h"
#include "content/look/ground_shadow.h"

#include <gtest/gtest.h>

#include <string>

#include "content/shop_dialogs.h"
#include "game/data/storage.h"
#include "game/screens/shop_dialog.h"
#include "look_fixture.h"
#include "platform/anim/pose_machine.h"
#include "platform/anim/pose_rig.h"

namespace {

// The picture test draws the states in this order and uses the same index to name two that look
// alike.
const char* const STATES[] = {"Idle", "Walk", "Hang", "Dance", "SadIdle", "FallingBackwards", "Falling"};

// The character's model as the game builds it: a pose machine with the character's states and
// the air layer, and the figure under it.
struct Figure {
    SceneObject& model;
    PoseMachine& poses;
    PoseRig& rig;
    int air;

    explicit Figure(Scene& scene)
        : model(scene.CreateObject("Model")),
          poses(model.Attach<PoseMachine>()),
          rig(BuildFigure(model, Machine(poses))),
          air(poses.FindLayer("Air")) {}

    // Hands back the machine it was given, which lets the setup run within the initialiser list.
    static PoseMachine& Machine(PoseMachine& p) {
        for (const char* s : STATES) p.AddState(s);
        const int layer = p.AddLayer("Air", 0);
        p.AddState("ArmsUp", layer);
        return p;
    }
    // Plays a state and lets its fade end.
    void Hold(const char* state, float seconds = 1) {
        // Advance moves only the machine's time. Without Apply after it the parts would keep the
        // previous pose, and positions read next would be out of date.
        poses.Play(state);
        poses.Advance(seconds);
        rig.Apply(seconds);
    }
    // The name must exist in the figure, since the result of Find is used without a check.
    Vec3 At(const char* name) const { return Find(model, name)->GetTransform().Position(); }
    // Depth first, and the first match wins. Both arms have a "Hand", so tests that need a certain
    // one find the arm first and search below it.
    static SceneObject* Find(SceneObject& at, const std::string& name) {
        for (Transform* child : at.GetTransform().Children()) {
            if (child->Object().Name() == name) return &child->Object();
            if (SceneObject* deeper = Find(child->Object(), name)) return deeper;
        }
        return nullptr;
    }
};

TEST(FigurePoses, EachPoseMovesTheFigureTheWayItIsNamed) {
    Engine engine;
    Figure f(engine.Scenes().Active());
    f.Hold("Idle");
    const Vec3 idleHead = f.At("Head"), idleHand = f.At("ArmL");
    const float shoulder = f.At("ArmL").y;
    auto handOf = [&](const char* arm) {
        return Figure::Find(*Figure::Find(f.model, arm), "Hand")->GetTransform().Position();
    };
    EXPECT_LT(handOf("ArmL").y, shoulder - 0.4f);

    f.Hold("Hang");
    EXPECT_GT(handOf("ArmL").y, shoulder + 0.3f);
    EXPECT_GT(handOf("ArmR").y, shoulder + 0.3f);
    // The second layer pulls the arms higher still, by its weight.
    const float hangHand = handOf("ArmL").y;
    // Ten seconds on, every swing of the pose is where it was.
    f.poses.SetLayerBlend(f.air, 0.4f);
    f.poses.Advance(10);
    f.rig.Apply(10);
    EXPECT_GT(handOf("ArmL").y, hangHand + 0.02f);
    f.poses.SetLayerBlend(f.air, 0);
    f.poses.Advance(1);
    f.rig.Apply(1);

    f.Hold("SadIdle");
    EXPECT_LT(f.At("Head").y + 0.02f, idleHead.y + 0.02f);
    // The sad head hangs forward (the figure faces +z).
    const Vec3 face = Figure::Find(f.model, "Face")->GetTransform().Position();
    EXPECT_GT(face.z, idleHead.z + 0.05f);

    f.Hold("FallingBackwards");
    EXPECT_LT(f.At("Head").z, -0.8f);

    f.Hold("Falling");
    EXPECT_GT(handOf("ArmL").y, shoulder);

    // Dancing keeps moving: the hands are elsewhere half a swing later.
    f.Hold("Dance");
    const Vec3 before = handOf("ArmL");
    f.poses.Advance(0.4f);
    f.rig.Apply(0.4f);
    EXPECT_GT(Vec3::Distance(before, handOf("ArmL")), 0.2f);
    (void)idleHand;
}

TEST(FigurePoses, AChangeOfPoseIsBlendedNotJumped) {
    Engine engine;
    Figure f(engine.Scenes().Active());
    f.Hold("Idle");
    auto hand = [&] {
        return Figure::Find(*Figure::Find(f.model, "ArmR"), "Hand")->GetTransform().Position().y;
    };
    const float idle = hand();
    f.Hold("Hang");
    const float hang = hand();
    // A crossfade of 0.4 s back to idle: a tenth of a second in, the hand is still high.
    f.poses.Play("Idle", 0, 0.4f);
    f.poses.Advance(0.1f);
    f.rig.Apply(0.1f);
    // The two bounds together rule out both faults in a fade: a jump would put the hand at its
    // idle height already, and a fade that had not begun would leave it at the hanging height.
    EXPECT_GT(hand(), idle + 0.3f);
    EXPECT_LT(hand(), hang - 0.05f);
}

TEST(FigureHelmets, OneHelmetPerSkinIdShowsAtATime) {
    Engine engine;
    Figure f(engine.Scenes().Active());
    SceneObject* helmets = FigureHelmets(f.model);
    ASSERT_NE(helmets, nullptr);
    ASSERT_EQ(helmets->GetTransform().Children().size(), static_cast<size_t>(HELMET_COUNT));
    for (int id : {0, 7, 14, -1, 15}) {
        ShowHelmet(f.model, id);
        int shown = 0, index = 0;
        for (Transform* child : helmets->GetTransform().Children()) {
            if (child->Object().LiveSelf()) {
                ++shown;
                EXPECT_EQ(index, id);
            }
            ++index;
        }
        EXPECT_EQ(shown, id >= 0 && id < HELMET_COUNT ? 1 : 0) << id;
    }
    // Without a figure there is nothing to show or hide.
    SceneObject& bare = engine.Scenes().Active().CreateObject("bare");
    EXPECT_EQ(FigureHelmets(bare), nullptr);
    ShowHelmet(bare, 3);
}

TEST(FigurePreview, TheShopsFigureDancesInTheSelectedHelmet) {
    Engine engine;
    Storage::SkinHelmet.SetSelected(6);
    SceneObject& platform = BuildShopPreviewPlatform(engine.Scenes().Active());
    engine.RunFrames(30);
    const PlayerShopPreviewPlatform& preview = *platform.Find<PlayerShopPreviewPlatform>();
    ASSERT_TRUE(preview.animator);
    SceneObject& model = preview.animator->Object();
    EXPECT_EQ(preview.animator->State(), "Dance");
    // The figure's own helmets, the shop's images' designs, follow the selection.
    ASSERT_EQ(FigureHelmets(model), &preview.skinPreviewActiveInactive->Object());
    int index = 0;
    for (Transform* helmet : FigureHelmets(model)->GetTransform().Children())
        EXPECT_EQ(helmet->Object().LiveSelf(), index++ == 6);
    Storage::SkinHelmet.SetSelected(2);
    EXPECT_TRUE(FigureHelmets(model)->GetTransform().Children()[2]->Object().LiveSelf());
    const Vec3 before = Figure::Find(model, "Hand")->GetTransform().Position();
    engine.RunFrames(12);  // a quarter of a swing
    EXPECT_GT(Vec3::Distance(before, Figure::Find(model, "Hand")->GetTransform().Position()), 0.1f);
}

struct FigurePicture : LookPicture {};

TEST_F(FigurePicture, EveryHelmetLooksDifferentFromEveryOther) {
    Figure f(scene);
    f.Hold("Idle");
    // Close on the head, from the front and a little above.
    const Vec3 head = f.At("Head") + Vec3{0, 0.5f, 0};
    // The figure faces +z, so the camera stands on that side and turns 180 degrees to look back.
    // From 0.9 up and 2.6 away, 18 degrees of tilt brings the head close to the middle.
    LookFrom(head + Vec3{0, 0.9f, 2.6f}, {18, 180, 0});
    std::vector<std::vector<int>> patches;
    // Starting at -1 draws the bare head first, so a helmet that shows nothing is caught as well.
    // Helmet id is therefore patch id + 1, which is why the message takes 1 off.
    for (int id = -1; id < HELMET_COUNT; ++id) {
        ShowHelmet(f.model, id);
        Draw(id < 0 ? "figure_bare" : "figure_helmet_" + std::to_string(id));
        patches.push_back(Patch(head, 60));
    }
    for (int a = 0; a < HELMET_COUNT + 1; ++a)
        for (int b = a + 1; b < HELMET_COUNT + 1; ++b)
            EXPECT_GT(Difference(patches[static_cast<size_t>(a)], patches[static_cast<size_t>(b)]), 2.0f)
                << "helmets " << a - 1 << " and " << b - 1 << " look alike";
}

TEST_F(FigurePicture, EveryPoseDrawsADifferentFigure) {
    Figure f(scene);
    // From behind and to one side, turned back by 18 degrees, as 1.5 across and 4.5 away require.
    // The slant lets leaning along z show in the picture, where a straight view would mostly hide
    // it.
    LookFrom({1.5f, 1.6f, -4.5f}, {8, -18, 0});
    std::vector<std::vector<int>> patches;
    for (const char* state : STATES) {
        f.Hold(state);
        Draw(std::string("figure_pose_") + state);
        patches.push_back(Patch({0, 1.1f, 0}, 70));
    }
    for (size_t a = 0; a < patches.size(); ++a)
        for (size_t b = a + 1; b < patches.size(); ++b)
            EXPECT_GT(Difference(patches[a], patches[b]), 1.5f)
                << STATES[a] << " and " << STATES[b] << " look alike";
}

TEST_F(FigurePicture, TheFigureStandsOutOfTheSkyAndCastsAShadowOnTheGround) {
    Figure f(scene);
    f.Hold("Idle");
    SceneObject& ground = scene.CreateObject("ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.GetTransform().SetLocalScale({20, 1, 20});
    auto& plane = ground.Attach<MeshRenderer>();
    plane.SetKind(MeshKind::Box);
    plane.SetColor(MeshRenderer::BASE_COLOR, Rgba::Hex(0x9be07a));
    ground.Attach<ShadowSurface>();
    LookFrom({0, 3, -5}, {25, 0, 0});
    engine.RunFrames(1);
    Draw("figure_standing");
    const Mean sky = Region(0, 0, W - 1, 8);
    const Mean shirt = Around(f.At("Torso") + Vec3{0, 0.35f, -0.3f});
    EXPECT_GT(shirt.Distance(sky), 0.4f);
    // Yellow: red and green high, blue low.
    EXPECT_GT(shirt.r, 0.6f);
    EXPECT_LT(shirt.b, shirt.r - 0.3f);
    const Mean under = Around({0.3f, 0, 0}, 1), aside = Around({1.2f, 0, 0.8f}, 1);
    EXPECT_LT(under.g, aside.g - 0.05f);
}

TEST_F(FigurePicture, TheShadowFallsOnTheHighestGroundUnderTheFigureAndNowhereElse) {
    Figure f(scene);
    f.Hold("Idle");
    MeshRenderer* shadow = nullptr;
    for (MeshRenderer* r : f.model.FindAllBelow<MeshRenderer>())
        if (r->CastsBlobShadow()) shadow = r;
    ASSERT_NE(shadow, nullptr);
    auto island = [&](Vec3 at, Vec3 size) {
        SceneObject& block = scene.CreateObject("island");
        block.GetTransform().SetPosition(at);
        block.GetTransform().SetLocalScale(size);
        block.Attach<ShadowSurface>();
    };
    struct Case {
        Vec3 at;
        bool shadow;
        float ground;
    };
    island({0, -0.5f, 0}, {6, 1, 10});  // top at 0, z -5 .. 5
    island({0, 1.5f, 3}, {2, 1, 2});    // a step on it, top at 2
    island({0, 10, 0}, {6, 1, 10});     // far above the figure: no ground for it
    const Case cases[] = {{{0, 0, -3}, true, 0},    // standing on the island
                          {{0, 8, -3}, true, 0},    // in the air over it
                          {{0, 3, 3}, true, 2},     // over the step, the higher top
                          {{0, 3, 8}, false, 0},    // past the island's end: the void
                          {{4, 3, 0}, false, 0}};   // beside it
    for (const Case& c : cases) {
        f.model.GetTransform().SetPosition(c.at);
        engine.RunFrames(1);
        EXPECT_EQ(shadow->CastsBlobShadow(), c.shadow) << c.at.x << " " << c.at.y << " " << c.at.z;
        if (c.shadow) {
            EXPECT_FLOAT_EQ(shadow->BlobShadowGround(), c.ground) << c.at.z;
        }
    }
}

}  // namespace
