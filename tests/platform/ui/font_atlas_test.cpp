// The atlas is placed when a font loads and drawn when first read: both must give what stb's
// own packer gives in one go, pixel for pixel and glyph for glyph.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/ui/font.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace {

TEST(FontAtlas, PlacedAtLoadAndDrawnOnFirstReadAsStbsPackerWouldInOneGo) {
    for (const char* path : {Font::kRegularPath, Font::kDisplayPath}) {
        SCOPED_TRACE(path);
        const auto font = Font::Load(path);
        ASSERT_TRUE(font);
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), {});
        stbtt_fontinfo info{};
        ASSERT_TRUE(stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)));

        // The printable ASCII range, packed by stb at the size the font loaded with.
        const int width = font->AtlasWidth();
        std::vector<stbtt_packedchar> chars(95);
        std::vector<uint8_t> pixels;
        for (int height = 256;; height *= 2) {
            ASSERT_LE(height, 4096);
            pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
            stbtt_pack_context pc;
            ASSERT_TRUE(stbtt_PackBegin(&pc, pixels.data(), width, height, 0, 1, nullptr));
            stbtt_PackSetSkipMissingCodepoints(&pc, 1);
            // Every range at once, as the font packs them; only the first is compared.
            stbtt_packedchar rest[96 + 3];
            stbtt_pack_range ranges[] = {{Font::kAtlasSize, 32, nullptr, 95, chars.data(), 0, 0},
                                         {Font::kAtlasSize, 160, nullptr, 96, rest, 0, 0},
                                         {Font::kAtlasSize, 0x2022, nullptr, 1, rest + 96, 0, 0},
                                         {Font::kAtlasSize, 0x2026, nullptr, 1, rest + 97, 0, 0},
                                         {Font::kAtlasSize, 0x20AC, nullptr, 1, rest + 98, 0, 0}};
            const bool packed = stbtt_PackFontRanges(&pc, data.data(), 0, ranges, 5) != 0;
            stbtt_PackEnd(&pc);
            if (packed) break;
        }
        EXPECT_LT(font->AtlasHeight(), 4096);
        for (int i = 0; i < 95; ++i) {
            const stbtt_packedchar& c = chars[static_cast<size_t>(i)];
            const PackedGlyph* g = font->Glyph(static_cast<uint32_t>(32 + i));
            ASSERT_NE(g, nullptr) << i;
            EXPECT_EQ(g->atlasX, c.x0) << i;
            EXPECT_EQ(g->atlasY, c.y0) << i;
            EXPECT_EQ(g->atlasWidth, c.x1 - c.x0) << i;
            EXPECT_EQ(g->atlasHeight, c.y1 - c.y0) << i;
            EXPECT_FLOAT_EQ(g->offsetX, c.xoff) << i;
            EXPECT_FLOAT_EQ(g->offsetY, c.yoff) << i;
        }
        const GlyphAtlas& atlas = font->Atlas();
        ASSERT_EQ(atlas.width, width);
        ASSERT_EQ(atlas.pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(font->AtlasHeight()));
        EXPECT_TRUE(std::equal(atlas.pixels.begin(), atlas.pixels.end(), pixels.begin()));
    }
}

}  // namespace
