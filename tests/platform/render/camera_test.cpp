/*
 * Checks the camera's conversions between world, screen and clip space against points worked out
 * by hand on a 400 by 200 screen. Screen points have their origin at the bottom left, with z as
 * the distance along the view axis in world units. Make places a camera with a scale of 3, so a
 * conversion that let the scale in would miss the expected values.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct CameraTest : ::testing::Test {
    CameraTest() { Screen::SetSize(400, 200); }
    // The screen size is global state, so it must be put back or it would leak into later tests.
    ~CameraTest() override { Screen::ResetForTest(); }
    Engine engine;
    Camera& Make(bool orthographic, Vec3 position = {}, Quat rotation = {}) {
        SceneObject& o = engine.Scenes().Active().CreateObject("camera");
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetRotation(rotation);
        o.GetTransform().SetLocalScale({3, 3, 3});  // cameras ignore scale
        Camera& cam = o.Attach<Camera>();
        cam.SetOrthographic(orthographic);
        return cam;
    }
};

TEST_F(CameraTest, PerspectiveProjectsKnownPointsToKnownPixels) {
    Camera& cam = Make(false);
    cam.SetFieldOfView(90);  // the top edge is where y equals the distance
    // The screen's aspect is 2: the right edge is where x is twice the distance.
    ExpectNear(cam.WorldToScreen({0, 0, 10}), {200, 100, 10});
    ExpectNear(cam.WorldToScreen({20, 10, 10}), {400, 200, 10});
    ExpectNear(cam.WorldToScreen({-10, -5, 10}), {100, 50, 10});
    ExpectNear(cam.WorldToScreen({10, 5, -10}), {100, 50, -10});  // behind: mirrored
    cam.SetAspect(1);
    // The half width at distance 10 is now 10 instead of 20, so x = 10 lands on the right edge;
    // pixels still span the screen's full 400.
    ExpectNear(cam.WorldToScreen({10, 10, 10}), {400, 200, 10});
}

TEST_F(CameraTest, OrthographicProjectsKnownPointsToKnownPixels) {
    Camera& cam = Make(true, {1, 2, -5});
    // The size is half the view's height: 5 up and, at aspect 2, 10 sideways. From the camera at
    // (1, 2) the top right corner is (11, 7) at any depth.
    cam.SetOrthographicSize(5);
    ExpectNear(cam.WorldToScreen({1, 2, 0}), {200, 100, 5});
    ExpectNear(cam.WorldToScreen({11, 7, 100}), {400, 200, 105});
    ExpectNear(cam.WorldToScreen({-9, -3, 3}), {0, 0, 8});
}

TEST_F(CameraTest, ScreenAndWorldRoundTripFromAPlacedCamera) {
    const Vec3 screenPoints[] = {{200, 100, 10}, {0, 0, 1}, {400, 200, 50}, {37, 150, 0.5f}, {300, 20, 900}};
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Camera& cam = Make(orthographic, {3, -4, 7}, Quat::Euler(20, 130, -15));
        for (Vec3 s : screenPoints) {
            Vec3 world = cam.ScreenToWorldPoint(s);
            ExpectNear(cam.WorldToScreen(world), s, 2e-2f);
            // The clip-space matrix agrees with the pixel conversion.
            Vec3 ndc = cam.ViewProjectionMatrix().ProjectPoint(world);
            // Clip space runs from -1 to 1 over 400 by 200 pixels: ndc.x = 0.5 gives (0.5 + 1) *
            // 200 = 300.
            EXPECT_NEAR((ndc.x + 1) * 200, s.x, 2e-2f);
            EXPECT_NEAR((ndc.y + 1) * 100, s.y, 2e-2f);
        }
    }
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndPassThroughTheScreenPoint) {
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Quat turn = Quat::Euler(-30, 45, 10);
        Camera& cam = Make(orthographic, {5, 1, -2}, turn);
        cam.SetNearClipPlane(0.5f);
        for (Vec3 s : {Vec3{200, 100, 0}, Vec3{10, 190, 0}, Vec3{399, 1, 0}}) {
            Ray ray = cam.RayAtScreen(s);
            EXPECT_NEAR(ray.direction.Length(), 1, 1e-5);
            // The screen point's own z of 0 plays no part: the ray starts at the near distance,
            // 0.5.
            ExpectNear(cam.WorldToScreen(ray.origin), {s.x, s.y, 0.5f}, 2e-2f);
            Vec3 far = ray.GetPoint(40);
            Vec3 onScreen = cam.WorldToScreen(far);
            EXPECT_NEAR(onScreen.x, s.x, 2e-2f);
            EXPECT_NEAR(onScreen.y, s.y, 2e-2f);
            if (orthographic) ExpectNear(ray.direction, turn * Vec3::Forward(), 1e-4f);
        }
        // Through the centre the ray is the view axis.
        ExpectNear(cam.RayAtScreen({200, 100, 0}).direction, turn * Vec3::Forward(), 1e-4f);
    }
}

TEST_F(CameraTest, ViewMatrixIsTheInverseOfTheUnscaledPlacement) {
    Camera& cam = Make(false, {3, -4, 7}, Quat::Euler(20, 130, -15));
    const Transform& t = cam.GetTransform();
    ExpectNear(cam.ViewMatrix().PointToWorld(t.Position()), {0, 0, 0});
    // With the scale of 3 left in, this would come out as 4 / 3 instead of 4.
    ExpectNear(cam.ViewMatrix().PointToWorld(t.Position() + t.Forward() * 4), {0, 0, 4});
    ExpectNear(cam.ViewMatrix().PointToWorld(t.Position() + t.Up()), {0, 1, 0});
}

TEST_F(CameraTest, AViewWithNoVolumeGivesTheForwardAxis) {
    Camera& cam = Make(false, {1, 1, 1}, Quat::Euler(0, 90, 0));
    // With near and far equal the view has no depth to unproject through. The ray then falls back
    // to the camera's position and forward axis, even for a pixel away from the centre; a turn of
    // 90 degrees about y makes forward +x.
    cam.SetNearClipPlane(5);
    cam.SetFarClipPlane(5);
    Ray ray = cam.RayAtScreen({10, 10, 0});
    ExpectNear(ray.origin, {1, 1, 1});
    ExpectNear(ray.direction, {1, 0, 0});
}

}  // namespace
