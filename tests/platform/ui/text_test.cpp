/*
 * Checks the path from font file to placed glyphs: loading, measuring, the glyph atlas, reading
 * UTF-8, breaking and aligning lines, and the component that lays text out in its rect. Expected
 * positions are mostly built from the font's own Measure, Ascent, Descent and LineHeight, so the
 * layout tests rely on the measuring test holding first. Layout results are written into an object
 * the caller passes in, and several tests reuse one object, which works because each call replaces
 * what was there. Glyph rects start at the ink and not at the pen, which is why comparisons of
 * their left edges allow a few units.
 */
#include <algorithm>
#include <fstream>
#include <span>
#include <string>

#include "platform/device/debug_log.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"
#include "platform/ui/text_layout.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

namespace {

// The static keeps a share in the font for the whole run, so references handed out stay valid
// across tests and the font is fetched once.
const Font& Regular() {
    static const std::shared_ptr<const Font> font = Font::Regular();
    if (!font) ADD_FAILURE() << "DejaVu Sans is missing (fonts-dejavu-core)";
    return *font;
}

// begin and end are byte offsets with end excluded, so text must be the same string that was laid
// out.
std::string LineText(std::string_view text, const TextLine& l) {
    return std::string(text.substr(l.begin, l.end - l.begin));
}

TEST(Font, MeasuresWithTheFontsOwnAdvancesAndKerning) {
    const Font& f = Regular();
    // DejaVu Sans: 1901 units above the baseline, 483 below, so at a size of 2384 a canvas unit
    // is a font unit: a space is 651 wide, 'M' 1767, 'i' 569.
    EXPECT_FLOAT_EQ(f.Ascent(2384) - f.Descent(2384), 2384);
    EXPECT_NEAR(f.Measure(" ", 2384), 651, 0.01f);
    EXPECT_NEAR(f.Measure("Mi", 2384), 1767 + 569, 0.01f);
    // Widths scale linearly with the size: half of 2384 gives half of 2336, that is 1168.
    EXPECT_NEAR(f.Measure("Mi", 1192), (1767 + 569) / 2.0f, 0.01f);
    // A kerned pair is narrower than its letters apart.
    EXPECT_LT(f.Measure("AV", 100), f.Measure("A", 100) + f.Measure("V", 100));
    EXPECT_FLOAT_EQ(f.Measure("", 100), 0);
}

TEST(Font, TheAtlasHoldsEveryPrintableGlyphAndMissingOnesDrawAsAQuestionMark) {
    const Font& f = Regular();
    const GlyphAtlas& atlas = f.Atlas();
    ASSERT_GT(atlas.width, 0);
    ASSERT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height));
    // Counting strongly covered pixels shows that the glyphs were really drawn; an atlas of the
    // right size but left blank would pass the check above.
    EXPECT_GT(std::count_if(atlas.pixels.begin(), atlas.pixels.end(), [](uint8_t p) { return p > 128; }),
              1000);
    for (uint32_t cp : {uint32_t{'A'}, uint32_t{'z'}, uint32_t{'0'}, 0xE9u /* é */, 0x20ACu /* € */}) {
        const PackedGlyph* g = f.Glyph(cp);
        ASSERT_NE(g, nullptr) << cp;
        // A missing glyph comes back as the question mark and not as null, so the codepoint has to
        // be compared to know that the font has the character itself.
        EXPECT_EQ(g->codepoint, cp);
        EXPECT_GT(g->atlasWidth, 0);
        EXPECT_LE(g->atlasX + g->atlasWidth, atlas.width);
        EXPECT_LE(g->atlasY + g->atlasHeight, atlas.height);
    }
    EXPECT_EQ(f.Glyph(0x4E2D)->codepoint, uint32_t{'?'});  // a CJK character
    // The atlas ends one empty row below its lowest glyph: no unused rows are kept, and the
    // glyphs of the bottom row still filter against transparent pixels.
    const auto row = [&](int y) {
        return std::span<const uint8_t>(atlas.pixels)
            .subspan(static_cast<size_t>(y * atlas.width), static_cast<size_t>(atlas.width));
    };
    const auto empty = [](std::span<const uint8_t> r) {
        return std::all_of(r.begin(), r.end(), [](uint8_t p) { return p == 0; });
    };
    ASSERT_GE(atlas.height, 2);
    // The two rows together pin the height down: a blank last row shows the gap is there, and ink
    // in the row above shows it is no larger than one.
    EXPECT_TRUE(empty(row(atlas.height - 1)));
    EXPECT_FALSE(empty(row(atlas.height - 2)));
}

