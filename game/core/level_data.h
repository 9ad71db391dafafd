#pragma once
// Levels as data: what a level file holds once it is read and checked, the table that says what
// each kind of course object may carry, and the loader that holds a file to that table.
//
// A level file is one JSON object {"objects": [...]}; each object has a "kind", optional
// "position", "rotation" (Euler degrees) and "scale" (three numbers each), the authored fields
// of its kind, and optional "children" (objects again). The index file of a levels folder is
// {"levels": ["level01.json", ...], "secret": "secret.json"}: the ordinary levels in playing
// order and the secret level, by plain file name in the same folder.
//
// Loading never half-succeeds: a file with any fault yields no level and one message per fault,
// each naming the file, the JSON path (/objects/3/Value) or the line and column of a syntax
// error, what was expected and what was found. Sizes are bounded (LevelLimits) so no file can
// exhaust memory or stack. No exception leaves the loader.
//
// The reader is nlohmann's SAX parser building a document of its own (one flat table of values,
// an object's members in key order), so a key given twice is a fault (the library alone would
// keep the last) and nesting past 40 is refused before it is built. JSON paths are spelled out
// only for messages. A file is read in one go up to one byte past the size taken, then in 64 KiB
// blocks up to one byte past its bound, so a file that grew after its size was taken is still
// refused. The game layer knows no kind by name: the kinds, their
// fields and builders are content (content/level_schema.cpp, content/course/).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/vec.h"

enum class FieldType { Number, Integer, Bool, String, Enum, Vec3, Colour, List };

/// A field's value: number (double), integer (long long), bool, string (also an enum's choice),
/// Vec3, colour, or a list of values of one scalar type.
struct FieldValue : std::variant<double, long long, bool, std::string, Vec3, Rgba, std::vector<FieldValue>> {
    using variant::variant;
};

/// One authored field of a kind. Ranges are inclusive: a number's or integer's value, each
/// component of a Vec3, a string's length in bytes; a list's items keep to min..max and it holds
/// at most maxItems of them.
struct FieldRule {
    FieldRule() = default;
    FieldRule(std::string name, FieldType type) : name(std::move(name)), type(type) {}

    std::string name;
    FieldType type = FieldType::Number;
    /// Filled in when the file leaves the field out; none means the field is required.
    std::optional<FieldValue> defaultValue;
    double min = -1e6, max = 1e6;
    /// The names an Enum field takes.
    std::vector<std::string> choices;
    /// The type of a List's items (a scalar type: Number, Integer, Bool or String).
    FieldType itemType = FieldType::Number;
    std::size_t maxItems = 0;
};

struct LevelObject;

/// A course object's fields by name.
using FieldTable = std::map<std::string, FieldValue, std::less<>>;

/// Collects the faults of one file; Add takes the JSON path and the rest of the message.
class LevelReport {
  public:
    LevelReport(std::string file, std::size_t maxErrors) : file(std::move(file)), maxErrors(maxErrors) {}
    /// Records "<file>: <path>: <what>"; past the bound only counts.
    void Add(std::string_view path, std::string_view what);
    /// Records "<file>: <what>", a fault of the file as a whole.
    void AddFile(std::string_view what);
    /// Records "<file>:<line>:<column>: <what>".
    void AddAt(std::size_t line, std::size_t column, std::string_view what);
    bool Empty() const { return count == 0; }
    /// Faults recorded so far, listed or not.
    std::size_t Count() const { return count; }
    /// Every message, and one closing line for those past the bound.
    std::vector<std::string> Messages() const;
    const std::string& File() const { return file; }

  private:
    void Push(std::string line);
    std::string file;
    std::size_t maxErrors;
    std::size_t count = 0;
    std::vector<std::string> lines;
};

/// What one kind of course object may carry.
struct KindRule {
    std::string name;
    std::vector<FieldRule> fields;
    /// Kinds that may be its children; empty: it holds none.
    std::vector<std::string> childKinds;
    std::size_t minChildren = 0;
    /// Whether it may stand at the top of a level (else only as a child of a kind naming it).
    bool topLevel = true;
    /// How many a level may hold in all, at any depth (0: any number).
    std::size_t maxPerLevel = 0;
    /// Whether every level must hold one.
    bool requiredInLevel = false;
    /// Rules across fields, run once every field has its value; reports with the object's path.
    std::function<void(const LevelObject&, std::string_view path, LevelReport&)> check;
    /// Replaces the object, once checked, by the objects it stands for (a row of gems by its
    /// gems); the result is not checked again, so it must keep to the table itself.
    std::function<std::vector<LevelObject>(const LevelObject&)> expand;
    /// At most how many objects expand makes of one object (counted against the level's bound).
    std::function<std::size_t(const LevelObject&)> expandedCount;
};

