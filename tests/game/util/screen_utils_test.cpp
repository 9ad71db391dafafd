/*
 * Checks the percent arithmetic of ScreenUtils and TransformUtils against an orthographic camera
 * of known size. ScreenUtils copies the main camera's size and aspect into static fields when it
 * is created, and TransformUtils turns percentages into world positions and sprite scales from
 * them, so a test makes the camera first, then ScreenUtils, then the objects it measures. Percent
 * 0 is the left or bottom edge and 100 the right or top. Rect transforms take another path: their
 * percentages are pixels of the current Screen size and need neither camera nor ScreenUtils.
 */
#include "game/util/screen_utils.h"

#include <gtest/gtest.h>

#include "game/util/transform_utils.h"
#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene.h"
#include "platform/ui/rect_transform.h"

namespace {

// Has no behaviour of its own; it shows that the helpers accept any component and act on the
// object it sits on.
struct Marker : Component {};

// These fields are static and outlive a scene, so values captured by one test would otherwise be
// seen by the next.
void ResetScreenUtils() {
    ScreenUtils::MainCamera.Reset();
    ScreenUtils::orthographicSize = 0;
    ScreenUtils::aspect = 0;
    ScreenUtils::ASPECT_RATIO = 0;
}

// Uses an absolute tolerance because several expected coordinates are 0, where the relative
// comparison of EXPECT_FLOAT_EQ leaves almost no room for rounding.
void ExpectVec3(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void ExpectVec2(Vec2 actual, Vec2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

// Clears the static state on both sides of each test. The destructor body runs before the engine
// member is destroyed, so the camera handle is reset while the scene still exists.
struct ScreenUtilsTest : ::testing::Test {
    ScreenUtilsTest() {
        ResetScreenUtils();
        Screen::ResetForTest();
    }
    ~ScreenUtilsTest() override {
        ResetScreenUtils();
        Screen::ResetForTest();
    }
    Engine engine;
    Scene& scene() { return engine.Scenes().Active(); }

    // Call this before MakeScreenUtils: the capture happens at creation and finds the camera by
    // its tag.
    Camera& MakeMainCamera(float size, float aspect) {
        SceneObject& o = scene().CreateObject("Camera");
        o.SetTag("MainCamera");
        Camera& cam = o.Attach<Camera>();
        cam.SetOrthographic(true);
        cam.SetOrthographicSize(size);
        cam.SetAspect(aspect);
        return cam;
    }
    ScreenUtils& MakeScreenUtils() { return scene().CreateObject("ScreenUtils").Attach<ScreenUtils>(); }
};

TEST_F(ScreenUtilsTest, CapturesTheMainCameraWhenCreated) {
    Camera& cam = MakeMainCamera(5, 0.5f);
    ScreenUtils& utils = MakeScreenUtils();
    EXPECT_EQ(ScreenUtils::MainCamera.Get(), &cam);
    EXPECT_FLOAT_EQ(ScreenUtils::orthographicSize, 5);
    EXPECT_FLOAT_EQ(ScreenUtils::aspect, 0.5f);
    EXPECT_FLOAT_EQ(ScreenUtils::ASPECT_RATIO, 0.5f);
    // The view is 2 x 5 = 10 high and 10 x 0.5 = 5 wide, centred on 0, so x runs from -2.5 to 2.5
    // and y from -5 to 5. 25 % across is -2.5 + 0.25 x 5 = -1.25.
    EXPECT_FLOAT_EQ(utils.PercentToX(100), 2.5f);
    EXPECT_FLOAT_EQ(utils.PercentToY(0), -5);
    EXPECT_FLOAT_EQ(utils.PercentToXY(25, 75).x, -1.25f);
    EXPECT_FLOAT_EQ(utils.WidthToPercent(2.5f), 50);
    EXPECT_FLOAT_EQ(utils.HeightToPercent(2.5f), 25);

    // Captured once: later camera changes are not seen.
    cam.SetOrthographicSize(8);
    // The height stays at 2 x 5 = 10 rather than the 16 that the new size would give, even after
    // frames have run.
    engine.RunFrames(2);
    EXPECT_FLOAT_EQ(TransformUtils::ScreenHeight(), 10);
}

TEST_F(ScreenUtilsTest, WithoutAMainCameraItLogsAndCapturesNothing) {
    // A camera exists here but lacks the tag, so the tag and not the component decides.
    scene().CreateObject("untagged").Attach<Camera>();
    ScopedLogCapture log;
    MakeScreenUtils();
    EXPECT_EQ(log.Count("ScreenUtils: no main camera"), 1);
    EXPECT_FALSE(ScreenUtils::MainCamera);
    EXPECT_EQ(ScreenUtils::orthographicSize, 0);
}

TEST_F(ScreenUtilsTest, PositionsAreWrittenInWorldSpaceKeepingTheRest) {
    MakeMainCamera(5, 0.5f);
    MakeScreenUtils();
    SceneObject& parent = scene().CreateObject("parent");
    parent.GetTransform().SetPosition({1, 1, 1});
    SceneObject& child = scene().CreateObject("child", &parent.GetTransform());
    // With the parent at (1, 1, 1) the child starts at world (1, 1, 4). A setter that wrote local
    // values would land one unit off.
    child.GetTransform().SetLocalPosition({0, 0, 3});
    Marker& m = child.Attach<Marker>();

    TransformUtils::SetPercentX(m, 100);
    ExpectVec3(child.GetTransform().Position(), {2.5f, 1, 4});
    TransformUtils::SetPercentY(m, 0);
    ExpectVec3(child.GetTransform().Position(), {2.5f, -5, 4});
    // x is -2.5 + 0.5 x 5 = 0 and y is -5 + 0.75 x 10 = 2.5; reading back below gives the same
    // percentages.
    TransformUtils::SetPercentXY(m, 50, 75);
    ExpectVec3(child.GetTransform().Position(), {0, 2.5f, 4});
    EXPECT_NEAR(TransformUtils::XInPercent(m), 50, 1e-4f);
    EXPECT_NEAR(TransformUtils::YInPercent(m), 75, 1e-4f);
    // These only convert a percentage: the child is at x 0 by now, yet 0 % gives the left edge,
    // -2.5.
    EXPECT_FLOAT_EQ(TransformUtils::GetPercentX(m, 0), -2.5f);
    EXPECT_FLOAT_EQ(TransformUtils::GetPercentXY(m, 100, 100).y, 5);
}

TEST_F(ScreenUtilsTest, SpriteSizesUseTheWorldBoundsAndSetTheLocalScale) {
    MakeMainCamera(5, 0.5f);  // W 5, H 10
    MakeScreenUtils();
    SceneObject& parent = scene().CreateObject("parent");
    parent.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& o = scene().CreateObject("sprite", &parent.GetTransform());
    o.GetTransform().SetLocalScale({1, 1, 7});
    SpriteRenderer& sprite = o.Attach<SpriteRenderer>();
    sprite.SetSpriteSize({2, 1});

    EXPECT_FLOAT_EQ(TransformUtils::WidthInPercent(sprite), 80);   // 2 x 2 of 5
    EXPECT_FLOAT_EQ(TransformUtils::HeightInPercent(sprite), 20);  // 1 x 2 of 10
    // The result is a local scale: 100 % of width 5 over the sprite's own width 2 is 2.5, and 50 %
    // of height 10 over its height 1 is 5.
    EXPECT_FLOAT_EQ(TransformUtils::PercentToWidth(sprite, 100), 2.5f);
    EXPECT_FLOAT_EQ(TransformUtils::PercentToHeight(sprite, 50), 5);

    TransformUtils::SetPercentSize(sprite, 100, 50);
    ExpectVec3(o.GetTransform().LocalScale(), {2.5f, 5, 7});
    // 40 % of 5 is 2 units, over sprite width 2 a scale of 1. GetWidth reads that local scale, not
    // the width in world units.
    TransformUtils::SetPercentWidth(sprite, 40);
    EXPECT_FLOAT_EQ(TransformUtils::GetWidth(sprite), 1);
    TransformUtils::SetPercentHeight(sprite, 10);
    EXPECT_FLOAT_EQ(TransformUtils::GetHeight(sprite), 1);
    // SetSize takes plain scale factors, not percentages. The z scale of 7 survives every setter.
    TransformUtils::SetSize(sprite, 3, 4);
    ExpectVec3(o.GetTransform().LocalScale(), {3, 4, 7});
    TransformUtils::SetHeight(sprite, 0.5f);
    ExpectVec3(o.GetTransform().LocalScale(), {3, 0.5f, 7});
}

TEST_F(ScreenUtilsTest, RectSizesArePixelsOfTheScreenAsItIsNow) {
    SceneObject& o = scene().CreateObject("panel");
    RectTransform& rect = o.UseTransform<RectTransform>();
    Screen::SetSize(1080, 1920);
    TransformUtils::SetPercentSize(rect, 50, 25);
    ExpectVec2(rect.SizeDelta(), {540, 480});
    // Resizing the screen does not touch a size already set: the height stays 480 until
    // SetPercentHeight writes it again, while new conversions use 720 x 1280.
    Screen::SetSize(720, 1280);
    EXPECT_FLOAT_EQ(TransformUtils::PercentToWidth(rect, 50), 360);
    EXPECT_FLOAT_EQ(TransformUtils::GetPercentHeight(rect, 10), 128);
    TransformUtils::SetPercentWidth(rect, 100);
    ExpectVec2(rect.SizeDelta(), {720, 480});
    TransformUtils::SetPercentHeight(rect, 100);
    ExpectVec2(rect.SizeDelta(), {720, 1280});
    TransformUtils::SetWidth(rect, 10);
    TransformUtils::SetHeight(rect, 20);
    ExpectVec2(rect.SizeDelta(), {10, 20});
    TransformUtils::SetSize(rect, 1, 2);
    ExpectVec2(rect.SizeDelta(), {1, 2});
}

TEST_F(ScreenUtilsTest, ContainsComponentComparesTheirObjects) {
    SceneObject& a = scene().CreateObject("a");
    SceneObject& b = scene().CreateObject("b");
    SceneObject& c = scene().CreateObject("c");
    // The list holds sprites and the query is a Marker, so a match means the same object, not the
    // same component. The null entry in the middle must be passed over to reach b.
    std::vector<SpriteRenderer*> list{&a.Attach<SpriteRenderer>(), nullptr,
                                      &b.Attach<SpriteRenderer>()};
    EXPECT_TRUE(TransformUtils::ContainsComponent(list, b.Attach<Marker>()));
    EXPECT_FALSE(TransformUtils::ContainsComponent(list, c.Attach<Marker>()));
    EXPECT_FALSE(TransformUtils::ContainsComponent(std::vector<SpriteRenderer*>{}, c.Attach<Marker>()));
}

}  // namespace
