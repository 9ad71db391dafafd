// The window on SDL's offscreen driver: pausing while away, closing, pointer positions in the
// game's pixels, and pictures.

#include "platform/window/game_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "platform/audio/audio_system.h"
#include "platform/device/screen.h"
#include "platform/device/screen_capture.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/store/memory_store.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/window/dev_overlay.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"

namespace {

// A memory store that counts its flushes.
struct CountingStore : KeyValueStore {
    // Points at a counter in the fixture, because the store itself is handed over to PlayerStore.
    // The counter must outlive the store.
    int* flushes;
    MemoryStore inner;
    explicit CountingStore(int* f) : flushes(f) {}
    int32_t ReadInt(std::string_view k, int32_t d) override { return inner.ReadInt(k, d); }
    bool WriteInt(std::string_view k, int32_t v) override { return inner.WriteInt(k, v); }
    float ReadFloat(std::string_view k, float d) override { return inner.ReadFloat(k, d); }
    bool WriteFloat(std::string_view k, float v) override { return inner.WriteFloat(k, v); }
    std::string ReadText(std::string_view k, std::string_view d) override { return inner.ReadText(k, d); }
    bool WriteText(std::string_view k, std::string_view v) override { return inner.WriteText(k, v); }
    bool Has(std::string_view k) override { return inner.Has(k); }
    bool Erase(std::string_view k) override { return inner.Erase(k); }
    bool EraseAll() override { return inner.EraseAll(); }
    bool Flush() override {
        // Only counts and reports success. The inner store is not flushed, so a test reads the
        // number of flushes and nothing else.
        ++*flushes;
        return true;
    }
};

// A silent device that writes down what the window tells it. Pauses go to a vector of the fixture,
// and output changes stay in the device, where a test has to fetch them.
struct PauseRecordingDevice : SilentAudioDevice {
    std::vector<bool>* record;
    std::vector<int64_t> outputs;  // removed ids, -1 for an arrival
    explicit PauseRecordingDevice(std::vector<bool>* r) : record(r) {}
    void SetPaused(bool paused) override { record->push_back(paused); }
    // The 32-bit id is widened to 64 bits, so no real id can be mistaken for the -1 that marks an
    // arrival.
    void NoteOutputRemoved(uint32_t id) override { outputs.push_back(id); }
    void NoteOutputAdded() override { outputs.push_back(-1); }
};

SDL_Event WindowEvent(Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

// The zeroed event leaves repeat at 0, which makes this a fresh press. A test that wants a held
// key copies the event and sets repeat itself.
SDL_Event KeyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event PadButton(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Opens a real GameWindow of 180 x 320 over a recording store and sound device. Tests feed it SDL
// events by hand through HandleEvent and then read the window, the input or the recorded calls.
struct GameWindowTest : ::testing::Test {
    void SetUp() override {
        UPFLOAT_REQUIRE_GL();
        // The store and the sound device go in before the engine and the window are made, so
        // flushes and pauses are recorded from the start.
        PlayerStore::Install(std::make_unique<CountingStore>(&flushes));
        AudioSystem::Install(std::make_unique<PauseRecordingDevice>(&audioPauses));
        engine = std::make_unique<Engine>();
        std::string error;
        window = GameWindow::Open(*engine, {"test", {180, 320}, false, true}, 0, error);
        ASSERT_TRUE(window) << error;
    }
    void TearDown() override {
        // The window was opened on a reference to the engine, so it goes first. The sound device
        // and the store follow while the counters they point at still exist. Resetting an empty
        // pointer does nothing, so this also works when opening the window failed.
        window.reset();
        engine.reset();
        AudioSystem::Shutdown();
        PlayerStore::Install(nullptr);
        Screen::ResetForTest();
    }
    int flushes = 0;
    std::vector<bool> audioPauses;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GameWindow> window;
};

TEST_F(GameWindowTest, AwayPausesSoundAndGameTimeAndFlushesTheStoreOnce) {
    WindowRunOptions run;
    run.frames = 3;
    std::string error;
    ASSERT_EQ(window->Run(run, error), 3) << error;
    const double before = Time::GameTimePrecise();
    window->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // Minimizing a window brings several events for one departure. The second one must add neither
    // a flush nor a pause, hence one flush and a single true below.
    window->HandleEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(window->Paused());
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(audioPauses, std::vector<bool>{true});
    // While away no frame runs: a bounded run ends on its stop signal with nothing run.
    int asked = 0;
    // False for the first three calls and true from the fourth. The limit of 3 frames is still set
    // but can't be reached while paused, so this signal is what ends the run.
    run.stop = [&] { return ++asked > 3; };
    ASSERT_EQ(window->Run(run, error), 0) << error;
    EXPECT_EQ(Time::GameTimePrecise(), before);
    window->HandleEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    window->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(window->Paused());
    // Two returning events also add just one entry, so the device sees one pause and one matching
    // resume.
    EXPECT_EQ(audioPauses, (std::vector<bool>{true, false}));
}

// The browser owns the loop and calls Step once per display frame.
TEST_F(GameWindowTest, StepRunsOneTurnOfTheLoopAtATime) {
    WindowRunOptions run;
    run.frames = 3;
    std::string error;
    EXPECT_EQ(window->Step(run, error), WindowStep::Ran);
    EXPECT_EQ(window->Step(run, error), WindowStep::Ran);
    EXPECT_EQ(window->FramesRun(), 2);
    const double before = Time::GameTimePrecise();
    window->HandleEvent(WindowEvent(SDL_WINDOWEVENT_HIDDEN));
    // A paused turn does not use up the limit of 3 frames. Two frames ran before it, one more runs
    // after the window is shown, and only the step after that reports Finished, without running a
    // frame.
    EXPECT_EQ(window->Step(run, error), WindowStep::Paused);
    EXPECT_EQ(window->FramesRun(), 2);
    EXPECT_EQ(Time::GameTimePrecise(), before);
    EXPECT_EQ(flushes, 1);
    window->HandleEvent(WindowEvent(SDL_WINDOWEVENT_SHOWN));
    EXPECT_EQ(window->Step(run, error), WindowStep::Ran);
    EXPECT_EQ(window->Step(run, error), WindowStep::Finished);
    EXPECT_EQ(window->FramesRun(), 3);
    EXPECT_EQ(error, "");
    // A Run afterwards counts its own frames.
    run.frames = 2;
    EXPECT_EQ(window->Run(run, error), 2) << error;
    window->HandleEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    run.frames = 0;
    EXPECT_EQ(window->Step(run, error), WindowStep::Finished);
}

TEST_F(GameWindowTest, ClosingTheWindowEndsTheRunCleanly) {
    // The close arrives before Run is called, so the run has to notice it before its first frame.
    // Closing is a normal end and leaves the error empty.
    window->HandleEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    WindowRunOptions run;
    std::string error;
    EXPECT_EQ(window->Run(run, error), 0);
    EXPECT_EQ(error, "");
}

TEST_F(GameWindowTest, PointerPositionsAreTheGamesPixelsInsideTheLetterbox) {
    // Landscape: bars either side of the game.
    SDL_SetWindowSize(window->GetWindow().Native(), 640, 320);
    // The size was changed on the SDL window directly, so the test tells the game window itself to
    // work out its box and screen again.
    window->Resized();
    const PixelRect box = window->Box();
    ASSERT_EQ(box.height, 320);
    ASSERT_EQ(Screen::Height(), 320);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    // A quarter of the way into the box, not the window. With a centred box 180 wide, the bar is
    // (640 - 180) / 2 = 230 pixels, the press lands at 275 and the game should see 45.
    e.button.x = box.x + box.width / 4;
    e.button.y = 80;
    window->HandleEvent(e);
    // Input takes up the event when a frame runs, so the position and the press are read after
    // one.
    engine->RunFrame(1.0f / 60);
    const Vec2 p = Input::Current().MousePosition();
    EXPECT_NEAR(p.x, Screen::Width() / 4.0f, 1.0f);
    // The box and the game's screen are both 320 high, so a vertical window pixel is a game pixel
    // and 80 stays 80.
    EXPECT_NEAR(p.y, 80, 1.0f);
    EXPECT_TRUE(Input::Current().MouseWentDown());
}

TEST_F(GameWindowTest, ScreenshotsAreWrittenAfterTheLastFrameAndWhenTheGameAsks) {
    TempDir dir;
    WindowRunOptions run;
    run.frames = 2;
    run.screenshot = dir.Path() / "shot.png";
    std::string error;
    ASSERT_EQ(window->Run(run, error), 2) << error;
    // This overload of file_size throws when the file is missing, so the line fails both for no
    // picture and for an empty one.
    EXPECT_GT(std::filesystem::file_size(*run.screenshot), 0u);

    // Starting from fresh options drops the screenshot path, so the second run writes only the
    // picture the game asked for.
    run = {};
    run.frames = 1;
    ScreenCapture::SetFolder(dir.Path() / "screenshots");
    ScreenCapture::Request("asked.png");
    ASSERT_EQ(window->Run(run, error), 1) << error;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "screenshots" / "asked.png"));
    EXPECT_TRUE(ScreenCapture::Taken("asked.png"));
    EXPECT_TRUE(ScreenCapture::TakeRequests().empty()) << "a request is written once";
    // The folder is set through a static call and TearDown does not restore it, so the test unsets
    // it for those that follow.
    ScreenCapture::SetFolder(std::nullopt);
}

TEST_F(GameWindowTest, AResolutionRequestSetsTheRenderResolutionAndLeavesTheWindowAlone) {
    const Vec2 windowSize = window->GetWindow().Size();
    Screen::RequestResolution(120, 213, true);
    EXPECT_EQ(window->Renderer().Width(), 120);
    EXPECT_EQ(window->Renderer().Height(), 213);
    EXPECT_EQ(Screen::Width(), 120);
    EXPECT_EQ(Screen::Height(), 213);
    EXPECT_EQ(window->GetWindow().Size().x, windowSize.x);
    EXPECT_EQ(window->GetWindow().Size().y, windowSize.y);
    // SDL's desktop full screen flag contains this same bit, so the mask rules out both kinds of
    // full screen.
    EXPECT_EQ(SDL_GetWindowFlags(window->GetWindow().Native()) & SDL_WINDOW_FULLSCREEN, 0u);
    // A resize keeps the requested resolution.
    window->Resized();
    EXPECT_EQ(Screen::Width(), 120);
}

// A plain key press with no modifier. Input's Key type is still reachable as Key::Enter further
// down, because a name before :: is looked up among types and namespaces, not functions.
SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

// SDL_Event is a union, so only the member that belongs to the type is filled in. Anything but a
// motion is treated as the left button, and it counts as released unless the type is
// SDL_MOUSEBUTTONDOWN.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

TEST_F(GameWindowTest, TheDeveloperOverlayShowsOnF1AndTakesThePointerOnlyOverItself) {
    // Four times the opening size each way, which leaves room for a point over the overlay at (30,
    // 30) and one far from it at (600, 1200).
    SDL_SetWindowSize(window->GetWindow().Native(), 720, 1280);
    window->Resized();
    WindowRunOptions run;
    run.frames = 1;
    std::string error;
    // Outside developer mode there is none, and F1 is just a key.
    window->HandleEvent(Key(SDLK_F1));
    EXPECT_EQ(window->Overlay(), nullptr);

    ASSERT_TRUE(window->InstallDevOverlay({}, error)) << error;
    DevOverlay& overlay = *window->Overlay();
    ASSERT_FALSE(overlay.Visible());
    ASSERT_EQ(window->Run(run, error), 1) << error;
    EXPECT_EQ(overlay.LastDrawCalls(), 0) << "drawn while hidden";
    // Hidden, it leaves a press over its corner to the game.
    window->HandleEvent(Mouse(SDL_MOUSEMOTION, 30, 30));
    window->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 30, 30));
    engine->RunFrame(1.0f / 60);
    EXPECT_TRUE(Input::Current().MouseWentDown());
    // Releases the button, so that the later press over the overlay is a new one and not the tail
    // of this.
    window->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 30, 30));

    window->HandleEvent(Key(SDLK_F1));
    ASSERT_TRUE(overlay.Visible());
    // A window that sizes itself to its contents shows from its second frame, and is known to
    // be under the pointer from the next.
    run.frames = 3;
    ASSERT_EQ(window->Run(run, error), 3) << error;
    EXPECT_GT(overlay.LastDrawCalls(), 0);
    // Over its window a press is the overlay's; far from it, the game's.
    window->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 30, 30));
    engine->RunFrame(1.0f / 60);
    EXPECT_FALSE(Input::Current().MouseWentDown()) << "the game saw a press on the overlay";
    window->HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 30, 30));
    ASSERT_EQ(window->Run(run, error), 3) << error;
    window->HandleEvent(Mouse(SDL_MOUSEMOTION, 600, 1200));
    // The overlay learns where the pointer is from the frames it runs. Without these the press
    // below could still be judged by the old position over its window.
    ASSERT_EQ(window->Run(run, error), 3) << error;
    window->HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 600, 1200));
    engine->RunFrame(1.0f / 60);
    EXPECT_TRUE(Input::Current().MouseWentDown());

    window->HandleEvent(Key(SDLK_F1));
    EXPECT_FALSE(overlay.Visible());
}

