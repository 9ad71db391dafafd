/*
 * Drives an Input through its SdlInput source with hand-built SDL events, so the mapping can be
 * checked without a device. Tests feed events, call Frame to start an input frame, and only then
 * query the Input, since several events may fall into one frame. The fixture sets a window of
 * 540x960 over 1080x1920 pixels: mouse coordinates double, while finger coordinates from 0 to 1
 * are multiplied by the full pixel size.
 */
#include "platform/input/sdl_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace {

SDL_Event MouseButtonEvent(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event MotionEvent(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// x and y are fractions of the window, not pixels. The default device 1 stands for a real touch
// screen; SDL_MOUSE_TOUCHID marks a finger that SDL made from a mouse.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

struct SdlInputTest : ::testing::Test {
    Input input;
    // Must stay below input: members are built in declaration order and this initialiser calls
    // into it.
    SdlInput& sdl = input.UseSource<SdlInput>();
    void SetUp() override { sdl.SetWindowSize({540, 960}, {1080, 1920}); }
    void Frame() { input.BeginFrame(0); }
};

TEST_F(SdlInputTest, MouseIsScaledToPixelsAndKeepsBothEdgesOfAQuickClick) {
    sdl.Feed(MotionEvent(10, 20));
    Frame();
    EXPECT_EQ(input.MousePosition(), Vec2(20, 40));
    // Press and release arrive with no frame between them, so both edges must be remembered
    // although the button ends up not held.
    sdl.Feed(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, 100, 200));
    sdl.Feed(MouseButtonEvent(SDL_MOUSEBUTTONUP, 101, 201));
    // The last event also decides the position: (5, 5) doubles to (10, 10) and replaces the click
    // at (101, 201).
    sdl.Feed(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT));
    Frame();
    EXPECT_TRUE(input.MouseWentDown());
    EXPECT_TRUE(input.MouseWentUp());
    EXPECT_FALSE(input.MouseHeld());
    EXPECT_TRUE(input.MouseHeld(MouseButton::Right));
    EXPECT_EQ(input.MousePosition(), Vec2(10, 10));
}

TEST_F(SdlInputTest, FingersAreScaledFromNormalisedToPixels) {
    sdl.Feed(FingerEvent(SDL_FINGERDOWN, 42, 0.5f, 0.25f));
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).id, 42);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(540, 480));
    // From (540, 480) to (1.0 * 1080, 0.5 * 1920) = (1080, 960), hence a delta of (540, 480).
    sdl.Feed(FingerEvent(SDL_FINGERMOTION, 42, 1.0f, 0.5f));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).delta, Vec2(540, 480));
    sdl.Feed(FingerEvent(SDL_FINGERUP, 42, 1.0f, 0.5f));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlInputTest, EventsSdlMakesUpFromTheOtherPointerAreDropped) {
    // A tap on a phone: SDL also sends a mouse click for it. Only the touch may steer.
    sdl.Feed(FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    // The same spot as the touch, in window units. If it were accepted, the mouse would read (540,
    // 960) instead of (0, 0).
    sdl.Feed(MotionEvent(270, 480, SDL_TOUCH_MOUSEID));
    sdl.Feed(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    // A click on a desktop that SDL also reports as a finger.
    sdl.Feed(FingerEvent(SDL_FINGERDOWN, 2, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
    Frame();
    EXPECT_EQ(input.TouchCount(), 1);
    EXPECT_FALSE(input.MouseWentDown());
    EXPECT_EQ(input.MousePosition(), Vec2(0, 0));
}

TEST_F(SdlInputTest, KeysMapEscapeAndPhoneBackToBackAndIgnoreRepeats) {
    sdl.Feed(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    sdl.Feed(KeyEvent(SDL_KEYDOWN, SDLK_y));
    Frame();
    EXPECT_TRUE(input.BackPressed());
    EXPECT_TRUE(input.KeyWentDown(Key::Y));
    sdl.Feed(KeyEvent(SDL_KEYDOWN, SDLK_y, 1));
    // Escape has to be up again here, so that the later BackPressed can only come from
    // SDLK_AC_BACK.
    sdl.Feed(KeyEvent(SDL_KEYUP, SDLK_ESCAPE));
    sdl.Feed(KeyEvent(SDL_KEYDOWN, SDLK_F13));
    Frame();
    EXPECT_FALSE(input.KeyWentDown(Key::Y));
    EXPECT_TRUE(input.KeyHeld(Key::Y));
    EXPECT_FALSE(input.KeyHeld(Key::Back));
    sdl.Feed(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK));
    sdl.Feed(KeyEvent(SDL_KEYDOWN, SDLK_7));
    sdl.Feed(KeyEvent(SDL_KEYDOWN, SDLK_F5));
    Frame();
    EXPECT_TRUE(input.BackPressed());
    EXPECT_TRUE(input.KeyWentDown(Key::Num7));
    EXPECT_TRUE(input.KeyWentDown(Key::F5));
}

TEST_F(SdlInputTest, WindowFocusLossReleasesWhatIsHeld) {
    sdl.Feed(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, 1, 1));
    Frame();
    // No button-up event is fed; the release seen below has to come from the focus loss itself.
    sdl.Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Frame();
    EXPECT_FALSE(input.HasFocus());
    EXPECT_TRUE(input.MouseWentUp());
    sdl.Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    sdl.Feed(WindowEvent(SDL_WINDOWEVENT_MOVED));
    Frame();
    EXPECT_TRUE(input.HasFocus());
}

}  // namespace
