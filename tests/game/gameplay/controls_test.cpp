/*
 * Checks how scripted mouse and touch input turns into the Controls flags, swipe events and
 * pointer queries. Gestures are queued on the script first and play out as the engine steps, so
 * the expected flags can be listed frame by frame. The query tests add a physics world, a camera
 * and two boxes, and convert world points to window pixels to aim the pointer.
 */
#include "game/gameplay/controls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/util/screen_utils.h"
#include "platform/device/screen.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "support/game_scenario.h"

namespace {

// Scripted positions count y down from the top of the window, TouchPosition counts it up from the
// bottom: 900 in the script is 1920 - 900 = 1020 there.
constexpr int kHeight = 1920;

class ControlsTest : public GameScenario {
  protected:
    ControlsTest() {
        Screen::SetSize(1080, kHeight);
        controls = &Active().CreateObject("Controls").Attach<Controls>();
    }
    // The screen size is held outside the fixture, so it is put back before another test runs.
    ~ControlsTest() override { Screen::ResetForTest(); }

    /// The flags after one more frame, as "down up dragging" of 0 and 1.
    std::string Frame() {
        engine->RunFrames(1);
        // The empty std::string comes first so that + joins text; two string literals cannot be
        // added.
        return std::string() + (controls->TouchDown ? "1" : "0") + (controls->TouchUp ? "1" : "0") +
               (controls->IsDragging ? "1" : "0");
    }
    std::vector<std::string> Frames(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(Frame());
        return out;
    }

    Controls* controls = nullptr;
};

using Flags = std::vector<std::string>;

// The press lands on frame 1, the move on frame 3 and the release on frame 4, where dragging ends
// together with TouchUp.
TEST_F(ControlsTest, OnALinuxDesktopTheMouseSteers) {
    script->Press(500, 900).WaitFrames(2).MoveTo(600, 900).WaitFrames(1).Release();
    EXPECT_EQ(Frames(4), (Flags{"101", "001", "001", "010"}));
    EXPECT_EQ(Frame(), "000");
    EXPECT_FLOAT_EQ(Controls::TouchPosition().x, 600);
    EXPECT_FLOAT_EQ(Controls::TouchPosition().y, kHeight - 900);  // from the bottom of the screen
}

TEST_F(ControlsTest, OnAPhoneTheFirstTouchSteersAndDraggingOutlivesTheReleaseByAFrame) {
    for (PlatformKind phone : {PlatformKind::Android, PlatformKind::Ios}) {
        SCOPED_TRACE(PlatformInfo::Name(phone));
        PlatformInfo::SetForTest(phone);
        EXPECT_FLOAT_EQ(Controls::TouchPosition().x, 0);
        script->TouchDown(1, 100, 200).WaitFrames(1).TouchDown(2, 700, 200).WaitFrames(1).TouchUp(2);
        script->WaitFrames(1).TouchUp(1);
        // The second finger's release is not the first's: no TouchUp until finger 1 lifts.
        EXPECT_EQ(Frames(5), (Flags{"101", "001", "001", "011", "000"}));
        // With no finger down x reads 0, unlike the mouse, which keeps its last place after the
        // release.
        EXPECT_FLOAT_EQ(Controls::TouchPosition().x, 0);

        // A cancelled touch never reports a release; dragging ends with the touches.
        script->TouchDown(3, 50, 60).WaitFrames(1).TouchCancel(3);
        // The cancel arrives on frame 2, where dragging is still on; frame 3 clears it.
        EXPECT_EQ(Frames(3), (Flags{"101", "001", "000"}));
    }
}

TEST_F(ControlsTest, WhileInputIsLockedAReleaseIsNeverReportedAndDraggingKeepsItsValue) {
    script->Press(10, 10).WaitFrames(1).Release();
    EXPECT_EQ(Frame(), "101");
    // The release falls on the first locked frame and is missed, while TouchDown is held at 1.
    // After unlocking, TouchDown clears but dragging stays on, although the button is already up.
    controls->InputLocked = true;
    EXPECT_EQ(Frames(3), (Flags{"101", "101", "101"}));
    controls->InputLocked = false;
    EXPECT_EQ(Frame(), "001");
}

TEST_F(ControlsTest, SwipesTakeTheirDirectionWithin30DegreesOfAnAxisAndDiagonalsKeepThePreviousOne) {
    std::vector<std::string> heard;
    // An entry reads "direction dx,dy", with the direction as its enum number: 0 left, 1 up, 2
    // right, 3 down.
    controls->onSwipe.Add([&](const Swipe& s) {
        heard.push_back(std::to_string(static_cast<int>(s.Direction)) + " " +
                        std::to_string(int(s.end.x - s.start.x)) + "," +
                        std::to_string(int(s.end.y - s.start.y)));
    });
    struct Case {
        float dx, dy;  // on the screen, y up
        std::optional<std::string> heard;
    };
    // The order matters, since a diagonal repeats the direction before it: {-40, 40} reports 2
    // because {80, -20} came just before. {20, 80} is about 14 degrees off the vertical, so it
    // counts as up.
    const Case cases[] = {
        {0, 0, std::nullopt},  // a tap
        {10, 10, "0 10,10"},   // 45 degrees: the first swipe's record still says LEFT
        {0, 80, "1 0,80"},     {20, 80, "1 20,80"},   {0, -80, "3 0,-80"},
        {-80, 20, "0 -80,20"}, {80, -20, "2 80,-20"}, {-40, 40, "2 -40,40"},  // diagonal: RIGHT kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        heard.clear();
        script->Press(500, 1000).WaitFrames(1).MoveTo(500 + c.dx, 1000 - c.dy).Release().WaitFrames(1);
        engine->RunFrames(3);
        if (c.heard) {
            EXPECT_EQ(heard, std::vector<std::string>{*c.heard});
        } else {
            EXPECT_TRUE(heard.empty());
        }
    }
    controls->ClearOnSwipeListeners();
    script->Press(500, 1000).WaitFrames(1).MoveTo(500, 800).Release();
    // The swipe is only queued so far; this drops what the last case left, so the check sees the
    // new swipe alone.
    heard.clear();
    engine->RunFrames(3);
    EXPECT_TRUE(heard.empty());
}

class ControlsQueryTest : public ControlsTest {
  protected:
    // The boxes are one unit wide, so target covers 1.5 to 2.5 on x and y and other covers -2.5 to
    // -1.5. That leaves (0, 4) free as a place with nothing under the pointer.
    ControlsQueryTest() {
        SceneObject& cam = Active().CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 0, -10});
        Camera& camera = cam.Attach<Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(5);
        cam.Attach<ScreenUtils>();
        target = &Box("Target", {2, 2, 0});
        other = &Box("Other", {-2, -2, 0});
    }
    SceneObject& Box(const char* name, Vec3 at) {
        SceneObject& o = Active().CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.Attach<BoxCollider>(Vec3{1, 1, 1});
        return o;
    }
    /// The window pixel over a world point.
    Vec2 Over(Vec3 world) {
        const Vec3 s = ScreenUtils::MainCamera->WorldToScreen(world);
        return {s.x, kHeight - s.y};
    }

    // Initialised after the base constructors and before this class's constructor body, so the
    // world is in place when the boxes attach their colliders.
    std::unique_ptr<PhysicsWorld> world = InstallPhysics(*engine);
    SceneObject* target = nullptr;
    SceneObject* other = nullptr;
};

