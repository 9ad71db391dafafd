// Level files as the loader reads them: a good file gives every object with its fields, a bad
// one gives no level and one message per fault, naming the file, the JSON path and what was
// expected and found. Uses the game's own table of kinds.

#include "game/core/level_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "content/level_schema.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Every file in this folder needs a row in the table of bad files below, except
// several_faults.json, which has a test of its own.
const fs::path BAD = fs::path(UPFLOAT_TEST_FIXTURES) / "levels" / "bad";

// Binary mode keeps the size on disk equal to the length of the text, which the check on the file
// size relies on. The stream is a temporary, so the file is closed and complete when the call
// returns.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// A level without a finish is refused, so each text that should load ends with this one. It counts
// as an object in the expected sizes.
const char* const FINISH = R"({"kind": "finish", "position": [0, 1, 300]})";

}  // namespace

TEST(LevelData, AMinimalLevelReadsWithEveryFieldFilledIn) {
    const LevelLoader loader(CourseSchema());
    const auto load = loader.Parse(std::string(R"({"objects": [
        {"kind": "gate", "position": [-2, 7, 40], "rotation": [0, 90, 0], "AddType": "Subtract", "Value": 3},
        {"kind": "balloon_group", "ColorIndex": 2, "children": [{"kind": "balloon", "scale": [2, 2, 2]}]},
        )") + FINISH + "]}",
                                   "minimal.json");
    // An assertion that stops the test, because the level is dereferenced right below.
    ASSERT_TRUE(load.level) << Joined(load.errors);
    EXPECT_TRUE(load.errors.empty());
    const auto& objects = load.level->objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].kind, "gate");
    EXPECT_EQ(objects[0].Text("AddType"), "Subtract");
    EXPECT_EQ(objects[0].Integer("Value"), 3);
    EXPECT_FLOAT_EQ(objects[0].position.x, -2);
    EXPECT_FLOAT_EQ(objects[0].rotation.y, 90);
    EXPECT_FLOAT_EQ(objects[0].scale.z, 1) << "unset scale is 1";
    EXPECT_EQ(objects[1].Integer("ColorIndex"), 2);
    ASSERT_EQ(objects[1].children.size(), 1u);
    // The child's own scale as written in the file; the group around it sets none.
    EXPECT_FLOAT_EQ(objects[1].children[0].scale.x, 2);
    // Defaults of fields the file leaves out.
    EXPECT_EQ(objects[2].Integer("boxCount"), 10);
    EXPECT_FLOAT_EQ(objects[2].Vector("boxStep").y, 2.5f);
    // A finish may leave its factors out. When it gives them there must be one per box, as
    // multipliers_per_box.json shows.
    EXPECT_TRUE(objects[2].List("Multipliers").empty());
    // A name the kind lacks reads as nothing rather than failing.
    EXPECT_EQ(objects[0].Integer("NoSuchField"), 0);
    EXPECT_EQ(objects[0].Text("Value"), "") << "a field of another type reads as empty";
}

