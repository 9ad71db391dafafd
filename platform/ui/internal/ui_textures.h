#pragma once
// The interface's pixels on the GPU: every sprite and every font's glyph atlas packed side by
// side into a few large textures (pages), so a whole canvas of panels, icons and labels draws
// from one texture and batches into few draw calls. Pages fill as sprites and fonts are first
// drawn; one that has no room left is followed by a new one.
//
// A sprite's pixels come from the shared sprite atlas (SpriteAtlas::Shared) or from an atlas
// added with AddAtlas. A sprite with no pixels anywhere (one made in code) draws as a plain
// quad of its tint, with one log line the first time.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/vec.h"

class Font;
class GlRenderer;
class SpriteAtlas;
struct Sprite;

/// Where pixels sit in a page: the texture and the image-space rectangle (0..1, from the page's
/// top-left corner). Texture 0 means none: draw plain colour.
struct UiTextureRegion {
    uint32_t texture = 0;
    Vec2 topLeft{0, 0};
    Vec2 bottomRight{1, 1};
};

class UiTextures {
  public:
    /// A page holds the game's whole interface (its sprites and both fonts' atlases, about 0.9
    /// million pixels) in any order they are first drawn, at 6 MiB; the shelves waste least on
    /// a narrow page, since most sprites are 128 pixels square.
    static constexpr int kPageWidth = 1024;
    static constexpr int kPageHeight = 1536;

    /// renderer must outlive this; a GL context must be current whenever it is used.
    explicit UiTextures(GlRenderer& renderer);
    ~UiTextures();
    UiTextures(const UiTextures&) = delete;
    UiTextures& operator=(const UiTextures&) = delete;

    /// Searched after the shared atlas for a sprite's pixels; atlas must outlive this.
    void AddAtlas(const SpriteAtlas& atlas);

    /// The sprite's region, uploaded on first use; texture 0 when it has no pixels.
    UiTextureRegion ForSprite(const std::shared_ptr<const Sprite>& sprite);
    /// The font's glyph atlas region, uploaded on first use; texture 0 when it cannot be placed.
    UiTextureRegion ForFont(const std::shared_ptr<const Font>& font);

    /// A white patch in the first page (both corners at its centre), for plain-colour quads, so
    /// they batch with the sprites and texts around them.
    UiTextureRegion White();

    int PageCount() const { return static_cast<int>(pages.size()); }

  private:
    struct Shelf {
        int y = 0, height = 0, usedWidth = 0;
    };
    struct Page {
        uint32_t texture = 0;
        int width = 0, height = 0;
        std::vector<Shelf> shelves;
        int usedHeight = 0;
    };
    template <class T>
    struct Entry {
        std::weak_ptr<const T> owner;
        UiTextureRegion region;
    };

    /// Places w x h straight-alpha pixels with a border of their own edge pixels around them
    /// (so filtering at the edge stays inside the image); texture 0 when it cannot.
    UiTextureRegion Place(int w, int h, const uint8_t* rgba);
    bool FindRoom(Page& page, int w, int h, int& x, int& y);
    /// The sprite's image decoded (empty when no atlas holds it), its size in w and h.
    std::vector<uint8_t> PixelsOf(const Sprite& sprite, int& w, int& h) const;

    GlRenderer& renderer;
    std::vector<Page> pages;
    std::vector<const SpriteAtlas*> atlases;
    std::map<const Sprite*, Entry<Sprite>> sprites;
    std::map<const Font*, Entry<Font>> fonts;
    std::vector<std::string> warned;
    UiTextureRegion white;
};
