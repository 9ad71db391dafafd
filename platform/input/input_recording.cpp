/*
 * Writes a run's input to a text file of checksummed lines and turns such a file back into events.
 * InputRecorder wraps another source: its Poll passes the events through and holds them as the
 * pending frame, which goes to the file at the next Poll or at Finish. InputRecording::Parse walks
 * the text with the same running checksum and rebuilds the written frames, filling in the delta
 * and size a line leaves out. InputReplay then counts its own Polls and hands out a frame's events
 * when the count reaches that frame's number. The word helpers in the unnamed namespace come in
 * matching pairs, so a change to what AppendEvent writes needs the same change in ReadFrame.
 */
#include "platform/input/input_recording.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/time/time.h"

namespace {

using Kind = InputEvent::Kind;

// Also refused as a setting key, so a header line can't be repeated as a setting.
constexpr std::string_view MAGIC = "upfloat-replay";
// Stands between a line's text and its checksum. Create refuses setting values that contain it,
// and Parse looks for the last one in the line.
constexpr std::string_view MARK = " ~";
// A recording of many hours is a few megabytes; anything near this is no recording of ours.
constexpr std::uintmax_t MAX_FILE_BYTES = 512ull << 20;

// Counted from the last written frame: after frame 1, still frames 2 to 60 are skipped and frame
// 61 is written, since 61 - 1 is no longer below 60.
constexpr long long STILL_FRAMES_WRITTEN = 60;

// FNV-1a, 64 bits, carried from line to line: each line's sum covers every line before it.
uint64_t Sum(uint64_t state, std::string_view text) {
    for (const char c : text) {
        // Without the cast, a byte above 0x7f would be sign-extended where char is signed, and the
        // sum would differ between platforms.
        state ^= static_cast<unsigned char>(c);
        state *= 0x100000001b3ull;
    }
    // The line end is mixed in too, so the lines "ab", "c" and the lines "a", "bc" feed different
    // bytes to the sum.
    state ^= '\n';
    return state * 0x100000001b3ull;
}
constexpr uint64_t SUM_START = 0xcbf29ce484222325ull;

// Zero-padded to a fixed 16 digits, which Parse relies on when it checks the length of what
// follows the mark; the 17th byte is the terminator.
std::string Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Nine significant digits bring a float back exactly.
std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// Splits at runs of spaces, so no word is empty. The words are views into line and last only as
// long as its text does.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Takes the word only if all of it is a number: "12x", "" and a value too big for long long give
// nothing. Negative numbers pass, so callers check the range themselves.
std::optional<long long> Whole(std::string_view w) {
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || ptr != w.data() + w.size()) return std::nullopt;
    return v;
}