TEST(LevelData, RowsAndArcsBecomeGemsAlongTheirLine) {
    const LevelLoader loader(CourseSchema());
    const auto load = loader.Parse(std::string(R"({"objects": [
        {"kind": "gem_row", "position": [1, 2, 10], "count": 3, "spacing": [0, 0, 2]},
        {"kind": "gem_row", "position": [0, 0, 50], "rotation": [0, 90, 0], "count": 2, "spacing": [0, 0, 4]},
        {"kind": "gem_arc", "position": [0, 5, 100], "count": 3, "radius": 4},
        {"kind": "prize_room", "Multiplier": 3, "children": [{"kind": "gem_row", "count": 2}]},
        )") + FINISH + "]}",
                                   "gems.json");
    ASSERT_TRUE(load.level) << Joined(load.errors);
    const auto& o = load.level->objects;
    // The rows and the arc are replaced in place by their gems: indices 0 to 2 and 3 to 4 come
    // from the rows, 5 to 7 from the arc, 8 is the room and 9 the finish.
    ASSERT_EQ(o.size(), 3u + 2u + 3u + 1u + 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o[i].kind, "gem");
        // The first gem stands at the row's own position and each next one a spacing further: z is
        // 10, 12 and 14.
        EXPECT_FLOAT_EQ(o[i].position.z, 10 + 2 * i);
        EXPECT_FLOAT_EQ(o[i].position.x, 1);
        EXPECT_TRUE(o[i].Flag("isAnimated")) << "expanded gems carry the gem's defaults";
    }
    // Turned a quarter about y, the row runs along x.
    EXPECT_NEAR(o[4].position.x, 4, 1e-4);
    // The second gem's offset (0, 0, 4) becomes (4, 0, 0) after the turn, so z stays at the row's
    // 50.
    EXPECT_NEAR(o[4].position.z, 50, 1e-4);
    // The default arc: behind, above, ahead of its centre.
    EXPECT_NEAR(o[5].position.z, 96, 1e-4);
    // The middle gem is one radius above the centre: 5 + 4 = 9. The outer two lie a radius before
    // and after z 100, at 96 and 104.
    EXPECT_NEAR(o[6].position.y, 9, 1e-4);
    EXPECT_NEAR(o[7].position.z, 104, 1e-4);
    ASSERT_EQ(o[8].kind, "prize_room");
    EXPECT_EQ(o[8].children.size(), 2u) << "rows inside a room expand among its children";
    EXPECT_EQ(o[8].children[1].kind, "gem");

    std::vector<std::string> walked;
    load.level->Walk([&](const LevelObject& obj) { walked.push_back(obj.kind); });
    // Ten objects at the top plus the room's two gems. The room is visited at 8, its gems at 9 and
    // 10, and the finish last at 11.
    ASSERT_EQ(walked.size(), 12u);
    EXPECT_EQ(walked[8], "prize_room");
    EXPECT_EQ(walked[9], "gem") << "children right after their parent";
    EXPECT_EQ(walked[11], "finish");
}

