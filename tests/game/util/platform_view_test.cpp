// The platform pieces the layout helpers stand on: camera, sprite renderer, rect transform and
// text. They are tested here until the render and UI modules get test folders of their own.

#include <gtest/gtest.h>

#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

// Compares by component, so a failure names the axis that is off.
void ExpectVec3(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Screen holds static state that outlives a fixture. It is reset on both sides, so each test here
// starts from the default 1080 x 1920 and leaves no size behind for other suites.
struct PlatformViewTest : ::testing::Test {
    PlatformViewTest() { Screen::ResetForTest(); }
    ~PlatformViewTest() override { Screen::ResetForTest(); }
    Engine engine;
    Scene& scene() { return engine.Scenes().Active(); }

    // Only the tag makes a camera a candidate for Camera::Main; the name is just a label.
    Camera& AddCamera(const char* name, bool tagged) {
        SceneObject& o = scene().CreateObject(name);
        if (tagged) o.SetTag("MainCamera");
        return o.Attach<Camera>();
    }
};

// A plain TEST, since the fixture would create an engine.
TEST(CameraMain, NoneWithoutAnEngine) {
    EXPECT_EQ(Camera::Main(), nullptr);
}

// None of the first three cameras qualifies: one lacks the tag, one is disabled, one sits on an
// object that is not live. Among those that do qualify, the earlier one wins.
TEST_F(PlatformViewTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::Main(), nullptr);
    AddCamera("untagged", false);
    Camera& disabled = AddCamera("disabled", true);
    disabled.SetEnabled(false);
    Camera& inactive = AddCamera("inactive", true);
    inactive.Object().SetLive(false);
    EXPECT_EQ(Camera::Main(), nullptr);

    Camera& main = AddCamera("main", true);
    AddCamera("second", true);
    EXPECT_EQ(Camera::Main(), &main);

    // Created before main, so it takes over as soon as it is enabled.
    disabled.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &disabled);
}

TEST_F(PlatformViewTest, MainFallsBackToTheSceneThatSurvivesLoads) {
    Camera& kept = AddCamera("kept", true);
    engine.Scenes().KeepAcrossLoads(kept.Object());
    EXPECT_EQ(Camera::Main(), &kept);
    // Created later than the kept camera and still preferred: the active scene is searched before
    // the one that survives loads.
    Camera& local = AddCamera("local", true);
    EXPECT_EQ(Camera::Main(), &local);
}

TEST_F(PlatformViewTest, AspectFollowsTheScreenUntilSet) {
    Camera& cam = AddCamera("cam", false);
    EXPECT_FLOAT_EQ(cam.Aspect(), 1080.0f / 1920.0f);
    Screen::SetSize(1000, 2000);
    EXPECT_FLOAT_EQ(cam.Aspect(), 0.5f);
    // An explicit aspect is pinned, so the size change below must not alter it until ResetAspect.
    cam.SetAspect(2);
    Screen::SetSize(1080, 1920);
    EXPECT_FLOAT_EQ(cam.Aspect(), 2);
    cam.ResetAspect();
    EXPECT_FLOAT_EQ(cam.Aspect(), 1080.0f / 1920.0f);
}

// The orthographic size is half the view height: 5 up and down, and 5 * 0.5 = 2.5 to either side.
// Screen points start at the bottom left, and their z is the distance from the camera, so a point
// at z = 3 seen from z = -10 gives 13. The view fills the screen even though the aspect set here
// differs from that of 1080 x 1920.
TEST_F(PlatformViewTest, OrthographicProjectionMapsTheViewOntoTheScreen) {
    Camera& cam = AddCamera("cam", true);
    cam.SetOrthographic(true);
    cam.SetOrthographicSize(5);
    cam.SetAspect(0.5f);
    cam.GetTransform().SetPosition({0, 0, -10});

    ExpectVec3(cam.WorldToScreen({0, 0, 0}), {540, 960, 10});
    ExpectVec3(cam.WorldToScreen({2.5f, 5, 3}), {1080, 1920, 13});
    ExpectVec3(cam.WorldToScreen({-2.5f, -5, 0}), {0, 0, 10});
    ExpectVec3(cam.ScreenToWorldPoint({1080, 0, 10}), {2.5f, -5, 0});

    // A quarter across and three quarters up: x = (0.25 * 2 - 1) * 2.5 = -1.25 and y = (0.75 * 2 -
    // 1) * 5 = 2.5. The ray starts on the near plane, not at the camera.
    Ray ray = cam.RayAtScreen({270, 1440, 0});
    ExpectVec3(ray.direction, {0, 0, 1});
    ExpectVec3(ray.origin, {-1.25f, 2.5f, -10 + cam.NearClipPlane()});
}

TEST_F(PlatformViewTest, PerspectiveProjectionUsesTheVerticalFieldOfView) {
    Camera& cam = AddCamera("cam", true);
    cam.SetFieldOfView(90);  // half-height equals the distance
    cam.SetAspect(0.5f);
    // At distance 2 the view reaches 2 up and, with aspect 0.5, 1 to the side, so these two points
    // fall on the top and right edges.
    ExpectVec3(cam.WorldToScreen({0, 2, 2}), {540, 1920, 2});
    ExpectVec3(cam.WorldToScreen({1, 0, 2}), {1080, 960, 2});

    Ray ray = cam.RayAtScreen({540, 1920, 0});
    ExpectVec3(ray.direction, Vec3{0, 1, 1}.Normalized());
    // On the top edge of a 90 degree view, height equals distance, so y and z are both the near
    // distance.
    ExpectVec3(ray.origin, {0, cam.NearClipPlane(), cam.NearClipPlane()});
}

