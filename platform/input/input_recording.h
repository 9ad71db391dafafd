#pragma once
// A run's input kept in a file, so the run can be played again frame for frame: the events the
// engine's one Input took in each frame, each frame's real delta and the screen's size, after a
// header of the run's settings (seed, flags: what the caller puts there). Played back through
// the same Input (InputReplay is its source), with each frame run for its recorded delta, a run
// whose rules depend only on its input, its seed and its frame times repeats exactly.
//
// The file is plain text, one line each, written as the run goes and flushed line by line, so a
// run that dies keeps everything up to its last frame:
//
//     upfloat-replay 1                          the format
//     seed 7                                    settings: a word, then the rest of the line
//     1 d 0.0166666675 s 720 1280 md 360 900 left
//     95 mm 380 900                             a frame with something new: its number, then
//     96 d 0.0170000009 mu 380 900 left         its delta (d), size (s) and events when they changed
//     end 240                                   the frame count: the run ended there
//
// A frame not written had no events and the delta and size of the frame before; a still frame
// is written once every 60 all the same, so a recording cut short shows how far its run got. Events: md/mu
// x y button, mm x y, td/tm/tu id x y, tc id, kd/ku Key, fl (focus lost), fg (focus gained).
// Every line ends with " ~" and 16 hex digits: a checksum of the file up to that line, so a
// changed byte anywhere, a line cut short or lines out of place are found before anything plays.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input/input_event.h"

/// One written frame of a recording.
struct RecordedFrame {
    long long frame = 0;  // 1 for the first frame the input took in
    float delta = 0;      // real seconds
    int width = 0, height = 0;
    std::vector<InputEvent> events;
};

/// A recording read back and checked whole.
struct InputRecording {
    static constexpr int FORMAT = 1;

    std::vector<std::pair<std::string, std::string>> settings;
    /// The written frames, in order; the first is frame 1.
    std::vector<RecordedFrame> frames;
    /// Frames the run ran; for a run cut short, up to the last frame written.
    long long frameCount = 0;
    /// Whether the file ends with its end line (false only when read with allowCutShort).
    bool complete = true;

    /// The value of a setting, or null.
    const std::string* Setting(std::string_view key) const;

    /// Reads and checks text. Nothing, with why set to what is wrong (naming the line), for text
    /// that is no recording, one of another format, a checksum that does not match, a line that
    /// cannot be read, or, unless allowCutShort, a recording without its end line.
    static std::optional<InputRecording> Parse(std::string_view text, std::string& why,
                                               bool allowCutShort = false);
    /// Reads the file at path as Parse does; why also says when it cannot be read.
    static std::optional<InputRecording> Load(const std::filesystem::path& path, std::string& why,
                                              bool allowCutShort = false);
};

/// A source that records what another source delivers. Frame n is the n-th Poll; its line is
/// written at the next Poll, when the real delta it ran for is known (Time::RealDeltaTime), or
/// by Finish.
class InputRecorder : public InputSource {
  public:
    /// Opens path (replacing a file there) and writes the header with settings (keys are words
    /// of letters and '-', values one line each). Null, with why set, when it cannot be written
    /// or a setting cannot be kept as given.
    static std::unique_ptr<InputRecorder> Create(
        const std::filesystem::path& path, std::unique_ptr<InputSource> inner,
        const std::vector<std::pair<std::string, std::string>>& settings, std::string& why);
    /// Finishes the file when Finish was not called.
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    void Poll(double realNow, std::vector<InputEvent>& out) override;
    /// Writes the last frame and the end line; later frames are delivered but not recorded.
    void Finish();
    /// The source it records.
    InputSource* Inner() const { return inner.get(); }
    /// False once a write failed (one warning line said so); the run goes on unrecorded.
    bool Writing() const { return file != nullptr; }

  private:
    InputRecorder() = default;
    void WriteLine(const std::string& text);
    void WriteFrame();

    std::unique_ptr<InputSource> inner;
    std::FILE* file = nullptr;
    std::filesystem::path path;
    uint64_t checksum = 0;
    RecordedFrame frame;  // the frame polled last, not yet written
    bool framePolled = false;
    float lastDelta = -1;
    int lastWidth = 0, lastHeight = 0;
    long long lastWritten = 0;
};

/// A source that plays a recording: frame n's events in the n-th Poll, the screen set to the
/// recorded size (Screen::RequestResolution) where it changed.
class InputReplay : public InputSource {
  public:
    /// device, when given, is the source the replay stands in for (a window's): kept alive for
    /// whoever still feeds it, polled each frame and its events dropped, so nothing the person at
    /// the replay does reaches the game.
    explicit InputReplay(std::shared_ptr<const InputRecording> recording,
                         std::unique_ptr<InputSource> device = nullptr);

    void Poll(double realNow, std::vector<InputEvent>& out) override;
    /// The real delta the next frame is to run for.
    float NextDelta() const;
    /// Every recorded frame has been polled.
    bool Finished() const { return polled >= recording->frameCount; }
    long long FramesPolled() const { return polled; }

  private:
    std::shared_ptr<const InputRecording> recording;
    std::unique_ptr<InputSource> device;
    std::vector<InputEvent> unheard;
    long long polled = 0;
    size_t next = 0;  // the first written frame not yet played
    float delta = 0;
};
