/*
 * Packs interface images into shared texture pages and answers each request with a texture and the
 * corner coordinates of the image inside it. A sprite or font is looked up in a cache first; on a
 * miss its pixels are fetched or built as RGBA, Place finds room on a page through FindRoom and
 * uploads them, and the resulting region is cached. Cache entries know their owner only weakly, so
 * a region is reused just while the same sprite or font is alive. Room on a page is never given
 * back: pages only fill up, and their textures live until the destructor.
 */
#include "platform/ui/internal/ui_textures.h"

#include <algorithm>

#include "platform/device/debug_log.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/sprite.h"
#include "platform/ui/font.h"
#include "platform/ui/sprite_atlas.h"

UiTextures::UiTextures(GlRenderer& r) : renderer(r) {}

UiTextures::~UiTextures() {
    // The renderer is held by reference and is needed here, so it has to outlive this object.
    for (const Page& p : pages) renderer.DeleteTexture(p.texture);
}

void UiTextures::AddAtlas(const SpriteAtlas& atlas) {
    // Only the address is kept, so the atlas must stay alive as long as sprites may be looked up
    // in it. Adding the same atlas twice has no effect.
    if (std::find(atlases.begin(), atlases.end(), &atlas) == atlases.end()) atlases.push_back(&atlas);
}

// Packs in rows: the first shelf that is high enough and has width left takes the rectangle,
// otherwise a new shelf opens below the last. A shelf's height is fixed by its first rectangle. On
// an empty page a 66x66 rectangle opens a shelf at y 0, a 34x34 one then lands at (66, 0), and one
// 102 high opens the next shelf at y 66.
bool UiTextures::FindRoom(Page& page, int w, int h, int& x, int& y) {
    for (Shelf& s : page.shelves) {
        if (h <= s.height && s.usedWidth + w <= page.width) {
            x = s.usedWidth;
            y = s.y;
            s.usedWidth += w;
            return true;
        }
    }
    // Nothing is changed on a refusal, so the caller can go on to the next page with x and y as
    // they were.
    if (page.usedHeight + h > page.height || w > page.width) return false;
    page.shelves.push_back({page.usedHeight, h, w});
    x = 0;
    y = page.usedHeight;
    page.usedHeight += h;
    return true;
}

UiTextureRegion UiTextures::Place(int w, int h, const uint8_t* rgba) {
    // One extra pixel on each side for the frame, so filtering at the image's border meets the
    // image's own colours and not its neighbour's.
    const int pw = w + 2, ph = h + 2;
    int x = 0, y = 0;
    Page* page = nullptr;
    for (Page& p : pages)
        if (FindRoom(p, pw, ph, x, y)) {
            page = &p;
            break;
        }
    if (page == nullptr) {
        Page p;
        // An image larger than the usual page gets a page of its own size, which is why FindRoom
        // below can fit it.
        p.width = std::max(kPageWidth, pw);
        p.height = std::max(kPageHeight, ph);
        // A page starts transparent; only the rectangles placed in it are ever written.
        p.texture = renderer.CreateTexture(p.width, p.height, nullptr);
        if (p.texture == 0) {
            DebugLog::Error("interface textures: a page of " + std::to_string(p.width) + "x" +
                            std::to_string(p.height) + " cannot be made");
            return {};
        }
        pages.push_back(std::move(p));
        page = &pages.back();
        if (!FindRoom(*page, pw, ph, x, y)) return {};
    }
    // The image with a frame of its own edge pixels.
    std::vector<uint8_t> framed(static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4);
    for (int row = 0; row < ph; ++row) {
        // Clamping repeats the border pixels: for h = 3 the rows 0 to 4 read source rows 0, 0, 1,
        // 2, 2.
        const int sy = std::clamp(row - 1, 0, h - 1);
        for (int col = 0; col < pw; ++col) {
            const int sx = std::clamp(col - 1, 0, w - 1);
            const uint8_t* from = rgba + (static_cast<size_t>(sy) * static_cast<size_t>(w) + sx) * 4;
            std::copy(from, from + 4,
                      &framed[(static_cast<size_t>(row) * static_cast<size_t>(pw) + col) * 4]);
        }
    }
    renderer.UpdateTexture(page->texture, x, y, pw, ph, framed.data());
    const float W = static_cast<float>(page->width), H = static_cast<float>(page->height);
    // The region leaves the frame out: it starts one pixel inside the placed rectangle and is w by
    // h pixels large.
    return {page->texture,
            {static_cast<float>(x + 1) / W, static_cast<float>(y + 1) / H},
            {static_cast<float>(x + 1 + w) / W, static_cast<float>(y + 1 + h) / H}};
}

