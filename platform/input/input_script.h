#pragma once
// Input played from a list of timed steps, for tests and replays:
//
//     script.Press(100, 200).WaitFrames(2).MoveTo(140, 200).Release().Tap(Key::Y);
//
// Steps up to a wait are delivered together in the next frame; a wait holds the steps after it
// back by a number of frames or seconds of real time, counted from the frame that reached it.
// A delivered step is dropped, so a script fed for a whole run (the autoplay's) holds only what
// is still to come.
//
// The same steps read from a text file, one a line ('#' starts a comment):
//
//     press 100 200            mouse: move to (x, y), then press (a button may follow: left,
//     move 140 200                    right, middle)
//     release                  release at the pointer (a button may follow)
//     tap Y                    key down and up in one frame; "down Back" / "up Back" for one edge
//     touch-down 1 100 200     touch by id; touch-move, touch-up, touch-cancel 1
//     wait 2 frames            or "wait 0.5 s"
//     focus lost               or "focus gained"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_event.h"

class InputScript : public InputSource {
  public:
    InputScript& Press(float x, float y, MouseButton button = MouseButton::Left);
    InputScript& MoveTo(float x, float y);
    /// Releases at the pointer's position.
    InputScript& Release(MouseButton button = MouseButton::Left);
    InputScript& KeyDown(Key key);
    InputScript& KeyUp(Key key);
    /// Down and up in the same frame.
    InputScript& Tap(Key key);
    InputScript& TouchDown(int64_t id, float x, float y);
    InputScript& TouchMove(int64_t id, float x, float y);
    /// Lifts the finger where it last was.
    InputScript& TouchUp(int64_t id);
    InputScript& TouchCancel(int64_t id);
    InputScript& LoseFocus();
    InputScript& GainFocus();
    /// Holds later steps back by frames frames (0: no wait; negative counts as 0).
    InputScript& WaitFrames(int frames);
    /// Holds later steps back until seconds of real time have passed (not finite or negative: 0).
    InputScript& WaitSeconds(double seconds);

    /// Every step was delivered.
    bool Finished() const { return steps.empty(); }
    /// Steps added since the script was made, delivered or not.
    size_t StepCount() const { return added; }
    /// Steps still to be delivered.
    size_t PendingCount() const { return steps.size(); }

    void Poll(double realNow, std::vector<InputEvent>& out) override;

    /// Reads steps from text; sourceName names it in errors. On a bad line returns nothing and,
    /// when error is given, sets it to "<source>:<line>: <what was expected>".
    static std::optional<InputScript> Parse(std::string_view text, std::string_view sourceName,
                                            std::string* error = nullptr);
    /// Reads a script file; a missing or bad file logs one line saying why and returns nothing.
    static std::optional<InputScript> Load(const std::filesystem::path& path);

  private:
    struct Step {
        enum class Kind : uint8_t { Event, WaitFrames, WaitSeconds };
        Kind kind = Kind::Event;
        InputEvent event;
        int frames = 0;
        double seconds = 0;
    };
    InputScript& Add(InputEvent e);

    InputScript& AddStep(const Step& s);

    std::deque<Step> steps;  // the steps still to come
    size_t added = 0;
    // While a wait runs: the frames still to skip, or the real time it ends at.
    bool waiting = false;
    int framesLeft = 0;
    double waitUntil = 0;
    // Where the pointer and each finger were last put, for releases that name no place.
    Vec2 pointer{};
    std::map<int64_t, Vec2> fingers;
};
