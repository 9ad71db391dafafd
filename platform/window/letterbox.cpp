/*
 * Fits the game's portrait rectangle into a window, picks a starting window size and maps pointer
 * positions into game pixels. The functions keep no state; WindowToGame relies on a box measured
 * in the same drawable pixels as drawableSize.
 */
#include "platform/window/internal/letterbox.h"

#include <algorithm>
#include <cmath>

PixelRect Letterbox(int width, int height, int aspectW, int aspectH) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    aspectW = std::max(aspectW, 1);
    aspectH = std::max(aspectH, 1);
    PixelRect r;
    // Compare width/height with aspectW/aspectH in integers: wider windows get side bars.
    if (static_cast<long long>(width) * aspectH > static_cast<long long>(height) * aspectW) {
        r.height = height;
        // Widened so the product cannot overflow. A 1920x1080 window gives 1080 * 9 / 16 = 607,
        // and x = 656.
        r.width = std::max(1, static_cast<int>(static_cast<long long>(height) * aspectW / aspectH));
    } else {
        r.width = width;
        r.height = std::max(1, static_cast<int>(static_cast<long long>(width) * aspectH / aspectW));
    }
    r.x = (width - r.width) / 2;
    r.y = (height - r.height) / 2;
    return r;
}

Vec2 DefaultWindowSize(int displayW, int displayH) {
    float h = std::max(displayH, 16) * 0.9f;
    float w = h * kGameAspectWidth / kGameAspectHeight;
    const float maxW = std::max(displayW, 9) * 0.9f;
    // On a narrow display the width limit wins, and the height is derived again to keep the shape.
    if (w > maxW) {
        w = maxW;
        h = w * kGameAspectHeight / kGameAspectWidth;
    }
    return {std::round(w), std::round(h)};
}

Vec2 WindowToGame(Vec2 point, Vec2 windowSize, Vec2 drawableSize, const PixelRect& box, Vec2 gameSize) {
    // Window units to drawable pixels; a window without size scales by 1 instead of dividing by
    // zero.
    const float sx = windowSize.x > 0 ? drawableSize.x / windowSize.x : 1;
    const float sy = windowSize.y > 0 ? drawableSize.y / windowSize.y : 1;
    // The box is measured from the bottom; its top edge in drawable pixels from the top is:
    const float top = drawableSize.y - static_cast<float>(box.y + box.height);
    const float px = point.x * sx - static_cast<float>(box.x);
    const float py = point.y * sy - top;
    return {px * gameSize.x / static_cast<float>(std::max(box.width, 1)),
            py * gameSize.y / static_cast<float>(std::max(box.height, 1))};
}