std::optional<float> Real(std::string_view w) {
    // strtof would also accept hexadecimal, "nan" and "inf"; refusing their letters up front
    // leaves plain decimal numbers, with an exponent if need be.
    if (w.empty() || w.size() > 40 || w.find_first_of("xXnNiI") != std::string_view::npos)
        return std::nullopt;
    // strtof needs a terminated string, which a view into the middle of a line is not.
    const std::string text(w);
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // make a good number fail.
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string_view ButtonName(MouseButton b) {
    switch (b) {
        case MouseButton::Left:
            return "left";
        case MouseButton::Right:
            return "right";
        case MouseButton::Middle:
            return "middle";
    }
    // Reached only by a value outside the enum; the line still gets a word that ButtonNamed can
    // read.
    return "left";
}

std::optional<MouseButton> ButtonNamed(std::string_view w) {
    if (w == "left") return MouseButton::Left;
    if (w == "right") return MouseButton::Right;
    if (w == "middle") return MouseButton::Middle;
    return std::nullopt;
}

// Appends one event with a leading space, so events simply follow each other on the line: touch 5
// going down at (10, 20.5) adds " td 5 10 20.5". A cancel carries no position and reads back with
// the default one.
void AppendEvent(std::string& line, const InputEvent& e) {
    const std::string x = Number(e.position.x), y = Number(e.position.y);
    const std::string id = std::to_string(e.touchId);
    switch (e.kind) {
        case Kind::MouseDown:
            line += " md " + x + " " + y + " " + std::string(ButtonName(e.button));
            return;
        case Kind::MouseUp:
            line += " mu " + x + " " + y + " " + std::string(ButtonName(e.button));
            return;
        case Kind::MouseMove:
            line += " mm " + x + " " + y;
            return;
        case Kind::TouchDown:
            line += " td " + id + " " + x + " " + y;
            return;
        case Kind::TouchMove:
            line += " tm " + id + " " + x + " " + y;
            return;
        case Kind::TouchUp:
            line += " tu " + id + " " + x + " " + y;
            return;
        case Kind::TouchCancel:
            line += " tc " + id;
            return;
        case Kind::KeyDown:
            line += " kd " + std::string(KeyName(e.key));
            return;
        case Kind::KeyUp:
            line += " ku " + std::string(KeyName(e.key));
            return;
        case Kind::FocusLost:
            line += " fl";
            return;
        case Kind::FocusGained:
            line += " fg";
            return;
    }
}

// Reads one frame line's words into frame; false with why on anything it cannot read.
bool ReadFrame(const std::vector<std::string_view>& w, RecordedFrame& frame, std::string& why) {
    // Word 0 is the frame number, which Parse has already read.
    size_t i = 1;
    // Checks that n words are left before they are indexed. Call it right after taking the
    // keyword, because the message names w[i - 1]: a line ending in "md 360 900" fails with "md"
    // wants 3 more words.
    auto need = [&](size_t n) {
        if (i + n <= w.size()) return true;
        why = "\"" + std::string(w[i - 1]) + "\" wants " + std::to_string(n) + " more words";
        return false;
    };
    while (i < w.size()) {
        const std::string_view word = w[i++];
        InputEvent e;
        if (word == "d") {
            if (!need(1)) return false;
            const auto v = Real(w[i++]);
            if (!v || *v < 0) {
                why = "a delta is a number of seconds from 0";
                return false;
            }
            frame.delta = *v;
            // Delta and size belong to the frame itself, so they skip the push_back at the end of
            // the loop.
            continue;
        }
        if (word == "s") {
            if (!need(2)) return false;
            // The two initialisers run in order, so the first word is the width and the second the
            // height.
            const auto width = Whole(w[i++]), height = Whole(w[i++]);
            // The upper bound also keeps the casts to int below from losing anything.
            if (!width || !height || *width < 1 || *height < 1 || *width > 100000 || *height > 100000) {
                why = "a size is two whole numbers of pixels from 1";
                return false;
            }
            frame.width = static_cast<int>(*width);
            frame.height = static_cast<int>(*height);
            continue;
        }
        // "mm" is left out of this flag because a move has no button word: it takes two words
        // where "md" and "mu" take three.
        const bool mouse = word == "md" || word == "mu";
        const bool touch = word == "td" || word == "tm" || word == "tu";
        if (mouse || word == "mm") {
            if (!need(mouse ? 3 : 2)) return false;
            const auto x = Real(w[i]), y = Real(w[i + 1]);
            i += 2;
            if (!x || !y) {
                why = "a position is two numbers";
                return false;
            }
            e.kind = word == "md" ? Kind::MouseDown : word == "mu" ? Kind::MouseUp : Kind::MouseMove;
            e.position = {*x, *y};
            if (mouse) {
                const auto b = ButtonNamed(w[i++]);
                if (!b) {
                    why = "a button is left, right or middle";
                    return false;
                }
                e.button = *b;
            }
        } else if (touch || word == "tc") {
            if (!need(touch ? 3 : 1)) return false;
            const auto id = Whole(w[i++]);
            if (!id) {
                why = "a touch id is a whole number";
                return false;
            }
            e.touchId = *id;
            e.kind = word == "td"   ? Kind::TouchDown
                     : word == "tm" ? Kind::TouchMove
                     : word == "tu" ? Kind::TouchUp
                                    : Kind::TouchCancel;
            if (touch) {
                const auto x = Real(w[i]), y = Real(w[i + 1]);
                i += 2;
                if (!x || !y) {
                    why = "a position is two numbers";
                    return false;
                }
                e.position = {*x, *y};
            }
        } else if (word == "kd" || word == "ku") {
            if (!need(1)) return false;
            const auto key = KeyFromName(w[i++]);
            if (!key) {
                why = "unknown key \"" + std::string(w[i - 1]) + "\"";
                return false;
            }
            e.kind = word == "kd" ? Kind::KeyDown : Kind::KeyUp;
            e.key = *key;
        } else if (word == "fl" || word == "fg") {
            e.kind = word == "fl" ? Kind::FocusLost : Kind::FocusGained;
        } else {
            why = "unknown word \"" + std::string(word) + "\"";
            return false;
        }
        frame.events.push_back(e);
    }
    return true;
}

// Parse tells lines apart by their first word, so a key must not look like anything else: with
// only a-z and '-' it can't be read as a frame number, and "end" and the format word are reserved.
bool SettingKey(std::string_view key) {
    if (key.empty() || key == "end" || key == MAGIC) return false;
    for (const char c : key)
        if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
    return true;
}

}  // namespace

