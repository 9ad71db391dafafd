/*
 * Fills a scene with meshes and particles, lets DrawListBuilder turn it into a DrawList, and
 * checks what is grouped, sorted, faded or left out. The fixture's camera stands at z = -10 and
 * looks along +z, so a larger z means farther away. Batches come with the opaque ones first, and
 * each names a run of instances by first and count. The builder and the list are reused from one
 * build to the next, so leftovers would show up as extra entries.
 */
#include "platform/render/internal/draw_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/device/screen.h"
#include "platform/effects/particle_effect.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

struct DrawListTest : ::testing::Test {
    DrawListTest() {
        SceneObject& eye = engine.Scenes().Active().CreateObject("camera");
        eye.GetTransform().SetPosition({0, 0, -10});
        camera = &eye.Attach<Camera>();
    }
    MeshRenderer& Mesh(MeshKind kind, Vec3 at, Rgba color, std::shared_ptr<Material> material = nullptr) {
        SceneObject& o = engine.Scenes().Active().CreateObject("mesh");
        o.GetTransform().SetPosition(at);
        auto& r = o.Attach<MeshRenderer>();
        r.SetKind(kind);
        r.SetSharedMaterial(std::move(material));
        r.SetColor(MeshRenderer::BASE_COLOR, color);
        return r;
    }
    // Returns the fixture's own list, so a later build also changes what an earlier returned
    // reference shows.
    const DrawList& Build() {
        builder.Build(engine.Scenes(), *camera, nullptr, settings, list);
        return list;
    }
    // Elements 12, 13 and 14 of the model matrix hold the translation x, y and z.
    static float Z(const DrawList& l, uint32_t instance) { return l.instances[instance].model[14]; }

    Engine engine;
    Camera* camera = nullptr;
    RenderSettings settings;
    DrawListBuilder builder;
    DrawList list;
};

TEST_F(DrawListTest, OpaqueMeshesBatchByShapeAndMaterialWhateverTheirColour) {
    auto shiny = std::make_shared<Material>();
    for (int i = 0; i < 30; ++i) {
        Mesh(MeshKind::Sphere, {0, 0, static_cast<float>(i)}, {1, 0, 0.01f * i});
        // The same shape as the line above but with another material, so these spheres need a
        // batch of their own.
        Mesh(MeshKind::Sphere, {0, 1, static_cast<float>(i)}, {0, 1, 0}, shiny);
        Mesh(MeshKind::Box, {0, 2, static_cast<float>(i)}, {0, 0, 1});
    }
    Mesh(MeshKind::Box, {5, 0, 0}, {1, 1, 1}).SetEnabled(false);
    Mesh(MeshKind::Cone, {5, 0, 0}, {1, 1, 1, 0});  // invisible
    const DrawList& l = Build();
    ASSERT_EQ(l.batches.size(), 3u);
    EXPECT_EQ(l.opaqueBatches, 3u);
    for (const MeshBatch& b : l.batches) EXPECT_EQ(b.count, 30u);
    EXPECT_EQ(l.instances.size(), 90u);
    // Per-object colours ride on the instances.
    EXPECT_FLOAT_EQ(l.instances[l.batches[0].first + 7].color[2], 0.07f);
    // Nothing is left over from an earlier frame.
    EXPECT_EQ(Build().instances.size(), 90u);
}

TEST_F(DrawListTest, TransparentMeshesGoFarthestFirstInRunsOfOneShape) {
    Mesh(MeshKind::Box, {0, 0, 1}, {1, 1, 1, 0.5f});
    Mesh(MeshKind::Box, {0, 0, 8}, {1, 1, 1, 0.5f});
    Mesh(MeshKind::Sphere, {0, 0, 4}, {1, 1, 1, 0.5f});
    // Created last but farthest, so it has to be sorted in front of the box at 8 and share its
    // batch.
    Mesh(MeshKind::Box, {0, 0, 9}, {1, 1, 1, 0.5f});
    Mesh(MeshKind::Box, {0, 0, 0}, {1, 1, 1, 1});
    const DrawList& l = Build();
    ASSERT_EQ(l.opaqueBatches, 1u);
    // The box at 1 cannot join the other boxes: it would then be drawn before the sphere at 4,
    // which lies behind it.
    ASSERT_EQ(l.batches.size(), 4u);  // boxes at 9 and 8, the sphere at 4, the box at 1
    EXPECT_EQ(l.batches[1].count, 2u);
    EXPECT_EQ(l.batches[2].kind, MeshKind::Sphere);
    EXPECT_FLOAT_EQ(Z(l, l.batches[1].first), 9);
    EXPECT_FLOAT_EQ(Z(l, l.batches[1].first + 1), 8);
    EXPECT_FLOAT_EQ(Z(l, l.batches[3].first), 1);
}

