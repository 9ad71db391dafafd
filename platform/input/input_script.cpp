/*
 * Builds a queue of input steps, by chained calls or by parsing text, and plays it back frame by
 * frame. Parse checks each line and then calls the same builder methods that code would, so both
 * routes make the same steps. The builders remember where the pointer and each finger were last
 * put, so a release gets its position while the script is built, not while it plays. Poll takes
 * steps off the front until it meets a wait, whose state is kept outside the queue and holds back
 * later polls.
 */
#include "platform/input/input_script.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

#include "platform/device/debug_log.h"

namespace {

using Kind = InputEvent::Kind;

// Carriage returns count as blanks, so a file with CRLF line ends leaves none stuck to the last
// word. The words are views into line's own characters and are valid only while that text lives.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // Blanks at the end of a line bring i and j to the same place; the test keeps an empty
        // word out.
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// A decimal number ("12", "-0.5", "1e3"), the whole word. strtod rather than from_chars, which
// not every standard library has for floating point; what strtod takes beyond from_chars (a
// sign "+", hexadecimal, "inf" and "nan") is refused here.
std::optional<double> Number(std::string_view w) {
    // The letter n catches both "nan" and "inf", and x catches hexadecimal such as "0x10".
    if (w.empty() || w.size() > 64 || w.front() == '+' || w.find_first_of("xXnN") != std::string_view::npos)
        return std::nullopt;
    // strtod reads up to a terminating zero, which a view into the middle of a line does not have.
    const std::string text(w);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // "1e999" fails on ERANGE; "12a" fails because end stops at the a, short of the whole word.
    if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "1e39" is a good double but too large for a float, and converting it would be undefined
// behaviour, so the range is tested before the cast.
std::optional<float> Coordinate(std::string_view w) {
    auto v = Number(w);
    if (!v || std::fabs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*v);
}

// The whole word must be used up: "12a" leaves ptr before the a, and a number too large for 64
// bits sets ec. An empty word also sets ec.
std::optional<int64_t> WholeNumber(std::string_view w) {
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || ptr != w.data() + w.size()) return std::nullopt;
    return v;
}

std::optional<MouseButton> ButtonFromName(std::string_view w) {
    if (w == "left") return MouseButton::Left;
    if (w == "right") return MouseButton::Right;
    if (w == "middle") return MouseButton::Middle;
    return std::nullopt;
}

}  // namespace

// The one place where steps grow. The added count is not lowered when Poll drops a step, so it can
// differ from the queue's size.
InputScript& InputScript::AddStep(const Step& s) {
    steps.push_back(s);
    ++added;
    return *this;
}

InputScript& InputScript::Add(InputEvent e) {
    Step s;
    s.event = e;
    return AddStep(s);
}

// Adds two steps. MoveTo has to come first because it updates pointer, which the MouseDown event
// then copies.
InputScript& InputScript::Press(float x, float y, MouseButton button) {
    MoveTo(x, y);
    InputEvent e{Kind::MouseDown, pointer};
    e.button = button;
    return Add(e);
}

InputScript& InputScript::MoveTo(float x, float y) {
    pointer = {x, y};
    return Add({Kind::MouseMove, pointer});
}

// The position is copied now, so a MoveTo added later does not change where this release happens.
InputScript& InputScript::Release(MouseButton button) {
    InputEvent e{Kind::MouseUp, pointer};
    e.button = button;
    return Add(e);
}

InputScript& InputScript::KeyDown(Key key) {
    InputEvent e{Kind::KeyDown};
    e.key = key;
    return Add(e);
}

InputScript& InputScript::KeyUp(Key key) {
    InputEvent e{Kind::KeyUp};
    e.key = key;
    return Add(e);
}

InputScript& InputScript::Tap(Key key) {
    return KeyDown(key).KeyUp(key);
}

// The place is stored under id as well as in the event, so that TouchUp and TouchCancel can find
// it.
InputScript& InputScript::TouchDown(int64_t id, float x, float y) {
    fingers[id] = {x, y};
    InputEvent e{Kind::TouchDown, {x, y}};
    e.touchId = id;
    return Add(e);
}

InputScript& InputScript::TouchMove(int64_t id, float x, float y) {
    fingers[id] = {x, y};
    InputEvent e{Kind::TouchMove, {x, y}};
    e.touchId = id;
    return Add(e);
}