TEST_F(ControlsQueryTest, PointerQueriesAnswerOnlyWhilePressingAndFindTheObjectUnderThePointer) {
    const Vec2 overTarget = Over({2, 2, 0});
    script->MoveTo(overTarget.x, overTarget.y);
    engine->RunFrames(1);
    EXPECT_FALSE(controls->IsObjectClicked(*target, false));  // no press
    EXPECT_EQ(controls->Raycast3D(), nullptr);

    const Vec2 empty = Over({0, 4, 0});
    // The pointer leaves the target one frame after the press and stays held for five more, which
    // gives the second half a drag over nothing.
    script->Press(overTarget.x, overTarget.y).WaitFrames(1).MoveTo(empty.x, empty.y).WaitFrames(5).Release();
    engine->RunFrames(1);
    EXPECT_TRUE(controls->IsObjectClicked(*target, true));
    // Touching follows the latest IsObjectClicked call, so it is read right after the query it
    // belongs to.
    EXPECT_TRUE(controls->Touching());
    EXPECT_FALSE(controls->IsObjectClicked(*other, false));
    EXPECT_FALSE(controls->Touching());
    EXPECT_EQ(controls->Raycast3D(), target);
    EXPECT_TRUE(controls->Is3DObjectClicked(*target));
    EXPECT_FALSE(controls->Is3DObjectClicked(*other));
    EXPECT_TRUE(controls->IsAny3DObjectClicked());

    engine->RunFrames(1);  // still dragging, now over nothing
    ASSERT_TRUE(controls->IsDragging);
    EXPECT_FALSE(controls->IsAny3DObjectClicked());
    EXPECT_FALSE(controls->IsObjectClicked(*target, false));
    // Raycast takes a world point, not the pointer: it finds the other box while the pointer is
    // over empty space.
    EXPECT_FALSE(controls->Raycast({0, 4}));
    EXPECT_TRUE(controls->Raycast({-2, -2}));
}

TEST_F(ControlsQueryTest, OnAPhoneASecondFingerOverTheObjectCounts) {
    PlatformInfo::SetForTest(PlatformKind::Android);
    const Vec2 overTarget = Over({2, 2, 0});
    const Vec2 overOther = Over({-2, -2, 0});
    script->TouchDown(1, overOther.x, overOther.y).WaitFrames(1).TouchDown(2, overTarget.x, overTarget.y);
    engine->RunFrames(1);
    // Finger 2 lands on the next frame; so far finger 1 alone is down, over the other box.
    EXPECT_FALSE(controls->IsObjectClicked(*target, false));
    engine->RunFrames(1);
    EXPECT_TRUE(controls->IsObjectClicked(*target, false));
    EXPECT_FALSE(controls->Touching());  // the first finger is over the other box
}

}  // namespace
