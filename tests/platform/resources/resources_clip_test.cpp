#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/debug_log.h"
#include "platform/resources/resources.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path FIXTURES = fs::path(UPFLOAT_TEST_FIXTURES) / "audio";

struct ResourcesClipTest : ::testing::Test {
    TempDir dir;
    // Built from dir, so it must be declared after it. It sits one level down to leave room for
    // files outside the content folder.
    fs::path root = dir / "content";

    ResourcesClipTest() {
        fs::create_directories(root / "Sounds" / "FX");
        Resources::Clear();
        Resources::SetContentRoot(root);
    }
    ~ResourcesClipTest() override {
        Resources::Clear();
        // The temporary folder is about to vanish, so later tests get the default root back.
        Resources::SetContentRoot(UPFLOAT_DEFAULT_CONTENT_DIR);
    }
    // The target may lie outside the content root, which the path tests rely on.
    void Put(const char* fixture, const fs::path& at) {
        fs::create_directories(at.parent_path());
        fs::copy_file(FIXTURES / fixture, at, fs::copy_options::overwrite_existing);
    }
};

}  // namespace

TEST_F(ResourcesClipTest, ClipIsReadOnceAndShared) {
    Put("beep.wav", root / "Sounds/FX/BEEP.wav");
    auto first = Resources::LoadClip("Sounds/FX/BEEP");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "BEEP");
    EXPECT_EQ(first->SampleRate(), 8000);
    // 80 frames at 8000 Hz last 10 ms.
    EXPECT_EQ(first->Frames(), 80);

    // Gone from disk, still served from the cache: the file was not read again.
    fs::remove(root / "Sounds/FX/BEEP.wav");
    EXPECT_EQ(Resources::LoadClip("Sounds/FX/BEEP"), first);

    // Another content root starts with an empty cache.
    TempDir other;
    Resources::SetContentRoot(other.Path());
    EXPECT_EQ(Resources::ContentRoot(), other.Path());
    ScopedLogCapture log;
    EXPECT_EQ(Resources::LoadClip("Sounds/FX/BEEP"), nullptr);
}

TEST_F(ResourcesClipTest, HasClipAsksQuietly) {
    Put("beep.wav", root / "Sounds/FX/BEEP.wav");
    // This file exists, so the false answer for "../escape" comes from the path rule and not from
    // absence.
    Put("beep.wav", dir / "escape.wav");
    ScopedLogCapture log;
    EXPECT_TRUE(Resources::HasClip("Sounds/FX/BEEP"));
    EXPECT_FALSE(Resources::HasClip("Sounds/FX/NONE"));
    EXPECT_FALSE(Resources::HasClip("../escape"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesClipTest, MissingClipIsNullAndLoggedOnEveryRequest) {
    ScopedLogCapture log;
    EXPECT_EQ(Resources::LoadClip("Sounds/FX/NOPE"), nullptr);
    EXPECT_EQ(Resources::LoadClip("Sounds/FX/NOPE"), nullptr);
    // Two requests give two lines, so a miss is reported each time.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Count((root / "Sounds/FX/NOPE.wav").string()), 2);
    EXPECT_EQ(log.Count("not found"), 2);

    // Failures are not remembered: once the file is there it loads.
    Put("beep.wav", root / "Sounds/FX/NOPE.wav");
    EXPECT_NE(Resources::LoadClip("Sounds/FX/NOPE"), nullptr);
}

TEST_F(ResourcesClipTest, MalformedClipIsNullWithTheFaultInTheLog) {
    Put("zero_channels.wav", root / "Sounds/FX/BROKEN.wav");
    ScopedLogCapture log;
    EXPECT_EQ(Resources::LoadClip("Sounds/FX/BROKEN"), nullptr);
    // An assert, because the messages below read the first line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("zero channels")) << log.Lines()[0];
    EXPECT_TRUE(log.Contains((root / "Sounds/FX/BROKEN.wav").string())) << log.Lines()[0];
}

TEST_F(ResourcesClipTest, PathsThatLeaveTheContentFolderAreRefused) {
    // Real files wait outside the content folder, so a refusal cannot pass for a missing file.
    Put("beep.wav", dir / "escape.wav");
    // This one lies inside the content root and serves the last check, where a leading "./" is
    // accepted.
    Put("beep.wav", dir / "content" / "Sounds" / "escape.wav");
    // Kept in a named string because the array below holds a pointer into it.
    const std::string absolute = (dir / "escape").string();
    // "Sounds/../../escape" climbs from Sounds to the root and then out. "Sounds/FX/.." stays
    // inside yet is refused too, so a parent step is rejected wherever it leads; the last two name
    // no file.
    const char* refused[] = {
        absolute.c_str(), "../escape", "Sounds/../../escape", "Sounds/FX/../../../escape", "..",
        "Sounds/FX/..",   "",          "Sounds/FX/"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        ScopedLogCapture log;
        EXPECT_FALSE(Resources::IsSafePath(path));
        EXPECT_EQ(Resources::LoadClip(path), nullptr);
        EXPECT_EQ(log.Count("refused"), 1);
    }
    // Dots inside a name are not a parent step.
    Put("beep.wav", root / "Sounds/FX/..BEEP...wav");
    EXPECT_TRUE(Resources::IsSafePath("Sounds/FX/..BEEP.."));
    EXPECT_NE(Resources::LoadClip("Sounds/FX/..BEEP.."), nullptr);
    EXPECT_NE(Resources::LoadClip("./Sounds/escape"), nullptr);
}

// The browser's content holds Ogg files where the desktop's holds WAVs; a WAV wins where both are.
TEST_F(ResourcesClipTest, OggClipIsFoundWhereNoWavIs) {
    Put("tone_stereo.ogg", root / "Sounds/FX/TONE.ogg");
    ScopedLogCapture log;
    EXPECT_TRUE(Resources::HasClip("Sounds/FX/TONE"));
    auto clip = Resources::LoadClip("Sounds/FX/TONE");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "TONE");
    EXPECT_EQ(clip->Channels(), 2);
    // Music asks for a stream; an Ogg file is decoded whole instead.
    auto music = Resources::LoadStreamedClip("Sounds/FX/TONE");
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->Streamed());
    EXPECT_EQ(music->Frames(), clip->Frames());

    Put("beep.wav", root / "Sounds/FX/TONE.wav");
    Resources::Clear();
    auto wav = Resources::LoadClip("Sounds/FX/TONE");
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->SampleRate(), 8000);
    EXPECT_EQ(log.Lines().size(), 0u);
}
