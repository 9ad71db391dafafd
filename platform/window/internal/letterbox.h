#pragma once
// Where the portrait game sits in a window of any size and shape: the largest rectangle of the
// game's aspect, centred, with bars on the two sides left over. Pure arithmetic, in drawable
// pixels (on a high-density screen these are more than the window's units).

#include "platform/core/vec.h"

/// A rectangle in pixels; x, y from the bottom-left corner (GL's framebuffer convention).
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

/// The game's shape: 9 wide to 16 high.
inline constexpr int kGameAspectWidth = 9;
inline constexpr int kGameAspectHeight = 16;

/// The largest rectangle of aspectW:aspectH centred in width x height (at least 1x1).
PixelRect Letterbox(int width, int height, int aspectW = kGameAspectWidth, int aspectH = kGameAspectHeight);

/// The window's size in its units on a display of displayW x displayH: 90 % of the display's
/// height, 9:16, and never wider than 90 % of the display's width.
Vec2 DefaultWindowSize(int displayW, int displayH);

/// A point in window coordinates (origin top left, y down; windowSize in the same units) to
/// the game's screen pixels (origin top left, y down, gameW x gameH over the letterboxed area
/// `box` of a drawable of drawableSize pixels). Points on the bars land outside 0..game size.
Vec2 WindowToGame(Vec2 point, Vec2 windowSize, Vec2 drawableSize, const PixelRect& box, Vec2 gameSize);
