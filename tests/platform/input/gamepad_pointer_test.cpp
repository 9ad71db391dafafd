// A game controller as the pointer the game reads: the stick's drag, the press button, the
// cursor.

#include "platform/input/internal/gamepad_pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = InputEvent::Kind;
const Vec2 SCREEN{800, 1422};

std::string Describe(const std::vector<InputEvent>& events) {
    std::string text;
    for (const InputEvent& e : events) {
        text += e.kind == Kind::MouseDown ? "down" : e.kind == Kind::MouseUp ? "up" : "move";
        text += "(" + std::to_string(static_cast<int>(e.position.x)) + "," +
                std::to_string(static_cast<int>(e.position.y)) + ") ";
    }
    return text;
}

std::vector<InputEvent> Advance(GamepadPointer& pad, float seconds) {
    std::vector<InputEvent> out;
    pad.Advance(seconds, SCREEN, out);
    return out;
}

TEST(GamepadPointer, TheStickPressesAtTheMiddleDragsWithItsTiltAndLetsGoAtRest) {
    GamepadPointer pad;
    pad.SetStick(0.2f, 0);  // inside the dead zone
    EXPECT_TRUE(Advance(pad, 0.1f).empty());
    pad.SetStick(1, 0);
    EXPECT_EQ(Describe(Advance(pad, 0.1f)), "move(400,711) down(400,711) ");
    // Full tilt: 0.8 screen widths a second.
    EXPECT_EQ(Describe(Advance(pad, 0.25f)), "move(560,711) ");
    pad.SetStick(-0.625f, 0);  // half the way past the dead zone, to the left
    EXPECT_EQ(Describe(Advance(pad, 0.25f)), "move(480,711) ");
    pad.SetStick(0, 0);
    EXPECT_EQ(Describe(Advance(pad, 0.1f)), "up(480,711) move(400,711) ") << "back to the cursor";
    EXPECT_FALSE(pad.Pressing());
}

TEST(GamepadPointer, ADragThatReachesTheEdgeLetsGoAndPressesAgainAtTheMiddle) {
    GamepadPointer pad;
    pad.SetStick(1, 0);
    Advance(pad, 0.1f);
    EXPECT_EQ(Describe(Advance(pad, 1.0f)), "move(799,711) up(799,711) ");
    // Never a release and a press in one go: the game would see the press end at once.
    EXPECT_EQ(Describe(Advance(pad, 0.1f)), "move(400,711) down(400,711) ");
}

TEST(GamepadPointer, ThePressButtonClicksAtTheCursorTheDpadAndTheMouseMoveIt) {
    GamepadPointer pad;
    pad.SetPress(true);
    EXPECT_EQ(Describe(Advance(pad, 0.1f)), "move(400,711) down(400,711) ");
    pad.SetPress(false);
    EXPECT_EQ(Describe(Advance(pad, 0.1f)), "up(400,711) ");
    pad.SetCursorDirection(0, 1);  // down, half a screen a second
    EXPECT_EQ(Describe(Advance(pad, 0.2f)), "move(400,853) ");
    pad.SetCursorDirection(0, 0);
    pad.FollowMouse({100, 200});
    pad.SetPress(true);
    EXPECT_EQ(Describe(Advance(pad, 0.1f)), "move(100,200) down(100,200) ");
    pad.FollowMouse({300, 300});  // a held press stays where it is
    EXPECT_EQ(pad.Cursor().x, 100);
    pad.Reset();  // unplugged while pressing
    EXPECT_EQ(Describe(Advance(pad, 0.1f)), "up(100,200) ");
}

}  // namespace
