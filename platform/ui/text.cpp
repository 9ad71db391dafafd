/*
 * Holds a string with its style and turns them into glyph quads on demand. Setters that affect
 * layout bump an edit counter; Layout compares it, the rect's version and the font's address with
 * those of the last run and calls LayOutText when one differs. The returned reference is to the
 * cache, so a later recomputation overwrites what it shows.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

#include "platform/device/debug_log.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"

void Text::SetText(std::string value) {
    if (value == text) return;
    text = std::move(value);
    Changed();
}

void Text::SetFontSize(float pixels) {
    if (!std::isfinite(pixels) || pixels <= 0) {
        DebugLog::Warning("Text: font size " + std::to_string(pixels) + " ignored on " + Object().Name());
        return;
    }
    settings.size = pixels;
    Changed();
}

void Text::SetAlign(TextAlign value) {
    settings.align = value;
    Changed();
}

void Text::SetVerticalAlign(TextVerticalAlign value) {
    settings.verticalAlign = value;
    Changed();
}

void Text::SetWrap(bool value) {
    settings.wrap = value;
    Changed();
}

void Text::SetShrinkToFit(bool value, float minSize) {
    settings.shrinkToFit = value;
    // An unusable minimum leaves the former one in place, while the flag is still taken.
    if (std::isfinite(minSize) && minSize > 0) settings.minSize = minSize;
    Changed();
}

void Text::SetOutline(Rgba color, float width) {
    outlineColor = color;
    // The finite check comes first because clamp would let NaN through. No edit is counted, as the
    // layout does not depend on the outline.
    outlineWidth = std::isfinite(width) ? std::clamp(width, 0.0f, 0.5f) : 0.0f;
}

std::shared_ptr<const Font> Text::GetFont() const {
    return font ? font : Font::Regular();
}

void Text::SetFont(std::shared_ptr<const Font> value) {
    font = std::move(value);
    Changed();
}

const TextLayout& Text::Layout() const {
    const RectTransform* rect = Rect();
    const uint64_t rectVersion = rect ? rect->LayoutVersion() : 0;
    const std::shared_ptr<const Font> f = GetFont();
    if (seenEdits == edits && seenRect == rectVersion && seenFont == f.get()) return layout;
    // Recorded before the font check, so the empty result for a missing font is cached too; a font
    // that turns up later has another address and triggers a layout.
    seenEdits = edits;
    seenRect = rectVersion;
    seenFont = f.get();
    if (!f) {
        layout = TextLayout{};
        return layout;
    }
    TextSettings s = settings;
    UiRect area{};
    if (rect) {
        area = rect->CanvasRect();
        // The rect is laid out in canvas units after its scales; the text scales with it.
        const Vec2 scale = rect->CanvasScale();
        // The vertical scale alone sets the text size: size 40 under scale 0.5 is laid out at 20.
        // The absolute value keeps it positive in a mirrored rect.
        s.size *= std::abs(scale.y);
        s.minSize *= std::abs(scale.y);
    } else {
        // In an area of zero width, wrapping would put nearly every character on its own line.
        s.wrap = false;
    }
    LayOutText(*f, text, s, area, layout);
    return layout;
}

float Text::PreferredWidth() const {
    const std::shared_ptr<const Font> f = GetFont();
    if (!f) return 0;
    float widest = 0;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        // On the last line nl is npos, which as a length means the rest of the string.
        const std::string_view line =
            std::string_view(text).substr(start, nl == std::string::npos ? nl : nl - start);
        widest = std::max(widest, f->Measure(line, settings.size));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return widest;
}