// One fixture per fault, with a piece of the message that must name it.
TEST(LevelData, EachBadFileIsRefusedWithAMessageNamingTheFault) {
    // Each fragment is only a part of the message, mostly the JSON path with what was expected
    // there. Syntax faults have no path and give line and column instead.
    const struct {
        const char* file;
        const char* fragment;
    } cases[] = {
        {"syntax_error.json", "syntax_error.json:2:43: invalid JSON: syntax error"},
        {"unknown_kind.json", "/objects/0/kind: expected one of gate, balloon_group"},
        {"unknown_field.json", "/objects/1/Valu: unknown field of a gate; expected one of AddType, Value"},
        {"wrong_type.json", "/objects/0/Value: expected a whole number from 1 to 100, found \"two\""},
        {"integer_with_fraction.json", "/objects/0/Value: expected a whole number from 1 to 100, found 2.5"},
        {"out_of_range.json", "/objects/0/Value: expected a whole number from 1 to 100, found 500"},
        {"unknown_choice.json",
         "/objects/0/AddType: expected one of Multiply, Add, Subtract, found \"Divide\""},
        {"missing_field.json", "/objects/0: missing field \"AddType\" of a gate"},
        {"missing_finish.json", "/objects: missing a finish; every level needs one"},
        {"two_finishes.json",
         "/objects/2: expected at most 1 finish in a level, found another (the first is at "
         "/objects/0)"},
        {"two_keys.json", "/objects/2: expected at most 1 key in a level"},
        {"repeated_key.json", "/objects/0/Value: a key given twice in one object"},
        {"short_position.json", "/objects/0/position: expected a list of three numbers"},
        {"position_off_course.json",
         "/objects/0/position/2: expected a number from -100 to 2000, found 5000"},
        {"flat_scale.json", "/objects/0/scale/1: expected a number from 0.01 to 1000, found 0"},
        {"bad_colour.json",
         "/objects/0/color: expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"red\""},
        {"wrong_child.json",
         "/objects/0/children/0/kind: expected a child of a balloon_group (balloon), found "
         "\"gem\""},
        {"children_of_a_gate.json", "/objects/0/children: expected no children (a gate holds none)"},
        {"empty_balloon_group.json",
         "/objects/0/children: expected at least 1 child objects (balloon), found 0"},
        {"loose_balloon_at_top.json", "/objects/0/kind: expected a kind that stands at the top of a level"},
        {"multipliers_per_box.json", "/objects/0/Multipliers: expected one factor per box (10), found 3"},
        {"gem_row_off_course.json", "/objects/0: expected every gem inside the course bounds"},
        {"number_overflow.json", "number_overflow.json:1:47: invalid JSON: number overflow"},
        {"not_an_object.json", "(root): expected an object {\"objects\": [...]}, found a list of 1"},
        {"unknown_top_key.json", "/name: unknown key; a level holds only \"objects\""},
        {"objects_not_a_list.json", "/objects: expected a list of course objects, found an object"},
        {"object_not_an_object.json", "/objects/1: expected a course object {\"kind\": ...}, found 7"},
        {"nested_too_deep.json", "expected at most 40 levels of nested lists and objects, found more"},
        {"control_characters.json", "/objects/2/kind: expected one of"},
    };
    const LevelLoader loader(CourseSchema());
    std::size_t checked = 0;
    for (const auto& [file, fragment] : cases) {
        SCOPED_TRACE(file);
        const auto load = loader.Load(BAD / file);
        EXPECT_FALSE(load.level);
        // Other messages may stand beside the expected one, because a file can break a second rule
        // through the same fault.
        EXPECT_THAT(load.errors, Contains(HasSubstr(fragment))) << Joined(load.errors);
        // Every message has to open with the full path of the file, so that it can be understood
        // when read alone in a log.
        for (const auto& e : load.errors) EXPECT_THAT(e, StartsWith((BAD / file).string()));
        ++checked;
    }
    // Every fixture has its row, so a new bad file cannot sit there untested.
    std::size_t fixtures = 0;
    // The comparison adds 1 for each file but the excluded one, which the next test covers.
    for (const auto& entry : fs::directory_iterator(BAD))
        fixtures += entry.path().filename() != "several_faults.json";
    // Only the numbers are compared. A row whose file does not exist is caught earlier, as its
    // message would not hold the fragment.
    EXPECT_EQ(checked, fixtures);
}

TEST(LevelData, EveryFaultOfAFileIsListedNotJustTheFirst) {
    const auto load = LevelLoader(CourseSchema()).Load(BAD / "several_faults.json");
    EXPECT_FALSE(load.level);
    // The list must match in full: a fifth message fails the test as much as a lost one, while the
    // order is free. The missing finish is still reported although three objects already have
    // faults.
    EXPECT_THAT(load.errors,
                testing::UnorderedElementsAre(HasSubstr("/objects/0/Value: expected a whole number"),
                                              HasSubstr("/objects/1/shape: expected one of box"),
                                              HasSubstr("/objects/2/speed: unknown field of a fan"),
                                              HasSubstr("/objects: missing a finish")));
}

TEST(LevelData, TextFromTheFileIsShownEscapedAndShort) {
    const auto load = LevelLoader(CourseSchema()).Load(BAD / "control_characters.json");
    ASSERT_FALSE(load.errors.empty());
    // A raw escape byte printed to a terminal would be obeyed as a command, so it may appear in no
    // message.
    for (const auto& e : load.errors) EXPECT_EQ(e.find('\x1b'), std::string::npos) << e;
    // The byte is written out as the four characters \x1b, so the reader still sees what the file
    // held.
    EXPECT_THAT(load.errors, Contains(HasSubstr("found \"\\x1b[2J\"")));

    const std::string longKind(5000, 'g');
    const auto longer =
        LevelLoader(CourseSchema()).Parse(R"({"objects": [{"kind": ")" + longKind + "\"}]}", "l.json");
    ASSERT_FALSE(longer.errors.empty());
    // The unknown kind is 5000 letters long, so this holds only if the quoted text is cut; the
    // rest of the message has to fit in the bound as well.
    for (const auto& e : longer.errors) EXPECT_LT(e.size(), 600u);
}

