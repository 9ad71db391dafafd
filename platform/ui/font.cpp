#include "platform/ui/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "platform/device/debug_log.h"

// stb's functions stay private to this file, so another part of the platform may build its own
// copy of stb_truetype without a clash.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace {
struct PackRange {
    uint32_t first, count;
};
// Each entry is a first code point and a count, so {32, 95} covers 32 to 126. Load walks this
// table several times and relies on the same order each time to match characters with their packed
// data.
constexpr PackRange kRanges[] = {{32, 95}, {160, 96}, {0x2022, 1}, {0x2026, 1}, {0x20AC, 1}};
constexpr uint32_t kMissing = '?';
// A font file larger than this is not a font we ship.
constexpr std::uintmax_t kMaxFontBytes = 32u << 20;
}  // namespace

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitScale = 0;  // font units to pixels for a size of 1
    int ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<uint32_t, PackedGlyph> glyphs;
    // Where each glyph's bitmap goes; drawn into the atlas the first time someone reads it.
    struct Placed {
        int glyph, x, y, w, h;
    };
    std::vector<Placed> placed;
    float scale = 0;  // font units to atlas pixels
    std::once_flag drawn;
};

Font::Font() : impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

std::shared_ptr<const Font> Font::Load(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const Font> {
        if (error) *error = file.string() + ": " + why;
        return nullptr;
    };
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    if (ec) return fail("cannot be read (" + ec.message() + ")");
    if (bytes < 12 || bytes > kMaxFontBytes)
        return fail("is no TrueType font (" + std::to_string(bytes) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::shared_ptr<Font> font(new Font());
    Impl& m = *font->impl;
    // One read of the size found, and one byte more to tell a file that grew since.
    m.data.resize(static_cast<size_t>(bytes) + 1);
    in.read(reinterpret_cast<char*>(m.data.data()), static_cast<std::streamsize>(m.data.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != bytes) return fail("could not be read whole");
    m.data.resize(static_cast<size_t>(bytes));
    const int offset = stbtt_GetFontOffsetForIndex(m.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&m.info, m.data.data(), offset)) return fail("is no TrueType font");
    font->path = file;
    stbtt_GetFontVMetrics(&m.info, &m.ascent, &m.descent, &m.lineGap);
    if (m.ascent - m.descent <= 0) return fail("has no usable line metrics");
    m.unitScale = 1.0f / static_cast<float>(m.ascent - m.descent);

    // Place every range's glyphs at the atlas size, doubling the height until all fit, and only
    // then draw them: a height that is too small costs the placing, not the rasterising.
    std::vector<stbtt_packedchar> packed;
    size_t total = 0;
    for (const auto& r : kRanges) total += r.count;
    packed.resize(total);
    std::vector<stbtt_pack_range> ranges;
    size_t at = 0;
    for (const auto& r : kRanges) {
        stbtt_pack_range pr{};
        pr.font_size = kAtlasSize;
        pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
        pr.num_chars = static_cast<int>(r.count);
        pr.chardata_for_range = packed.data() + at;
        ranges.push_back(pr);
        at += r.count;
    }
    std::vector<stbrp_rect> rects(total);
    GlyphAtlas& atlas = font->atlas;
    atlas.width = 512;
    for (atlas.height = 256; atlas.height <= 4096; atlas.height *= 2) {
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, nullptr, atlas.width, atlas.height, 0, 1, nullptr))
            return fail("could not start packing glyphs");
        stbtt_PackSetSkipMissingCodepoints(&pc, 1);
        const int n = stbtt_PackFontRangesGatherRects(&pc, &m.info, ranges.data(),
                                                      static_cast<int>(ranges.size()), rects.data());
        stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
        stbtt_PackEnd(&pc);
        const bool fits = std::all_of(rects.begin(), rects.begin() + n,
                                      [](const stbrp_rect& r) { return r.was_packed != 0; });
        if (fits) break;
    }
    if (atlas.height > 4096) return fail("has glyphs too large to pack");

    // Each glyph's place and offsets, as stb's packer would draw them (one sample per pixel and
    // one pixel of padding, on its left and top): the bitmaps themselves are drawn only when the
    // atlas is first read, which a headless run never does.
    m.scale = stbtt_ScaleForPixelHeight(&m.info, kAtlasSize);
    int usedHeight = 1;
    at = 0;
    for (const auto& r : kRanges) {
        for (uint32_t i = 0; i < r.count; ++i, ++at) {
            const uint32_t cp = r.first + i;
            const int glyph = stbtt_FindGlyphIndex(&m.info, static_cast<int>(cp));
            const stbrp_rect& rect = rects[at];
            if (glyph == 0 || rect.w == 0 || rect.h == 0) continue;
            const int x = rect.x + 1, y = rect.y + 1, w = rect.w - 1, h = rect.h - 1;
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBox(&m.info, glyph, m.scale, m.scale, &x0, &y0, &x1, &y1);
            m.placed.push_back({glyph, x, y, w, h});
            PackedGlyph g;
            g.codepoint = cp;
            g.atlasX = x;
            g.atlasY = y;
            g.atlasWidth = w;
            g.atlasHeight = h;
            g.offsetX = static_cast<float>(x0);
            g.offsetY = static_cast<float>(y0);
            m.glyphs.emplace(cp, g);
            usedHeight = std::max(usedHeight, y + h + 1);
        }
    }
    // The packer fills rows from the top; the rows below the last glyph are dropped, so neither
    // this copy nor the interface's texture page holds empty rows.
    atlas.height = std::min(atlas.height, usedHeight);
    return font;
}

