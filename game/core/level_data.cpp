// Reading and checking level files (see level_data.h). In this file, in order:
//   messages     Printable, PathKey, Where and friends: how a fault is worded, file text escaped
//   reading      Document and Node (the read file as one flat table), Found, BoundedReader
//                (nlohmann's SAX events building the document, refusing a key given twice and
//                nesting past the bound), ReadDocument, ReadFile (the size taken, then blocks up
//                to one byte past the size bound)
//   values       Describe, Expected, ParseColour, ValuePath (a value's place, spelled out only
//                for a message) and the scalar, Vec3 and list readers
//   LevelReader  one level against the schema: Read (the top), ReadObject (kind, placement,
//                fields, children), ReadTransform, Count (per-kind and total bounds), Expand
//                (rows and arcs into gems), then the every-level and cross-field rules
//   LevelReport  collecting messages up to the bound
//   LevelObject  the typed field accessors; LevelData::Walk
//   LevelLoader  Parse, Load, ParseIndex (plain file names, each once), LoadCourse

#include "game/core/level_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Counted in characters of the escaped output, not in bytes of the file's text.
constexpr std::size_t FOUND_TEXT_LIMIT = 48;

// Text from a file shown in a message: control and non-ASCII bytes escaped, so a hostile file
// cannot write terminal sequences into the checker's output, and long text cut short.
std::string Printable(std::string_view text, std::size_t limit = FOUND_TEXT_LIMIT) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length is tested before a byte is written, so one escape may overrun the limit: with
        // a limit of 48, 47 characters followed by a newline byte grow to 51 before the dots. Text
        // of exactly 48 printable characters ends the loop first and gets no dots.
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        // Without the cast, a byte such as 0xe9 would be negative where char is signed, and would
        // fail to print as two hex digits.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// %g keeps six significant digits, so 1234567 reads 1.23457e+06. That suits messages; range checks
// compare the unrounded numbers.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Makes one step of a path in JSON Pointer style. Escaping keeps a slash inside a key from looking
// like a further step: the key a/b becomes /a~1b. A tilde is escaped too, so the two cases can be
// told apart.
std::string PathKey(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return "/" + Printable(out);
}