// With a repeated key the first one wins. The pointer leads into settings and is good only while
// that vector is left unchanged.
const std::string* InputRecording::Setting(std::string_view key) const {
    for (const auto& [k, v] : settings)
        if (k == key) return &v;
    return nullptr;
}

std::optional<InputRecording> InputRecording::Parse(std::string_view text, std::string& why,
                                                    bool allowCutShort) {
    InputRecording r;
    uint64_t sum = SUM_START;
    size_t at = 0;
    int lineNumber = 0;
    bool ended = false;
    RecordedFrame last;
    // A delta of -1 and a width of 0 mean "not given yet". ReadFrame accepts neither from the
    // file, so if they survive into the first frame, its line lacked "d" or "s".
    last.delta = -1;
    auto fail = [&](const std::string& what) {
        why = "line " + std::to_string(lineNumber) + ": " + what;
        return std::nullopt;
    };
    while (at < text.size()) {
        ++lineNumber;
        const size_t newline = text.find('\n', at);
        const bool cut = newline == std::string_view::npos;
        const std::string_view full = text.substr(at, cut ? std::string_view::npos : newline - at);
        at = cut ? text.size() : newline + 1;
        const size_t mark = full.rfind(MARK);
        const std::string_view body = mark == std::string_view::npos ? full : full.substr(0, mark);

        if (lineNumber == 1) {
            // The format first: a file of another format may keep its lines in another way.
            const std::vector<std::string_view> w = Words(body);
            if (w.size() != 2 || w[0] != MAGIC) {
                why =
                    "not a replay (it does not begin with \"upfloat-replay " + std::to_string(FORMAT) + "\")";
                return std::nullopt;
            }
            if (w[1] != std::to_string(FORMAT)) {
                why = "a replay in format " + std::string(w[1]) + "; this game reads format " +
                      std::to_string(FORMAT);
                return std::nullopt;
            }
        }
        if (ended) return fail("text after the end line (the file was changed or damaged)");
        // Refused even with allowCutShort, which excuses a missing end line but not a half-written
        // one.
        if (cut) return fail("cut short in the middle of the line (the file is truncated)");
        if (mark == std::string_view::npos || full.size() - mark != MARK.size() + 16)
            return fail("no checksum at the end of the line (the file was changed or damaged)");
        sum = Sum(sum, body);
        if (full.substr(mark + MARK.size()) != Hex(sum))
            return fail("the checksum does not match (the file was changed or damaged)");
        if (lineNumber == 1) continue;

        const std::vector<std::string_view> w = Words(body);
        if (w.empty()) return fail("an empty line");
        if (w[0] == "end") {
            long long frames = -1;
            // An unreadable count stays -1 and fails the test below, as lastWritten is at least 0.
            // The count may be greater than the last written frame: "end 240" after frame 181
            // means that 182 to 240 were still.
            if (w.size() == 2) frames = Whole(w[1]).value_or(-1);
            const long long lastWritten = r.frames.empty() ? 0 : r.frames.back().frame;
            if (frames < lastWritten) return fail("the end line names the frame count after the last frame");
            r.frameCount = frames;
            ended = true;
            continue;
        }
        if (const auto number = Whole(w[0])) {
            RecordedFrame frame;
            frame.frame = *number;
            // What the line does not mention carries over from the written frame before; events do
            // not. "95 mm 380 900" after a frame of 720 by 1280 keeps that size and that frame's
            // delta.
            frame.delta = last.delta;
            frame.width = last.width;
            frame.height = last.height;
            // Numbers must rise strictly, though gaps are fine. InputReplay steps through the
            // frames once and would get stuck on a number it had already passed.
            if (*number < 1 || (!r.frames.empty() && *number <= r.frames.back().frame))
                return fail("frame " + std::string(w[0]) + " is out of order");
            std::string what;
            if (!ReadFrame(w, frame, what)) return fail(what);
            if (r.frames.empty() && (*number != 1 || frame.delta < 0 || frame.width == 0))
                return fail("the first frame is frame 1, with its delta and size");
            last = frame;
            r.frames.push_back(std::move(frame));
            continue;
        }
        if (!r.frames.empty()) return fail("a setting among the frames");
        if (!SettingKey(w[0])) return fail("\"" + std::string(w[0]) + "\" is neither a setting nor a frame");
        // The key is the first word, so find lands on the key itself. The value starts one past
        // the space after it and keeps its inner spaces: in "seed 7" the key ends at 4 and the
        // value is taken from 5. A key with nothing after it gives an empty value.
        const size_t value = body.find(w[0]) + w[0].size();
        r.settings.emplace_back(std::string(w[0]),
                                std::string(value < body.size() ? body.substr(value + 1) : ""));
    }
    if (lineNumber == 0) {
        why = "not a replay (the file is empty)";
        return std::nullopt;
    }
    if (!ended) {
        const long long lastWritten = r.frames.empty() ? 0 : r.frames.back().frame;
        if (!allowCutShort) {
            why = "ends after frame " + std::to_string(lastWritten) +
                  " without its end line (the file is truncated, or the run was cut short)";
            return std::nullopt;
        }
        // Still frames after the last written one can't be known, so the run counts as ending
        // there.
        r.frameCount = lastWritten;
        r.complete = false;
    }
    return r;
}

