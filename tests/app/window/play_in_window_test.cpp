// The game set up as the executable sets it up, in a window on SDL's offscreen driver, played
// through SDL's own event queue and the window's frame loop: a press on the start area begins
// the level, a drag steers the character, Escape reaches the game as the back key.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/game_session.h"
#include "content/level_schema.h"
#include "game/core/g_mgr.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/player_controller.h"
#include "game/services/analytics_mgr.h"
#include "game/services/developer_tools.h"
#include "platform/audio/audio_system.h"
#include "platform/device/analytics.h"
#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/device/screen_capture.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_recording.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/window/game_window.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"

namespace {

// Whether the game code of this frame saw the back key (read as the dialogs read it).
struct BackProbe : Component {
    bool* seen;
    explicit BackProbe(bool* s) : seen(s) {}
    void OnFrame() override {
        if (Input::Current().BackPressed()) *seen = true;
    }
};

void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushMouse(Uint32 type, Vec2 at, SDL_Window* window) {
    SDL_Event e{};
    e.type = type;
    const Uint32 id = SDL_GetWindowID(window);
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = id;
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
    }
    Push(e);
}

void PushKey(Uint32 type, SDL_Keycode key, SDL_Window* window) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(e);
}

struct PlayInWindow : ::testing::Test {
    /// Where the window's input is recorded to, when set before SetUp.
    std::optional<std::filesystem::path> record;
    /// Whether the autoplay plays, when set before SetUp.
    bool autoplay = false;

    void SetUp() override {
        UPFLOAT_REQUIRE_GL();
        DebugLog::SetEchoToStderr(false);
        DeveloperTools::DebugMode = false;
        Analytics::ResetForTest();
        ASSERT_TRUE(InstallCourseFrom(LevelsFolder()));
        store = std::make_unique<ScopedPlayerStore>();
        SessionOptions options;
        // Exactly 9:16, so window units are the game's pixels.
        options.window = {"test", {180, 320}, false, true};
        options.dataDir = data.Path();
        options.record = record;
        options.autoplay = autoplay;
        std::string error;
        session = GameSession::Start(options, error);
        ASSERT_TRUE(session) << error;
        engine = &session->GetEngine();
        window = session->Window();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(Screen::Width(), 180);
        ASSERT_EQ(Screen::Height(), 320);
    }
    void TearDown() override {
        session.reset();
        engine = nullptr;
        store.reset();
        AnalyticsMgr::DataDirFlag.reset();
        ScreenCapture::SetFolder(std::nullopt);
        Analytics::ResetForTest();
        Screen::ResetForTest();
        DebugLog::SetEchoToStderr(true);
    }

    /// Runs the window's own loop (events from SDL's queue, then a frame) until done holds or
    /// frames ran; whether done holds.
    bool RunUntil(const std::function<bool()>& done, long long frames) {
        WindowRunOptions run;
        run.frames = frames;
        run.stop = done;
        std::string error;
        EXPECT_TRUE(window->Run(run, error)) << error;
        return done();
    }
    void RunFrames(long long frames) {
        RunUntil([] { return false; }, frames);
    }

    bool Started() const {
        for (const std::string& line : Analytics::RecentLines())
            if (line.find("\"status\":\"Start\"") != std::string::npos) return true;
        return false;
    }

    TempDir data;
    std::unique_ptr<ScopedPlayerStore> store;
    std::unique_ptr<GameSession> session;
    Engine* engine = nullptr;  // the session's
    GameWindow* window = nullptr;
};