TEST(LevelData, SizesAreBoundedSoNoFileCanExhaustTheGame) {
    LevelLimits limits;
    // Bounds small enough to be passed by short texts. Each part below exceeds one of them and
    // stays within the others that would hide it.
    limits.maxFileBytes = 200;
    limits.maxObjects = 20;
    limits.maxErrors = 5;
    const LevelLoader loader(CourseSchema(), limits);
    TempDir dir;

    // 13 characters before the spaces, 300 spaces and 2 after them make the 315 bytes that the
    // message names.
    Write(dir / "big.json", "{\"objects\": [" + std::string(300, ' ') + "]}");
    auto load = loader.Load(dir / "big.json");
    EXPECT_FALSE(load.level);
    EXPECT_THAT(load.errors, Contains(HasSubstr("expected a file of at most 200 bytes, found 315 bytes")));

    // Rows count as the gems they make, so a short file cannot expand into a huge level.
    load =
        loader.Parse(R"({"objects": [{"kind": "gem_row", "count": 15}, {"kind": "gem_row", "count": 15}, )" +
                         std::string(FINISH) + "]}",
                     "many.json");
    EXPECT_FALSE(load.level);
    // The first row's 15 gems fit within 20; the second would make it 30, so the fault is placed
    // on object 1.
    EXPECT_THAT(load.errors, Contains(HasSubstr("/objects/1: expected at most 20 objects in a level")));

    // Past the message bound the rest are counted in one line.
    std::string manyFaults = "{\"objects\": [";
    for (int i = 0; i < 12; ++i) manyFaults += R"({"kind": "fan", "x": 1},)";
    // Twelve fans and a finish take more than 300 bytes, over the earlier bound of 200, and the
    // size must not be the fault found here.
    limits.maxFileBytes = 1000;
    load = LevelLoader(CourseSchema(), limits).Parse(manyFaults + FINISH + "]}", "faults.json");
    // Each fan has one unknown field, which makes 12 faults: 5 are listed and the sixth line
    // counts the other 7.
    ASSERT_EQ(load.errors.size(), 6u);
    EXPECT_EQ(load.errors.back(), "faults.json: and 7 more faults not listed");

    const auto missing = loader.Load(dir / "none.json");
    // Exactly one message: a file that cannot be read brings no further complaints about its
    // content, such as a missing finish.
    EXPECT_THAT(missing.errors, testing::ElementsAre((dir / "none.json").string() + ": no such file"));
    const auto folder = loader.Load(dir.Path());
    EXPECT_THAT(folder.errors, testing::ElementsAre(HasSubstr("expected a file, found a folder")));
}

TEST(LevelData, DeepNestingIsRefusedBeforeItIsBuilt) {
    // Far past any stack: refused at the bound, read no further.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Uses the default limits. Building or walking 200000 nested lists by recursion could exhaust
    // the stack, so the depth has to be checked while reading.
    const auto load = LevelLoader(CourseSchema()).Parse(deep, "deep.json");
    EXPECT_FALSE(load.level);
    // A single message, so reading stopped there and nothing was said about the missing objects or
    // finish.
    EXPECT_THAT(load.errors, testing::ElementsAre(HasSubstr("levels of nested lists and objects")));
}