std::optional<InputRecording> InputRecording::Load(const std::filesystem::path& path, std::string& why,
                                                   bool allowCutShort) {
    std::error_code ec;
    // Its error is not looked at here: for a path that doesn't exist, the file_size call below
    // fails and reports the reason.
    if (std::filesystem::is_directory(path, ec)) {
        why = "it is a folder";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = "cannot read it: " + ec.message();
        return std::nullopt;
    }
    // Checked before reading, since the whole file is then held in memory.
    if (size > MAX_FILE_BYTES) {
        why = "not a replay (" + std::to_string(size) + " bytes is far more than any recording)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::string("cannot read it: ") + std::strerror(errno);
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(text, why, allowCutShort);
}

std::unique_ptr<InputRecorder> InputRecorder::Create(
    const std::filesystem::path& path, std::unique_ptr<InputSource> inner,
    const std::vector<std::pair<std::string, std::string>>& settings, std::string& why) {
    // All settings are checked before the file is opened, because "wb" empties an existing file: a
    // refused setting leaves the old recording alone. A newline or a mark inside a value would
    // break the line format. When Create returns null, inner is destroyed along with it.
    for (const auto& [key, value] : settings)
        if (!SettingKey(key) || value.find('\n') != std::string::npos ||
            value.find(MARK) != std::string::npos) {
            why = "the setting \"" + key + "\" cannot be kept as given";
            return nullptr;
        }
    std::unique_ptr<InputRecorder> r(new InputRecorder());
    r->file = std::fopen(path.c_str(), "wb");
    if (r->file == nullptr) {
        why = std::strerror(errno);
        return nullptr;
    }
    r->path = path;
    r->inner = std::move(inner);
    // Must be set before the first WriteLine, and to the same start value as in Parse.
    r->checksum = SUM_START;
    r->WriteLine(std::string(MAGIC) + " " + std::to_string(InputRecording::FORMAT));
    for (const auto& [key, value] : settings) r->WriteLine(key + " " + value);
    // WriteLine sets file to null when it fails, so one test here covers the format line and every
    // setting.
    if (r->file == nullptr) {
        why = "cannot write it";
        return nullptr;
    }
    return r;
}

InputRecorder::~InputRecorder() {
    Finish();
}

// Adds the checksum and the line end; text itself must hold no newline. The sum moves on with each
// call, so lines have to be written in the order they are to be read.
void InputRecorder::WriteLine(const std::string& text) {
    if (file == nullptr) return;
    checksum = Sum(checksum, text);
    const std::string line = text + std::string(MARK) + Hex(checksum) + "\n";
    // Flushed at once: a run that dies keeps every frame it finished.
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fflush(file) != 0) {
        DebugLog::Warning("recording: cannot write " + path.string() + ": " + std::strerror(errno) +
                          "; the rest of the run is not recorded");
        std::fclose(file);
        // A null file is the sign that recording is off: later calls return early, while Poll goes
        // on delivering events.
        file = nullptr;
    }
}

