/*
 * Breaks text into lines, finds a size that fits and places one textured quad per visible glyph.
 * The text is decoded once into code points with their byte offsets, so Breaker can break it again
 * for each trial size. Every trial overwrites the lines and extent in the output, so the last one
 * must be at the size finally used. The placing pass then walks the lines from the top down, with
 * y pointing up.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>

namespace {
// Absorbs float rounding, so text exactly as wide as its area neither wraps nor counts as
// overflowing.
constexpr float kSlack = 1e-3f;

struct Char {
    uint32_t cp;
    size_t byte;  // where it starts in the text
};

struct Breaker {
    const Font& font;
    const std::vector<Char>& chars;
    size_t textSize;
    float size;

    float AdvanceAt(size_t i, size_t lineEnd) const {
        // The last character of a line gets 0 as its follower, so it is not measured against one
        // that lands on the next line.
        const uint32_t next = i + 1 < lineEnd ? chars[i + 1].cp : 0;
        return font.Advance(chars[i].cp, next, size);
    }
    size_t ByteAt(size_t i) const { return i < chars.size() ? chars[i].byte : textSize; }
    // Width of chars [b, e) with trailing spaces left out; e becomes the trimmed end.
    float Width(size_t b, size_t& e) const {
        while (e > b && chars[e - 1].cp == ' ') --e;
        float w = 0;
        for (size_t i = b; i < e; ++i) w += AdvanceAt(i, e);
        return w;
    }
    void Lines(bool wrap, float maxWidth, std::vector<TextLine>& lines) const {
        lines.clear();
        size_t i = 0;
        const size_t n = chars.size();
        auto push = [&](size_t b, size_t e) {
            TextLine line;
            // Width must run before line.end is read: it moves e back over trailing spaces, which
            // thus belong to neither the width nor the byte range.
            line.width = Width(b, e);
            line.begin = ByteAt(b);
            line.end = ByteAt(e);
            lines.push_back(line);
        };
        for (;;) {
            size_t lineStart = i;
            size_t lastBreak = lineStart;  // just after the last space seen on this line
            float width = 0;
            bool ended = false;
            while (i < n) {
                const uint32_t cp = chars[i].cp;
                if (cp == '\n') {
                    push(lineStart, i);
                    ++i;
                    ended = true;
                    break;
                }
                const float w = AdvanceAt(i, n);
                // Spaces never cause a wrap, since they are trimmed at a line's end. Requiring i >
                // lineStart puts at least one character on each line, so the loop advances even
                // when maxWidth is 0.
                if (wrap && cp != ' ' && i > lineStart && width + w > maxWidth + kSlack) {
                    // With advances of 10 and a limit of 45, "aa bb" overflows at the last b (50);
                    // lastBreak is 3, so the line is "aa" and scanning resumes at the first b. A
                    // word with no space before it on the line is cut at i instead.
                    const size_t cut = lastBreak > lineStart ? lastBreak : i;
                    push(lineStart, cut);
                    i = cut;
                    while (i < n && chars[i].cp == ' ') ++i;
                    lineStart = i;
                    lastBreak = i;
                    width = 0;
                    continue;
                }
                width += w;
                ++i;
                if (cp == ' ') lastBreak = i;
            }
            // Text ending in a newline comes round once more with nothing left and gets an empty
            // last line, as does empty text. There is therefore always at least one line, which
            // the height formula's size() - 1 relies on.
            if (!ended) {
                push(lineStart, n);
                return;
            }
        }
    }
};
}  // namespace

void LayOutText(const Font& font, std::string_view text, const TextSettings& settings, const UiRect& area,
                TextLayout& out) {
    out.glyphs.clear();
    out.lines.clear();
    out.extent = {};
    out.overflows = false;
    std::vector<Char> chars;
    chars.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // NextCodepoint moves i forward, so the starting byte is saved first.
        const size_t at = i;
        chars.push_back({NextCodepoint(text, i), at});
    }
    const float maxWidth = std::max(area.size.x, 0.0f);
    auto measure = [&](float size) {
        Breaker b{font, chars, text.size(), size};
        b.Lines(settings.wrap, maxWidth, out.lines);
        float widest = 0;
        for (const TextLine& l : out.lines) widest = std::max(widest, l.width);
        // Ascent 30, descent -10, line height 48 and three lines give 40 + 2 * 48 = 136.
        const float height = (font.Ascent(size) - font.Descent(size)) +
                             static_cast<float>(out.lines.size() - 1) * font.LineHeight(size);
        out.extent = {widest, height};
        return widest <= maxWidth + kSlack && height <= area.size.y + kSlack;
    };
    float size = settings.size > 0 ? settings.size : 0;
    bool fits = measure(size);
    if (!fits && settings.shrinkToFit) {
        // The largest whole size from minSize up that fits, by halving the range.
        float lo = std::min(settings.minSize, size), hi = size;
        // From here lo is a size that fits and hi one that does not. Between 10 and 40, with 29
        // the largest that fits, the trials are 25, 32, 28, 30 and 29; the next midpoint rounds
        // down to 29 again and ends the search.
        if (measure(lo)) {
            while (hi - lo > 0.5f) {
                const float mid = std::floor((lo + hi) * 0.5f);
                if (mid <= lo || mid >= hi) break;
                (measure(mid) ? lo : hi) = mid;
            }
            size = lo;
            // The last trial may have been a size that failed, so the lines and extent are
            // measured again for the chosen one.
            fits = measure(size);
        } else {
            // Not even the smallest size fits. It was the last one measured, so the lines already
            // match, and fits stays false.
            size = lo;
        }
    }
    out.size = size;
    out.overflows = !fits;

    const float ascent = font.Ascent(size);
    const float lineHeight = font.LineHeight(size);
    float top = area.Max().y;
    switch (settings.verticalAlign) {
        case TextVerticalAlign::Top:
            break;
        case TextVerticalAlign::Middle:
            // An area from 0 to 100 with text 40 high gives a top of 50 + 20 = 70. Text taller
            // than the area sticks out equally at both ends.
            top = area.Center().y + out.extent.y * 0.5f;
            break;
        case TextVerticalAlign::Bottom:
            top = area.min.y + out.extent.y;
            break;
    }
    // Glyph boxes and offsets are stored for kAtlasSize; k brings them to the size drawn.
    const float k = size / Font::kAtlasSize;
    const float invW = font.AtlasWidth() > 0 ? 1.0f / static_cast<float>(font.AtlasWidth()) : 0;
    const float invH = font.AtlasHeight() > 0 ? 1.0f / static_cast<float>(font.AtlasHeight()) : 0;
    for (size_t li = 0; li < out.lines.size(); ++li) {
        TextLine& line = out.lines[li];
        line.baseline = top - ascent - static_cast<float>(li) * lineHeight;
        float pen = area.min.x;
        if (settings.align == TextAlign::Center) pen = area.Center().x - line.width * 0.5f;
        if (settings.align == TextAlign::Right) pen = area.Max().x - line.width;
        const std::string_view part = text.substr(line.begin, line.end - line.begin);
        size_t i = 0;
        // An empty line keeps its baseline and its share of the height but has no character to
        // decode.
        if (part.empty()) continue;
        uint32_t cp = NextCodepoint(part, i);
        for (;;) {
            const bool more = i < part.size();
            const uint32_t next = more ? NextCodepoint(part, i) : 0;
            const PackedGlyph* g = font.Glyph(cp);
            // A glyph without an image gets no quad, yet the pen still advances past it below.
            if (g != nullptr && g->atlasWidth > 0 && g->atlasHeight > 0) {
                GlyphQuad q;
                const float w = static_cast<float>(g->atlasWidth) * k;
                const float h = static_cast<float>(g->atlasHeight) * k;
                // offsetY counts downward from the baseline: with baseline 100, offsetY -30 and k
                // 0.5 the top is at 115, and a glyph 40 high in the atlas reaches down to 95.
                const float glyphTop = line.baseline - g->offsetY * k;
                q.rect = {{pen + g->offsetX * k, glyphTop - h}, {w, h}};
                q.uvTopLeft = {static_cast<float>(g->atlasX) * invW, static_cast<float>(g->atlasY) * invH};
                q.uvBottomRight = {static_cast<float>(g->atlasX + g->atlasWidth) * invW,
                                   static_cast<float>(g->atlasY + g->atlasHeight) * invH};
                q.codepoint = g->codepoint;
                out.glyphs.push_back(q);
            }
            // Uses the same follower rule as AdvanceAt, 0 at the end, so the pen finishes at
            // line.width and centred or right-aligned lines come out true.
            pen += font.Advance(cp, next, size);
            if (!more) break;
            cp = next;
        }
    }
}