TEST(LevelData, RepeatedKeysAndDeepNestingAreNamedByTheirFullPath) {
    std::string manyKeys;
    // Forty different keys, k10 to k49. The case that uses them repeats the first and the last, so
    // a search that covers only part of a large object would be noticed.
    for (int i = 10; i < 50; ++i) manyKeys += "\"k" + std::to_string(i) + "\": 1, ";
    LevelLimits limits;
    // The root, the objects list, the block and its children list are levels 1 to 4. In the fourth
    // case children/0 and children/0/0 are then 5 and 6, and children/0/0/0 is the seventh, which
    // is refused.
    limits.maxDepth = 6;
    const LevelLoader loader(CourseSchema(), limits);
    const struct {
        std::string text;
        // Paths follow JSON Pointer, where "~" in a key is written ~0 and "/" is written ~1, so
        // the key "~/x" reads as ~0~1x and cannot be taken for two steps.
        std::vector<std::string> errors;
    } cases[] = {
        // Inside a repeated key's value, which is read and then dropped.
        {R"({"objects": [{"kind": "gate", "Value": 2, "Value": {"a": 1, "a": [{"b": 1, "b": 2}]}}]})",
         {"t.json: /objects/0/Value: a key given twice in one object (the first stays)",
          "t.json: /objects/0/Value/a: a key given twice in one object (the first stays)",
          "t.json: /objects/0/Value/a/0/b: a key given twice in one object (the first stays)"}},
        // An object of many keys, repeating its first and last.
        {"{\"objects\": [{\"kind\": \"block\", " + manyKeys + "\"k10\": 2, \"k49\": 2}]}",
         {"t.json: /objects/0/k10: a key given twice in one object (the first stays)",
          "t.json: /objects/0/k49: a key given twice in one object (the first stays)"}},
        {R"({"objects": [{"kind": "fan", "~/x": 1, "~/x": 2}]})",
         {"t.json: /objects/0/~0~1x: a key given twice in one object (the first stays)"}},
        {R"({"objects": [{"kind": "block", "children": [[[[1]]]]}]})",
         {"t.json: /objects/0/children/0/0/0: expected at most 6 levels of nested lists and objects, found "
          "more"}},
        {R"({"x": {"y": [1, {"z": [[[1]]]}]}})",
         {"t.json: /x/y/1/z/0/0: expected at most 6 levels of nested lists and objects, found more"}},
    };
    for (const auto& c : cases) {
        const auto load = loader.Parse(c.text, "t.json");
        EXPECT_FALSE(load.level) << c.text;
        // The whole list is compared. The gate lacks its AddType and no case has a finish, yet
        // neither is reported: faults found while reading keep the rules for kinds and fields from
        // adding theirs.
        EXPECT_EQ(load.errors, c.errors) << c.text;
    }
}

class LevelIndexRules : public testing::Test {
  protected:
    // Three sound levels for each test, so that a refusal comes from the index, or from a level
    // the test overwrites itself.
    void SetUp() override {
        for (const char* name : {"a.json", "b.json", "secret.json"})
            Write(dir / name, std::string("{\"objects\": [") + FINISH + "]}");
    }
    // Overwrites the index and reads the whole folder anew, so one test can try many indexes on
    // the same level files.
    CourseLoad LoadWith(const std::string& index) {
        Write(dir / LevelLoader::INDEX_FILE, index);
        return LevelLoader(CourseSchema()).LoadCourse(dir.Path());
    }
    TempDir dir;
};

TEST_F(LevelIndexRules, AGoodIndexGivesEveryLevelInPlayingOrder) {
    // The extra key gives b.json two objects against one in a.json, which is how the checks below
    // tell the levels apart.
    Write(dir / "b.json", std::string(R"({"objects": [{"kind": "key"}, )") + FINISH + "]}");
    const auto course = LoadWith(R"({"levels": ["b.json", "a.json"], "secret": "secret.json"})");
    ASSERT_TRUE(course.Ok()) << Joined(course.errors);
    ASSERT_EQ(course.levels.size(), 2u);
    EXPECT_EQ(course.levels[0].objects.size(), 2u) << "b.json first, as listed";
    EXPECT_EQ(course.levels[1].objects.size(), 1u);
    EXPECT_TRUE(course.secret);
}