// F11 and Alt+Enter take the window full screen and back; the pause key holds the game until it
// is pressed again. The game sees none of these keys.
TEST_F(GameWindowTest, TheWindowsKeysToggleFullScreenAndThePlayersPause) {
    Window& native = window->GetWindow();
    // Both shortcuts go through the same steps. Each pass ends in a window again, which the ASSERT
    // at the top of the next pass relies on.
    for (const SDL_Event& key : {KeyDown(SDLK_F11), KeyDown(SDLK_RETURN, KMOD_LALT)}) {
        ASSERT_FALSE(native.FullScreen());
        window->HandleEvent(key);
        EXPECT_TRUE(native.FullScreen());
        // SDL reports a held key as further key-down events with repeat set. The copy differs from
        // the first press in that field alone.
        SDL_Event repeat = key;
        repeat.key.repeat = 1;
        window->HandleEvent(repeat);
        EXPECT_TRUE(native.FullScreen()) << "a held key toggles once";
        window->HandleEvent(key);
        EXPECT_FALSE(native.FullScreen());
    }
    engine->RunFrame(1.0f / 60);
    EXPECT_FALSE(Input::Current().KeyWentDown(Key::Enter)) << "Alt+Enter is the window's";

    window->HandleEvent(KeyDown(SDLK_p));
    EXPECT_TRUE(window->Paused());
    // Tells the player's own pause from being away. Paused is true for both, but only the player's
    // key ends this one.
    EXPECT_TRUE(window->HeldByPlayer());
    EXPECT_EQ(flushes, 1);
    // Coming back to the window does not end the player's own pause.
    window->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    window->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(window->Paused());
    const double before = Time::GameTimePrecise();
    WindowRunOptions run;
    int asked = 0;
    run.stop = [&] { return ++asked > 3; };
    std::string error;
    ASSERT_EQ(window->Run(run, error), 0) << error;
    EXPECT_EQ(Time::GameTimePrecise(), before);
    // The window is named "test" when it is opened. The hint is added to that name during the
    // player's pause, and the plain name must return afterwards.
    EXPECT_EQ(SDL_GetWindowTitle(native.Native()), std::string("test (paused: P to go on)"));
    // The pause was begun with P and is ended with the Pause key, so the two keys work one and the
    // same switch.
    window->HandleEvent(KeyDown(SDLK_PAUSE));
    EXPECT_FALSE(window->Paused());
    EXPECT_EQ(SDL_GetWindowTitle(native.Native()), std::string("test"));
    // Losing and regaining focus during the player's pause left no trace here: the sound stayed
    // paused throughout, with one pause and one resume in all.
    EXPECT_EQ(audioPauses, (std::vector<bool>{true, false}));
    engine->RunFrame(1.0f / 60);
    EXPECT_FALSE(Input::Current().KeyWentDown(Key::P));
}

