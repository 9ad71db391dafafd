/*
 * Checks the data that mesh and line renderers hand to drawing, without drawing anything. Mesh
 * colours come from a renderer's own override first, then its shared material, then white. Line
 * ends are stored as given and turned into world positions when read.
 */
#include "platform/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/scene.h"

namespace {

struct RenderDataTest : ::testing::Test {
    Engine engine;
    // Bound from the engine, so it must stay declared after it: members are initialised in
    // declaration order.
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

    // The material is changed after it was shared: b follows at once, so renderers read it live,
    // while a's override still hides it.
    material->baseColor = {0, 1, 0, 1};
    EXPECT_EQ(a.Color(), Rgba(1, 0, 0, 1));
    EXPECT_EQ(b.GetColor("_BaseColor"), Rgba(0, 1, 0, 1));

    a.SetColor("_BaseColor", {0, 0, 1, 0.5f});
    EXPECT_EQ(a.Color(), Rgba(0, 0, 1, 0.5f));
    // Clearing uncovers the material's present green, not the blue it had when the override was
    // set.
    a.ClearColor("_BaseColor");
    EXPECT_FALSE(a.HasOverride("_BaseColor"));
    EXPECT_EQ(a.Color(), Rgba(0, 1, 0, 1));
    EXPECT_EQ(a.Kind(), MeshKind::Capsule);
}

TEST_F(RenderDataTest, OtherPropertiesAndAMissingMaterialReadTheirFallbacks) {
    auto& r = scene.CreateObject("r").Attach<MeshRenderer>();
    EXPECT_EQ(r.Color(), Rgba(1, 1, 1, 1));
    // An override under another name is kept apart and leaves the base colour white.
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
    // The stored ends stay the same but now count as local: (0, 1, 0) under an object at x 10
    // reads as (10, 1, 0).
    line.SetUseWorldSpace(false);
    EXPECT_EQ(line.WorldPosition(0), Vec3(10, 1, 0));
    // A line has two ends; an index past them lands on the last, here end 1.
    line.SetPosition(7, {1, 1, 1});
    EXPECT_EQ(line.GetPosition(1), Vec3(1, 1, 1));
    // A negative width is held at zero.
    line.SetWidth(-2);
    EXPECT_EQ(line.Width(), 0);
    line.SetWidth(0.25f);
    EXPECT_EQ(line.Width(), 0.25f);
}

}  // namespace