TEST_F(LevelIndexRules, EachBadIndexIsRefusedWithItsFault) {
    // Level names must be plain file names beside the index: a parent folder, an absolute path and
    // a subfolder are each refused. The secret level counts as a listed one, so it may not repeat
    // a name from the list. In the last case the stray x is the 49th character of the line.
    const struct {
        const char* index;
        const char* fragment;
    } cases[] = {
        {R"({"levels": ["a.json", "c.json"], "secret": "secret.json"})",
         "/levels/1: expected an existing level file, found no file \"c.json\""},
        {R"({"levels": ["a.json", "b.json", "a.json"], "secret": "secret.json"})",
         "/levels/2: expected each level once, found \"a.json\" again (first at /levels/0)"},
        {R"({"levels": ["a.json", "secret.json"], "secret": "secret.json"})",
         "/secret: expected each level once, found \"secret.json\" again (first at /levels/1)"},
        {R"({"levels": ["../a.json"], "secret": "secret.json"})", "/levels/0: expected a level's file name"},
        {R"({"levels": ["/tmp/a.json"], "secret": "secret.json"})",
         "/levels/0: expected a level's file name"},
        {R"({"levels": ["sub/a.json"], "secret": "secret.json"})", "/levels/0: expected a level's file name"},
        {R"({"levels": ["index.json"], "secret": "secret.json"})", "found the index itself"},
        {R"({"levels": [], "secret": "secret.json"})", "/levels: expected a list of 1 to 200"},
        {R"({"levels": ["a.json"]})", "(root): missing \"secret\""},
        {R"({"secret": "secret.json"})", "(root): missing \"levels\""},
        {R"({"levels": ["a.json"], "secret": "secret.json", "order": 1})", "/order: unknown key"},
        {R"({"levels": [3], "secret": "secret.json"})", "/levels/0: expected a level's file name"},
        {R"({"levels": ["a.json"], "secret": "secret.json"} x)", "index.json:1:49: invalid JSON"},
    };
    for (const auto& [index, fragment] : cases) {
        SCOPED_TRACE(index);
        const auto course = LoadWith(index);
        EXPECT_FALSE(course.Ok());
        // A course is taken whole or not at all, so the valid names in these indexes yield no
        // level either.
        EXPECT_TRUE(course.levels.empty());
        EXPECT_THAT(course.errors, Contains(HasSubstr(fragment))) << Joined(course.errors);
    }
}

TEST_F(LevelIndexRules, FaultsOfEveryLevelAreListedAndNoLevelIsHalfRead) {
    // Two faults in one file: the gate has no AddType and the level has no finish. Both are
    // expected below.
    Write(dir / "a.json", R"({"objects": [{"kind": "gate"}]})");
    // The text ends after one character, so the fault is reported at column 2.
    Write(dir / "secret.json", "{");
    const auto course = LoadWith(R"({"levels": ["a.json", "b.json"], "secret": "secret.json"})");
    EXPECT_FALSE(course.Ok());
    EXPECT_TRUE(course.levels.empty()) << "b.json is good but the course is refused whole";
    EXPECT_FALSE(course.secret);
    EXPECT_THAT(course.errors, Contains(AllOf(HasSubstr("a.json: /objects/0: missing field \"AddType\""))));
    EXPECT_THAT(course.errors, Contains(HasSubstr("a.json: /objects: missing a finish")));
    EXPECT_THAT(course.errors, Contains(HasSubstr("secret.json:1:2: invalid JSON")));

    // LoadWith would write a new index, so the loader is called directly here.
    fs::remove(dir / LevelLoader::INDEX_FILE);
    const auto none = LevelLoader(CourseSchema()).LoadCourse(dir.Path());
    EXPECT_THAT(none.errors, testing::ElementsAre(HasSubstr("index.json: no such file")));
}