// A controller reaches the game as the pointer and the back key.
TEST_F(GameWindowTest, AControllersPressAndBackReachTheGame) {
    window->HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_A, true));
    // Both buttons go down before a single frame, so the press and the back key have to arrive
    // together without one hiding the other.
    window->HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_B, true));
    engine->RunFrame(1.0f / 60);
    EXPECT_TRUE(Input::Current().MouseWentDown());
    // No position was ever sent, so the controller's pointer starts at the middle of the screen,
    // which is 90 for a width of 180.
    EXPECT_NEAR(Input::Current().MousePosition().x, Screen::Width() / 2.0f, 1.0f);
    EXPECT_TRUE(Input::Current().BackPressed());
    window->HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_A, false));
    engine->RunFrame(1.0f / 60);
    EXPECT_TRUE(Input::Current().MouseWentUp());
}

TEST_F(GameWindowTest, SoundOutputsComingAndGoingReachTheSoundDevice) {
    // The sound system hands out its device by the base type. The cast gets back to the recorded
    // list, and the ASSERT stops the test before a null pointer is used.
    auto* device = dynamic_cast<PauseRecordingDevice*>(&AudioSystem::Current().Device());
    ASSERT_NE(device, nullptr);
    // The braced list needs three tuples of one type, hence the u on each id, the last 0 included.
    for (const auto& [type, capture, which] : {std::tuple{SDL_AUDIODEVICEREMOVED, 0, 3u},
                                               std::tuple{SDL_AUDIODEVICEREMOVED, 1, 4u},  // a microphone
                                               std::tuple{SDL_AUDIODEVICEADDED, 0, 0u}}) {
        SDL_Event e{};
        e.type = type;
        e.adevice.iscapture = static_cast<Uint8>(capture);
        // SDL gives a device id here for a removal but only an index for an arrival, which is why
        // an arrival is recorded without a number of its own.
        e.adevice.which = which;
        window->HandleEvent(e);
    }
    // Output 3 leaving is passed on, the microphone with id 4 is not, and the arrival shows as -1,
    // in the order the events came.
    EXPECT_EQ(device->outputs, (std::vector<int64_t>{3, -1}));
}

}  // namespace
