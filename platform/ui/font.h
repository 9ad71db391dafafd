#pragma once
// A TrueType font measured with stb_truetype, and its glyph atlas: one 8-bit coverage bitmap
// (R8) holding every glyph the interface can show, packed once at kAtlasSize pixels and drawn
// the first time the atlas is read (a headless run lays texts out but never draws them). Texts of
// any size are measured exactly from the font's metrics and drawn from the atlas scaled.
//
// The glyphs packed are printable ASCII, Latin-1 and a few signs (ellipsis, bullet, euro);
// any other character is drawn as '?'.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vec.h"

/// 8-bit coverage, row 0 at the top, width * height bytes.
struct GlyphAtlas {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

/// Where a glyph sits in the atlas and how it is placed against the pen at the atlas's size.
struct PackedGlyph {
    uint32_t codepoint = 0;
    /// Atlas pixels: top-left corner and size.
    int atlasX = 0, atlasY = 0, atlasWidth = 0, atlasHeight = 0;
    /// Offset of the bitmap's top-left corner from the pen on the baseline, y down, in pixels
    /// at kAtlasSize.
    float offsetX = 0, offsetY = 0;
};

class Font {
  public:
    static constexpr float kAtlasSize = 48;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Reads and packs a .ttf file. Null when it cannot be read or is no font; error then says
    /// which file and why.
    static std::shared_ptr<const Font> Load(const std::filesystem::path& path, std::string* error = nullptr);
    /// The interface's fonts from fonts-dejavu-core, loaded once; null (with one log line) when
    /// the file is missing.
    static std::shared_ptr<const Font> Regular();
    static std::shared_ptr<const Font> Bold();
    /// The rounded bold display face for titles, buttons and texts over the scene (Comfortaa Bold
    /// from fonts-comfortaa), loaded once; Bold() (with one log line) when it is missing.
    static std::shared_ptr<const Font> Display();
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr const char* kDisplayPath = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

    const std::filesystem::path& Path() const { return path; }
    /// The atlas's size in pixels, known without drawing it.
    int AtlasWidth() const { return atlas.width; }
    int AtlasHeight() const { return atlas.height; }
    /// The atlas with every glyph drawn; the first call draws them.
    const GlyphAtlas& Atlas() const;

    // Metrics at size (the height from the lowest descender to the highest ascender, canvas
    // units). Ascent is above the baseline, descent (negative) below.
    float Ascent(float size) const;
    float Descent(float size) const;
    /// Baseline to baseline.
    float LineHeight(float size) const;
    /// How far the pen moves after codepoint, kerning with next (0 for none) included.
    float Advance(uint32_t codepoint, uint32_t next, float size) const;
    /// Width of one line of UTF-8 text (no wrapping; a newline counts as nothing).
    float Measure(std::string_view utf8, float size) const;

    /// The packed glyph drawn for codepoint ('?' for one the atlas lacks; null when the font
    /// has no '?' either).
    const PackedGlyph* Glyph(uint32_t codepoint) const;
    bool HasGlyph(uint32_t codepoint) const;

  private:
    struct Impl;
    Font();
    uint32_t Drawn(uint32_t codepoint) const;

    std::filesystem::path path;
    std::unique_ptr<Impl> impl;
    mutable GlyphAtlas atlas;  // pixels drawn by the first Atlas()
};

/// Decodes the next code point of UTF-8 text at i and moves i past it; a malformed sequence
/// reads as U+FFFD and skips one byte.
uint32_t NextCodepoint(std::string_view text, size_t& i);