/// Every kind a level may hold, and the bounds of placements.
struct LevelSchema {
    std::vector<KindRule> kinds;
    Vec3 positionMin{-1000, -1000, -1000}, positionMax{1000, 1000, 1000};
    float rotationLimit = 360;  // each Euler angle in -limit..limit degrees
    float scaleMin = 0.01f, scaleMax = 1000;
    const KindRule* Find(std::string_view kind) const;
};

/// One course object as authored, every field of its kind present (defaults filled in).
struct LevelObject {
    std::string kind;
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};
    Vec3 scale{1, 1, 1};
    /// Its fields by name; objects that carry the same values may share one table (the gems
    /// of a row, objects left at their kind's defaults). None reads as no fields.
    std::shared_ptr<const FieldTable> fields;
    std::vector<LevelObject> children;

    /// A field's value; a name the object lacks, or of another type, reads as 0, false, empty.
    double Number(std::string_view field) const;
    long long Integer(std::string_view field) const;
    bool Flag(std::string_view field) const;
    /// A String or Enum field.
    const std::string& Text(std::string_view field) const;
    Vec3 Vector(std::string_view field) const;
    Rgba Colour(std::string_view field) const;
    const std::vector<FieldValue>& List(std::string_view field) const;
};

/// A level once read: its objects (rows and arcs of gems already expanded) in file order.
struct LevelData {
    std::vector<LevelObject> objects;
    /// Calls fn for every object, parents before their children, in file order.
    void Walk(const std::function<void(const LevelObject&)>& fn) const;
};

struct LevelLimits {
    std::size_t maxFileBytes = 1 << 20;
    /// Objects in a level, children and expanded gems included.
    std::size_t maxObjects = 5000;
    /// Nesting of JSON arrays and objects (each level of children takes two).
    std::size_t maxDepth = 40;
    /// Messages kept per file; the rest are counted in one closing line.
    std::size_t maxErrors = 200;
    /// Levels an index may list.
    std::size_t maxLevels = 200;
};

/// A level, or the reasons it was refused (never both).
struct LevelLoad {
    std::optional<LevelData> level;
    std::vector<std::string> errors;
};

/// The index of a levels folder: file names in playing order and the secret level's.
struct LevelIndex {
    std::vector<std::string> levels;
    std::string secret;
};

struct LevelIndexLoad {
    std::optional<LevelIndex> index;
    std::vector<std::string> errors;
    /// The sound entries (well-formed, named once, present) in order, also when others are
    /// faulty, so a check can still read those levels.
    std::vector<std::string> soundFiles;
};

/// Every level of a folder, or every fault of the index and of each level file.
struct CourseLoad {
    std::vector<LevelData> levels;  // in playing order
    std::optional<LevelData> secret;
    std::vector<std::string> errors;
    bool Ok() const { return errors.empty(); }
};

class LevelLoader {
  public:
    /// The name of a levels folder's index file.
    static constexpr const char* INDEX_FILE = "index.json";

    /// The loader keeps a reference to schema, which must outlive it.
    explicit LevelLoader(const LevelSchema& schema, LevelLimits limits = {});

    /// Checks and reads a level from text; name stands for the file in messages.
    LevelLoad Parse(std::string_view text, std::string_view name) const;
    /// Reads and checks the level file at path (named in messages as given).
    LevelLoad Load(const std::filesystem::path& path) const;

    /// Checks an index from text; folder is where its files must exist (none: not looked at).
    LevelIndexLoad ParseIndex(std::string_view text, std::string_view name,
                              const std::optional<std::filesystem::path>& folder) const;
    /// The index, then every level it names, in folder; every fault of all of them.
    CourseLoad LoadCourse(const std::filesystem::path& folder) const;

  private:
    const LevelSchema& schema;
    LevelLimits limits;
};
