#pragma once
// Lays text out in a rectangle: lines broken at the rectangle's width (between words, inside
// a word only when the word alone is wider), aligned horizontally and vertically, optionally
// shrunk until it fits; the result is one quad per visible glyph, with its place in the font's
// atlas, so a renderer only draws quads.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"

enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextVerticalAlign : uint8_t { Top, Middle, Bottom };

struct TextSettings {
    /// Canvas units from the lowest descender to the highest ascender.
    float size = 36;
    TextAlign align = TextAlign::Left;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
    /// Break lines at the rectangle's width; without it only newlines break lines.
    bool wrap = true;
    /// Shrink (not below minSize) until the text fits the rectangle's height and, without
    /// wrapping, its width.
    bool shrinkToFit = false;
    float minSize = 10;
};

struct GlyphQuad {
    /// Canvas units (y up).
    UiRect rect;
    /// Atlas coordinates 0..1 of the rect's top-left and bottom-right corners (the atlas's row 0
    /// is its top).
    Vec2 uvTopLeft{};
    Vec2 uvBottomRight{};
    uint32_t codepoint = 0;
};

struct TextLine {
    /// Byte range of the line in the text, trailing spaces and the newline left out.
    size_t begin = 0, end = 0;
    float width = 0;
    /// Canvas y of the line's baseline.
    float baseline = 0;
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;
    std::vector<TextLine> lines;
    /// The size used (smaller than asked when shrunk to fit).
    float size = 0;
    /// The widest line and the height from the first line's ascent to the last one's descent.
    Vec2 extent{};
    /// The text is wider or taller than the rectangle even at the size used.
    bool overflows = false;
};

/// Lays utf8 out in area (canvas units) and replaces out's contents.
void LayOutText(const Font& font, std::string_view utf8, const TextSettings& settings, const UiRect& area,
                TextLayout& out);