TEST_F(DrawListTest, BlobShadowLiesOnItsGroundAndFadesWithHeight) {
    Mesh(MeshKind::Sphere, {1, 2, 3}, {1, 1, 1}).SetBlobShadow(true, -1);
    Mesh(MeshKind::Sphere, {1, 8, 3}, {1, 1, 1}).SetBlobShadow(true, -1);
    Mesh(MeshKind::Sphere, {1, -2, 3}, {1, 1, 1}).SetBlobShadow(true, -1);   // below its ground
    Mesh(MeshKind::Sphere, {1, 100, 3}, {1, 1, 1}).SetBlobShadow(true, -1);  // too high
    const DrawList& l = Build();
    // The heights above the ground at -1 are 3, 9, -1 and 101; only the first two leave a shadow.
    ASSERT_EQ(l.shadows.size(), 2u);
    // The tolerance leaves room for a shadow placed slightly off the ground plane.
    EXPECT_NEAR(l.shadows[0].model[13], -1, 0.05f);
    EXPECT_FLOAT_EQ(l.shadows[0].model[12], 1);
    EXPECT_FLOAT_EQ(l.shadows[0].model[14], 3);
    // Both shadows share x and z, so this relies on them keeping the order of their meshes: height
    // 3 comes before 9 and is stronger.
    EXPECT_GT(l.shadows[0].color[3], l.shadows[1].color[3]);
    EXPECT_LT(l.shadows[0].color[3], settings.shadowStrength);
}

TEST_F(DrawListTest, ParticlesAreBillboardsFarthestFirst) {
    SceneObject& o = engine.Scenes().Active().CreateObject("puff");
    auto& fx = o.Attach<ParticleEffect>();
    // With automatic play off, the 20 particles from Emit are the only ones to count.
    fx.Settings().playOnReady = false;
    // Mixed speeds and a wide spread scatter the particles in depth, so that the order checked
    // below means something.
    fx.Settings().startSpeed = FloatRange(0.5f, 3.0f);
    fx.Settings().spreadDegrees = 180;
    fx.Emit(20);
    fx.Simulate(0.5f);
    const DrawList& l = Build();
    ASSERT_EQ(l.billboards.size(), 20u);
    for (size_t i = 1; i < l.billboards.size(); ++i)
        EXPECT_GE(l.billboards[i - 1].center.z, l.billboards[i].center.z);
}

TEST(DrawBand, FacesTheEyeWithItsWidthAndVanishesEndOn) {
    std::vector<ColorVertex> out;
    AddBand(out, {-1, 0, 0}, {1, 0, 0}, 0.5f, {1, 0, 0, 1}, {0, 0, -10});
    // Two triangles of three vertices each.
    ASSERT_EQ(out.size(), 6u);
    for (const ColorVertex& v : out) {
        EXPECT_FLOAT_EQ(v.position.z, 0);  // across the view, not towards the eye
        // The width of 0.5 is split evenly to both sides of the line, here along y.
        EXPECT_FLOAT_EQ(std::abs(v.position.y), 0.25f);
    }
    out.clear();
    // This band points straight at the eye, so it has no visible side to widen; the next one has
    // no length and so no direction.
    AddBand(out, {0, 0, 0}, {0, 0, 5}, 0.5f, {1, 0, 0, 1}, {0, 0, -10});
    AddBand(out, {0, 0, 0}, {0, 0, 0}, 0.5f, {1, 0, 0, 1}, {0, 0, -10});
    EXPECT_TRUE(out.empty());
}

}  // namespace

namespace {

// A view that culls leaves out only what lies wholly outside it: behind the camera, far to a
// side; a big box whose middle is outside but whose side reaches in stays.
TEST_F(DrawListTest, CullingLeavesOutOnlyWhatLiesWhollyOutsideTheView) {
    Mesh(MeshKind::Sphere, {0, 0, 0}, {1, 0, 0});                                       // in the middle
    Mesh(MeshKind::Sphere, {0, 0, -20}, {1, 0, 0});                                     // behind the camera
    Mesh(MeshKind::Box, {100, 0, 0}, {1, 0, 0});                                        // far to the right
    Mesh(MeshKind::Box, {8, 0, 0}, {1, 0, 0}).GetTransform().SetLocalScale({6, 6, 6});  // reaches in
    Mesh(MeshKind::Cone, {0, 0, 2000}, {1, 0, 0});  // beyond the far plane
    // Names the drawn meshes by their x, sorted so that the order of batches does not matter.
    // Three meshes stand at x = 0, so a single 0 in the result means two of them were left out.
    const auto placed = [](const DrawList& l) {
        std::vector<float> xs;
        for (const MeshInstance& i : l.instances) xs.push_back(i.model[12]);
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    EXPECT_EQ(Build().instances.size(), 5u) << "the main view draws everything it is given";
    // The last argument holds the picture's aspect and whether to cull; the builds before this one
    // leave it out and do not cull.
    builder.Build(engine.Scenes(), *camera, nullptr, settings, list, {1, true});
    EXPECT_EQ(placed(list), (std::vector<float>{0, 8}));
    // The sphere and the box remain; the cone beyond the far plane must not leave an empty third
    // batch.
    EXPECT_EQ(list.batches.size(), 2u) << "no batch for shapes seen nowhere in the view";
}

// The picture's aspect, not the screen's, shapes the projection of a view.
TEST_F(DrawListTest, AViewTakesThePicturesAspect) {
    // Gives the screen an aspect of 0.5, far from the 2 asked for below, so using the wrong one
    // would show.
    Screen::SetSize(100, 200);
    builder.Build(engine.Scenes(), *camera, nullptr, settings, list, {2, false});
    const Mat4 wide = camera->ProjectionMatrixFor(2);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(list.projection.m[i], wide.m[i]) << i;
    // Element 0 scales x and depends on the aspect, so it must differ from the matrix made for the
    // screen.
    EXPECT_NE(list.projection.m[0], camera->ProjectionMatrix().m[0]);
    // This fixture does not restore the screen itself. The checks above are EXPECTs, which do not
    // return on failure, so this line is still reached.
    Screen::ResetForTest();
}

}  // namespace