TEST_F(PlayInWindow, APressOnTheStartAreaBeginsTheLevelADragSteersAndEscapeIsBack) {
    SDL_Window* native = window->GetWindow().Native();
    // Start-up reaches the main scene, and the level waits behind its start area once the
    // load's transition has gone from over it.
    SceneObject* area = nullptr;
    Vec2 press{};
    ASSERT_TRUE(RunUntil(
        [&] {
            area = engine->Scenes().Active().Find("DragToMove");
            if (area == nullptr || !area->LiveInTree() || PlayerController::Instance.Get() == nullptr)
                return false;
            const auto* rect = dynamic_cast<const RectTransform*>(&area->GetTransform());
            press = rect != nullptr ? rect->ScreenRect().Center() : Vec2{};
            const Graphic* hit = UiSystem::Current()->HitTest(press);
            return hit != nullptr && &hit->Object() == area;
        },
        3600))
        << "the start area never took a press";
    PlayerController& player = *PlayerController::Instance.Get();
    EXPECT_FALSE(player.MovementEnabled);
    EXPECT_FALSE(Started());

    // A press in the start area, held.
    PushMouse(SDL_MOUSEMOTION, press, native);
    PushMouse(SDL_MOUSEBUTTONDOWN, press, native);
    ASSERT_TRUE(RunUntil([&] { return player.MovementEnabled; }, 60)) << "the press never began the level";
    EXPECT_TRUE(Started()) << "no progression Start event";
    EXPECT_TRUE(GMgr::Instance.Get() != nullptr && GMgr::Instance.Get()->GameRunning);
    EXPECT_FALSE(area->LiveInTree()) << "the start area stays after the level began";

    // The same press dragged right, then left, a few pixels a frame, carries the character
    // that way (measured from where it stands with the mouse held still).
    RunFrames(3);
    auto drag = [&](float from, float by) {
        const float before = player.GetTransform().Position().x;
        for (int step = 1; step <= 12; ++step) {
            PushMouse(SDL_MOUSEMOTION, {from + by * static_cast<float>(step) / 12, press.y}, native);
            RunFrames(1);
        }
        // Frames run on real time: a quick frame may hold no physics step, and the steps
        // that come take the drag made meanwhile; wait for one (a few frames at most).
        RunUntil([&] { return std::abs(player.GetTransform().Position().x - before) > 0.2f; }, 120);
        return player.GetTransform().Position().x - before;
    };
    EXPECT_GT(drag(press.x, 48), 0.2f) << "a drag to the right did not steer right";
    EXPECT_LT(drag(press.x + 48, -96), -0.2f) << "a drag to the left did not steer left";
    PushMouse(SDL_MOUSEBUTTONUP, {press.x - 48, press.y}, native);
    RunFrames(1);

    // Escape is the back key, seen by the game's code in the frame it arrives.
    bool backSeen = false;
    engine->Scenes().Active().CreateObject("BackProbe").Attach<BackProbe>(&backSeen);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, native);
    PushKey(SDL_KEYUP, SDLK_ESCAPE, native);
    EXPECT_TRUE(RunUntil([&] { return backSeen; }, 3)) << "Escape never reached the game";
}

// A player with a game controller: A at the cursor (the middle of the screen at first) begins the
// level, the left stick steers, B is the back key.
TEST_F(PlayInWindow, AControllerBeginsTheLevelSteersAndGoesBack) {
    ASSERT_TRUE(RunUntil(
        [&] {
            SceneObject* area = engine->Scenes().Active().Find("DragToMove");
            if (area == nullptr || !area->LiveInTree() || PlayerController::Instance.Get() == nullptr)
                return false;
            const Graphic* hit =
                UiSystem::Current()->HitTest({Screen::Width() / 2.0f, Screen::Height() / 2.0f});
            return hit != nullptr && &hit->Object() == area;
        },
        3600))
        << "the start area never took a press at the middle";
    PlayerController& player = *PlayerController::Instance.Get();
    auto pad = [](Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = button;
        Push(e);
    };
    auto stick = [](float x) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        e.caxis.value = static_cast<Sint16>(x * 32767);
        Push(e);
    };
    pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([&] { return player.MovementEnabled; }, 60)) << "A never began the level";
    pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A);
    RunFrames(3);

    for (const float tilt : {1.0f, -1.0f}) {
        SCOPED_TRACE(tilt);
        const float before = player.GetTransform().Position().x;
        stick(tilt);
        EXPECT_TRUE(
            RunUntil([&] { return (player.GetTransform().Position().x - before) * tilt > 0.2f; }, 120))
            << "the stick did not steer";
        stick(0);
        RunFrames(2);
    }

    bool backSeen = false;
    engine->Scenes().Active().CreateObject("BackProbe").Attach<BackProbe>(&backSeen);
    pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B);
    pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(RunUntil([&] { return backSeen; }, 3)) << "B never reached the game as the back key";
}

struct AutoplayInWindow : PlayInWindow {
    AutoplayInWindow() { autoplay = true; }
};