// NextCodepoint takes the index by reference and moves it past what it read. On a malformed
// sequence it moves by a single byte, so the rest is looked at afresh and the loop below still
// ends.
TEST(Font, MalformedUtf8ReadsAsReplacementCharactersOneByteAtATime) {
    struct Case {
        std::string bytes;
        std::vector<uint32_t> expected;
    };
    // In the case with E2 82 before 'z', E2 announces three bytes but 'z' cannot continue it, so
    // E2 alone is replaced; 82 cannot start a character and is replaced too; 'z' then reads
    // normally. The last case passes its length because the string would otherwise end at the zero
    // byte.
    const Case cases[] = {
        {"a\xC3\xA9z", {'a', 0xE9, 'z'}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xC3", {0xFFFD}},                          // cut short at the end
        {"\xE2\x82z", {0xFFFD, 0xFFFD, 'z'}},        // cut short before an ASCII byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
        {std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.bytes.size();) got.push_back(NextCodepoint(c.bytes, i));
        EXPECT_EQ(got, c.expected);
    }
    // Measuring and laying out such text is safe and draws something for each.
    TextLayout layout;
    // Two replaced bytes and the 'x' make three glyphs; the space adds none.
    LayOutText(Regular(), "\xFF\xFE x", {}, {{0, 0}, {500, 100}}, layout);
    EXPECT_EQ(layout.glyphs.size(), 3u);
}

TEST(TextLayout, WrapsBetweenWordsAtTheRectWidthAndInsideAWordTooLongForALine) {
    const Font& f = Regular();
    const float size = 40;
    const std::string text = "alpha beta gam xi";
    // One unit of slack keeps rounding from pushing "beta" to the next line, and the assertion
    // below makes sure that "gam" cannot fit as well.
    const float width = f.Measure("alpha beta", size) + 1;
    ASSERT_LT(width, f.Measure("alpha beta gam", size));
    TextSettings s;
    s.size = size;
    TextLayout layout;
    LayOutText(f, text, s, {{0, 0}, {width, 500}}, layout);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(LineText(text, layout.lines[0]), "alpha beta");
    EXPECT_EQ(LineText(text, layout.lines[1]), "gam xi");
    EXPECT_NEAR(layout.lines[0].width, f.Measure("alpha beta", size), 0.01f)
        << "the trailing space is not counted";
    EXPECT_FALSE(layout.overflows);

    // A newline always breaks; a word wider than the rect is cut where it stops fitting.
    const std::string word = "mmmmmmmmmmmm\nxy";
    // Five letters fit with half a unit to spare and a sixth does not, so twelve split into 5, 5
    // and 2. The newline then starts "xy" on its own line instead of after "mm", where there is
    // room.
    const float narrow = f.Measure("mmmmm", size) + 0.5f;
    LayOutText(f, word, s, {{0, 0}, {narrow, 500}}, layout);
    std::vector<std::string> lines;
    for (const TextLine& l : layout.lines) lines.push_back(LineText(word, l));
    EXPECT_EQ(lines, (std::vector<std::string>{"mmmmm", "mmmmm", "mm", "xy"}));

    // Without wrapping the text stays on one line, which is wider than the rect, and that is
    // reported as overflow rather than cut.
    s.wrap = false;
    LayOutText(f, text, s, {{0, 0}, {width, 500}}, layout);
    EXPECT_EQ(layout.lines.size(), 1u);
    EXPECT_TRUE(layout.overflows);
}

TEST(TextLayout, AlignsEachLineAndTheBlockInTheRect) {
    const Font& f = Regular();
    const UiRect area{{100, 200}, {600, 300}};
    const float size = 50;
    const std::string text = "Tap\nto play";
    const float wTap = f.Measure("Tap", size), wPlay = f.Measure("to play", size);
    // The height of two lines: from the ascent of the first to the descent of the second, with one
    // line step between the baselines.
    const float block = f.Ascent(size) - f.Descent(size) + f.LineHeight(size);
    struct Case {
        TextAlign h;
        TextVerticalAlign v;
        float firstLineLeft, secondLineLeft, firstBaseline;
    };
    // The area spans 100 to 700 across and 200 to 500 up, so its centre is (400, 350). The first
    // baseline lies one ascent below the top of the block, and that top is at 500, at 350 plus
    // half the block, or at 200 plus the block.
    const Case cases[] = {
        {TextAlign::Left, TextVerticalAlign::Top, 100, 100, 500 - f.Ascent(size)},
        {TextAlign::Center, TextVerticalAlign::Middle, 400 - wTap / 2, 400 - wPlay / 2,
         350 + block / 2 - f.Ascent(size)},
        {TextAlign::Right, TextVerticalAlign::Bottom, 700 - wTap, 700 - wPlay, 200 + block - f.Ascent(size)},
    };
    for (const Case& c : cases) {
        TextSettings s;
        s.size = size;
        s.align = c.h;
        s.verticalAlign = c.v;
        TextLayout layout;
        LayOutText(f, text, s, area, layout);
        ASSERT_EQ(layout.lines.size(), 2u);
        EXPECT_NEAR(layout.lines[0].baseline, c.firstBaseline, 0.01f);
        EXPECT_NEAR(layout.lines[0].baseline - layout.lines[1].baseline, f.LineHeight(size), 0.01f);
        // The first glyph of each line starts at the pen plus its own bearing ('T' and 't').
        const float bearingT = layout.glyphs[0].rect.min.x - c.firstLineLeft;
        EXPECT_GT(bearingT, -3);
        EXPECT_LT(bearingT, 5);
        // "Tap" fills indices 0 to 2 and the newline makes no glyph, so index 3 is the first
        // letter of the second line.
        const GlyphQuad& firstOfSecond = layout.glyphs[3];
        EXPECT_EQ(firstOfSecond.codepoint, uint32_t{'t'});
        EXPECT_NEAR(firstOfSecond.rect.min.x - c.secondLineLeft, 0, 5);
        for (const GlyphQuad& g : layout.glyphs) {
            EXPECT_GE(g.rect.min.x, area.min.x - 5);
            EXPECT_LE(g.rect.Max().x, area.Max().x + 5);
        }
    }
}

TEST(TextLayout, ShrinksToTheLargestSizeThatFits) {
    const Font& f = Regular();
    TextSettings s;
    s.size = 120;
    s.wrap = false;
    s.shrinkToFit = true;
    s.minSize = 10;
    // One size up would widen the text by a 64th of its width, far more than the half unit to
    // spare, so 64 is the largest whole size that fits. The height of 200 leaves ample room, so
    // the width decides.
    const float width = f.Measure("999,999", 64) + 0.5f;
    TextLayout layout;
    LayOutText(f, "999,999", s, {{0, 0}, {width, 200}}, layout);
    EXPECT_FLOAT_EQ(layout.size, 64);
    EXPECT_FALSE(layout.overflows);
    s.minSize = 80;  // cannot shrink far enough: the smallest allowed, overflowing
    LayOutText(f, "999,999", s, {{0, 0}, {width, 200}}, layout);
    EXPECT_FLOAT_EQ(layout.size, 80);
    EXPECT_TRUE(layout.overflows);
}

using TextComponentTest = UiTest;

TEST_F(TextComponentTest, LaysOutInItsRectAndAgainOnlyAfterAChange) {
    Canvas& canvas = MakeCanvas();
    // The rect spans 0 to 400 across, so centred text has its middle at 200.
    RectTransform& r = Rect(*canvas.Rect(), "label", {0, 0}, {0, 0}, {400, 100}, {200, 50});
    Text& text = r.Object().Attach<Text>();
    text.SetText("Level 12");
    text.SetFontSize(60);
    text.SetAlign(TextAlign::Center);
    const TextLayout* first = &text.Layout();
    ASSERT_EQ(first->glyphs.size(), 7u);  // the space draws nothing
    // The number is copied because first points at the component's own layout, which a later
    // change may rewrite.
    const float left = first->glyphs.front().rect.min.x;
    EXPECT_NEAR(left + first->lines[0].width / 2, 200, 5);
    r.SetAnchoredPosition({300, 50});
    EXPECT_NEAR(text.Layout().glyphs.front().rect.min.x, left + 100, 0.01f) << "follows its rect";
    text.SetText("Level 13");
    EXPECT_EQ(text.Layout().glyphs.back().codepoint, uint32_t{'3'});
    EXPECT_NEAR(text.PreferredWidth(), Regular().Measure("Level 13", 60), 0.01f);

    // Without a font file it measures nothing rather than failing.
    ScopedLogCapture log;
    text.SetFont(Font::Load("/nonexistent/font.ttf"));
    EXPECT_TRUE(text.Layout().glyphs.size() > 0) << "null falls back to the regular font";
}

TEST(Font, RefusesFilesThatAreNoFonts) {
    TempDir dir;
    std::string error;
    // The two files fail at different stages, one at reading and one at parsing, and the message
    // must tell them apart. It is searched and not compared whole, since the folder's path is not
    // fixed.
    EXPECT_EQ(Font::Load(dir / "missing.ttf", &error), nullptr);
    EXPECT_NE(error.find("missing.ttf: cannot be read"), std::string::npos) << error;
    { std::ofstream(dir / "junk.ttf") << std::string(4096, 'x'); }
    EXPECT_EQ(Font::Load(dir / "junk.ttf", &error), nullptr);
    EXPECT_NE(error.find("junk.ttf: is no TrueType font"), std::string::npos) << error;
}

}  // namespace
