#pragma once
// A run of the game: the engine and everything around it, owned here and set up in the order its
// frame needs: the engine, the window (unless headless), whose SDL events feed the engine's one
// input, or, headless, an input of the session's own; the autoplay's script, when asked for,
// takes the place of the input's source (the window's, polled and unheard); the
// content, the physics, the interface, the per-frame services, and the first scene loaded. The
// session ends in the reverse order: the scenes' objects first (their destroy hooks still find
// the interface, the physics and the input they used), then the interface, the physics, the
// input, the window, and the engine last. The executable and the window tests both start the
// game through Start, so the tests exercise the wiring a player gets.
//
// The process-wide services come first and are the caller's: the course (InstallCourseFrom), the
// player store and the sound device (the executable's RunServices); they outlive the session.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/screen_visit.h"
#include "game/autoplay/play_styles.h"
#include "platform/engine/engine.h"
#include "platform/event/event.h"
#include "platform/window/dev_overlay.h"
#include "platform/window/window.h"

class AutoplayRunner;
class Engine;
class GameWindow;
class Input;
class InputRecorder;
class InputReplay;
class InputScript;
struct InputRecording;
class PhysicsWorld;
class UiSystem;

struct SessionOptions {
    /// No window and no SDL video: fixed 1/60 s frames run by the caller.
    bool headless = false;
    /// When the window cannot be made, go on headless (a silent sound device) instead of failing.
    bool headlessFallback = false;
    /// Developer mode's start-up and, in a window, the developer overlay.
    bool developer = false;
    WindowOptions window;
    /// Pixels high the game renders at (0: the window's own).
    int renderHeight = 0;
    /// The levels played without a person, one line per finished level to autoplayLine,
    /// stopping after autoplayLevels (0: never). In a window its hand stands in for the window's
    /// mouse and touches, which are not heard.
    bool autoplay = false;
    int autoplayLevels = 0;
    /// How the autoplay plays, and the seed of its person-like wobble.
    PlayStyle autoplayStyle = PlayStyle::Pilot;
    uint64_t autoplaySeed = 0;
    std::function<void(const std::string&)> autoplayLine;
    /// The --data-dir folder, if one was given (the analytics and the screenshots go there).
    std::optional<std::filesystem::path> dataDir;
    /// What the developer overlay shows of the game (developer mode in a window).
    DevOverlayHooks overlayHooks;
    /// Without the autoplay: a line per level the person finished to levelLine, in the autoplay's
    /// form (LevelWatch).
    bool watchLevels = false;
    std::function<void(const std::string&)> levelLine;
    /// Start-up's confirmation button in developer mode (none: there is one in a window only).
    std::optional<bool> confirmationButton;
    /// Records the engine's input to this file from the first frame, the settings first.
    std::optional<std::filesystem::path> record;
    std::vector<std::pair<std::string, std::string>> recordSettings;
    /// Plays this recording as the engine's input instead of the window's or the autoplay's: an
    /// autoplay asked for then only watches the levels and reports their lines, its hand unheard.
    std::shared_ptr<const InputRecording> replay;
    /// Once the main scene's first level stands, this screen opens and is played through
    /// (ScreenVisit): a developer path to pictures of it.
    std::optional<VisitedScreen> openScreen;
};

class GameSession {
  public:
    /// Makes an engine, sets the game up on it and loads its first scene. Null with error set to
    /// one line when the window cannot be made (and no fallback was asked for) or start-up
    /// cannot load; whatever was made by then is taken down as a finished session is.
    static std::unique_ptr<GameSession> Start(const SessionOptions& options, std::string& error);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// The session's engine: current from Start until the session dies.
    Engine& GetEngine() const { return *engine; }
    /// The window; null in a headless run.
    GameWindow* Window() const { return window.get(); }
    /// The engine's input: the window's, or the headless run's own.
    Input& GetInput() const;
    /// The autoplay, once start-up reached the main scene; null before and outside autoplay.
    AutoplayRunner* Autoplay() const { return autoplay; }

    /// One headless frame of Engine::kHeadlessFrame, and a log line for each picture asked for
    /// in it (a headless run draws none). The headless loop and a host that hands out frames one
    /// at a time both call this.
    void RunHeadlessFrame();

    /// The recording being played (null outside --replay); its frames' deltas set the frame
    /// times, headless and in a window.
    InputReplay* Replay() const { return replay; }
    /// Writes the recording's last frame and its end line (nothing when not recording).
    void FinishRecording();

  private:
    GameSession() = default;

    // Made in this order and destroyed in the reverse one, after the destructor has ended the
    // scenes: the interface, the physics, the input, the window, the engine.
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<Input> headlessInput;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<UiSystem> ui;
    PhaseSlot socialPoll, soundAdvance;
    EventConnection sceneLoaded, visitLoaded;
    AutoplayRunner* autoplay = nullptr;  // a component of the main scene
    // Both owned by the input, as its source.
    InputRecorder* recorder = nullptr;
    InputReplay* replay = nullptr;
    // A replayed autoplay's hand: polled every frame as the input would, never applied.
    std::unique_ptr<InputScript> unheardHand;
    PhaseSlot unheardPoll;
};

/// Reads the course the game plays from folder and installs it. A course with any fault is never
/// played in part: every fault is printed on stderr and false returned.
bool InstallCourseFrom(const std::filesystem::path& folder);

/// Writes a level's line on standard output and flushes it, so a reader of the run (a script, a
/// browser's console) sees each level as it ends.
void PrintLevelLine(const std::string& line);
