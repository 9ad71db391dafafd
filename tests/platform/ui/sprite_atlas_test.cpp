/*
 * Checks loading a directory of PNG sprites described by a JSON index, first with the generated
 * content and then with small directories broken on purpose. Loading yields an atlas holding the
 * sprites that passed, plus a list of errors for the rest. Pixels are decoded separately, when an
 * image is asked for them. The fault tests write their files into a temporary directory before
 * loading, borrowing a real image from the generated content, so that content must have been built
 * first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/device/debug_log.h"
#include "platform/resources/resources.h"
#include "platform/ui/sprite_atlas.h"
#include "support/temp_dir.h"

namespace {

const std::filesystem::path kBuilt = std::filesystem::path(UPFLOAT_DEFAULT_CONTENT_DIR) / "Sprites";

TEST(SpriteAtlas, LoadsEveryGeneratedSpriteWithItsSizeAndBorders) {
    ScopedLogCapture log;
    const SpriteAtlas atlas = SpriteAtlas::Load(kBuilt);
    // The check for an empty list matters because front() on an empty vector is undefined, and Ok
    // could fail without any error listed.
    EXPECT_TRUE(atlas.Ok()) << (atlas.Errors().empty() ? "" : atlas.Errors().front());
    for (const char* name : {"gem", "key", "chest_closed", "chest_open", "padlock", "sound_on", "sound_off",
                             "vibration_on", "vibration_off", "settings", "shop", "skull", "arrow"}) {
        auto sprite = atlas.Find(name);
        ASSERT_TRUE(sprite) << name;
        EXPECT_EQ(sprite->size, (Vec2{128, 128})) << name;
        // The texture is a key without the file extension, such as Sprites/gem.
        EXPECT_EQ(sprite->texture, std::string("Sprites/") + name);
    }
    for (int id = 0; id < 15; ++id) {
        // Numbers are padded to two digits: 7 gives helmet_07 and 12 gives helmet_12.
        const std::string name = (id < 10 ? "helmet_0" : "helmet_") + std::to_string(id);
        EXPECT_TRUE(atlas.Find(name)) << name;
    }
    auto panel = atlas.Find("panel_rounded");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->border, (SpriteBorder{32, 32, 32, 32}));
    const SpriteImage* gem = atlas.Image("gem");
    ASSERT_NE(gem, nullptr);
    const std::vector<uint8_t> rgba = gem->Pixels();
    ASSERT_EQ(rgba.size(), 128u * 128u * 4u);
    EXPECT_EQ(rgba[3], 0) << "a transparent corner";
    // Four bytes per pixel with alpha last: row 64, column 64 is pixel 8256, so its alpha is byte
    // 33027.
    EXPECT_EQ(rgba[(64 * 128 + 64) * 4 + 3], 255) << "an opaque middle";
    EXPECT_EQ(gem->Pixels(), rgba) << "decoded alike each time";
    EXPECT_FALSE(atlas.Find("nonexistent"));
}

// GoogleTest builds a new fixture for each test, so files and captured log lines do not carry
// over.
class SpriteFaults : public ::testing::Test {
  protected:
    void Write(const std::string& file, const std::string& text) {
        // Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed
        // and closed by the end of the statement, before a test loads it.
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    void CopyGem(const std::string& as) {
        // Copying onto an existing file is an error, so use each name once per test.
        std::filesystem::copy_file(kBuilt / "gem.png", dir / (as + ".png"));
    }
    TempDir dir;
    ScopedLogCapture log;
};

TEST_F(SpriteFaults, EachFaultNamesItsFileAndLeavesOnlyThatSpriteOut) {
    CopyGem("good");
    CopyGem("small");
    Write("junk.png", "not a png at all");
    // Only the first entry is good. The entries wide and huge have no PNG here, yet the errors
    // expected for them concern the border and the size, so those checks come before the file is
    // opened. The borders of wide need 100 + 100 = 200 of its 128.
    Write(SpriteAtlas::kIndexFile, R"({"sprites": [
        {"name": "good", "size": [128, 128]},
        {"name": "absent", "size": [10, 10]},
        {"name": "junk", "size": [10, 10]},
        {"name": "small", "size": [64, 64]},
        {"name": "../escape", "size": [1, 1]},
        {"name": "good", "size": [128, 128]},
        {"name": "wide", "size": [128, 128], "border": [100, 0, 100, 0]},
        {"name": "huge", "size": [100000, 1]}
    ]})");
    const SpriteAtlas atlas = SpriteAtlas::Load(dir.Path());
    EXPECT_EQ(atlas.Names(), (std::vector<std::string>{"good"}));
    const std::string index = (dir / "index.json").string();
    // Errors follow the order of the index. A fault in an image names the PNG, while a fault in an
    // entry names the index and the entry's position, counted from 0.
    const std::vector<std::string> expected = {
        (dir / "absent.png").string() + ": missing or unreadable",
        (dir / "junk.png").string() + ": not a readable PNG",
        (dir / "small.png").string() + ": is 128x128, the index says 64x64",
        index + ": /sprites/4/name: expected lower-case letters",
        index + ": /sprites/5/name: \"good\" is listed twice",
        index + ": /sprites/6/border: expected [left, bottom, right, top] that fit the size",
        index + ": /sprites/7/size: expected [width, height]",
    };
    // Stops here on a mismatch, as the loop below indexes both lists.
    ASSERT_EQ(atlas.Errors().size(), expected.size());
    // A result of 0 from rfind at position 0 means the error starts with the expected text;
    // further detail may follow it.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(atlas.Errors()[i].rfind(expected[i], 0), 0u) << atlas.Errors()[i];
    EXPECT_EQ(log.Count("Sprites: "), static_cast<int>(expected.size()));
}

// Loading reads only the header; a file whose header is sound but whose image data is cut off
// is listed, and decodes to no pixels (the interface then draws the sprite in its tint).
TEST_F(SpriteFaults, AnImageCutOffAfterItsHeaderDecodesToNothing) {
    std::ifstream in(kBuilt / "gem.png", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The PNG signature takes 8 bytes and the header chunk 25, so 60 bytes keep the header whole
    // and cut off what follows.
    Write("cut.png", whole.substr(0, 60));
    Write(SpriteAtlas::kIndexFile, R"({"sprites": [{"name": "cut", "size": [128, 128]}]})");
    const SpriteAtlas atlas = SpriteAtlas::Load(dir.Path());
    ASSERT_NE(atlas.Image("cut"), nullptr);
    EXPECT_TRUE(atlas.Image("cut")->Pixels().empty());
}

TEST_F(SpriteFaults, AMissingOrBrokenIndexLoadsNothing) {
    struct Case {
        const char* index;  // null: no index file
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "index.json: missing or unreadable"},
        {"{\"sprites\": [", "index.json: invalid JSON"},
        {"[1, 2]", "index.json: expected {\"sprites\": [...]}"},
    };
    for (const Case& c : cases) {
        // Clears the index left by the previous round, so a null row works wherever it stands in
        // the table. Removing a file that is not there is no error.
        std::filesystem::remove(dir / SpriteAtlas::kIndexFile);
        if (c.index) Write(SpriteAtlas::kIndexFile, c.index);
        const SpriteAtlas atlas = SpriteAtlas::Load(dir.Path());
        EXPECT_TRUE(atlas.Names().empty());
        ASSERT_EQ(atlas.Errors().size(), 1u);
        // Searches anywhere in the text because the directory's path comes before the file name.
        EXPECT_NE(atlas.Errors()[0].find(c.message), std::string::npos) << atlas.Errors()[0];
    }
}

}  // namespace
