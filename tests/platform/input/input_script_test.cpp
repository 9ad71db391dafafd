/*
 * Checks input scripts in two ways: parsed from text, with the messages for bad lines, and built
 * step by step while they run. A script is handed to an Input, which then owns it, and the
 * reference from UseSource is used to add steps or ask about progress. Each BeginFrame is given
 * the time in seconds since the start, not the time passed, and delivers the steps that are due up
 * to the next wait.
 */
#include "platform/input/input_script.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/device/debug_log.h"
#include "platform/input/input.h"
#include "support/temp_dir.h"

namespace {

TEST(InputScriptFile, StepsReadFromTextPlayLikeTheBuiltOnes) {
    std::string error;
    auto script = InputScript::Parse(R"(# a drag, then back
press 10 20
wait 1 frame
move 30 40   # drag
release
touch-down 4 1.5 2.5
wait 0.25 s
tap escape
down Space
)",
                                     "drag.txt", &error);
    ASSERT_TRUE(script) << error;
    Input input;
    auto& s = input.UseSource<InputScript>(std::move(*script));
    input.BeginFrame(0);
    EXPECT_TRUE(input.MouseWentDown());
    EXPECT_EQ(input.MousePosition(), Vec2(10, 20));
    // The one-frame wait ends here, and the move, the release and the touch all arrive together
    // because no wait stands between them.
    input.BeginFrame(0.02);
    EXPECT_TRUE(input.MouseWentUp());
    EXPECT_EQ(input.MousePosition(), Vec2(30, 40));
    EXPECT_EQ(input.FindTouch(4)->position, Vec2(1.5f, 2.5f));
    // The 0.25 s wait began at 0.02, so only 0.18 s of it have passed. It is over at 0.27, where
    // the tap and the held key arrive in one frame.
    input.BeginFrame(0.2);
    EXPECT_FALSE(input.BackPressed());
    input.BeginFrame(0.27);
    EXPECT_TRUE(input.BackPressed());
    EXPECT_TRUE(input.KeyHeld(Key::Space));
    EXPECT_TRUE(s.Finished());
}

TEST(InputScriptFile, NumbersTakeDecimalForms) {
    std::string error;
    // Covers a missing leading digit, a negative position and an exponent with either letter case:
    // 1e1 reads as 10.
    auto script = InputScript::Parse("press -.5 1e1\nwait 1 frame\nmove 2.25E0 3\n", "n.txt", &error);
    ASSERT_TRUE(script) << error;
    Input input;
    input.UseSource<InputScript>(std::move(*script));
    input.BeginFrame(0);
    EXPECT_EQ(input.MousePosition(), Vec2(-0.5f, 10));
    input.BeginFrame(0.02);
    EXPECT_EQ(input.MousePosition(), Vec2(2.25f, 3));
}

TEST(InputScriptFile, BadLinesAreNamedWithWhatWasExpected) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"press 1 2\njump 3", "s.txt:2: unknown step \"jump\""},
        {"press 1", "s.txt:1: expected \"press <x> <y> [left|right|middle]\""},
        {"press 1 nan", "s.txt:1: expected a position in pixels, got \"nan\""},
        // Numbers are plain decimals: no sign "+", no hexadecimal, nothing past a double.
        {"press +1 2", "expected a position in pixels, got \"+1\""},
        {"press 0x10 2", "expected a position in pixels, got \"0x10\""},
        {"press 1e400 2", "expected a position in pixels, got \"1e400\""},
        {"press 1 2px", "expected a position in pixels, got \"2px\""},
        {"press 1 2 thumb", "expected left, right or middle, got \"thumb\""},
        {"\n\ntap Hyper", "s.txt:3: expected a key name"},
        {"touch-down x 1 2", "expected a whole touch id, got \"x\""},
        {"touch-up 1 2", "expected \"touch-up <id>\""},
        {"wait -1 frames", "expected a whole number of frames of 0 or more, got \"-1\""},
        {"wait 1.5 frames", "expected a whole number of frames"},
        {"wait 1 minutes", "expected \"wait <n> frames\" or \"wait <seconds> s\""},
        {"wait inf s", "expected seconds of 0 or more, got \"inf\""},
        {"focus away", "expected \"focus lost\" or \"focus gained\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(InputScriptFile, LoadLogsOneLineForAMissingOrBadFile) {
    TempDir dir;
    ScopedLogCapture log;
    EXPECT_FALSE(InputScript::Load(dir.Path() / "none.txt"));
    EXPECT_TRUE(log.Contains("none.txt: cannot be read"));
    EXPECT_FALSE(InputScript::Load(dir.Path()));
    const auto bad = dir.Path() / "bad.txt";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // Load opens it.
    std::ofstream(bad) << "press 1 2\nrelease sideways\n";
    EXPECT_FALSE(InputScript::Load(bad));
    EXPECT_TRUE(log.Contains("bad.txt:2: expected left, right or middle"));
    const auto empty = dir.Path() / "empty.txt";
    std::ofstream(empty).flush();
    auto script = InputScript::Load(empty);
    // An empty file is a valid script with no steps, finished from the start, unlike a missing
    // one, which gives no script.
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->Finished());
}

// A script fed for a whole run (the autoplay adds a drag step every frame) keeps only the steps
// still to come: what it holds does not grow with the run, and the steps after a wait still wait.
TEST(InputScriptRun, DeliveredStepsAreDroppedAndTheRestStillWait) {
    Input input;
    auto& script = input.UseSource<InputScript>();
    script.Press(10, 10);
    double now = 0;
    for (int frame = 0; frame < 5000; ++frame) {
        // Added before BeginFrame, so the same frame delivers it and nothing is left pending.
        script.MoveTo(10 + static_cast<float>(frame % 50), 10);
        input.BeginFrame(now += 1.0 / 60);
        ASSERT_EQ(script.PendingCount(), 0u) << "frame " << frame;
    }
    // 5000 moves plus the two steps of the first press. StepCount goes on counting delivered
    // steps, while PendingCount forgets them.
    EXPECT_EQ(script.StepCount(), 5002u) << "every step counts, the press as a move and a press";
    EXPECT_TRUE(input.MouseHeld());

    // The release goes out in the next frame. The two steps pending after it are the move and the
    // press of Press(20, 20), so the wait itself is not counted. They arrive two frames after the
    // release.
    script.Release().WaitFrames(2).Press(20, 20);
    input.BeginFrame(now += 1.0 / 60);
    EXPECT_TRUE(input.MouseWentUp());
    EXPECT_EQ(script.PendingCount(), 2u) << "the press after the wait is still there";
    input.BeginFrame(now += 1.0 / 60);
    EXPECT_FALSE(input.MouseHeld());
    input.BeginFrame(now += 1.0 / 60);
    EXPECT_TRUE(input.MouseWentDown());
    EXPECT_TRUE(script.Finished());
}

}  // namespace