std::string Where(std::string_view path) {
    return path.empty() ? "(root)" : std::string(path);
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Decides by the first letter alone, in lower case, which is enough for wording a message.
std::string Article(std::string_view kind) {
    const bool vowel = !kind.empty() && std::string_view("aeiou").find(kind[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(kind);
}

// A document as read: every value in one table and the members of each container in one list,
// an object's in key order (as nlohmann's own document keeps them) and a list's in file order.
// Strings are kept whole beside it, so reading a level costs a few large blocks rather than
// a node for every member.
class Document {
  public:
    // The type tells which union member may be read; first and count matter for objects and lists
    // only and stay 0 for other values. Read values through Node, which tests the type before
    // choosing a member.
    struct Value {
        json::value_t type = json::value_t::null;
        bool flag = false;
        std::uint32_t first = 0, count = 0;  // a container's members
        union {                              // the one of type
            json::number_integer_t integer = 0;
            json::number_unsigned_t natural;
            json::number_float_t number;
            const std::string* text;
        };
    };
    // The value is an index rather than a pointer, because the values table may reallocate while
    // the file is still being read.
    struct Member {
        const std::string* key;  // null in a list
        std::uint32_t value;
    };

    // Place appends values as they are met, so the root gets index 0, which is where Parse and
    // ParseIndex start.
    std::vector<Value> values;  // the root first
    std::vector<Member> members;
    std::deque<std::string> texts;  // strings and keys; a deque, so none moves
};

// One value of a document, or none (an absent member).
class Node {
  public:
    // A view made of a document pointer and an index; it owns nothing, so the document must
    // outlive it. For an absent member the index is NONE, and every accessor but the bool test
    // would then look outside the table, so test a Node from Find before using it.
    Node(const Document& doc, std::uint32_t at) : doc(&doc), at(at) {}
    static Node None(const Document& doc) { return Node(doc, NONE); }

    explicit operator bool() const { return at != NONE; }
    json::value_t Type() const { return V().type; }
    bool IsObject() const { return Type() == json::value_t::object; }
    bool IsArray() const { return Type() == json::value_t::array; }
    bool IsString() const { return Type() == json::value_t::string; }
    bool IsBool() const { return Type() == json::value_t::boolean; }
    // The library's parser gives whole numbers without a minus sign as unsigned and those with one
    // as signed, so 5 and -5 arrive as different types. 5.0 arrives as a float and is no integer
    // here.
    bool IsUnsigned() const { return Type() == json::value_t::number_unsigned; }
    bool IsInteger() const { return IsUnsigned() || Type() == json::value_t::number_integer; }
    bool IsNumber() const { return IsInteger() || Type() == json::value_t::number_float; }
    /// Members of a container; 0 for any other value.
    std::size_t Size() const { return V().count; }
    bool Empty() const { return Size() == 0; }
    // Counts from the container's first member, with no range check: i must be below Size(). For
    // an object this walks the values in key order, matching Key(i).
    Node operator[](std::size_t i) const { return Node(*doc, Member(i).value); }
    const std::string& Key(std::size_t i) const { return *Member(i).key; }
    /// An object's member by key, or none.
    Node Find(std::string_view key) const {
        const auto begin = doc->members.begin() + V().first, end = begin + V().count;
        // The binary search relies on Close having sorted the object's members by key. It must not
        // be used on a list, whose members have null keys.
        const auto it = std::lower_bound(
            begin, end, key, [](const Document::Member& m, std::string_view k) { return *m.key < k; });
        return it != end && *it->key == key ? Node(*doc, it->value) : None(*doc);
    }
    const std::string& Text() const { return *V().text; }
    bool Flag() const { return V().flag; }
    // The default branch reads the float member, so callers establish IsNumber first.
    double Double() const {
        switch (Type()) {
            case json::value_t::number_integer:
                return static_cast<double>(V().integer);
            case json::value_t::number_unsigned:
                return static_cast<double>(V().natural);
            default:
                return V().number;
        }
    }
    // Converts straight from the stored type: going through double first could round a large whole
    // number twice.
    float Float() const {
        switch (Type()) {
            case json::value_t::number_integer:
                return static_cast<float>(V().integer);
            case json::value_t::number_unsigned:
                return static_cast<float>(V().natural);
            default:
                return static_cast<float>(V().number);
        }
    }
    // A natural beyond the range of long long would change its value in the cast, so ReadValue
    // tests the field's range on Double before it calls this.
    long long Whole() const { return IsUnsigned() ? static_cast<long long>(V().natural) : V().integer; }
    /// A number or true/false as the library writes it.
    std::string Dump() const {
        // Strings and containers must not get here, as the default branch takes the value for a
        // float; Found deals with them before it calls this.
        switch (Type()) {
            case json::value_t::boolean:
                return json(V().flag).dump();
            case json::value_t::number_integer:
                return json(V().integer).dump();
            case json::value_t::number_unsigned:
                return json(V().natural).dump();
            default:
                return json(V().number).dump();
        }
    }

  private:
    static constexpr std::uint32_t NONE = ~0u;
    const Document::Value& V() const { return doc->values[at]; }
    const Document::Member& Member(std::size_t i) const { return doc->members[V().first + i]; }
    const Document* doc;
    std::uint32_t at;
};

// Words what stood in the file, for the second half of an "expected ..., found ..." message. A
// list of three items reads "a list of 3", and strings go through Printable, so raw file bytes do
// not reach the output.
std::string Found(Node j) {
    switch (j.Type()) {
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return j.Empty() ? "an empty list" : "a list of " + std::to_string(j.Size());
        case json::value_t::null:
            return "null";
        case json::value_t::string:
            return "\"" + Printable(j.Text()) + "\"";
        default:
            return Printable(j.Dump());
    }
}

// Builds the document from nlohmann's SAX events, and also refuses nesting past the bound
// (before any of it is built) and keys that appear twice in one object, which the library's
// own reader would silently keep the last of.
class BoundedReader {
  public:
    // The parser calls the methods below in file order, and a false result stops it. Call SetText
    // before parsing, since line and column are worked out from that text.
    BoundedReader(LevelReport& report, std::size_t maxDepth) : report(report), maxDepth(maxDepth) {}

    Document doc;
    bool syntaxFailed = false;

    bool null() { return Put(Document::Value{}); }
    bool boolean(bool v) {
        Document::Value value;
        value.type = json::value_t::boolean;
        value.flag = v;
        return Put(value);
    }
    bool number_integer(json::number_integer_t v) {
        Document::Value value;
        value.type = json::value_t::number_integer;
        value.integer = v;
        return Put(value);
    }
    bool number_unsigned(json::number_unsigned_t v) {
        Document::Value value;
        value.type = json::value_t::number_unsigned;
        value.natural = v;
        return Put(value);
    }
    bool number_float(json::number_float_t v, const std::string&) {
        Document::Value value;
        value.type = json::value_t::number_float;
        value.number = v;
        return Put(value);
    }
    bool string(std::string& v) {
        Document::Value value;
        value.type = json::value_t::string;
        // The text is moved out of the parser's buffer into the deque, and the value keeps its
        // address. Later strings are appended behind it without moving it.
        value.text = &doc.texts.emplace_back(std::move(v));
        return Put(value);
    }
    bool binary(json::binary_t&) { return false; }  // never produced by the text reader
    bool start_object(std::size_t) { return Open(json::value_t::object); }
    bool start_array(std::size_t) { return Open(json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    // Remembers the key for the value that follows. A repeated key is reported but parsing goes
    // on, so faults further down the file still show up in the same run; ReadDocument refuses the
    // document afterwards because the report is no longer empty.
    bool key(std::string& k) {
        Frame& top = stack.back();
        pendingKey = &doc.texts.emplace_back(std::move(k));
        // Tested before the value is placed, so open holds only the earlier members of this object
        // and the key is not compared with itself.
        discardNext = !top.Fresh(*pendingKey, open);
        if (discardNext)
            report.Add(PathHere() + PathKey(*pendingKey),
                       "a key given twice in one object (the first stays)");
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        syntaxFailed = true;
        std::string what = ex.what();
        if (auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
        if (what.rfind("parse error", 0) == 0)
            if (auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
        report.AddAt(LineOf(position), ColumnOf(position), "invalid JSON: " + Printable(what, 160));
        return false;
    }

    void SetText(std::string_view t) {
        text = t;
        // About one value for every eight bytes of a level file.
        doc.values.reserve(t.size() / 8 + 1);
        // Both reservations are estimates; a file with more values than that only costs a
        // reallocation.
        doc.members.reserve(t.size() / 8 + 1);
        open.reserve(64);
    }

  private:
    // An open container: where its members wait in open, and where it stands in its parent
    // (the key it is under, or its place in the list), from which paths are made for messages.
    struct Frame {
        // An index into values, for the same reason as in Member: a reference would break when the
        // table grows.
        std::uint32_t value;
        std::size_t start;       // its first member in open
        const std::string* key;  // null: a list's item, at index
        std::size_t index;
        std::set<std::string_view> keys;  // an object's keys, once it has many

        // Whether key is new to this object (and now known).
        bool Fresh(const std::string& key, const std::vector<Document::Member>& open) {
            // Small objects are compared key by key, which needs no allocation. When 16 members
            // are already held, the set is filled from them once and answers from then on.
            constexpr std::size_t kScan = 16;
            const std::size_t n = open.size() - start;
            if (n < kScan) {
                for (std::size_t i = start; i < open.size(); ++i)
                    if (*open[i].key == key) return false;
                return true;
            }
            // Empty only on the first visit past the threshold, since the set then has at least 16
            // keys. The views stay good because the key strings live in the document's deque.
            if (keys.empty())
                for (std::size_t i = start; i < open.size(); ++i) keys.insert(*open[i].key);
            return keys.insert(key).second;
        }
    };

    // The parser counts the bytes it has read, so position 5 means the byte at index 4. Position 0
    // stays 0, and the result is held to the text's length so that the searches below stay inside
    // it.
    std::size_t Index(std::size_t position) const {
        return std::min(position > 0 ? position - 1 : 0, text.size());
    }
    std::size_t LineOf(std::size_t position) const {
        const auto end = text.begin() + static_cast<std::ptrdiff_t>(Index(position));
        return 1 + static_cast<std::size_t>(std::count(text.begin(), end, '\n'));
    }
    // Distance from the last newline before the byte. For the x at index 4 with the newline at
    // index 1, the column is 4 - 1 = 3; on the first line there is no newline to find, and it is
    // the index plus 1.
    std::size_t ColumnOf(std::size_t position) const {
        const std::size_t at = Index(position);
        const std::size_t lineStart = at == 0 ? 0 : text.rfind('\n', at - 1);
        return lineStart == std::string_view::npos || at == 0 ? at + 1 : at - lineStart;
    }

    // Starts at 1 because the root adds no step. Each further frame gives its key or its place in
    // the list, so the fourth object of a level reads /objects/3.
    std::string PathHere() const {
        std::string out;
        for (std::size_t i = 1; i < stack.size(); ++i)
            out += stack[i].key ? PathKey(*stack[i].key) : "/" + std::to_string(stack[i].index);
        return out;
    }
    // How many members the innermost open container holds so far.
    std::size_t HeldByTop() const { return open.size() - stack.back().start; }

    // Adds value where the document stands (a repeated key's value is read, then dropped).
    std::uint32_t Place(const Document::Value& value) {
        // The index the value is about to get. It is returned so that Open can find the container
        // again when it closes.
        const auto at = static_cast<std::uint32_t>(doc.values.size());
        doc.values.push_back(value);
        // An empty stack means the value is the root, which is no one's member. Otherwise the
        // member waits in open until the parent closes, and a list's member is recorded without a
        // key.
        if (!stack.empty()) {
            const bool inList = doc.values[stack.back().value].type == json::value_t::array;
            if (inList)
                open.push_back({nullptr, at});
            else if (!discardNext)
                open.push_back({pendingKey, at});
        }
        return at;
    }
    bool Put(const Document::Value& value) {
        Place(value);
        return true;
    }
    bool Open(json::value_t type) {
        const bool inList = !stack.empty() && doc.values[stack.back().value].type == json::value_t::array;
        // The root counts as one level: with a bound of 2, a third container inside another is
        // refused. The test comes before anything is stored, and the false result ends the parse,
        // which also bounds the recursion of the code that later reads the document.
        if (stack.size() >= maxDepth) {
            std::string path;
            // The refused container has no frame yet, so PathHere stops at its parent and the last
            // step is added here.
            if (!stack.empty())
                path = PathHere() + (inList ? "/" + std::to_string(HeldByTop()) : PathKey(*pendingKey));
            report.Add(path, "expected at most " + std::to_string(maxDepth) +
                                 " levels of nested lists and objects, found more");
            return false;
        }
        // Taken before Place, which adds this container to its parent's members; afterwards the
        // first item of a list would be called 1 instead of 0.
        const std::size_t index = stack.empty() ? 0 : HeldByTop();
        const std::string* key = stack.empty() || inList ? nullptr : pendingKey;
        Document::Value value;
        value.type = type;
        // Place must come before the push, so the container becomes a member of its parent and not
        // of itself. The new frame then starts at open.size(), just after its own entry.
        const std::uint32_t at = Place(value);
        stack.push_back(Frame{at, open.size(), key, index, {}});
        return true;
    }
    // Turns the tail of open into this container's run in members. For {"b":1,"a":[2,3]} the
    // values are the object 0, the number 1, the list 2 and its items 3 and 4. The list closes
    // first and gets first 0, count 2; the object then sorts to a, b and gets first 2, count 2.
    bool Close() {
        Frame& top = stack.back();
        Document::Value& value = doc.values[top.value];
        const auto begin = open.begin() + static_cast<std::ptrdiff_t>(top.start);
        // Find needs the key order. Lists are left alone: their order is the file's, and their
        // null keys could not be compared.
        if (value.type == json::value_t::object)
            std::sort(begin, open.end(),
                      [](const Document::Member& a, const Document::Member& b) { return *a.key < *b.key; });
        // Inner containers have written their members already, so this run is added in one piece
        // and first with count is enough to find it.
        value.first = static_cast<std::uint32_t>(doc.members.size());
        value.count = static_cast<std::uint32_t>(open.end() - begin);
        doc.members.insert(doc.members.end(), begin, open.end());
        open.erase(begin, open.end());
        stack.pop_back();
        // A container's own place was taken when it opened: what follows is a sibling.
        discardNext = false;
        return true;
    }

    LevelReport& report;
    std::size_t maxDepth;
    std::string_view text;
    // The containers not yet closed, outermost first; its size is the nesting depth that Open
    // tests.
    std::vector<Frame> stack;
    std::vector<Document::Member> open;  // members of the open containers, innermost last
    const std::string* pendingKey = nullptr;
    bool discardNext = false;
};

// Parses text into a document, reporting syntax errors by line and column; none on failure.
std::optional<Document> ReadDocument(std::string_view text, std::size_t maxDepth, LevelReport& report) {
    BoundedReader reader(report, maxDepth);
    reader.SetText(text);
    bool ok = false;
    try {
        // The last two arguments demand that nothing but white space follows the value and refuse
        // comments in the file.
        ok = json::sax_parse(text.begin(), text.end(), &reader, json::input_format_t::json, true, false);
    } catch (const json::exception& ex) {
        // The reader turns the library's faults into parse_error calls; anything else it
        // throws is still the file's fault, not a reason to stop the game.
        report.AddFile(std::string("unreadable JSON: ") + Printable(ex.what(), 160));
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        report.AddFile("the file needs more memory than there is to read it");
        return std::nullopt;
    }
    // A repeated key leaves ok true, so the report is tested as well. The caller must therefore
    // pass a report that is still empty, or a sound text would be refused.
    if (!ok || !report.Empty()) return std::nullopt;
    // Values and members point at strings in texts. Moving the deque keeps those strings where
    // they are; a copy would leave the pointers on the reader's own strings, which end with this
    // function.
    return std::move(reader.doc);
}

// Returns true with the whole file in text, or false after adding one message. The bound is
// applied twice, to the size the file system gives and to the bytes that arrive.
bool ReadFile(const fs::path& path, std::size_t maxBytes, LevelReport& report, std::string& text) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // An error while asking for the status is reported in the same way as a file that is not
    // there.
    if (ec || !fs::exists(status)) {
        report.AddFile("no such file");
        return false;
    }
    if (!fs::is_regular_file(status)) {
        report.AddFile("expected a file, found a folder or a device");
        return false;
    }
    const auto size = fs::file_size(path, ec);
    // If the size cannot be taken, this test is skipped and the loop below enforces the bound by
    // itself.
    if (!ec && size > maxBytes) {
        report.AddFile("expected a file of at most " + std::to_string(maxBytes) + " bytes, found " +
                       std::to_string(size) + " bytes");
        return false;
    }
    // Unbuffered: the blocks go straight into text.
    std::ifstream in;
    // Set before open, since a standard library may ignore the request once the file is in use.
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(path, std::ios::binary);
    if (!in) {
        report.AddFile("the file cannot be read");
        return false;
    }
    // Read up to one byte past the size taken, then in blocks up to one byte past the bound (the
    // file may have grown since its size was taken), so a small file costs no buffer of the
    // bound's size and a file that kept its size is read in one go.
    text.clear();
    constexpr std::size_t kBlock = 64 << 10;
    // The extra byte lets one read notice the end: a file of 100 bytes is asked for 101, delivers
    // 100, and the short read sets the stream's failure state, which ends the loop without another
    // round.
    std::size_t want = ec ? kBlock : static_cast<std::size_t>(size) + 1;
    while (text.size() <= maxBytes) {
        const std::size_t at = text.size();
        // Never grows past maxBytes + 1. With a bound of 10, a file that has grown to 12 bytes
        // stops at 11, which is enough for the test after the loop to refuse it.
        text.resize(at + std::min(want, maxBytes + 1 - at));
        want = kBlock;
        in.read(text.data() + at, static_cast<std::streamsize>(text.size() - at));
        // Cuts off the part of the block that no byte reached; the zeros left by resize would
        // otherwise count as file content.
        text.resize(at + static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    if (text.size() > maxBytes) {
        report.AddFile("expected a file of at most " + std::to_string(maxBytes) + " bytes, found more");
        return false;
    }
    return true;
}

// A noun without article or range, to which Expected adds an s when it words a list, as in "a list
// of at most 5 numbers".
std::string Describe(FieldType type) {
    switch (type) {
        case FieldType::Number:
            return "number";
        case FieldType::Integer:
            return "whole number";
        case FieldType::Bool:
            return "true or false";
        case FieldType::String:
            return "string";
        case FieldType::Enum:
            return "name";
        case FieldType::Vec3:
            return "three numbers";
        case FieldType::Colour:
            return "colour";
        case FieldType::List:
            return "list";
    }
    return "value";
}

// Words a rule for the first half of a message. The bounds mean the value for numbers, the length
// in bytes for strings, each component for a Vec3 and each item for a list. The list case calls
// itself with the item type under the same rule, so itemType must not be List.
std::string Expected(const FieldRule& spec, FieldType type, double min, double max) {
    switch (type) {
        case FieldType::Number:
            return "a number from " + Num(min) + " to " + Num(max);
        case FieldType::Integer:
            return "a whole number from " + Num(min) + " to " + Num(max);
        case FieldType::Bool:
            return "true or false";
        case FieldType::String:
            return "a string of " + Num(min) + " to " + Num(max) + " bytes";
        case FieldType::Enum:
            return "one of " + Join(spec.choices);
        case FieldType::Vec3:
            return "a list of three numbers from " + Num(min) + " to " + Num(max);
        case FieldType::Colour:
            return "a colour \"#rrggbb\" or \"#rrggbbaa\"";
        case FieldType::List:
            return "a list of at most " + std::to_string(spec.maxItems) + " " + Describe(spec.itemType) +
                   "s, each " + Expected(spec, spec.itemType, min, max);
    }
    return "a value";
}

// Both ends belong to the range. The finite test keeps out an infinity even where a bound is
// itself infinite.
bool InRange(double v, double min, double max) {
    return std::isfinite(v) && v >= min && v <= max;
}

// Takes two hex digits per channel and leaves alpha at 255 when only six are given: "#ff8000"
// gives 255, 128, 0 and 255, that is 1, about 0.502, 0 and 1. Digits may be of either case; any
// other character or length gives no colour.
std::optional<Rgba> ParseColour(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    unsigned channel[4] = {0, 0, 0, 255};
    // i is 0, 2 and 4 for seven characters and also 6 for nine; the digits of channel i / 2 stand
    // at i + 1 and i + 2, behind the hash sign.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        unsigned value = 0;
        for (std::size_t k = 1 + i; k < 3 + i; ++k) {
            const char c = text[k];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        channel[i / 2] = value;
    }
    return Rgba(channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f, channel[3] / 255.0f);
}

// Where a value stands: its object's path, then its key and, for a list's item, its place.
// Spelled out only for a message, as most values are sound.
struct ValuePath {
    // A reference, like the key pointer below it, so a ValuePath must not outlive the strings it
    // was made from.
    const std::string& object;
    const std::string* key = nullptr;
    std::size_t item = 0;
    bool isItem = false;

    // The same place with an item number added: object /objects/2, key sizes and item 1 spell
    // /objects/2/sizes/1.
    ValuePath Item(std::size_t i) const { return ValuePath{object, key, i, true}; }
    std::string Text() const {
        std::string out = object;
        if (key) out += PathKey(*key);
        if (isItem) out += "/" + std::to_string(item);
        return out;
    }
};

// One scalar or Vec3 value of type; a message when it does not fit.
std::optional<FieldValue> ReadValue(const FieldRule& spec, FieldType type, double min, double max, Node j,
                                    const ValuePath& path, LevelReport& report) {
    // Reports and gives the empty result in one step, so a case can refuse with a single return.
    const auto refuse = [&] {
        report.Add(path.Text(), "expected " + Expected(spec, type, min, max) + ", found " + Found(j));
        return std::nullopt;
    };
    switch (type) {
        case FieldType::Number:
            // The type is tested first because Double picks a union member by it. Whole numbers
            // are welcome here and are stored as double, the type that LevelObject::Number looks
            // for.
            if (!j.IsNumber() || !InRange(j.Double(), min, max)) return refuse();
            return FieldValue(j.Double());
        case FieldType::Integer: {
            // Goes by how the number is written: 5 passes, while 5.0 is refused.
            if (!j.IsInteger()) return refuse();
            const double asDouble = j.Double();
            if (!InRange(asDouble, min, max)) return refuse();
            return FieldValue(j.Whole());
        }
        case FieldType::Bool:
            if (!j.IsBool()) return refuse();
            return FieldValue(j.Flag());
        case FieldType::String: {
            if (!j.IsString()) return refuse();
            const auto& s = j.Text();
            // Counts bytes, so a letter outside ASCII takes more than one of the allowed length.
            if (!InRange(static_cast<double>(s.size()), min, max)) return refuse();
            return FieldValue(s);
        }
        case FieldType::Enum: {
            if (!j.IsString()) return refuse();
            const auto& s = j.Text();
            // The match is exact, including case. The name itself is stored, so LevelObject::Text
            // reads it back.
            if (std::find(spec.choices.begin(), spec.choices.end(), s) == spec.choices.end()) return refuse();
            return FieldValue(s);
        }
        case FieldType::Vec3: {
            if (!j.IsArray() || j.Size() != 3) return refuse();
            float v[3];
            bool ok = true;
            for (std::size_t i = 0; i < 3; ++i) {
                // Components are judged one at a time and the loop goes on after a bad one: [1,
                // "x", 2] gives a message at /1, and a second bad component would get its own.
                if (!j[i].IsNumber() || !InRange(j[i].Double(), min, max)) {
                    report.Add(
                        path.Text() + "/" + std::to_string(i),
                        "expected a number from " + Num(min) + " to " + Num(max) + ", found " + Found(j[i]));
                    ok = false;
                } else {
                    v[i] = j[i].Float();
                }
            }
            if (!ok) return std::nullopt;
            return FieldValue(Vec3{v[0], v[1], v[2]});
        }
        case FieldType::Colour: {
            if (!j.IsString()) return refuse();
            const auto colour = ParseColour(j.Text());
            if (!colour) return refuse();
            return FieldValue(*colour);
        }
        case FieldType::List: {
            // The length is tested before any item is read, so an overlong list gets one message
            // rather than one for each bad item.
            if (!j.IsArray() || j.Size() > spec.maxItems) return refuse();
            std::vector<FieldValue> items;
            bool ok = true;
            for (std::size_t i = 0; i < j.Size(); ++i) {
                auto item = ReadValue(spec, spec.itemType, min, max, j[i], path.Item(i), report);
                if (item)
                    items.push_back(std::move(*item));
                else
                    ok = false;
            }
            // One bad item drops the whole list, after the other items have been checked and
            // reported too.
            if (!ok) return std::nullopt;
            return FieldValue(std::move(items));
        }
    }
    // Reached only with a type outside the enumeration, as the cases above all return.
    return refuse();
}

// Reads one level and then is done: the counts, first places and shared defaults below belong to a
// single file, so each file needs a fresh reader. Read calls ReadObject for the top objects, which
// calls itself for children and feeds Count; Expand runs last.
class LevelReader {
  public:
    LevelReader(const LevelSchema& schema, const LevelLimits& limits, LevelReport& report)
        : schema(schema), limits(limits), report(report) {}

    std::optional<LevelData> Read(Node root) {
        if (!root.IsObject()) {
            report.Add("", "expected an object {\"objects\": [...]}, found " + Found(root));
            return std::nullopt;
        }
        // Unknown keys are reported without stopping, so the objects are still checked in the same
        // run.
        for (std::size_t i = 0; i < root.Size(); ++i)
            if (root.Key(i) != "objects")
                report.Add(PathKey(root.Key(i)), "unknown key; a level holds only \"objects\"");
        LevelData level;
        const Node objects = root.Find("objects");
        if (!objects) {
            report.Add("", "missing \"objects\", the list of the level's course objects");
        } else if (!objects.IsArray()) {
            report.Add("/objects", "expected a list of course objects, found " + Found(objects));
        } else {
            level.objects.reserve(objects.Size());
            // Once the object bound is broken, the remaining objects are not read at all.
            for (std::size_t i = 0; i < objects.Size() && !overflow; ++i) {
                LevelObject object;
                if (ReadObject(objects[i], "/objects/" + std::to_string(i), nullptr, object))
                    level.objects.push_back(std::move(object));
            }
        }
        for (const auto& kind : schema.kinds) {
            // Count fills firstAt even for an object with faulty fields, so a required object that
            // is present but wrong is not called missing as well.
            const auto seen = firstAt.find(kind.name);
            if (kind.requiredInLevel && seen == firstAt.end())
                report.Add("/objects", "missing " + Article(kind.name) + "; every level needs one");
        }
        // Expansion waits for a report without faults, so the expand functions work on objects
        // that passed their field and cross-field rules.
        if (!report.Empty()) return std::nullopt;
        Expand(level.objects);
        return level;
    }

  private:
    // Every default of a kind, made once per file for the kinds that use it.
    const std::shared_ptr<const FieldTable>& DefaultsOf(const KindRule& spec) {
        // Keyed by the rule's address, which holds as long as the schema's kinds stay where they
        // are. A new entry starts as a null pointer and is filled once, after which every object
        // without fields of its own can share the table.
        auto& shared = defaults[&spec];
        if (!shared) {
            FieldTable table;
            for (const auto& field : spec.fields)
                if (field.defaultValue) table.emplace(field.name, *field.defaultValue);
            shared = std::make_shared<const FieldTable>(std::move(table));
        }
        return shared;
    }

    void Expand(std::vector<LevelObject>& objects) {
        // A first pass adds up the final size so that out is allocated once: an object, a row of 5
        // gems and another object make 1 + 5 + 1 = 7. The number serves only the reservation.
        std::size_t made = 0;
        for (const auto& object : objects) {
            const KindRule* spec = schema.Find(object.kind);
            made += spec && spec->expand && spec->expandedCount ? spec->expandedCount(object) : 1;
        }
        std::vector<LevelObject> out;
        out.reserve(made);
        for (auto& object : objects) {
            const KindRule* spec = schema.Find(object.kind);
            if (spec && spec->expand) {
                // What the rule returns takes the object's place, so the order of the list is
                // kept. The returned objects are not expanded again.
                for (auto& gem : spec->expand(object)) out.push_back(std::move(gem));
            } else {
                // Children are expanded before the move, since the object is empty of them
                // afterwards.
                Expand(object.children);
                out.push_back(std::move(object));
            }
        }
        objects = std::move(out);
    }

    void Count(const KindRule& spec, const std::string& path, const LevelObject& object) {
        // An expanding object weighs as much as it will make: a row of 5 gems adds 5 to the total,
        // so the bound is applied before any of them exist.
        const std::size_t adds = spec.expandedCount ? spec.expandedCount(object) : 1;
        total += adds;
        // The flag makes this message appear once and stops the loops over objects and children.
        if (total > limits.maxObjects && !overflow) {
            overflow = true;
            report.Add(path, "expected at most " + std::to_string(limits.maxObjects) +
                                 " objects in a level (gems of rows and arcs included), found more");
        }
        // Counts objects as written in the file, so a row is one here whatever it expands to. The
        // first one's path is kept for the message about a surplus one, and a maxPerLevel of 0
        // means no bound.
        const std::size_t n = ++perKind[spec.name];
        if (n == 1) {
            firstAt[spec.name] = path;
        } else if (spec.maxPerLevel != 0 && n > spec.maxPerLevel) {
            report.Add(path, "expected at most " + std::to_string(spec.maxPerLevel) + " " + spec.name +
                                 " in a level, found another (the first is at " + firstAt[spec.name] + ")");
        }
    }

    // ReadValue takes one range for all three components, while position has its own bounds per
    // axis. The first pass therefore uses the widest range and a second checks each axis. With x
    // from -5 to 5 and y from 0 to 10, the first accepts -5 to 10, and the second refuses a y of
    // -1.
    bool ReadTransform(Node j, const ValuePath& path, const std::string& key, Vec3& out) {
        static const FieldRule vec{"", FieldType::Vec3};
        double min, max;
        if (key == "position") {
            min = std::min({schema.positionMin.x, schema.positionMin.y, schema.positionMin.z});
            max = std::max({schema.positionMax.x, schema.positionMax.y, schema.positionMax.z});
        } else if (key == "rotation") {
            min = -schema.rotationLimit;
            max = schema.rotationLimit;
        } else {
            min = schema.scaleMin;
            max = schema.scaleMax;
        }
        auto value = ReadValue(vec, FieldType::Vec3, min, max, j, path, report);
        if (!value) return false;
        out = std::get<Vec3>(*value);
        if (key == "position") {
            const float v[3] = {out.x, out.y, out.z};
            const float lo[3] = {schema.positionMin.x, schema.positionMin.y, schema.positionMin.z};
            const float hi[3] = {schema.positionMax.x, schema.positionMax.y, schema.positionMax.z};
            bool ok = true;
            for (int i = 0; i < 3; ++i)
                if (v[i] < lo[i] || v[i] > hi[i]) {
                    report.Add(path.Text() + "/" + std::to_string(i), "expected a number from " + Num(lo[i]) +
                                                                          " to " + Num(hi[i]) + ", found " +
                                                                          Num(v[i]));
                    ok = false;
                }
            return ok;
        }
        return true;
    }

    // Reads one object and, through itself, its children; parent is null at the top of the level.
    // On false, out may be partly filled and the caller must drop it. Most faults only clear ok,
    // so the rest of the object is still checked.
    bool ReadObject(Node j, const std::string& path, const KindRule* parent, LevelObject& out) {
        if (!j.IsObject()) {
            report.Add(path, "expected a course object {\"kind\": ...}, found " + Found(j));
            return false;
        }
        const auto names = [&] {
            std::vector<std::string> out;
            for (const auto& kind : schema.kinds) out.push_back(kind.name);
            return out;
        };
        // Looked up ahead of the loop because the kind decides which fields are known, and the
        // members come in key order, where children, for one, stands before kind.
        const Node kindIt = j.Find("kind");
        if (!kindIt) {
            report.Add(path, "missing \"kind\"; expected one of " + Join(names()));
            return false;
        }
        // A kind that is not a string ends up as null too and gets the same message as an unknown
        // name.
        const KindRule* spec = kindIt.IsString() ? schema.Find(kindIt.Text()) : nullptr;
        if (spec == nullptr) {
            report.Add(path + "/kind", "expected one of " + Join(names()) + ", found " + Found(kindIt));
            return false;
        }
        out.kind = spec->name;
        bool ok = true;
        // An object in the wrong place still has its fields read, since its kind is known.
        if (parent == nullptr && !spec->topLevel) {
            report.Add(path + "/kind", "expected a kind that stands at the top of a level, found " +
                                           Found(kindIt) + ", which belongs inside another object");
            ok = false;
        } else if (parent != nullptr && std::find(parent->childKinds.begin(), parent->childKinds.end(),
                                                  spec->name) == parent->childKinds.end()) {
            report.Add(path + "/kind", "expected a child of " + Article(parent->name) + " (" +
                                           Join(parent->childKinds) + "), found " + Found(kindIt));
            ok = false;
        }
        // Which of the kind's fields the file gives, by their place in the table.
        std::vector<bool> given(spec->fields.size());
        bool anyGiven = false;
        FieldTable table;
        // Set aside until the fields are read and the object is counted, so a parent is counted
        // before its children.
        std::optional<Node> children;
        for (std::size_t i = 0; i < j.Size(); ++i) {
            const std::string& key = j.Key(i);
            const Node value = j[i];
            const ValuePath at{path, &key};
            if (key == "kind") continue;
            if (key == "position" || key == "rotation" || key == "scale") {
                Vec3& target = key == "position"   ? out.position
                               : key == "rotation" ? out.rotation
                                                   : out.scale;
                // The call stands on the left so that it runs, and reports, even when ok is
                // already false.
                ok = ReadTransform(value, at, key, target) && ok;
                continue;
            }
            if (key == "children") {
                children = value;
                continue;
            }
            const auto field = std::find_if(spec->fields.begin(), spec->fields.end(),
                                            [&](const FieldRule& f) { return f.name == key; });
            if (field == spec->fields.end()) {
                std::vector<std::string> known;
                for (const auto& f : spec->fields) known.push_back(f.name);
                report.Add(at.Text(), "unknown field of " + Article(spec->name) + "; expected " +
                                          (known.empty() ? "none but kind, position, rotation, scale"
                                                         : "one of " + Join(known)));
                ok = false;
                continue;
            }
            auto read = ReadValue(*field, field->type, field->min, field->max, value, at, report);
            if (read)
                table.emplace(field->name, std::move(*read));
            else
                ok = false;
            // Marked even when the value was refused; otherwise a bad field would be reported a
            // second time as missing.
            given[static_cast<std::size_t>(field - spec->fields.begin())] = true;
            anyGiven = true;
        }
        for (std::size_t f = 0; f < spec->fields.size(); ++f) {
            const FieldRule& field = spec->fields[f];
            if (given[f]) continue;
            if (field.defaultValue) {
                // Copied only when the object has a table of its own; an object that gives no
                // fields takes the shared one below.
                if (anyGiven) table.emplace(field.name, *field.defaultValue);
            } else {
                report.Add(path, "missing field \"" + field.name + "\" of " + Article(spec->name) +
                                     "; expected " + Expected(field, field.type, field.min, field.max));
                ok = false;
            }
        }

        // An object that gives none of its fields carries its kind's defaults, shared.
        out.fields = anyGiven ? std::make_shared<const FieldTable>(std::move(table)) : DefaultsOf(*spec);

        // Must follow the fields, which expandedCount can ask the object for, and precede the
        // children, whose loop stops on the overflow flag this may set.
        Count(*spec, path, out);

        // Counts the children listed, not those that read well, so a faulty child does not also
        // lead to a complaint about too few.
        std::size_t childCount = 0;
        if (children) {
            const std::string at = path + "/children";
            if (!children->IsArray()) {
                report.Add(at, "expected a list of course objects, found " + Found(*children));
                ok = false;
            } else if (spec->childKinds.empty() && !children->Empty()) {
                // An empty list is accepted for a kind without children; only actual entries are
                // refused.
                report.Add(at, "expected no children (" + Article(spec->name) + " holds none), found " +
                                   Found(*children));
                ok = false;
            } else {
                childCount = children->Size();
                out.children.reserve(childCount);
                // The recursion cannot go deeper than the file's nesting, which the reader has
                // already bounded.
                for (std::size_t i = 0; i < children->Size() && !overflow; ++i) {
                    LevelObject child;
                    if (ReadObject((*children)[i], at + "/" + std::to_string(i), spec, child))
                        out.children.push_back(std::move(child));
                    else
                        ok = false;
                }
            }
        }
        if (childCount < spec->minChildren) {
            report.Add(path + "/children", "expected at least " + std::to_string(spec->minChildren) +
                                               " child objects (" + Join(spec->childKinds) + "), found " +
                                               std::to_string(childCount));
            ok = false;
        }
        // Cross-field rules run only on an object without faults so far, so they need not expect
        // absent or mistyped fields. The call's own outcome shows in the report: any message it
        // adds raises the count and fails the object.
        if (ok && spec->check) {
            const std::size_t before = report.Count();
            spec->check(out, path, report);
            ok = report.Count() == before;
        }
        return ok;
    }

    // The schema, limits and report are borrowed and must outlive the reader.
    const LevelSchema& schema;
    const LevelLimits& limits;
    LevelReport& report;
    std::size_t total = 0;
    bool overflow = false;
    std::map<std::string, std::size_t> perKind;
    std::map<std::string, std::string> firstAt;
    std::map<const KindRule*, std::shared_ptr<const FieldTable>> defaults;
};

// At least six characters means one in front of ".json". Path separators are not in the allowed
// set and a leading dot is refused, so a name stays within the index's folder.
bool IsPlainLevelName(const std::string& name) {
    if (name.size() < 6 || name.size() > 64 || name[0] == '.' || !name.ends_with(".json")) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

}  // namespace

// Every fault is counted, but only the first maxErrors are kept, so a badly broken file cannot
// fill memory with messages.
void LevelReport::Push(std::string line) {
    ++count;
    if (lines.size() < maxErrors) lines.push_back(std::move(line));
}

void LevelReport::Add(std::string_view path, std::string_view what) {
    Push(file + ": " + Where(path) + ": " + std::string(what));
}

void LevelReport::AddFile(std::string_view what) {
    Push(file + ": " + std::string(what));
}

void LevelReport::AddAt(std::size_t line, std::size_t column, std::string_view what) {
    Push(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + std::string(what));
}

// With 25 faults and a bound of 20 this gives 20 lines and one saying that 5 more are not listed.
// The result is empty only when there was no fault, which Parse and ParseIndex rely on.
std::vector<std::string> LevelReport::Messages() const {
    std::vector<std::string> out = lines;
    if (count > lines.size())
        out.push_back(file + ": and " + std::to_string(count - lines.size()) + " more faults not listed");
    return out;
}

// Returns the address of the schema's own entry, the same one on each call, which lets DefaultsOf
// use it as a key. Null means the kind is unknown.
const KindRule* LevelSchema::Find(std::string_view kind) const {
    for (const auto& k : kinds)
        if (k.name == kind) return &k;
    return nullptr;
}

namespace {
template <class T>
const T* FieldAs(const LevelObject& o, std::string_view name) {
    // Null stands for three cases alike: no table, no such field, or a field of another type. No
    // conversion takes place, so asking Number for a field stored as a whole number gives 0.
    if (!o.fields) return nullptr;
    const auto it = o.fields->find(name);
    return it == o.fields->end() ? nullptr : std::get_if<T>(&it->second);
}
}  // namespace

double LevelObject::Number(std::string_view field) const {
    if (const auto* v = FieldAs<double>(*this, field)) return *v;
    return 0;
}
long long LevelObject::Integer(std::string_view field) const {
    if (const auto* v = FieldAs<long long>(*this, field)) return *v;
    return 0;
}
bool LevelObject::Flag(std::string_view field) const {
    if (const auto* v = FieldAs<bool>(*this, field)) return *v;
    return false;
}
// The reference leads into the object's field table, or to a shared empty string when there is no
// such text, so do not keep it longer than the object.
const std::string& LevelObject::Text(std::string_view field) const {
    static const std::string none;
    if (const auto* v = FieldAs<std::string>(*this, field)) return *v;
    return none;
}
Vec3 LevelObject::Vector(std::string_view field) const {
    if (const auto* v = FieldAs<Vec3>(*this, field)) return *v;
    return Vec3{0, 0, 0};
}
// An absent colour reads as black with zero alpha, not as opaque black.
Rgba LevelObject::Colour(std::string_view field) const {
    if (const auto* v = FieldAs<Rgba>(*this, field)) return *v;
    return Rgba(0, 0, 0, 0);
}
const std::vector<FieldValue>& LevelObject::List(std::string_view field) const {
    static const std::vector<FieldValue> none;
    if (const auto* v = FieldAs<std::vector<FieldValue>>(*this, field)) return *v;
    return none;
}

// Visits each object before its children, in list order, using its own stack instead of recursion.
// Pushing in reverse puts the first on top: A with children B and C, followed by D, is visited as
// A, B, C, D. The stack holds pointers into the level, so fn must not alter its lists.
void LevelData::Walk(const std::function<void(const LevelObject&)>& fn) const {
    std::vector<const LevelObject*> pending;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) pending.push_back(&*it);
    while (!pending.empty()) {
        const LevelObject* o = pending.back();
        pending.pop_back();
        fn(*o);
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) pending.push_back(&*it);
    }
}

LevelLoader::LevelLoader(const LevelSchema& schema, LevelLimits limits) : schema(schema), limits(limits) {}

LevelLoad LevelLoader::Parse(std::string_view text, std::string_view name) const {
    LevelReport report{std::string(name), limits.maxErrors};
    LevelLoad load;
    // Load has tested the file's size already; this covers callers who hand over text directly.
    if (text.size() > limits.maxFileBytes) {
        report.AddFile("expected a file of at most " + std::to_string(limits.maxFileBytes) +
                       " bytes, found " + std::to_string(text.size()) + " bytes");
    } else if (auto doc = ReadDocument(text, limits.maxDepth, report)) {
        try {
            load.level = LevelReader(schema, limits, report).Read(Node(*doc, 0));
        } catch (const std::bad_alloc&) {
            report.AddFile("the level needs more memory than there is to read it");
            load.level.reset();
        }
    }
    load.errors = report.Messages();
    // A result carries either a level or messages, never both, so a caller can go by either one.
    if (!load.errors.empty()) load.level.reset();
    return load;
}

LevelLoad LevelLoader::Load(const fs::path& path) const {
    LevelReport report{path.string(), limits.maxErrors};
    std::string text;
    // This report serves reading faults only; Parse starts another under the same name.
    if (!ReadFile(path, limits.maxFileBytes, report, text)) return LevelLoad{std::nullopt, report.Messages()};
    return Parse(text, path.string());
}

LevelIndexLoad LevelLoader::ParseIndex(std::string_view text, std::string_view name,
                                       const std::optional<fs::path>& folder) const {
    LevelReport report{std::string(name), limits.maxErrors};
    LevelIndexLoad load;
    LevelIndex index;
    const auto doc = ReadDocument(text, limits.maxDepth, report);
    if (doc && !Node(*doc, 0).IsObject()) {
        report.Add("",
                   "expected an object {\"levels\": [...], \"secret\": ...}, found " + Found(Node(*doc, 0)));
    } else if (doc) {
        std::map<std::string, std::string> firstAt;  // file name -> where it was first named
        // Checks one named file and, only if every test passes, sets out and adds it to
        // soundFiles. A refused name leaves out empty.
        const auto take = [&](Node j, const std::string& path, std::string& out) {
            if (!j.IsString() || !IsPlainLevelName(j.Text())) {
                report.Add(path,
                           "expected a level's file name in this folder (letters, digits, _ - . and "
                           "ending in .json), found " +
                               Found(j));
                return;
            }
            const std::string& file = j.Text();
            if (file == INDEX_FILE) {
                report.Add(path, "expected a level's file, found the index itself");
                return;
            }
            // The name is recorded before the existence test, so a second mention is reported as a
            // repeat even if the file does not exist.
            if (const auto [it, fresh] = firstAt.emplace(file, path); !fresh) {
                report.Add(path, "expected each level once, found " + Found(j) + " again (first at " +
                                     it->second + ")");
                return;
            }
            std::error_code ec;
            // Without a folder the names are checked by form alone, and the disk is not touched.
            if (folder && !fs::is_regular_file(*folder / file, ec)) {
                report.Add(path, "expected an existing level file, found no file " + Found(j) + " in " +
                                     Printable(folder->string(), 200));
                return;
            }
            out = file;
            load.soundFiles.push_back(file);
        };
        const Node root(*doc, 0);
        for (std::size_t i = 0; i < root.Size(); ++i)
            if (root.Key(i) != "levels" && root.Key(i) != "secret")
                report.Add(PathKey(root.Key(i)),
                           "unknown key; an index holds only \"levels\" and \"secret\"");
        const Node levels = root.Find("levels");
        if (!levels) {
            report.Add("", "missing \"levels\", the list of level files in playing order");
        } else if (!levels.IsArray() || levels.Empty() || levels.Size() > limits.maxLevels) {
            report.Add("/levels", "expected a list of 1 to " + std::to_string(limits.maxLevels) +
                                      " level file names, found " + Found(levels));
        } else {
            for (std::size_t i = 0; i < levels.Size(); ++i) {
                std::string file;
                take(levels[i], "/levels/" + std::to_string(i), file);
                // An empty entry may go in for a refused name, but that name has left a message,
                // so this index is not handed out.
                index.levels.push_back(file);
            }
        }
        // Taken after the levels, so a secret level that is also in the list is the one reported
        // as the repeat.
        const Node secret = root.Find("secret");
        if (!secret)
            report.Add("", "missing \"secret\", the file name of the secret level");
        else
            take(secret, "/secret", index.secret);
    }
    load.errors = report.Messages();
    // The index is given out only without faults, while soundFiles is filled either way.
    if (load.errors.empty()) load.index = std::move(index);
    return load;
}

// All or nothing: the course has its levels when the index and each file are without faults, and
// otherwise only the messages. Levels keep the order of the index.
CourseLoad LevelLoader::LoadCourse(const fs::path& folder) const {
    CourseLoad course;
    const fs::path indexPath = folder / INDEX_FILE;
    LevelReport report{indexPath.string(), limits.maxErrors};
    std::string text;
    if (!ReadFile(indexPath, limits.maxFileBytes, report, text)) {
        course.errors = report.Messages();
        return course;
    }
    const auto index = ParseIndex(text, indexPath.string(), folder);
    course.errors = index.errors;
    // A faulty index still has every level it names soundly checked, so one run lists it all.
    for (const auto& file : index.soundFiles) {
        auto level = Load(folder / file);
        // Messages of all files are joined, each file having its own bound on how many it lists.
        course.errors.insert(course.errors.end(), level.errors.begin(), level.errors.end());
        if (!level.level) continue;
        // Comparing names is enough, because the index refuses a file named twice. With a faulty
        // index there is no secret name to compare, so the level goes into levels, which are
        // cleared below.
        if (index.index && file == index.index->secret)
            course.secret = std::move(level.level);
        else
            course.levels.push_back(std::move(*level.level));
    }
    // One fault anywhere drops the levels that did load, so no caller plays a course with a gap in
    // it.
    if (!course.errors.empty()) {
        course.levels.clear();
        course.secret.reset();
    }
    return course;
}
