/*
 * Holds the rules a level file is checked against: the kinds of object, their fields with defaults
 * and limits, which kinds may nest, how often a kind may occur and how far the course reaches.
 * CourseSchema builds them once and hands out the same object from then on. Rows and arcs of gems
 * are shorthand that expands into plain gems; their check and their expansion use the same offset
 * functions, so the positions that are checked are the ones that get made.
 */
#include "content/level_schema.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Shared by the two areas that hold gems; a new way of laying out gems has to be listed here
// before it can stand inside them.
constexpr const char* GEM_KINDS[] = {"gem", "gem_row", "gem_arc"};

// Passing no def leaves the rule without a default value, as for gem_row's count, where no
// fallback would make sense.
FieldRule Number(std::string name, std::optional<double> def, double min, double max) {
    FieldRule f{std::move(name), FieldType::Number};
    if (def) f.defaultValue = FieldValue(*def);
    f.min = min;
    f.max = max;
    return f;
}

FieldRule Integer(std::string name, std::optional<long long> def, double min, double max) {
    FieldRule f{std::move(name), FieldType::Integer};
    if (def) f.defaultValue = FieldValue(*def);
    f.min = min;
    f.max = max;
    return f;
}

FieldRule Flag(std::string name, bool def) {
    FieldRule f{std::move(name), FieldType::Bool};
    f.defaultValue = FieldValue(def);
    return f;
}

// One pair of limits serves the whole vector; there are no separate limits for each axis.
FieldRule Vector(std::string name, std::optional<Vec3> def, double min, double max) {
    FieldRule f{std::move(name), FieldType::Vec3};
    if (def) f.defaultValue = FieldValue(*def);
    f.min = min;
    f.max = max;
    return f;
}

FieldRule Colour(std::string name, Rgba def) {
    FieldRule f{std::move(name), FieldType::Colour};
    f.defaultValue = FieldValue(def);
    return f;
}

// def is not compared with choices here, so a default has to be spelled exactly like one of them.
FieldRule Choice(std::string name, std::vector<std::string> choices, std::optional<std::string> def) {
    FieldRule f{std::move(name), FieldType::Enum};
    f.choices = std::move(choices);
    if (def) f.defaultValue = FieldValue(*def);
    return f;
}

// The idle motion of a gem (GemAnimation); its phases and timers are not authored.
std::vector<FieldRule> GemFields() {
    // Every field here needs a default: DefaultGem reads each one without a check to fill the gems
    // of rows and arcs.
    return {
        Flag("isAnimated", true),
        Flag("isRotating", true),
        Flag("isFloating", true),
        Flag("isScaling", true),
        Vector("rotationAngle", Vec3{0, 90, 0}, -3600, 3600),
        Number("rotationSpeed", 1.0, 0, 100),
        Number("floatSpeed", 0.005, -1, 1),
        Number("floatRate", 1.0, 0.01, 60),
        Vector("startScale", Vec3{1, 1, 1}, 0, 100),
        Vector("endScale", Vec3{1.15f, 1.15f, 1.15f}, 0, 100),
        Number("scaleSpeed", 4.0, 0, 100),
        Number("scaleRate", 0.6, 0.01, 60),
    };
}

// Where a row's or arc's gem at offset from the object's place stands.
Vec3 GemPosition(const LevelObject& source, Vec3 offset) {
    // The offset turns with the object, but its scale plays no part, so a larger gem scale does
    // not spread a row out.
    return source.position + Quat::Euler(source.rotation) * offset;
}

LevelObject DefaultGem(const LevelObject& source, Vec3 offset) {
    // The default fields are made once and shared: a row or arc makes hundreds of gems.
    static const std::shared_ptr<const FieldTable> kDefaults = [] {
        FieldTable fields;
        // Taken from the same rules as an authored gem, so a generated one behaves like a gem
        // written with no fields of its own.
        for (const auto& field : GemFields()) fields.emplace(field.name, *field.defaultValue);
        return std::make_shared<const FieldTable>(std::move(fields));
    }();
    LevelObject gem;
    gem.kind = "gem";
    gem.position = GemPosition(source, offset);
    gem.rotation = source.rotation;
    gem.scale = source.scale;
    gem.fields = kDefaults;
    return gem;
}