// The entry stays after the lift, so a second TouchUp with the same id repeats the place. An id
// not placed before gets a new entry with a zero-initialised Vec2.
InputScript& InputScript::TouchUp(int64_t id) {
    InputEvent e{Kind::TouchUp, fingers[id]};
    e.touchId = id;
    return Add(e);
}

InputScript& InputScript::TouchCancel(int64_t id) {
    InputEvent e{Kind::TouchCancel, fingers[id]};
    e.touchId = id;
    return Add(e);
}

InputScript& InputScript::LoseFocus() {
    return Add({Kind::FocusLost});
}

InputScript& InputScript::GainFocus() {
    return Add({Kind::FocusGained});
}

// Nothing is queued for 0, because Poll returns at any wait step and would hold the rest back by a
// frame. StepCount does not change either.
InputScript& InputScript::WaitFrames(int frames) {
    if (frames <= 0) return *this;
    Step s;
    s.kind = Step::Kind::WaitFrames;
    s.frames = frames;
    return AddStep(s);
}

// The isfinite test is needed beside the comparison: NaN <= 0 is false, and an infinite wait would
// not end.
InputScript& InputScript::WaitSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return *this;
    Step s;
    s.kind = Step::Kind::WaitSeconds;
    s.seconds = seconds;
    return AddStep(s);
}

