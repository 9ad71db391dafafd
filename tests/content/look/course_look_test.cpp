#include "content/look/course_look.h"

#include <gtest/gtest.h>

#include <string>

#include "content/look/block_label.h"
#include "content/look/figure.h"
#include "look_fixture.h"
#include "platform/anim/pose_machine.h"
#include "platform/device/debug_log.h"
#include "platform/effects/particle_effect.h"
#include "platform/render/mesh_renderer.h"

namespace {

// The position is set in the world but the scale is local, so tests that expect world sizes count
// on the object having no scaled parent.
SceneObject& Placed(Scene& scene, const char* name, Vec3 at, Vec3 scale) {
    SceneObject& obj = scene.CreateObject(name);
    obj.GetTransform().SetPosition(at);
    obj.GetTransform().SetLocalScale(scale);
    return obj;
}

// Depth first, a match before the matches below it, so the result follows the order of the
// children. The search goes on beneath a match, and the starting object itself is not compared.
std::vector<SceneObject*> Named(SceneObject& at, const std::string& name) {
    std::vector<SceneObject*> out;
    for (Transform* child : at.GetTransform().Children()) {
        if (child->Object().Name() == name) out.push_back(&child->Object());
        for (SceneObject* deeper : Named(child->Object(), name)) out.push_back(deeper);
    }
    return out;
}

TEST(BlockLabel, LettersAreBarsAsWideAsTheLabelSays) {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& holder = scene.CreateObject("holder");
    // "X 2": 5 + 1 + 3 + 1 + 5 cells, each 0.8 as wide as high.
    EXPECT_FLOAT_EQ(BlockLabelWidth("X 2", 7), 12);
    EXPECT_FLOAT_EQ(BlockLabelWidth("", 7), 0);
    SceneObject& label =
        BuildBlockLabel(scene, holder.GetTransform(), "x1.5", {1.4f, {1, 1, 1, 1}, {0, 0, 0, 0}});
    const float half = BlockLabelWidth("x1.5", 1.4f) / 2;
    const auto bars = label.FindAllBelow<MeshRenderer>();
    EXPECT_GT(bars.size(), 10u);
    for (const MeshRenderer* bar : bars) {
        const Transform& t = bar->GetTransform();
        EXPECT_LE(std::fabs(t.LocalPosition().x) + t.LocalScale().x / 2, half + 1e-4f);
        EXPECT_LE(std::fabs(t.LocalPosition().y) + t.LocalScale().y / 2, 0.7f + 0.01f);
    }
    // A shadow doubles every bar.
    SceneObject& shaded =
        BuildBlockLabel(scene, holder.GetTransform(), "x1.5", {1.4f, {1, 1, 1, 1}, {0, 0, 0, 1}});
    EXPECT_EQ(shaded.FindAllBelow<MeshRenderer>().size(), 2 * bars.size());

    ScopedLogCapture log;
    SceneObject& odd = BuildBlockLabel(scene, holder.GetTransform(), "7?", {1, {1, 1, 1, 1}, {0, 0, 0, 0}});
    EXPECT_TRUE(log.Contains("BlockLabel: no letter for '?' in \"7?\""));
    EXPECT_FALSE(odd.FindAllBelow<MeshRenderer>().empty());
}

TEST(CourseLook, PartsKeepWorldSizesOnAScaledObject) {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& gate = Placed(scene, "gate", {2, 7, 55}, {4.3f, 14, 0.6f});
    DressGate(gate, "X 2");
    EXPECT_EQ(&LookRoot(gate), &LookRoot(gate));  // made once
    const auto posts = Named(gate, "Post");
    ASSERT_EQ(posts.size(), 2u);
    const Vec3 post = posts[0]->GetTransform().LossyScale();
    EXPECT_NEAR(post.x, 0.35f, 1e-4f);
    EXPECT_NEAR(post.y, 14, 1e-3f);
    // The posts stand at the gate's sides, in the world.
    EXPECT_NEAR(std::fabs(posts[0]->GetTransform().Position().x - 2), (4.3f - 0.35f) / 2, 1e-3f);
    // The label fits between the posts.
    for (SceneObject* label : Named(gate, "Label"))
        for (const MeshRenderer* bar : label->FindAllBelow<MeshRenderer>())
            EXPECT_LT(std::fabs(bar->GetTransform().Position().x - 2), 4.3f / 2 - 0.35f);
}

TEST(CourseLook, GlassBreaksIntoShardsThatTileThePane) {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    // Scaled or not, the size given is the pane's.
    SceneObject& wall = Placed(scene, "glass", {0, 7, 520}, {2, 2, 2});
    const GlassLook glass = DressGlassWall(wall, {9, 14, 0.3f}, 4, 3);
    ASSERT_NE(glass.pane, nullptr);
    EXPECT_TRUE(glass.pane->LiveSelf());
    EXPECT_LT(glass.pane->Find<MeshRenderer>()->Color().a, 1);
    ASSERT_EQ(glass.fragments.size(), 12u);
    // Row by row from the top left, each in its own cell of the pane, all hidden until it breaks.
    for (size_t i = 0; i < glass.fragments.size(); ++i) {
        const SceneObject& shard = *glass.fragments[i];
        EXPECT_FALSE(shard.LiveSelf());
        const Vec3 at = shard.GetTransform().Position();
        const int column = static_cast<int>(i % 4), row = static_cast<int>(i / 4);
        EXPECT_NEAR(at.x, -4.5f + (column + 0.5f) * 9 / 4, 1e-3f) << i;
        EXPECT_NEAR(at.y, 7 + 7 - (row + 0.5f) * 14 / 3, 1e-3f) << i;
        EXPECT_LT(shard.Find<MeshRenderer>()->Color().a, 1);
    }
    // Nonsense counts still give a pane of one shard.
    SceneObject& small = Placed(scene, "glass", {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(DressGlassWall(small, {1, 1, 1}, 0, -2).fragments.size(), 1u);
}

TEST(CourseLook, FansPadsGemsAndKeysMoveOnTheirOwn) {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& fan = Placed(scene, "fan", {0, 0.5f, 10}, {2.4f, 5, 2.4f});
    SceneObject& rotor = DressFan(fan);
    EXPECT_EQ(Named(rotor, "Blade").size(), 4u);
    SceneObject& pad = Placed(scene, "pad", {0, 0.25f, 20}, {2, 0.5f, 2});
    const JumpPadLook springs = DressJumpPad(pad, 2);
    ASSERT_NE(springs.platform, nullptr);
    ASSERT_NE(springs.spring, nullptr);
    // The spring's own z points up: stretching it along z lifts the coils.
    EXPECT_GT((springs.spring->GetTransform().Rotation() * Vec3{0, 0, 1}).y, 0.99f);
    SceneObject& plate = *Named(*springs.platform, "Plate").at(0);
    SceneObject& gem = Placed(scene, "gem", {0, 2, 30}, {1, 1, 1});
    DressGem(gem);
    SceneObject& key = Placed(scene, "key", {0, 2, 40}, {1, 1, 1});
    DressKey(key);

    engine.RunFrames(2);
    const Vec3 rest = plate.GetTransform().LocalScale();
    float most = 0;
    for (int i = 0; i < 60; ++i) {
        engine.RunFrame(1.0f / 60);
        most = std::max(most, std::fabs(plate.GetTransform().LocalScale().y - rest.y));
    }
    // The plate squashes and stretches about its size.
    EXPECT_GT(most, rest.y * 0.05f);
    EXPECT_LT(most, rest.y * 0.4f);
    // The fan's air rises, the gem sparkles, the key glints.
    EXPECT_GT(fan.FindBelow<ParticleEffect>()->LiveCount(), 0);
    int sparkles = 0, glints = 0;
    for (int i = 0; i < 240; ++i) {
        engine.RunFrame(1.0f / 60);
        sparkles = std::max(sparkles, gem.FindBelow<ParticleEffect>()->LiveCount());
        glints = std::max(glints, key.FindBelow<ParticleEffect>()->LiveCount());
    }
    EXPECT_GT(sparkles, 0);
    EXPECT_GT(glints, 0);
}

TEST(CourseLook, SpikesRunTheWholeHeightOfAPole) {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& pole = Placed(scene, "pole", {0, 7, 0}, {0.8f, 14, 0.8f});
    DressSpikedPole(pole);
    const auto spikes = Named(pole, "Spike");
    ASSERT_GE(spikes.size(), 40u);
    // Both start outside the pole's range, so the first spike replaces them. The pole is 14 high
    // about y 7 and spans 0 to 14, and spikes must come within 1.5 of both ends.
    float low = 100, high = -100;
    for (SceneObject* s : spikes) {
        const Vec3 at = s->GetTransform().Position();
        low = std::min(low, at.y);
        high = std::max(high, at.y);
        // Each points away from the pole: its tip (local +y) turned outwards.
        const Vec3 tip = s->GetTransform().Rotation() * Vec3{0, 1, 0};
        // The pole stands at x 0 and z 0, so a spike's own x and z give the outward direction. A
        // dot product above 0.99 allows a tilt of about 8 degrees.
        EXPECT_GT(Vec3::Dot(tip, Vec3{at.x, 0, at.z}.Normalized()), 0.99f);
    }
    EXPECT_LT(low, 1.5f);
    EXPECT_GT(high, 12.5f);
}

struct CoursePicture : LookPicture {};

TEST_F(CoursePicture, GatesShowTheirSignsColourAndAWhiteLabel) {
    struct Case {
        const char* label;
        Rgba color;
    };
    const Case cases[] = {{"X 2", LookColors::GATE_MULTIPLY},
                          {"+ 5", LookColors::GATE_ADD},
                          {"- 3", LookColors::GATE_SUBTRACT}};
    for (const Case& c : cases) {
        SceneObject& gate = Placed(scene, "gate", {0, 0, 0}, {4.3f, 8, 0.6f});
        DressGate(gate, c.label);
        LookFrom({0, 0, -9});
        Draw(std::string("gate_") + c.label[0]);
        // The post is the gate's colour, lit.
        const Mean post = Around({-2.0f, -2.5f, -0.3f}, 1);
        // Light changes the brightness of the post but should keep its hue. The expected colour is
        // scaled to the sampled sum first: channels adding up to 1.5 and sampled at 1.2 are each
        // expected at 0.8 of their value.
        const float scale = (post.r + post.g + post.b) / (c.color.r + c.color.g + c.color.b);
        EXPECT_NEAR(post.r, c.color.r * scale, 0.12f) << c.label;
        EXPECT_NEAR(post.g, c.color.g * scale, 0.12f) << c.label;
        EXPECT_NEAR(post.b, c.color.b * scale, 0.12f) << c.label;
        // The label's last figure stands on a bar across its bottom row, near white.
        // Letters 1.8 high unless that is wider than between the posts, less a margin.
        const float height = std::min(1.8f, (4.3f - 0.7f - 0.3f) / BlockLabelWidth(c.label, 1));
        // For "X 2" the width at height 1 is 15 * 0.8 / 7 = 1.714, and 3.3 / 1.714 = 1.925, so the
        // height stays 1.8. A cell is then 0.257 high and the label ends 1.543 right of the
        // middle.
        const float cell = height / 7, right = BlockLabelWidth(c.label, height) / 2;
        // Half of a five-cell figure in from the right edge is its middle column, x 1.029 for "X
        // 2". Of seven rows the bottom one lies three cells below the centre, y -0.771.
        const Mean foot = Around({right - 2.5f * cell * 0.8f, -3 * cell, -0.6f}, 0);
        EXPECT_GT(std::min({foot.r, foot.g, foot.b}), 0.8f) << c.label;
        // The pane lets the sky through, tinted.
        const Mean pane = Around({0, -3, 0}, 2);
        EXPECT_GT(pane.b, 0.4f) << c.label;
        // Each case puts its gate in the same place, so this one must be gone before the next is
        // drawn.
        scene.DestroyNow(gate);
    }
}

TEST_F(CoursePicture, PolesAreBandedRedAndWhiteAndTheVoidBelowTheCourseIsASea) {
    SceneObject& pole = Placed(scene, "pole", {0, 0, 0}, {0.8f, 14, 0.8f});
    DressSpikedPole(pole);
    LookFrom({0, 0, -9});
    Draw("pole");
    // Down the pole's middle (between the spikes' rings), red bands alternate with white ones.
    int red = 0, white = 0;
    for (float y = -6.5f; y <= 6.5f; y += 0.15f) {
        const Mean m = Around({0, y, -0.25f}, 0);
        if (m.r > 0.55f && m.g < 0.35f && m.b < 0.4f) ++red;
        if (std::min({m.r, m.g, m.b}) > 0.75f) ++white;
    }
    EXPECT_GT(red, 15);
    EXPECT_GT(white, 15);
    scene.DestroyNow(pole);

    SceneObject& zone = Placed(scene, "zone", {0, -14, 190}, {40, 4, 460});
    DressDeathZone(zone);
    LookFrom({0, 6, -12}, {30, 0, 0});
    Draw("death_sea");
    // The lower half of the picture looks down at the sea: violet, which the sky never is (the
    // sky's blue comes with as much green).
    int violet = 0, all = 0;
    for (int y = H / 2; y < H; y += 2)
        for (int x = 0; x < W; x += 2, ++all) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + x) * 4];
            if (p[2] > p[1] + 40 && p[0] > p[1]) ++violet;
        }
    EXPECT_GT(violet, all / 3);
}

