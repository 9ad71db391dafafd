/*
 * Loads a folder of PNG sprites listed in a JSON index and hands them out by name. Load reads the
 * index, then takes each entry through its name, size, border, file and PNG header in that order;
 * the first check that fails records a message through Fault and skips the entry. The file bytes
 * stay compressed until SpriteImage::Pixels decodes them. Shared keeps one atlas for the whole
 * process and replaces it when the content folder changes.
 */
#include "platform/ui/sprite_atlas.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/device/debug_log.h"
#include "platform/resources/resources.h"

// stb_image stays private to this file, so another part of the platform may build its own copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {
// The name goes on to form a file name and a texture name, so the allowed set has no dot or slash:
// "../x" already fails on its first character.
bool IsSpriteName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Tests the size before opening, so an oversized file is refused without being read into memory.
// On failure, why gets a reason without the path, which the caller puts in front.
bool ReadFile(const std::filesystem::path& path, std::uintmax_t limit, std::string& out, std::string& why) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = "missing or unreadable (" + ec.message() + ")";
        return false;
    }
    if (size > limit) {
        why = "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(limit) + ")";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set and yields no characters, so this test is what
    // tells it apart from an empty file.
    if (!in.good() && !in.eof()) {
        why = "could not be read";
        return false;
    }
    return true;
}

// A whole number in 0..max from a JSON value, or -1.
int WholeIn(const nlohmann::json& v, int max) {
    // Floating-point values are refused even when whole: 96 gives 96, 96.0 gives -1.
    if (!v.is_number_integer() && !v.is_number_unsigned()) return -1;
    // An unsigned value beyond int64_t turns negative here and so also ends as -1.
    const auto n = v.get<int64_t>();
    return n >= 0 && n <= max ? static_cast<int>(n) : -1;
}
}  // namespace

// Logs first, because the message is moved into errors afterwards.
void SpriteAtlas::Fault(std::string message) {
    DebugLog::Warning("Sprites: " + message);
    errors.push_back(std::move(message));
}