// A wait reached in frame 10 with 2 frames left returns in frame 11 (2 to 1) and goes on in frame
// 12 (1 to 0). A timed wait of 0.5 s reached at 10.0 goes on at the first poll from about 10.5.
// The rest of the queue then runs in that same poll, up to the next wait.
void InputScript::Poll(double realNow, std::vector<InputEvent>& out) {
    if (waiting) {
        if (framesLeft > 0 && --framesLeft > 0) return;
        // Float frame deltas add up a hair short of a round number of seconds.
        if (framesLeft == 0 && realNow < waitUntil - 1e-6) return;
        waiting = false;
    }
    while (!steps.empty()) {
        // A copy, since pop_front destroys the element that front refers to.
        const Step s = steps.front();
        steps.pop_front();
        switch (s.kind) {
            case Step::Kind::Event:
                out.push_back(s.event);
                break;
            case Step::Kind::WaitFrames:
                waiting = true;
                framesLeft = s.frames;
                // Once the frames have run out, the time test in a later poll also applies; an end
                // time of 0 lets a clock at or above 0 pass it.
                waitUntil = 0;
                return;
            case Step::Kind::WaitSeconds:
                waiting = true;
                framesLeft = 0;
                // Counted from this poll's time, so when one timed wait follows another, any
                // lateness of the first carries over to the second.
                waitUntil = realNow + s.seconds;
                return;
        }
    }
}

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view sourceName,
                                              std::string* error) {
    InputScript script;
    int lineNumber = 0;
    // Captures lineNumber by reference, so the message names the line being read at the time of
    // the call. The steps gathered so far are discarded with script.
    auto fail = [&](std::string_view what) -> std::optional<InputScript> {
        if (error)
            *error = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + std::string(what);
        return std::nullopt;
    };
    size_t start = 0;
    // With <= the last line is read even without a newline. Text ending in a newline gives one
    // more empty line, which is skipped, and then start is size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // The cut is made before the words are split, so a comment may follow a step on the same
        // line.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto w = Words(line);
        if (w.empty()) continue;
        const std::string_view verb = w[0];

        if (verb == "press" || verb == "move") {
            // The counts include the verb: press, x, y and a button make 4.
            const size_t most = verb == "press" ? 4 : 3;
            if (w.size() < 3 || w.size() > most)
                return fail(verb == "press" ? "expected \"press <x> <y> [left|right|middle]\""
                                            : "expected \"move <x> <y>\"");
            auto x = Coordinate(w[1]), y = Coordinate(w[2]);
            // Names the first bad word: if x was read, y must be the one that failed.
            if (!x || !y)
                return fail("expected a position in pixels, got \"" + std::string(w[x ? 2 : 1]) + "\"");
            if (verb == "move") {
                script.MoveTo(*x, *y);
                continue;
            }
            auto button = w.size() == 4 ? ButtonFromName(w[3]) : std::optional(MouseButton::Left);
            // w[3] exists here, because a missing button has already become Left and cannot be
            // empty.
            if (!button) return fail("expected left, right or middle, got \"" + std::string(w[3]) + "\"");
            script.Press(*x, *y, *button);
        } else if (verb == "release") {
            if (w.size() > 2) return fail("expected \"release [left|right|middle]\"");
            auto button = w.size() == 2 ? ButtonFromName(w[1]) : std::optional(MouseButton::Left);
            if (!button) return fail("expected left, right or middle, got \"" + std::string(w[1]) + "\"");
            script.Release(*button);
        } else if (verb == "tap" || verb == "down" || verb == "up") {
            if (w.size() != 2) return fail("expected \"" + std::string(verb) + " <key>\"");
            auto key = KeyFromName(w[1]);
            if (!key)
                return fail("expected a key name (Back, Enter, Space, A-Z, Num0-Num9...), got \"" +
                            std::string(w[1]) + "\"");
            if (verb == "tap") script.Tap(*key);
            if (verb == "down") script.KeyDown(*key);
            if (verb == "up") script.KeyUp(*key);
        } else if (verb == "touch-down" || verb == "touch-move" || verb == "touch-up" ||
                   verb == "touch-cancel") {
            const bool placed = verb == "touch-down" || verb == "touch-move";
            // Verb, id, x and y make 4 words; verb and id alone make 2.
            if (w.size() != (placed ? 4u : 2u))
                return fail("expected \"" + std::string(verb) + (placed ? " <id> <x> <y>\"" : " <id>\""));
            auto id = WholeNumber(w[1]);
            if (!id) return fail("expected a whole touch id, got \"" + std::string(w[1]) + "\"");
            if (placed) {
                auto x = Coordinate(w[2]), y = Coordinate(w[3]);
                if (!x || !y)
                    return fail("expected a position in pixels, got \"" + std::string(w[x ? 3 : 2]) + "\"");
                if (verb == "touch-down") script.TouchDown(*id, *x, *y);
                if (verb == "touch-move") script.TouchMove(*id, *x, *y);
            } else if (verb == "touch-up") {
                script.TouchUp(*id);
            } else {
                script.TouchCancel(*id);
            }
        } else if (verb == "wait") {
            if (w.size() != 3 || (w[2] != "frames" && w[2] != "frame" && w[2] != "s"))
                return fail("expected \"wait <n> frames\" or \"wait <seconds> s\"");
            if (w[2] == "s") {
                auto s = Number(w[1]);
                // "wait 0 s" is accepted as a line but adds no step, as WaitSeconds ignores 0.
                if (!s || *s < 0)
                    return fail("expected seconds of 0 or more, got \"" + std::string(w[1]) + "\"");
                script.WaitSeconds(*s);
            } else {
                auto n = WholeNumber(w[1]);
                // The upper bound keeps the cast to int below from changing the value.
                if (!n || *n < 0 || *n > std::numeric_limits<int>::max())
                    return fail("expected a whole number of frames of 0 or more, got \"" + std::string(w[1]) +
                                "\"");
                script.WaitFrames(static_cast<int>(*n));
            }
        } else if (verb == "focus") {
            if (w.size() != 2 || (w[1] != "lost" && w[1] != "gained"))
                return fail("expected \"focus lost\" or \"focus gained\"");
            if (w[1] == "lost")
                script.LoseFocus();
            else
                script.GainFocus();
        } else {
            return fail("unknown step \"" + std::string(verb) +
                        "\" (expected press, move, release, tap, down, up, touch-down, touch-move, touch-up, "
                        "touch-cancel, wait or focus)");
        }
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& path) {
    std::error_code ec;
    std::ifstream in;
    // The error_code overload reports failure without throwing. A directory or a missing path
    // leaves the stream unopened and is caught by the next test.
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        DebugLog::Error("Input script " + path.string() + ": cannot be read");
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        DebugLog::Error("Input script " + path.string() + ": cannot be read");
        return std::nullopt;
    }
    std::string error;
    // The error text already starts with path and line number, so the log line needs only a
    // prefix.
    auto script = Parse(text, path.string(), &error);
    if (!script) DebugLog::Error("Input script " + error);
    return script;
}