UiTextureRegion UiTextures::White() {
    if (white.texture == 0) {
        const std::vector<uint8_t> patch(4 * 4 * 4, 255);
        white = Place(4, 4, patch.data());
        // Both corners become the middle of the patch, so whatever is drawn with this region
        // samples one point with white all around it. For a patch placed at x 0 the inner edges
        // are pixels 1 and 5, and the centre is 3.
        const Vec2 centre = (white.topLeft + white.bottomRight) * 0.5f;
        white.topLeft = white.bottomRight = centre;
    }
    return white;
}

std::vector<uint8_t> UiTextures::PixelsOf(const Sprite& sprite, int& w, int& h) const {
    auto from = [&](const SpriteAtlas& atlas) -> const SpriteImage* {
        const SpriteImage* image = atlas.Image(sprite.name);
        // A matching name is not enough: the atlas must hold this very sprite object, since
        // another atlas may have a different sprite of the same name.
        return image != nullptr && image->sprite.get() == &sprite ? image : nullptr;
    };
    const SpriteImage* image = from(SpriteAtlas::Shared());
    // The shared atlas goes first, then the added ones in the order they were added; the search
    // stops at the first hit.
    for (size_t i = 0; image == nullptr && i < atlases.size(); ++i) image = from(*atlases[i]);
    if (image == nullptr) return {};
    w = image->width;
    h = image->height;
    // Decoded for the upload only: the page keeps the pixels from here on.
    return image->Pixels();
}

UiTextureRegion UiTextures::ForSprite(const std::shared_ptr<const Sprite>& sprite) {
    if (!sprite) return {};
    auto it = sprites.find(sprite.get());
    // The same address for another sprite (the first one gone) is placed again.
    if (it != sprites.end() && it->second.owner.lock() == sprite) return it->second.region;
    int w = 0, h = 0;
    UiTextureRegion region;
    // w and h are set by PixelsOf only when an image was found; otherwise they stay 0 and the
    // pixels are empty.
    if (const std::vector<uint8_t> pixels = PixelsOf(*sprite, w, h); !pixels.empty() && w > 0 && h > 0) {
        // Only the sprite's own region of its image.
        const int x0 = std::clamp(static_cast<int>(sprite->origin.x), 0, w - 1);
        const int y0 = std::clamp(static_cast<int>(sprite->origin.y), 0, h - 1);
        // A size of zero or less means up to the image's edge, and a larger one is cut off there:
        // origin 90 and size 20 in an image 100 wide give 10.
        const int rw = sprite->size.x > 0 ? std::min(static_cast<int>(sprite->size.x), w - x0) : w - x0;
        const int rh = sprite->size.y > 0 ? std::min(static_cast<int>(sprite->size.y), h - y0) : h - y0;
        if (x0 == 0 && y0 == 0 && rw == w && rh == h) {
            region = Place(w, h, pixels.data());
        } else {
            std::vector<uint8_t> cut(static_cast<size_t>(rw) * static_cast<size_t>(rh) * 4);
            for (int row = 0; row < rh; ++row)
                std::copy_n(pixels.data() + (static_cast<size_t>(y0 + row) * static_cast<size_t>(w) + x0) * 4,
                            static_cast<size_t>(rw) * 4, cut.data() + static_cast<size_t>(row) * rw * 4);
            region = Place(rw, rh, cut.data());
        }
    } else if (std::find(warned.begin(), warned.end(), sprite->name) == warned.end()) {
        warned.push_back(sprite->name);
        DebugLog::Warning("interface: sprite \"" + sprite->name +
                          "\" has no pixels in any sprite atlas; it is drawn in its tint");
    }
    // An empty region is remembered as well, so a sprite without pixels is not searched for again
    // while it lives. Its atlas therefore has to be added before the sprite is first asked for.
    sprites[sprite.get()] = {sprite, region};
    return region;
}

UiTextureRegion UiTextures::ForFont(const std::shared_ptr<const Font>& font) {
    if (!font) return {};
    auto it = fonts.find(font.get());
    if (it != fonts.end() && it->second.owner.lock() == font) return it->second.region;
    // The whole glyph atlas is placed as one image, and it is read once per living font: later
    // calls return the cached region without looking at the atlas again.
    const GlyphAtlas& atlas = font->Atlas();
    UiTextureRegion region;
    if (atlas.width > 0 && atlas.height > 0) {
        // Coverage becomes white with that alpha, so a text's colour tints it.
        std::vector<uint8_t> rgba(atlas.pixels.size() * 4);
        for (size_t i = 0; i < atlas.pixels.size(); ++i) {
            rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = atlas.pixels[i];
        }
        region = Place(atlas.width, atlas.height, rgba.data());
    }
    fonts[font.get()] = {font, region};
    return region;
}
