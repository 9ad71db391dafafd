#pragma once
// An image element: a sprite (or a plain colour without one) filling its rect, stretched, or
// cut in nine for panels whose corners must keep their shape.

#include <memory>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

enum class ImageMode : uint8_t {
    /// The sprite stretched over the rect.
    Stretched,
    /// 9-slice: corners at their own size (a sprite pixel is a canvas unit), edges and middle
    /// stretched; borders larger than the rect shrink in proportion.
    Sliced,
};

/// One quad the renderer draws: where in canvas units, and which part of the sprite as 0..1
/// of the sprite's region (0,0 its bottom-left corner).
struct ImageQuad {
    UiRect rect;
    Vec2 uvMin{};
    Vec2 uvMax{1, 1};
    bool operator==(const ImageQuad&) const = default;
};

class Image : public Graphic {
  public:
    /// White, a touch target.
    Image() : Graphic({1, 1, 1, 1}, true) {}

    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite; }
    /// A sprite with 9-slice borders switches the image to Sliced; one without leaves the mode.
    void SetSprite(std::shared_ptr<const Sprite> value);
    ImageMode Mode() const { return mode; }
    void SetMode(ImageMode value) { mode = value; }
    /// The sprite's borders (none without a sprite).
    SpriteBorder Border() const { return sprite ? sprite->border : SpriteBorder{}; }
    /// Sizes the rect to the sprite's pixels (one canvas unit each); nothing without a sprite.
    void SetNativeSize();

    /// Replaces out with the quads covering the rect: one when stretched (or without borders),
    /// nine when sliced (fewer where a border is 0). Empty when the object has no rect.
    void Quads(std::vector<ImageQuad>& out) const;

  private:
    std::shared_ptr<const Sprite> sprite;
    ImageMode mode = ImageMode::Stretched;
};
