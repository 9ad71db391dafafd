// The levels the game ships: all of them read, and they keep the rules of a course (length in
// seconds of flight, a finish of ten boxes whose top box is the ceiling, a key on every level for the loader to show, a gem
// early on the first level, every kind of course object somewhere, harder as they go, road
// enough after a pole to reach the gate to take).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "content/level_schema.h"

namespace {

const std::filesystem::path SOURCE_LEVELS =
    std::filesystem::path(UPFLOAT_TEST_FIXTURES).parent_path().parent_path() / "content" / "levels";

const CourseLoad& Course() {
    static const CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(SOURCE_LEVELS);
    return course;
}

const LevelObject* Finish(const LevelData& level) {
    for (const auto& o : level.objects)
        if (o.kind == "finish") return &o;
    return nullptr;
}

std::size_t CountOf(const LevelData& level, const std::set<std::string>& kinds) {
    std::size_t n = 0;
    level.Walk([&](const LevelObject& o) { n += kinds.contains(o.kind); });
    return n;
}

// How much a gate is worth to a cluster that holds its height: a multiplier carries it off,
// a subtracting gate costs balloons, an adding one is the gate to take.
int Worth(const LevelObject& gate) {
    const std::string& type = gate.Text("AddType");
    return type == "Add" ? 2 : type == "Subtract" ? 1 : 0;
}

}  // namespace

TEST(AuthoredLevels, EveryLevelReadsAndKeepsTheCourseRules) {
    const CourseLoad& course = Course();
    ASSERT_TRUE(course.Ok()) << testing::PrintToString(course.errors);
    ASSERT_GE(course.levels.size(), 12u);
    ASSERT_TRUE(course.secret);

    std::vector<const LevelData*> all;
    for (const auto& level : course.levels) all.push_back(&level);
    all.push_back(&*course.secret);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i == course.levels.size() ? "secret level" : "level " + std::to_string(i + 1));
        const LevelObject* finish = Finish(*all[i]);
        ASSERT_NE(finish, nullptr);
        const float seconds = finish->position.z / COURSE_FORWARD_SPEED;
        EXPECT_GE(seconds, 25);
        EXPECT_LE(seconds, 60);
        EXPECT_EQ(finish->Integer("boxCount"), 10);
        // The character climbs no higher than the top box's centre: what is to be reached
        // upwards (a prize room, a secret trigger) must begin below it.
        const float ceiling =
            finish->position.y + static_cast<float>(finish->Integer("boxCount") - 1) * finish->Vector("boxStep").y;
        EXPECT_GE(ceiling, 30) << "a column that catches a climb to the secret triggers";
        all[i]->Walk([&](const LevelObject& o) {
            if (o.kind == "prize_room" || o.kind == "secret_trigger") {
                EXPECT_LT(o.position.y - o.scale.y / 2, ceiling) << o.kind << " above the ceiling";
            }
        });
        all[i]->Walk([&](const LevelObject& o) {
            EXPECT_LE(std::abs(o.position.x), 2 * COURSE_LANE_HALF_WIDTH + 10)
                << o.kind << " far off the lane";
            EXPECT_LE(o.position.z, finish->position.z + 20) << o.kind << " past the finish";
        });
        if (i < course.levels.size()) {
            EXPECT_EQ(CountOf(*all[i], {"key"}), 1u);
        }
    }
}

TEST(AuthoredLevels, TheFirstLevelReachesAGemWithinTenSeconds) {
    ASSERT_TRUE(Course().Ok());
    float nearest = 1e9f;
    Course().levels.front().Walk([&](const LevelObject& o) {
        if (o.kind == "gem" && o.position.z > 0) nearest = std::min(nearest, o.position.z);
    });
    EXPECT_LE(nearest / COURSE_FORWARD_SPEED, 10);
}

TEST(AuthoredLevels, EveryKindIsUsedAndLaterLevelsAreLongerAndHarder) {
    ASSERT_TRUE(Course().Ok());
    std::set<std::string> used;
    bool stillPole = false, movingPole = false;
    const auto note = [&](const LevelObject& o) {
        used.insert(o.kind);
        if (o.kind == "spiked_pole") (o.Flag("MovementEnabled") ? movingPole : stillPole) = true;
    };
    for (const auto& level : Course().levels) level.Walk(note);
    Course().secret->Walk(note);
    // Rows and arcs are read into gems; their use shows as gems.
    for (const auto& kind : CourseSchema().kinds)
        if (!kind.expand) {
            EXPECT_TRUE(used.contains(kind.name)) << kind.name << " is in no level";
        }
    EXPECT_TRUE(stillPole && movingPole);

    const std::set<std::string> hazards = {"spiked_pole", "fan", "death_zone", "big_fall_trigger"};
    for (std::size_t i = 1; i < Course().levels.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_GE(Finish(Course().levels[i])->position.z, Finish(Course().levels[i - 1])->position.z);
        EXPECT_GE(CountOf(Course().levels[i], hazards), CountOf(Course().levels[i - 1], hazards));
    }
}

// A pole pushes the character to one side of the lane until the cluster, hanging up to 7.5 units
// behind, has gone by. A moving pole sweeps the whole lane, so it can leave the character on
// either side: the next row must be far enough for a crossing of the lane. A still pole always
// leaves the same side free; only when its own side holds the better gate does the character
// have to cross behind it, a short crossing that still needs road.
TEST(AuthoredLevels, PolesLeaveRoadToReachTheGateToTake) {
    ASSERT_TRUE(Course().Ok());
    constexpr float AFTER_MOVING_POLE = 20, AFTER_STILL_POLE = 13;
    std::vector<const LevelData*> all;
    for (const auto& level : Course().levels) all.push_back(&level);
    all.push_back(&*Course().secret);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i == Course().levels.size() ? "secret level" : "level " + std::to_string(i + 1));
        std::map<float, std::vector<const LevelObject*>> rows;
        for (const auto& o : all[i]->objects)
            if (o.kind == "gate") rows[o.position.z].push_back(&o);
        for (const auto& pole : all[i]->objects) {
            if (pole.kind != "spiked_pole") continue;
            const auto next = rows.upper_bound(pole.position.z);
            if (next == rows.end()) continue;
            const float road = next->first - pole.position.z;
            if (pole.Flag("MovementEnabled")) {
                EXPECT_GE(road, AFTER_MOVING_POLE) << "moving pole at z " << pole.position.z;
                continue;
            }
            int ownSide = -1, freeSide = -1;
            for (const LevelObject* gate : next->second)
                (gate->position.x * pole.position.x > 0 ? ownSide : freeSide) = Worth(*gate);
            if (ownSide > freeSide) {
                EXPECT_GE(road, AFTER_STILL_POLE) << "still pole at z " << pole.position.z;
            }
        }
    }
}
