#pragma once
// The interface's one style (docs/LOOK.md): the palette every dialog and the HUD share, the
// corner of every panel (the 9-slice sprites' own), and the rim every text over the scene gets.

#include "platform/core/vec.h"

class Text;

namespace UiStyle {

/// Dialog panels: opaque, so nothing of the course reads through them.
inline constexpr Rgba PANEL{0.15f, 0.17f, 0.32f, 1};
/// The lighter frame round a panel, and the tiles and tracks on it.
inline constexpr Rgba PANEL_RIM{0.33f, 0.39f, 0.64f, 1};
inline constexpr Rgba TILE{0.24f, 0.28f, 0.46f, 1};
inline constexpr Rgba TRACK{0.08f, 0.09f, 0.18f, 1};
/// A dialog that fills the screen (shop, chests) lies on this, opaque too.
inline constexpr Rgba BACKDROP{0.09f, 0.11f, 0.2f, 1};
/// Texts on panels, titles, and declines (plain text links, no body).
inline constexpr Rgba INK{1, 1, 1, 1};
inline constexpr Rgba TITLE{1, 0.83f, 0.25f, 1};
inline constexpr Rgba LINK{0.74f, 0.78f, 0.92f, 1};
/// Buttons: confirm, a second choice, a reward, and one that cannot be pressed yet.
inline constexpr Rgba CONFIRM{0.22f, 0.78f, 0.36f, 1};
inline constexpr Rgba SECOND{0.2f, 0.55f, 0.95f, 1};
inline constexpr Rgba REWARD{1, 0.6f, 0.1f, 1};
inline constexpr Rgba IDLE{0.45f, 0.47f, 0.56f, 1};
inline constexpr Rgba GOLD{1, 0.8f, 0.1f, 1};
/// The HUD's pills over the scene: a dark glass the scene shows through.
inline constexpr Rgba HUD_PILL{0.1f, 0.12f, 0.2f, 0.55f};
/// The rim round texts over the scene, and its width (a share of the size drawn).
inline constexpr Rgba OUTLINE{0.07f, 0.08f, 0.17f, 1};
inline constexpr float OUTLINE_WIDTH = 0.07f;
/// The multiplier bar's zones, from the edge (x2) to the middle (x5).
inline constexpr Rgba ZONE_X2{0.91f, 0.32f, 0.3f, 1};
inline constexpr Rgba ZONE_X3{1, 0.58f, 0.16f, 1};
inline constexpr Rgba ZONE_X4{1, 0.83f, 0.2f, 1};
inline constexpr Rgba ZONE_X5{0.3f, 0.82f, 0.38f, 1};

/// Gives a text drawn over the scene its rim, so it reads over sky, course and cluster alike.
void OverScene(Text& text);

}  // namespace UiStyle
