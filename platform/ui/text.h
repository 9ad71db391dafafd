#pragma once
// A text element: a string laid out in its rect with a font (DejaVu Sans unless told), a size,
// alignment and wrapping. Layout() gives the glyph quads for drawing; it is recomputed only
// after the text, a setting or the rect changed.

#include <memory>
#include <string>

#include "platform/core/vec.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_layout.h"

class Text : public Graphic {
  public:
    using Kinds = ComponentKinds<Text>;
    /// Black, not a touch target (a label on a button leaves the touch to the button).
    Text() : Graphic({0, 0, 0, 1}, false) {}

    const std::string& GetText() const { return text; }
    void SetText(std::string value);
    /// Canvas units from the lowest descender to the highest ascender.
    float FontSize() const { return settings.size; }
    void SetFontSize(float pixels);
    TextAlign Align() const { return settings.align; }
    void SetAlign(TextAlign value);
    TextVerticalAlign VerticalAlign() const { return settings.verticalAlign; }
    void SetVerticalAlign(TextVerticalAlign value);
    bool Wrap() const { return settings.wrap; }
    void SetWrap(bool value);
    /// Shrinks the size (not below minSize) until the text fits its rect; false: overflow.
    bool ShrinkToFit() const { return settings.shrinkToFit; }
    void SetShrinkToFit(bool value, float minSize = 10);

    /// The font, the regular interface font unless one was set (null when none could load).
    std::shared_ptr<const Font> GetFont() const;
    void SetFont(std::shared_ptr<const Font> value);

    /// A rim of colour round every letter and a soft drop below it, so the text reads over any
    /// picture. width: the rim's share of the size drawn (0.08 is a twelfth of it); 0 draws none.
    /// It takes no part in the layout.
    void SetOutline(Rgba color, float width);
    Rgba OutlineColor() const { return outlineColor; }
    float OutlineWidth() const { return outlineWidth; }

    /// The laid-out text in canvas units; empty without a font. Without a rect it is laid out
    /// in a rect of 0 x 0 at the origin with wrapping off.
    const TextLayout& Layout() const;
    /// Width of the widest line without wrapping, at the font size.
    float PreferredWidth() const;

  private:
    void Changed() { ++edits; }

    std::string text;
    TextSettings settings{};
    std::shared_ptr<const Font> font;
    Rgba outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;
    uint64_t edits = 1;
    mutable TextLayout layout;
    mutable uint64_t seenEdits = 0;
    mutable uint64_t seenRect = 0;
    mutable const Font* seenFont = nullptr;
};