namespace {
std::shared_ptr<const Font> LoadSystemFont(const char* path) {
    std::string error;
    auto font = Font::Load(path, &error);
    if (!font) DebugLog::Warning("Font: " + error + "; texts with it are measured as empty");
    return font;
}
}  // namespace

// Loaded on the first call and kept for the rest of the run. A failed load is kept as well: it is
// logged once and later calls return null without trying again.
std::shared_ptr<const Font> Font::Regular() {
    static const std::shared_ptr<const Font> font = LoadSystemFont(kRegularPath);
    return font;
}

std::shared_ptr<const Font> Font::Bold() {
    static const std::shared_ptr<const Font> font = LoadSystemFont(kBoldPath);
    return font;
}

std::shared_ptr<const Font> Font::Display() {
    static const std::shared_ptr<const Font> font = [] {
        std::string error;
        if (auto display = Font::Load(kDisplayPath, &error)) return display;
        DebugLog::Warning("Font: " + error + "; display texts use the bold interface font");
        return Bold();
    }();
    return font;
}

// With ascent 1900 and descent -500, a size of 24 gives an ascent of 19 and a descent of -5.
float Font::Ascent(float size) const {
    return static_cast<float>(impl->ascent) * impl->unitScale * size;
}
float Font::Descent(float size) const {
    return static_cast<float>(impl->descent) * impl->unitScale * size;
}
float Font::LineHeight(float size) const {
    return static_cast<float>(impl->ascent - impl->descent + impl->lineGap) * impl->unitScale * size;
}

const GlyphAtlas& Font::Atlas() const {
    std::call_once(impl->drawn, [this] {
        const Impl& m = *impl;
        atlas.pixels.assign(static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height), 0);
        for (const Impl::Placed& p : m.placed)
            stbtt_MakeGlyphBitmap(&m.info, atlas.pixels.data() + p.x + static_cast<size_t>(p.y) * atlas.width,
                                  p.w, p.h, atlas.width, m.scale, m.scale, p.glyph);
    });
    return atlas;
}

bool Font::HasGlyph(uint32_t codepoint) const {
    return impl->glyphs.contains(codepoint);
}

uint32_t Font::Drawn(uint32_t codepoint) const {
    return HasGlyph(codepoint) ? codepoint : kMissing;
}

// Null only when the font has neither the character nor '?'. The pointer stays valid as long as
// the font, since the map does not change after Load.
const PackedGlyph* Font::Glyph(uint32_t codepoint) const {
    auto it = impl->glyphs.find(Drawn(codepoint));
    return it == impl->glyphs.end() ? nullptr : &it->second;
}

// Measures the characters actually drawn, so a replaced one has the width of '?'. Kerning is added
// only when another character follows on the same line.
float Font::Advance(uint32_t codepoint, uint32_t next, float size) const {
    const int a = static_cast<int>(Drawn(codepoint));
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl->info, a, &advance, &bearing);
    int kern = 0;
    if (next != 0 && next != '\n')
        kern = stbtt_GetCodepointKernAdvance(&impl->info, a, static_cast<int>(Drawn(next)));
    return static_cast<float>(advance + kern) * impl->unitScale * size;
}

// Reads one character ahead because each advance depends on the next one. A newline adds no width
// but does not start a new count either: two lines measure as the sum of both.
float Font::Measure(std::string_view text, float size) const {
    float width = 0;
    size_t i = 0;
    if (text.empty()) return 0;
    uint32_t cp = NextCodepoint(text, i);
    for (;;) {
        const bool more = i < text.size();
        const uint32_t next = more ? NextCodepoint(text, i) : 0;
        if (cp != '\n') width += Advance(cp, next, size);
        if (!more) break;
        cp = next;
    }
    return width;
}

// Needs i < s.size(). Every path moves i forward by at least one byte, so a loop over malformed
// text still ends. The bytes E2 82 AC build up as 0x2, 0x82 and 0x20AC.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The sequence is cut off by the end of the text. Only its first byte is skipped, so the bytes
    // after it are decoded on their own.
    if (i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<size_t>(k));
        // Skipping one byte rather than the whole sequence keeps a good character that follows: E2
        // 41 gives 0xFFFD and then 'A'.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are malformed too.
    static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 would decode to 0, below the 0x80 that two bytes must reach, and is refused.
    if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}