void InputRecorder::WriteFrame() {
    // Nothing is pending before the first Poll or once the frame has been written, so a second
    // call can't write it twice.
    if (!framePolled) return;
    framePolled = false;
    frame.delta = Time::RealDeltaTime();
    const bool first = frame.frame == 1;
    // Compared exactly, so that the tiniest change of delta is written and the replay runs each
    // frame for the same time.
    const bool newDelta = first || frame.delta != lastDelta;
    const bool newSize = first || frame.width != lastWidth || frame.height != lastHeight;
    // A still frame is written once a second all the same, so a run that dies says how far it got.
    if (!newDelta && !newSize && frame.events.empty() && frame.frame - lastWritten < STILL_FRAMES_WRITTEN)
        return;
    // Unwritten frames don't touch this or the last delta and size; they matched those values
    // anyway, which is what lets Parse fill them in.
    lastWritten = frame.frame;
    std::string line = std::to_string(frame.frame);
    if (newDelta) line += " d " + Number(frame.delta);
    if (newSize) line += " s " + std::to_string(frame.width) + " " + std::to_string(frame.height);
    for (const InputEvent& e : frame.events) AppendEvent(line, e);
    lastDelta = frame.delta;
    lastWidth = frame.width;
    lastHeight = frame.height;
    WriteLine(line);
}

void InputRecorder::Poll(double realNow, std::vector<InputEvent>& out) {
    // out may already hold events from elsewhere; only those added from here on belong to this
    // frame.
    const size_t before = out.size();
    if (inner) inner->Poll(realNow, out);
    if (file == nullptr) return;
    // The frame before has run: its delta is the one Time still holds.
    WriteFrame();
    // Only now may the pending frame be overwritten, after WriteFrame has dealt with it. Size and
    // events are taken at once, while the delta waits until the frame has run.
    frame.frame += 1;
    frame.width = Screen::Width();
    frame.height = Screen::Height();
    frame.events.assign(out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
    framePolled = true;
}

// Does nothing the second time, so the destructor can call it after an explicit Finish. The end
// line gives the number of Polls, including trailing still frames that were not written; with no
// Poll at all it is "end 0", which Parse accepts.
void InputRecorder::Finish() {
    if (file == nullptr) return;
    WriteFrame();
    WriteLine("end " + std::to_string(frame.frame));
    // Tested again because a failed WriteLine above has already closed the file.
    if (file != nullptr) std::fclose(file);
    file = nullptr;
}

// recording must not be null. The first frame's delta is taken right away as the starting value.
InputReplay::InputReplay(std::shared_ptr<const InputRecording> r, std::unique_ptr<InputSource> d)
    : recording(std::move(r)), device(std::move(d)) {
    if (!recording->frames.empty()) delta = recording->frames.front().delta;
}

// Meant to be asked before the Poll of the frame in question. With written frames 1 and 95, after
// one Poll the next frame is 2, which has no line, so frame 1's delta still holds; after 94 Polls
// it is frame 95's own.
float InputReplay::NextDelta() const {
    if (next < recording->frames.size() && recording->frames[next].frame == polled + 1)
        return recording->frames[next].delta;
    return delta;
}

void InputReplay::Poll(double realNow, std::vector<InputEvent>& out) {
    if (device) {
        device->Poll(realNow, unheard);
        // The events are dropped here, and the vector keeps its memory for the next frame.
        unheard.clear();
    }
    ++polled;
    // Playback follows the count of Polls, not realNow. A frame without a line adds no events and
    // leaves delta and screen size as they are.
    if (next >= recording->frames.size() || recording->frames[next].frame != polled) return;
    const RecordedFrame& f = recording->frames[next++];
    delta = f.delta;
    // The screen the player saw: positions are its pixels, and the layout follows its size.
    if (f.width != Screen::Width() || f.height != Screen::Height())
        Screen::RequestResolution(f.width, f.height, false);
    out.insert(out.end(), f.events.begin(), f.events.end());
}
