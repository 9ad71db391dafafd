#include "platform/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/scene.h"

namespace {

struct RenderDataTest : ::testing::Test {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
};

TEST_F(RenderDataTest, AColourOverrideStaysOnItsRendererAndTheSharedMaterialShowsElsewhere) {
    auto material = std::make_shared<Material>();
    material->baseColor = Rgba::Hex(0x3366ff);
    auto& a = scene.CreateObject("a").Attach<MeshRenderer>();
    auto& b = scene.CreateObject("b").Attach<MeshRenderer>();
    a.SetSharedMaterial(material);
    b.SetSharedMaterial(material);
    a.SetKind(MeshKind::Capsule);

    a.SetColor("_BaseColor", {1, 0, 0, 1});
    EXPECT_EQ(a.Color(), Rgba(1, 0, 0, 1));
    EXPECT_EQ(b.Color(), Rgba::Hex(0x3366ff));
    EXPECT_EQ(material->baseColor, Rgba::Hex(0x3366ff));

    material->baseColor = {0, 1, 0, 1};
    EXPECT_EQ(a.Color(), Rgba(1, 0, 0, 1));
    EXPECT_EQ(b.GetColor("_BaseColor"), Rgba(0, 1, 0, 1));

    a.SetColor("_BaseColor", {0, 0, 1, 0.5f});
    EXPECT_EQ(a.Color(), Rgba(0, 0, 1, 0.5f));
    a.ClearColor("_BaseColor");
    EXPECT_FALSE(a.HasOverride("_BaseColor"));
    EXPECT_EQ(a.Color(), Rgba(0, 1, 0, 1));
    EXPECT_EQ(a.Kind(), MeshKind::Capsule);
}

TEST_F(RenderDataTest, OtherPropertiesAndAMissingMaterialReadTheirFallbacks) {
    auto& r = scene.CreateObject("r").Attach<MeshRenderer>();
    EXPECT_EQ(r.Color(), Rgba(1, 1, 1, 1));
    r.SetColor("_EmissionColor", {0.2f, 0.2f, 0.2f, 1});
    EXPECT_EQ(r.GetColor("_EmissionColor"), Rgba(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(r.Color(), Rgba(1, 1, 1, 1));
    auto material = std::make_shared<Material>();
    material->baseColor = {0.5f, 0, 0, 1};
    r.SetSharedMaterial(material);
    // The material's base colour answers for "_BaseColor" only.
    EXPECT_EQ(r.GetColor("_Tint"), Rgba(1, 1, 1, 1));
    EXPECT_EQ(r.Color(), Rgba(0.5f, 0, 0, 1));
}

TEST_F(RenderDataTest, LineEndsReadInWorldSpaceFromEitherSpace) {
    SceneObject& o = scene.CreateObject("line");
    o.GetTransform().SetPosition({10, 0, 0});
    auto& line = o.Attach<LineRenderer>();
    line.SetPositions({0, 1, 0}, {0, 2, 0});
    EXPECT_EQ(line.WorldPosition(1), Vec3(0, 2, 0));
    line.SetUseWorldSpace(false);
    EXPECT_EQ(line.WorldPosition(0), Vec3(10, 1, 0));
    line.SetPosition(7, {1, 1, 1});
    EXPECT_EQ(line.GetPosition(1), Vec3(1, 1, 1));
    line.SetWidth(-2);
    EXPECT_EQ(line.Width(), 0);
    line.SetWidth(0.25f);
    EXPECT_EQ(line.Width(), 0.25f);
}

// Ends tied to objects are read where the objects are at the time of reading, in the line's
// space; a point set by hand unties its end, and a dead object leaves its end where it was
// last read.
TEST_F(RenderDataTest, LineEndsFollowTheirObjectsUntilSetOrDead) {
    SceneObject& o = scene.CreateObject("line");
    o.GetTransform().SetPosition({10, 0, 0});
    auto& line = o.Attach<LineRenderer>();
    SceneObject& knot = scene.CreateObject("knot");
    SceneObject* grip = &scene.CreateObject("grip");
    line.SetEnd(0, &knot, {0, 0.5f, 0});
    line.SetEnd(1, grip, {});
    knot.GetTransform().SetPosition({1, 2, 3});
    grip->GetTransform().SetPosition({4, 5, 6});
    EXPECT_EQ(line.GetPosition(0), Vec3(1, 2.5f, 3));
    EXPECT_EQ(line.WorldPosition(1), Vec3(4, 5, 6));
    line.SetUseWorldSpace(false);
    EXPECT_EQ(line.GetPosition(1), Vec3(-6, 5, 6));
    EXPECT_EQ(line.WorldPosition(1), Vec3(4, 5, 6));
    line.SetUseWorldSpace(true);
    grip->GetTransform().SetPosition({4, 5, 8});
    EXPECT_EQ(line.GetPosition(1), Vec3(4, 5, 8));

    line.SetPosition(0, {7, 7, 7});
    knot.GetTransform().SetPosition({0, 0, 0});
    EXPECT_EQ(line.Follows(0), nullptr);
    EXPECT_EQ(line.GetPosition(0), Vec3(7, 7, 7));

    EXPECT_EQ(line.Follows(1), grip);
    scene.DestroyNow(*grip);
    EXPECT_EQ(line.Follows(1), nullptr);
    EXPECT_EQ(line.WorldPosition(1), Vec3(4, 5, 8));
}

}  // namespace