// A row: count gems from the object's place, one spacing apart (turned with the object).
std::vector<Vec3> RowOffsets(const LevelObject& row) {
    std::vector<Vec3> out;
    // The clamp matters because a negative count turned into size_t would ask for an enormous
    // reserve.
    out.reserve(static_cast<std::size_t>(std::max(0LL, row.Integer("count"))));
    const Vec3 step = row.Vector("spacing");
    // The first gem stands on the object itself: a count of 3 with the default spacing gives z
    // offsets 0, 2.5 and 5.
    for (long long i = 0; i < row.Integer("count"); ++i) out.push_back(step * static_cast<float>(i));
    return out;
}

// An arc in the object's y-z plane around its place: angle 0 is radius behind it, 90 above
// it, 180 ahead of it, so the default arc is a hump to fly over.
std::vector<Vec3> ArcOffsets(const LevelObject& arc) {
    std::vector<Vec3> out;
    const long long n = arc.Integer("count");
    out.reserve(static_cast<std::size_t>(std::max(0LL, n)));
    const double from = arc.Number("fromAngle"), to = arc.Number("toAngle"), r = arc.Number("radius");
    for (long long i = 0; i < n; ++i) {
        // Dividing by n - 1 puts a gem on both end angles. Five gems from 0 to 180 stand at 0, 45,
        // 90, 135 and 180; with radius 4 the first is at z -4, the third at y 4 and the last at z
        // 4. The count must be at least 2, which the field's limit ensures, as 1 would divide zero
        // by zero. A full turn puts the last gem on the first.
        const double a =
            (from + (to - from) * static_cast<double>(i) / static_cast<double>(n - 1)) * M_PI / 180.0;
        out.push_back(Vec3{0, static_cast<float>(r * std::sin(a)), static_cast<float>(-r * std::cos(a))});
    }
    return out;
}

// The gems a row or arc makes must stay on the course like any authored gem.
void CheckGemsInBounds(const LevelObject& o, const std::vector<Vec3>& offsets, std::string_view path,
                       LevelReport& report) {
    // Asks for the finished schema, so a check may run only after CourseSchema has returned once;
    // calling it while the schema is still being built would re-enter its initialisation.
    const LevelSchema& schema = CourseSchema();
    for (const Vec3& offset : offsets) {
        const Vec3 p = GemPosition(o, offset);
        // The limits themselves still count as inside.
        if (p.x < schema.positionMin.x || p.y < schema.positionMin.y || p.z < schema.positionMin.z ||
            p.x > schema.positionMax.x || p.y > schema.positionMax.y || p.z > schema.positionMax.z) {
            char where[96];
            std::snprintf(where, sizeof where, "(%g, %g, %g)", p.x, p.y, p.z);
            report.Add(path,
                       std::string("expected every gem inside the course bounds, found one at ") + where);
            // One report is enough for a row or arc, so a misplaced row of 100 gems does not bury
            // the other messages.
            return;
        }
    }
}

