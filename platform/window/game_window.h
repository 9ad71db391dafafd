#pragma once
// Window mode: the window, the renderer drawing the engine's scenes into it, and SDL's mouse,
// touch and keys feeding the engine's input. Run() is the frame loop: events, one engine frame
// with the real time that passed, the picture shown letterboxed, paced to the frame rate.
//
// - Drawing: the scenes (SceneRenderer) and the interface (UiPainter: the canvases of the
//   interface installed on the engine, and texts in the world).
// - Size: the game renders at renderHeight pixels high (default: the letterboxed area's pixel
//   height) and 9:16; Screen's size is that resolution, and pointer positions arrive in it.
//   A resolution the game requests (Screen::RequestResolution) becomes the render resolution
//   from then on; the display mode is never changed, and a request never takes the window full
//   screen: only the player does, with F11 or Alt+Enter (on the desktop's own mode, and back).
// - Away: while the window has no focus or is minimised, no frame runs (game time and sound
//   hold, the last picture stays); the store is flushed as the pause begins. The pause key (P,
//   or Pause) holds the game the same way until it is pressed again; the title says so.
// - Game controllers: opened as they are plugged in, read by the input as a pointer (see
//   SdlInput), their motors playing the haptics.
// - Icon: the window shows the game's icon from the content (icons/upfloat-64.png).
// - Sound device: an output unplugged or plugged in is reported to the sound device, which
//   opens the default output again (SdlAudioDevice).
// - Close: the window's close ends Run() with success.
// - Developer overlay (developer mode only): F1 shows it over the picture; the pointer over it
//   is its own.
// - Pictures: the game's requests (ScreenCapture::Request) are written into
//   ScreenCapture::Folder() after the frame that asked; a screenshot file in the options is
//   written after the last frame, and the run uses fixed 1/60 s frames so the picture repeats;
//   a series of pictures (pictureAfter) is written after the frames it names.
// - Errors: a GL error ends the run with one line and a failure.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/window/internal/focus_pause.h"
#include "platform/window/internal/letterbox.h"
#include "platform/window/window.h"

class GlRenderer;
class SceneRenderer;
class Input;
class SdlInput;
class UiPainter;
class DevOverlay;
class Gamepads;
struct DevOverlayHooks;
union SDL_Event;

struct WindowRunOptions {
    /// Stop after this many frames (0: until the window closes or stop() says so).
    long long frames = 0;
    /// Written after frame `frames` (at least 1), then the run ends.
    std::optional<std::filesystem::path> screenshot;
    /// Frames of a fixed 1/60 s, run as fast as they are drawn, so a series of pictures repeats
    /// (a screenshot file implies it).
    bool fixedFrames = false;
    /// Asked after each frame with its number (from 1): a path returned is written with that
    /// frame's picture; one that cannot be written fails the run.
    std::function<std::optional<std::filesystem::path>(long long frame)> pictureAfter;
    /// Asked once a frame; true ends the run (a signal).
    std::function<bool()> stop;
    /// When set, the real delta each frame runs for in place of the time measured (a replay's
    /// recorded frame times); asked once per frame that runs.
    std::function<float()> frameDelta;
};

/// What one turn of the frame loop came to.
enum class WindowStep {
    Ran,       ///< a frame ran and was shown
    Paused,    ///< the player is away: no frame ran, the last picture was shown again
    Finished,  ///< the window closed, stop() said so, or the last frame (options.frames) ran
    Failed,    ///< error is set to one line
};

class GameWindow {
  public:
    /// Opens the window, the renderer and the input of engine (the engine's one input: the
    /// engine must have none yet, and nothing else may make one while the window lives). Make it
    /// before other work is attached to the engine's Input phase, and let it die before the
    /// engine. On failure returns null with error set to one line.
    static std::unique_ptr<GameWindow> Open(Engine& engine, const WindowOptions& options, int renderHeight,
                                            std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// The frame loop; returns the number of frames it ran, or nothing after an error (error
    /// set to one line).
    std::optional<long long> Run(const WindowRunOptions& options, std::string& error);
    /// One turn of Run()'s loop, for a host that owns the loop (the browser calls it once per
    /// display frame): the events, then, unless the player is away, one engine frame with the
    /// real time since the last one, the pictures asked for and the frame shown. Run() adds
    /// only the pacing. Pass the same options every turn; options.frames counts the frames
    /// since the last Run() began (or since the window opened).
    WindowStep Step(const WindowRunOptions& options, std::string& error);
    /// Frames run since the last Run() began (or since the window opened).
    long long FramesRun() const { return framesRun; }

    /// Developer mode: makes the developer overlay (F1 shows and hides it) and times the physics
    /// steps for it. Call it before the physics is installed on the engine, so its stopwatch
    /// brackets the step. False with error when the overlay cannot be made.
    bool InstallDevOverlay(DevOverlayHooks hooks, std::string& error);
    /// The overlay, null outside developer mode.
    DevOverlay* Overlay() { return overlay.get(); }

    /// Handles one SDL event as the loop does (tests feed events through it).
    void HandleEvent(const SDL_Event& event);
    /// Follows the window's current size: letterbox, render resolution, Screen, input.
    void Resized();

    /// The engine's input, fed by this window's mouse, touches and keys; it lives as long as the
    /// window. The game reads it through Input::Current().
    Input& GetInput() { return *input; }
    SceneRenderer& Scenes() { return *sceneRenderer; }
    UiPainter& Painter() { return *painter; }
    GlRenderer& Renderer() { return *renderer; }
    Window& GetWindow() { return *window; }
    bool Paused() const { return pause.Paused(); }
    /// The player's own pause (the pause key), apart from the focus.
    bool HeldByPlayer() const { return pause.Held(); }
    const Gamepads& Pads() const { return *gamepads; }
    bool CloseRequested() const { return closeRequested; }
    const PixelRect& Box() const { return box; }

  private:
    explicit GameWindow(Engine& engine);
    void SetPaused(bool paused);
    // The window's own keys (full screen, pause); true when the key was one of them.
    bool HandleWindowKey(const SDL_Event& event);
    void ShowTitle();
    void Present();
    void SaveRequestedScreenshots();
    bool SaveScreenshot(const std::filesystem::path& path, std::string& error);

    Engine& engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<SceneRenderer> sceneRenderer;
    std::unique_ptr<UiPainter> painter;
    std::unique_ptr<DevOverlay> overlay;
    // Physics time of the frame so far, for the overlay.
    PhaseSlot physicsStart, physicsEnd;
    double physicsStarted = 0, physicsSeconds = 0;
    int physicsSteps = 0;
    float lastRealDelta = 0;
    long long framesRun = 0;
    bool steppedBefore = false;
    std::chrono::steady_clock::time_point lastFrameTime;
    std::unique_ptr<Input> input;
    SdlInput* sdlInput = nullptr;  // owned by input
    FocusPause pause;
    std::unique_ptr<Gamepads> gamepads;
    std::string title;
    PixelRect box;
    int renderHeight = 0;
    bool closeRequested = false;
    int requestedWidth = 0, requestedHeight = 0;  // a resolution the game asked for, or 0
};