TEST_F(CoursePicture, ADressedCourseWithTheCharacterAndAHundredBalloonsIsAFewDrawCalls) {
    SceneObject& ground = Placed(scene, "ground", {0, -0.5f, 20}, {12, 1, 60});
    auto& top = ground.Attach<MeshRenderer>();
    top.SetKind(MeshKind::Box);
    top.SetColor(MeshRenderer::BASE_COLOR, Rgba::Hex(0x7fb069));
    DressBlock(ground);
    DressGate(Placed(scene, "gate", {2.25f, 7, 14}, {4.3f, 14, 0.6f}), "+ 10");
    DressGate(Placed(scene, "gate", {-2.25f, 7, 14}, {4.3f, 14, 0.6f}), "X 2");
    DressSpikedPole(Placed(scene, "pole", {-3, 7, 24}, {0.8f, 14, 0.8f}));
    DressFan(Placed(scene, "fan", {2, 0.5f, 22}, {2.4f, 5, 2.4f}));
    DressJumpPad(Placed(scene, "pad", {-1, 0.25f, 18}, {2, 0.5f, 2}), 2);
    DressGlassWall(Placed(scene, "glass", {0, 7, 34}, {1, 1, 1}), {9, 14, 0.3f}, 4, 4);
    for (int i = 0; i < 6; ++i) DressGem(Placed(scene, "gem", {0, 2 + 0.4f * i, 6 + 2.5f * i}, {1, 1, 1}));
    DressKey(Placed(scene, "key", {2.5f, 8, 30}, {1, 1, 1}));
    SceneObject& box = Placed(scene, "box", {0, 1.25f, 44}, {4, 2.4f, 2});
    box.Attach<MeshRenderer>().SetColor(MeshRenderer::BASE_COLOR, Rgba::Hex(0xff5e62));
    DressMultiplierBox(box, "x1.5");
    DressPrizeRoom(Placed(scene, "room", {3.2f, 4, 40}, {3, 6, 8}), 3);
    SceneObject& model = scene.CreateObject("Model");
    PoseMachine& poses = model.Attach<PoseMachine>();
    poses.AddState("Idle");
    BuildFigure(model, poses);
    for (int i = 0; i < 100; ++i) {
        SceneObject& b = Placed(scene, "balloon", {-2.0f + (i % 10) * 0.45f, 9 + (i / 10) * 0.45f, 0.5f},
                                {0.9f, 0.9f, 0.9f});
        auto& r = b.Attach<MeshRenderer>();
        r.SetKind(MeshKind::Sphere);
        r.SetSharedMaterial(SharedLookMaterials().balloon);
        r.SetColor(MeshRenderer::BASE_COLOR, Rgba::Hex(0xff3b58 + 0x1000 * (i % 7)));
    }
    LookFrom({0, 8, -14}, {14, 0, 0});
    engine.RunFrames(30);
    Draw("course");
    // One batch per shape and surface, whatever the number of parts.
    EXPECT_LT(renderer->LastStats().drawCalls, 30);
    EXPECT_GT(renderer->LastStats().meshInstances, 300);
    // The sky at the top of the picture is the sky's top colour, and blue over the horizon.
    const Mean sky = Region(0, 0, 15, 4);
    EXPECT_NEAR(sky.r, LookColors::SKY_TOP.r, 0.06f);
    EXPECT_NEAR(sky.b, LookColors::SKY_TOP.b, 0.06f);
}

}  // namespace