TEST_F(PlatformViewTest, ScreenAndWorldPointsRoundTripForATurnedCamera) {
    // A fixed seed gives the same points in every run, so a failure can be repeated.
    Random::Seed(3);
    for (bool ortho : {false, true}) {
        Camera& cam = AddCamera(ortho ? "ortho" : "persp", false);
        cam.SetOrthographic(ortho);
        cam.GetTransform().SetPosition({3, 8, -12});
        cam.GetTransform().SetRotation(Quat::Euler(25, -40, 10));
        for (int i = 0; i < 50; ++i) {
            // A point 1 to 50 units along the view direction, moved by up to 3 units in any
            // direction, so it is rarely on the axis.
            Vec3 p = cam.GetTransform().Position() +
                     cam.GetTransform().Forward() * Random::Range(1.0f, 50.0f) +
                     Random::InsideUnitSphere() * 3.0f;
            Vec3 screen = cam.WorldToScreen(p);
            ExpectVec3(cam.ScreenToWorldPoint(screen), p, 2e-3f);
            // The ray through the screen point passes through p.
            Ray ray = cam.RayAtScreen(screen);
            Vec3 toP = p - ray.origin;
            // Removing the part of toP that runs along the ray leaves the perpendicular offset,
            // whose length is the distance from p to the ray's line. This relies on the direction
            // having unit length.
            Vec3 off = toP - ray.direction * Vec3::Dot(toP, ray.direction);
            EXPECT_LT(off.Length(), 2e-3f);
        }
    }
}

TEST_F(PlatformViewTest, SpriteWorldBoundsScaleWithTheHierarchy) {
    SceneObject& parent = scene().CreateObject("parent");
    parent.GetTransform().SetLocalScale({2, 3, 1});
    SceneObject& o = scene().CreateObject("sprite", &parent.GetTransform());
    o.GetTransform().SetLocalScale({-0.5f, 2, 1});
    SpriteRenderer& sprite = o.Attach<SpriteRenderer>();
    EXPECT_EQ(sprite.SpriteSize(), (Vec2{1, 1}));
    sprite.SetSpriteSize({4, 0.5f});
    EXPECT_EQ(sprite.WorldBoundsSize(), (Vec2{4, 3}));  // a mirrored sprite still has a positive size
}

TEST_F(PlatformViewTest, RectTransformIsTheObjectsTransformWithItsOwnFields) {
    SceneObject& parent = scene().CreateObject("canvas");
    SceneObject& o = scene().CreateObject("panel", &parent.GetTransform());
    o.GetTransform().SetLocalPosition({1, 2, 0});
    // The object keeps its parent and local position through the change, and GetTransform returns
    // the RectTransform from then on.
    RectTransform& rect = o.UseTransform<RectTransform>();
    EXPECT_EQ(&o.GetTransform(), &rect);
    EXPECT_EQ(rect.Parent(), &parent.GetTransform());
    EXPECT_EQ(rect.LocalPosition(), (Vec3{1, 2, 0}));

    EXPECT_EQ(rect.AnchorMin(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(rect.AnchorMax(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(rect.Pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(rect.SizeDelta(), (Vec2{100, 100}));
    // Starts at zero although the local position is {1, 2, 0}: the change of transform does not
    // derive one from the other.
    EXPECT_EQ(rect.AnchoredPosition(), (Vec2{0, 0}));
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetPivot({0, 1});
    // A negative size delta is stored as given, not clamped.
    rect.SetSizeDelta({-20, 40});
    rect.SetAnchoredPosition({5, -6});
    EXPECT_EQ(rect.AnchorMin(), (Vec2{0, 0}));
    EXPECT_EQ(rect.AnchorMax(), (Vec2{1, 1}));
    EXPECT_EQ(rect.Pivot(), (Vec2{0, 1}));
    EXPECT_EQ(rect.SizeDelta(), (Vec2{-20, 40}));
    EXPECT_EQ(rect.AnchoredPosition(), (Vec2{5, -6}));
    EXPECT_EQ(&o.UseTransform<RectTransform>(), &rect);  // asking again keeps the same one
}

TEST_F(PlatformViewTest, TextKeepsItsStringColourAndSize) {
    Text& text = scene().CreateObject("label").Attach<Text>();
    EXPECT_EQ(text.GetText(), "");
    text.SetText("+1,234K");
    text.SetColor(Rgba::Hex(0xff8800));
    text.SetFontSize(48);
    EXPECT_EQ(text.GetText(), "+1,234K");
    EXPECT_EQ(text.Color(), Rgba::Hex(0xff8800));
    EXPECT_FLOAT_EQ(text.FontSize(), 48);

    ScopedLogCapture log;
    text.SetFontSize(0);
    // NaN fails every ordered comparison, so a check for "size <= 0" alone would let it through.
    // Both bad sizes must leave 48 in place and log one line each.
    text.SetFontSize(NAN);
    EXPECT_FLOAT_EQ(text.FontSize(), 48);
    EXPECT_EQ(log.Count("font size"), 2);
}

}  // namespace
