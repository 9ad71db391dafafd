/*
 * Records a scripted run of input to a text file, plays it back, and checks that the game could
 * read the same things in every frame. RecordHand is the recording half: it drives an engine with
 * the steps of Hand and the frame times of DeltaOf, and keeps one Seen line per frame for the
 * replay to match. The damage test alters the text of such a recording. A recording is whole only
 * after Finish; without it, loading needs an explicit request for a partial file.
 */
#include "platform/input/input_recording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "support/temp_dir.h"

namespace {

// What the game can read of the input in one frame, as one line.
std::string Seen(const Input& in) {
    // The stream's default precision prints six significant digits, so positions are compared only
    // that far.
    std::ostringstream s;
    s << in.MousePosition().x << "," << in.MousePosition().y << " m" << in.MouseWentDown() << in.MouseHeld()
      << in.MouseWentUp() << in.MouseWentDown(MouseButton::Right) << " k" << in.KeyWentDown(Key::Back)
      << in.KeyHeld(Key::Space) << in.KeyWentUp(Key::Space) << " f" << in.HasFocus() << " s"
      << Screen::Width() << "x" << Screen::Height();
    for (const Touch& t : in.Touches())
        s << " t" << t.id << ":" << t.position.x << "," << t.position.y << ":" << static_cast<int>(t.phase);
    return s.str();
}

// A hand of every kind of event, some frames apart, at sizes and frame times that change.
InputScript Hand() {
    // Counting from frame 1, the waits add up to 51, so the last steps fall in frame 52 and the
    // rest of the 70 frames bring no event. Touch 7 goes down, up and down again within frame 7,
    // so the order inside a frame has to survive the recording.
    InputScript s;
    s.Press(10.25f, 20.5f).WaitFrames(2).MoveTo(33.3f, 44.4f).WaitFrames(1).Release();
    s.Press(5, 6, MouseButton::Right).Release(MouseButton::Right).WaitFrames(3);
    s.TouchDown(7, 100, 200).TouchUp(7).TouchDown(7, 1e-3f, 1920).WaitFrames(1).TouchMove(7, -4, 8);
    s.WaitFrames(40).TouchCancel(7).Tap(Key::Back).KeyDown(Key::Space).WaitFrames(2).KeyUp(Key::Space);
    s.LoseFocus().WaitFrames(1).GainFocus().WaitFrames(1).TouchDown(2, 3, 4).LoseFocus();
    return s;
}

constexpr int FRAMES = 70;

// The recording and the check of the replay share this function, and the check is for exact
// equality, so 0.0123456789f must come back from the text as the same float. Frames 30 to 49 use
// that value; the change at frame 50 makes time jump to 0.2 s a frame.
float DeltaOf(int frame) {
    return frame < 30 ? Engine::kHeadlessFrame : frame < 50 ? 0.0123456789f : 0.2f;
}

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Records Hand() over FRAMES frames into path, returning what each frame saw.
std::vector<std::string> RecordHand(const std::filesystem::path& path) {
    Engine engine;
    Input input(engine);
    Screen::SetSize(720, 1280);
    std::string why;
    auto recorder = InputRecorder::Create(path, std::make_unique<InputScript>(Hand()),
                                          {{"seed", "7"}, {"note", "a b"}}, why);
    EXPECT_TRUE(recorder) << why;
    // Input takes over the recorder on the next line, so this reference is kept to call Finish on
    // it after the last frame.
    InputRecorder& r = *recorder;
    input.SetSource(std::move(recorder));
    std::vector<std::string> seen;
    for (int frame = 1; frame <= FRAMES; ++frame) {
        // Frame 20 lies inside the 40-frame wait between frames 8 and 48, so the size changes
        // while no event arrives.
        if (frame == 20) Screen::SetSize(648, 1152);
        engine.RunFrame(DeltaOf(frame));
        seen.push_back(Seen(input));
    }
    r.Finish();
    return seen;
}

TEST(InputRecording, AReplayFeedsEveryFrameWhatTheRecordedRunSawAtItsFrameTimes) {
    TempDir dir;
    const auto path = dir.Path() / "run.txt";
    const std::vector<std::string> recorded = RecordHand(path);

    std::string why;
    const auto recording = InputRecording::Load(path, why);
    ASSERT_TRUE(recording) << why << "\n" << Read(path);
    EXPECT_EQ(recording->frameCount, FRAMES);
    ASSERT_NE(recording->Setting("note"), nullptr);
    EXPECT_EQ(*recording->Setting("note"), "a b");
    // Only frames with something new are written.
    EXPECT_LT(recording->frames.size(), static_cast<size_t>(FRAMES) / 2);

    Engine engine;
    Input input(engine);
    // The recorded run started at 720x1280. Seen prints the size, so the lines match only if the
    // replay sets the recorded size itself.
    Screen::SetSize(1080, 1920);
    InputReplay& replay = input.UseSource<InputReplay>(std::make_shared<const InputRecording>(*recording));
    for (int frame = 1; frame <= FRAMES; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_FALSE(replay.Finished());
        // NextDelta belongs to the frame about to run, so it is read before RunFrame moves the
        // replay on.
        EXPECT_EQ(replay.NextDelta(), DeltaOf(frame));
        engine.RunFrame(replay.NextDelta());
        EXPECT_EQ(Seen(input), recorded[static_cast<size_t>(frame) - 1]);
    }
    EXPECT_TRUE(replay.Finished());
}

TEST(InputRecording, ARecordingOfADeadRunKeepsItsFramesAndPlaysOnlyWhenAskedTo) {
    TempDir dir;
    const auto path = dir.Path() / "run.txt";
    {
        Engine engine;
        Input input(engine);
        std::string why;
        input.SetSource(InputRecorder::Create(path, std::make_unique<InputScript>(Hand()), {}, why));
        for (int frame = 1; frame <= 200; ++frame) engine.RunFrame(Engine::kHeadlessFrame);
        // Killed here: what is on the disk is all there will be.
        std::string text = Read(path);
        // The text was read while the recorder was still alive, so nothing that its destruction
        // might write is in this copy.
        Write(dir.Path() / "dead.txt", text);
    }
    std::string why;
    EXPECT_FALSE(InputRecording::Load(dir.Path() / "dead.txt", why));
    EXPECT_NE(why.find("without its end line"), std::string::npos) << why;
    const auto played = InputRecording::Load(dir.Path() / "dead.txt", why, true);
    ASSERT_TRUE(played) << why;
    EXPECT_FALSE(played->complete);
    // Frame 200 was polled but not finished when the run died; the still frames before it are
    // known to within a second.
    EXPECT_LE(played->frameCount, 199);
    EXPECT_GE(played->frameCount, 200 - 60);
}

// Any change to a recording is found before it plays, and said in words.
TEST(InputRecording, DamagedForeignAndOtherFormatFilesAreRefusedSayingWhy) {
    TempDir dir;
    const auto path = dir.Path() / "run.txt";
    RecordHand(path);
    const std::string good = Read(path);
    // The 1 added skips the newline searched for, so both offsets stand at the first character of
    // a line.
    const size_t frameLine = good.find("\n1 d ") + 1;
    const size_t lastLine = good.rfind("\nend ") + 1;
    std::string changedByte = good;
    // 10.25 becomes 90.25, still a valid number, so only the checksum can tell.
    changedByte[good.find("10.25")] = '9';
    std::string changedHeader = good;
    changedHeader[good.find("seed 7") + 5] = '8';
    std::string swapped = good;  // two header lines in each other's place
    {
        // The three offsets bound the two neighbouring lines. Each line moves whole, with its own
        // checksum, so the swap shows only if a checksum also depends on what stands before it.
        const size_t a = good.find("seed"), b = good.find("note"), c = good.find('\n', b) + 1;
        swapped = good.substr(0, a) + good.substr(b, c - b) + good.substr(a, b - a) + good.substr(c);
    }
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"empty", "", "not a replay"},
        {"not a replay", "press 10 20\nwait 1 frame\n", "not a replay"},
        {"another format", "upfloat-replay 2 ~0000000000000000\n", "format 2; this game reads format 1"},
        {"a changed byte", changedByte, "checksum does not match"},
        {"a changed setting", changedHeader, "line 2: the checksum does not match"},
        {"lines out of place", swapped, "checksum does not match"},
        {"cut in a line", good.substr(0, frameLine + 5), "cut short in the middle of the line"},
        {"cut before the end line", good.substr(0, lastLine), "without its end line"},
        {"no checksums", "upfloat-replay 1\nseed 7\n", "no checksum"},
        {"text after the end", good + good.substr(frameLine), "after the end line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(path, c.text);
        std::string why;
        EXPECT_FALSE(InputRecording::Load(path, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    std::string why;
    EXPECT_FALSE(InputRecording::Load(dir.Path() / "missing.txt", why));
    EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
    EXPECT_FALSE(InputRecording::Load(dir.Path(), why));
    EXPECT_NE(why.find("folder"), std::string::npos) << why;
}

TEST(InputRecording, AWriteThatFailsEndsTheRecordingNotTheRun) {
    std::string why;
    EXPECT_FALSE(InputRecorder::Create("/nonexistent-folder/run.txt", nullptr, {}, why));
    EXPECT_FALSE(why.empty());
    // /dev/null opens and takes every write, so these two refusals come from the settings. A line
    // break in a value would split its header line in two.
    EXPECT_FALSE(InputRecorder::Create("/dev/null", nullptr, {{"Bad Key", "x"}}, why));
    EXPECT_FALSE(InputRecorder::Create("/dev/null", nullptr, {{"note", "two\nlines"}}, why));
    // /dev/full takes the open and refuses every write.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto full = InputRecorder::Create("/dev/full", std::make_unique<InputScript>(Hand()), {}, why);
    // Create may refuse at once or hand back a recorder that no longer writes; either outcome
    // passes.
    if (full) {
        EXPECT_FALSE(full->Writing());
        std::vector<InputEvent> out;
        full->Poll(0, out);
        EXPECT_FALSE(out.empty());  // the run still gets its input
    }
}

}  // namespace