SpriteAtlas SpriteAtlas::Load(const std::filesystem::path& folder) {
    SpriteAtlas atlas;
    atlas.folder = folder;
    const std::filesystem::path indexPath = folder / kIndexFile;
    const std::string where = indexPath.string();
    std::string text, why;
    if (!ReadFile(indexPath, kMaxIndexBytes, text, why)) {
        atlas.Fault(where + ": " + why);
        return atlas;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value instead of a
    // throw.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        atlas.Fault(where + ": invalid JSON");
        return atlas;
    }
    if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array()) {
        atlas.Fault(where + ": expected {\"sprites\": [...]}");
        return atlas;
    }
    std::set<std::string, std::less<>> seen;
    const auto& list = doc["sprites"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        const std::string at = where + ": /sprites/" + std::to_string(i);
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
            atlas.Fault(at + ": expected an object with a \"name\"");
            continue;
        }
        const std::string name = e["name"].get<std::string>();
        if (!IsSpriteName(name)) {
            atlas.Fault(at + "/name: expected lower-case letters, digits and '_' (1 to 64)");
            continue;
        }
        // The name is claimed before the rest of the entry is checked, so a second entry of that
        // name is refused even when the first is dropped later for its size or file.
        if (!seen.insert(name).second) {
            atlas.Fault(at + "/name: \"" + name + "\" is listed twice");
            continue;
        }
        // -1 stands for absent or invalid, so a missing size, an array of the wrong length and a
        // number out of range share one fault. Zero gets through WholeIn and is stopped by the
        // test below 1.
        int w = -1, h = -1;
        if (e.contains("size") && e["size"].is_array() && e["size"].size() == 2) {
            w = WholeIn(e["size"][0], kMaxSide);
            h = WholeIn(e["size"][1], kMaxSide);
        }
        if (w < 1 || h < 1) {
            atlas.Fault(at + "/size: expected [width, height], whole numbers from 1 to " +
                        std::to_string(kMaxSide));
            continue;
        }
        SpriteBorder border;
        if (e.contains("border")) {
            const auto& b = e["border"];
            int v[4] = {-1, -1, -1, -1};
            if (b.is_array() && b.size() == 4)
                for (size_t k = 0; k < 4; ++k) v[k] = WholeIn(b[k], kMaxSide);
            // Opposite borders may meet but not overlap. For a 96x96 sprite, [32, 32, 32, 32]
            // passes as 64 <= 96, while [50, 0, 50, 0] fails as 100 > 96.
            if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0 || v[0] + v[2] > w || v[1] + v[3] > h) {
                atlas.Fault(at + "/border: expected [left, bottom, right, top] that fit the size");
                continue;
            }
            border = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                      static_cast<float>(v[3])};
        }
        const std::filesystem::path file = folder / (name + ".png");
        std::string bytes;
        if (!ReadFile(file, 64u << 20, bytes, why)) {
            atlas.Fault(file.string() + ": " + why);
            continue;
        }
        int iw = 0, ih = 0, channels = 0;
        // Reads the header alone. A file with a good header and a damaged body is therefore
        // accepted here and gives no pixels later.
        if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
            !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                   static_cast<int>(bytes.size()), &iw, &ih, &channels)) {
            atlas.Fault(file.string() + ": not a readable PNG (" + stbi_failure_reason() + ")");
            continue;
        }
        SpriteImage image;
        image.width = iw;
        image.height = ih;
        image.png.assign(bytes.begin(), bytes.end());
        if (iw != w || ih != h) {
            atlas.Fault(file.string() + ": is " + std::to_string(iw) + "x" + std::to_string(ih) +
                        ", the index says " + std::to_string(w) + "x" + std::to_string(h));
            continue;
        }
        // names and images are filled together, after the last check, so each listed name can also
        // be found.
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        sprite->texture = "Sprites/" + name;
        sprite->size = {static_cast<float>(w), static_cast<float>(h)};
        sprite->border = border;
        image.sprite = std::move(sprite);
        atlas.names.push_back(name);
        atlas.images.emplace(name, std::move(image));
    }
    return atlas;
}

// Assigns over the same static object on a reload, so pointers from Image() must not be kept
// across calls, while a shared_ptr from Find() keeps its sprite alive. A load that ended in faults
// still counts as loaded and is not repeated until the folder changes.
const SpriteAtlas& SpriteAtlas::Shared() {
    static SpriteAtlas atlas;
    static std::filesystem::path loadedFrom;
    static bool loaded = false;
    const std::filesystem::path folder = Resources::ContentRoot() / "Sprites";
    if (!loaded || folder != loadedFrom) {
        atlas = Load(folder);
        loadedFrom = folder;
        loaded = true;
    }
    return atlas;
}

std::shared_ptr<const Sprite> SpriteAtlas::Find(std::string_view name) const {
    auto it = images.find(name);
    return it == images.end() ? nullptr : it->second.sprite;
}

// The pointer leads into the map, so it lasts only as long as the atlas is neither destroyed nor
// assigned to.
const SpriteImage* SpriteAtlas::Image(std::string_view name) const {
    auto it = images.find(name);
    return it == images.end() ? nullptr : &it->second;
}

std::vector<uint8_t> SpriteImage::Pixels() const {
    int iw = 0, ih = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so a 96x96 image gives 96
    // * 96 * 4 = 36864 bytes.
    stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &iw, &ih, &channels, 4);
    std::vector<uint8_t> out;
    // A body that no longer matches the header read at load is treated as no pixels at all.
    if (pixels != nullptr && iw == width && ih == height)
        out.assign(pixels, pixels + static_cast<size_t>(iw) * static_cast<size_t>(ih) * 4);
    stbi_image_free(pixels);
    return out;
}