// The autoplay plays a window through the window's own input: its hand begins the level, while
// the person's mouse and keys at the window still reach the window's source (kept alive and fed,
// a resize included) and are not heard by the game.
TEST_F(AutoplayInWindow, ItsHandPlaysThroughTheWindowsInputAndThePersonIsNotHeard) {
    EXPECT_EQ(Input::BoundTo(*engine), &window->GetInput());
    SDL_Window* native = window->GetWindow().Native();
    ASSERT_TRUE(RunUntil([&] { return session->Autoplay() != nullptr; }, 3600))
        << "no autoplay in the main scene";
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SDL_GetWindowID(native);
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.state = SDL_PRESSED;
    press.button.x = 5;
    press.button.y = 5;
    Push(press);
    PushKey(SDL_KEYDOWN, SDLK_SPACE, native);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.windowID = SDL_GetWindowID(native);
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    Push(resized);
    RunFrames(2);
    EXPECT_FALSE(Input::Current().MouseHeld(MouseButton::Right)) << "the person's press was heard";
    EXPECT_FALSE(Input::Current().KeyHeld(Key::Space)) << "the person's key was heard";
    EXPECT_TRUE(RunUntil([&] { return Started(); }, 3600)) << "the autoplay's hand never began the level";
}

TEST_F(PlayInWindow, ASecondInputForTheWindowsEngineIsRefused) {
    // The window's input is the engine's; one more would be read by the game and fed by nothing.
    EXPECT_EQ(&session->GetInput(), &window->GetInput());
    EXPECT_EQ(Input::BoundTo(*engine), &window->GetInput());
    std::string error;
    EXPECT_EQ(GameWindow::Open(*engine, {"second", {180, 320}, false, true}, 0, error), nullptr);
    EXPECT_NE(error.find("already has an input"), std::string::npos) << error;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({ Input second(*engine); }, "already has its input");
}

}  // namespace

// What a player did in the window, played again headless from its recording: the same frames at
// the window's own uneven frame times, so the character ends exactly where it was.
struct RecordInWindow : PlayInWindow {
    void SetUp() override {
        record = recordingDir.Path() / "window.replay";
        PlayInWindow::SetUp();
    }
    TempDir recordingDir;
};

TEST_F(RecordInWindow, ARunInTheWindowReplaysHeadlessToTheSameFrames) {
    if (testing::Test::IsSkipped()) return;
    SDL_Window* native = window->GetWindow().Native();
    ASSERT_TRUE(RunUntil(
        [&] { return PlayerController::Instance.Get() != nullptr && Time::RealTimePrecise() > 3; }, 3600));
    const Vec2 press{90, 230};
    PushMouse(SDL_MOUSEMOTION, press, native);
    PushMouse(SDL_MOUSEBUTTONDOWN, press, native);
    RunFrames(40);
    for (int step = 1; step <= 30; ++step) {
        PushMouse(SDL_MOUSEMOTION, {press.x + static_cast<float>(step % 15) * 4, press.y}, native);
        RunFrames(2);
    }
    PushMouse(SDL_MOUSEBUTTONUP, press, native);
    RunFrames(20);
    ASSERT_TRUE(GMgr::Instance.Get() != nullptr && GMgr::Instance.Get()->GameRunning)
        << "the level never began";
    const Vec3 where = PlayerController::Instance.Get()->GetTransform().Position();
    const int balloons = BalloonController::Instance.Get()->BalloonCount;
    const double gameTime = Time::GameTimePrecise();
    const long long frames = Time::FrameCount();
    session->FinishRecording();
    session.reset();
    store = std::make_unique<ScopedPlayerStore>();  // the fresh save the recorded run began on
    Screen::ResetForTest();

    std::string why;
    auto recording = InputRecording::Load(*record, why);
    ASSERT_TRUE(recording) << why;
    SessionOptions options;
    options.headless = true;
    options.dataDir = data.Path();
    options.replay = std::make_shared<const InputRecording>(std::move(*recording));
    std::string error;
    session = GameSession::Start(options, error);
    ASSERT_TRUE(session) << error;
    while (!session->Replay()->Finished()) session->RunHeadlessFrame();
    EXPECT_EQ(Time::FrameCount(), frames);
    EXPECT_EQ(Time::GameTimePrecise(), gameTime);
    ASSERT_NE(PlayerController::Instance.Get(), nullptr);
    const Vec3 replayed = PlayerController::Instance.Get()->GetTransform().Position();
    EXPECT_EQ(replayed.x, where.x);
    EXPECT_EQ(replayed.y, where.y);
    EXPECT_EQ(replayed.z, where.z);
    EXPECT_EQ(BalloonController::Instance.Get()->BalloonCount, balloons);
}