std::vector<KindRule> Kinds() {
    std::vector<KindRule> k;
    // The reference returned points into k and is good only until the next add, which may move the
    // whole vector. That is why each kind that needs more settings finishes them in its own block.
    const auto add = [&](std::string name, std::vector<FieldRule> fields = {}) -> KindRule& {
        KindRule spec;
        spec.name = std::move(name);
        spec.fields = std::move(fields);
        return k.emplace_back(std::move(spec));
    };

    // Balloon gates and pickups.
    add("gate",
        {Choice("AddType", {"Multiply", "Add", "Subtract"}, std::nullopt), Integer("Value", 2, 1, 100)});
    {
        auto& group = add("balloon_group", {Integer("ColorIndex", 0, 0, 6)});  // Colors.BalloonColors has 7
        group.childKinds = {"balloon"};
        group.minChildren = 1;
    }
    // Not allowed on its own at the top of a level; balloon_group is the one kind that lists it as
    // a child.
    add("balloon").topLevel = false;

    // Obstacles and course triggers.
    add("death_zone");
    add("fan");
    add("spiked_pole", {Flag("MovementEnabled", true)});
    add("jump_pad");
    // With columns and rows limited to 8, a wall breaks into at most 64 bodies.
    add("glass_wall", {Vector("Waypoint", std::nullopt, -100, 100), Number("Force", 800.0, 0, 100000),
                       Integer("fragmentColumns", 4, 1, 8), Integer("fragmentRows", 4, 1, 8)});
    add("big_fall_trigger");
    add("speed_trigger");
    {
        auto& hider = add("scenery_hider");
        hider.childKinds = {"block"};
        hider.minChildren = 1;  // it fades the renderers of its blocks
    }
    {
        FieldRule text{"text", FieldType::String};
        text.min = 1;
        text.max = 80;
        add("course_text", {text, Colour("color", Rgba(1, 1, 1, 1)), Number("fontSize", 1.0, 0.1, 20)});
    }

    // Gems and the key.
    add("gem", GemFields());
    {
        auto& row = add("gem_row", {Integer("count", std::nullopt, 1, 100),
                                    Vector("spacing", Vec3{0, 0, 2.5f}, -50, 50)});
        row.check = [](const LevelObject& o, std::string_view path, LevelReport& report) {
            CheckGemsInBounds(o, RowOffsets(o), path, report);
        };
        // Gives the number of gems without making them, so it must agree with the size of what
        // expand returns.
        row.expandedCount = [](const LevelObject& o) { return static_cast<std::size_t>(o.Integer("count")); };
        row.expand = [](const LevelObject& o) {
            const std::vector<Vec3> offsets = RowOffsets(o);
            std::vector<LevelObject> gems;
            gems.reserve(offsets.size());
            for (const Vec3& offset : offsets) gems.push_back(DefaultGem(o, offset));
            return gems;
        };
    }
    {
        // The count starts at 2 because ArcOffsets needs two ends to spread the gems between.
        auto& arc =
            add("gem_arc", {Integer("count", std::nullopt, 2, 100), Number("radius", 4.0, 0.1, 100),
                            Number("fromAngle", 0.0, -360, 360), Number("toAngle", 180.0, -360, 360)});
        arc.check = [](const LevelObject& o, std::string_view path, LevelReport& report) {
            CheckGemsInBounds(o, ArcOffsets(o), path, report);
        };
        arc.expandedCount = [](const LevelObject& o) { return static_cast<std::size_t>(o.Integer("count")); };
        arc.expand = [](const LevelObject& o) {
            const std::vector<Vec3> offsets = ArcOffsets(o);
            std::vector<LevelObject> gems;
            gems.reserve(offsets.size());
            for (const Vec3& offset : offsets) gems.push_back(DefaultGem(o, offset));
            return gems;
        };
    }
    add("key").maxPerLevel = 1;

    // The finish and the bonus areas.
    {
        FieldRule multipliers{"Multipliers", FieldType::List};
        // An empty list is the default and passes the check below, so factors may be left out
        // altogether.
        multipliers.defaultValue = FieldValue(std::vector<FieldValue>{});
        multipliers.itemType = FieldType::Number;
        multipliers.min = 1;
        multipliers.max = 100;
        // The same as the largest boxCount, so a full list can be given for any row.
        multipliers.maxItems = 20;
        auto& finish = add("finish", {Integer("boxCount", 10, 1, 20),
                                      Vector("boxStep", Vec3{0, 2.5f, 0}, -50, 50), multipliers});
        // Together with the next line this asks for exactly one finish in a level.
        finish.maxPerLevel = 1;
        finish.requiredInLevel = true;
        // Without factors of their own the boxes are numbered 1.1, 1.2, ... in row order.
        finish.check = [](const LevelObject& o, std::string_view path, LevelReport& report) {
            const auto& given = o.List("Multipliers");
            // Either no factors or one for each box: 10 boxes with 3 factors are reported under
            // the list's own path.
            if (!given.empty() && given.size() != static_cast<std::size_t>(o.Integer("boxCount")))
                report.Add(std::string(path) + "/Multipliers",
                           "expected one factor per box (" + std::to_string(o.Integer("boxCount")) +
                               "), found " + std::to_string(given.size()));
        };
    }
    {
        auto& room = add("prize_room", {Integer("Multiplier", std::nullopt, 2, 100)});
        room.childKinds = {std::begin(GEM_KINDS), std::end(GEM_KINDS)};
    }
    {
        auto& area = add("gem_area");
        area.childKinds = {std::begin(GEM_KINDS), std::end(GEM_KINDS)};
        area.minChildren = 1;
    }
    add("secret_trigger").maxPerLevel = 1;

    // Scenery.
    add("block", {Choice("shape", {"box", "sphere", "cylinder", "capsule", "plane", "cone"}, "box"),
                  Colour("color", Rgba::Hex(0x9aa5b1)), Flag("solid", true)});
    return k;
}

}  // namespace

const LevelSchema& CourseSchema() {
    // Built on the first call and never changed after that, so the reference stays valid for the
    // rest of the run.
    static const LevelSchema schema = [] {
        LevelSchema s;
        s.kinds = Kinds();
        // The course is long in z, from -100 to 2000, and reaches 60 to either side; generated
        // gems are held to these corners too.
        s.positionMin = Vec3{-60, -60, -100};
        s.positionMax = Vec3{60, 200, 2000};
        return s;
    }();
    return schema;
}
