/*
 * Turns an image's current layout and sprite into quads to draw. Quads reads the rect, mode and
 * borders afresh on each call and keeps no result, so a changed sprite or size shows the next time
 * it runs.
 */
#include "platform/ui/image.h"

#include <algorithm>

void Image::SetSprite(std::shared_ptr<const Sprite> value) {
    sprite = std::move(value);
    if (sprite && sprite->border.Any()) mode = ImageMode::Sliced;
}

void Image::SetNativeSize() {
    if (!sprite) return;
    if (RectTransform* r = Rect()) {
        // With stretched anchors the size delta is what lies beyond the anchors' span; the
        // whole rect becomes the sprite's size either way.
        const Vec2 span = r->LocalRect().size - r->SizeDelta();
        // Stretched anchors 300 apart with a size delta of -20 give a 280 wide rect and a span of
        // 300; a 64 wide sprite then needs a delta of -236.
        r->SetSizeDelta(sprite->size - span);
    }
}

void Image::Quads(std::vector<ImageQuad>& out) const {
    out.clear();
    const RectTransform* r = Rect();
    if (r == nullptr) return;
    const UiRect rect = r->CanvasRect();
    const SpriteBorder b = Border();
    if (mode == ImageMode::Stretched || !b.Any() || !sprite || sprite->size.x <= 0 || sprite->size.y <= 0) {
        out.push_back({rect, {0, 0}, {1, 1}});
        return;
    }
    const Vec2 scale = r->CanvasScale();
    // Border widths on the canvas; when they do not fit, both sides shrink in proportion.
    float left = b.left * std::abs(scale.x), right = b.right * std::abs(scale.x);
    float bottom = b.bottom * std::abs(scale.y), top = b.top * std::abs(scale.y);
    // Borders of 60 and 40 on a 50 wide rect get k = 0.5 and become 30 and 20, leaving a middle
    // column of no width.
    if (left + right > rect.size.x && left + right > 0) {
        const float k = rect.size.x / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > rect.size.y && bottom + top > 0) {
        const float k = rect.size.y / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {rect.min.x, rect.min.x + left, rect.Max().x - right, rect.Max().x};
    const float ys[4] = {rect.min.y, rect.min.y + bottom, rect.Max().y - top, rect.Max().y};
    // Taken from the unshrunk borders, so a squeezed corner still shows its whole part of the
    // sprite.
    const float us[4] = {0, b.left / sprite->size.x, 1 - b.right / sprite->size.x, 1};
    const float vs[4] = {0, b.bottom / sprite->size.y, 1 - b.top / sprite->size.y, 1};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const float w = xs[col + 1] - xs[col], h = ys[row + 1] - ys[row];
            if (w <= 0 || h <= 0) continue;
            out.push_back({{{xs[col], ys[row]}, {w, h}}, {us[col], vs[row]}, {us[col + 1], vs[row + 1]}});
        }
    }
}
