#pragma once
// The developer overlay (developer mode only; F1 shows and hides it), drawn with Dear ImGui
// over the letterboxed picture in the window's own pixels: frame time and physics step time as
// small graphs, the balloon count, the last frame's draw calls, the time scale (x1, x5, slow
// motion), a level picker and the developer tools' buttons.
//
// It takes the pointer only where it is drawn: an event over one of its windows (or a drag that
// began there) is its own and the game does not see it; everywhere else the game does. While
// hidden it takes nothing. No ImGui type leaves this file pair: what the overlay shows of the
// game comes through DevOverlayHooks.

#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

struct DevOverlayHooks {
    /// Balloons on the character now; none: not shown.
    std::function<int()> balloonCount;
    /// The levels to pick from, in playing order, and the one being played (-1: none).
    std::function<std::vector<std::string>()> levelNames;
    std::function<int()> currentLevel;
    /// Loads the level at an index of levelNames.
    std::function<void(int)> loadLevel;
    /// Buttons for the developer tools, in order.
    struct Tool {
        std::string label;
        std::function<void()> run;
    };
    std::vector<Tool> tools;
};

/// One frame's figures for the graphs.
struct DevOverlayFrame {
    float frameMs = 0;
    float physicsMs = 0;
    int physicsSteps = 0;
    int drawCalls = 0;
};

class DevOverlay {
  public:
    static constexpr int kHistory = 120;
    /// The time scales offered: normal, fast (x5) and slow motion.
    static constexpr float kFastTimeScale = 5;
    static constexpr float kSlowTimeScale = 0.25f;

    /// Needs the window's GL context current. Null with error set when GL refuses its program.
    static std::unique_ptr<DevOverlay> Create(DevOverlayHooks hooks, std::string& error);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    bool Visible() const { return visible; }
    void SetVisible(bool value);

    /// Feeds an event (pointer positions in window units); true when the overlay keeps it from
    /// the game. windowToPixels: drawable pixels per window unit.
    bool HandleEvent(const SDL_Event& event, float windowToPixels);
    /// Whether the pointer is over the overlay or holds a press that began on it.
    bool WantsPointer() const;

    void NoteFrame(const DevOverlayFrame& frame);
    /// Builds and draws the overlay into the bound framebuffer of drawableW x drawableH pixels;
    /// nothing while hidden.
    void Draw(int drawableW, int drawableH, float realDeltaSeconds);

    /// Draw calls of the last Draw (0 while hidden).
    int LastDrawCalls() const { return lastDrawCalls; }

  private:
    DevOverlay() = default;
    void Build();

    struct Impl;
    std::unique_ptr<Impl> impl;
    DevOverlayHooks hooks;
    bool visible = false;
    int lastDrawCalls = 0;
    std::vector<float> frameMs, physicsMs;
    int next = 0;
    DevOverlayFrame last{};
    int pickedLevel = 0;
};
