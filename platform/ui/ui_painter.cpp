#include "platform/ui/ui_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/device/screen.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/camera_window.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

// Edges that merely touch count as outside: a rect starting at x = 100 is not seen through a clip
// that ends at 100. Empty rects are outside too.
bool Outside(const UiRect& pixels, float x0, float y0, float x1, float y1) {
    return pixels.size.x <= 0 || pixels.size.y <= 0 || pixels.min.x >= x1 || pixels.min.y >= y1 ||
           pixels.Max().x <= x0 || pixels.Max().y <= y0;
}

UiRect Scaled(const UiRect& r, float scale) {
    return {r.min * scale, r.size * scale};
}

// A point of a region's image space from 0..1 of it.
Vec2 InRegion(const UiTextureRegion& region, Vec2 uv) {
    // For a region running from 0.5 to 1.0, a coordinate of 0.25 lands at 0.5 + 0.25 * 0.5 =
    // 0.625.
    return {region.topLeft.x + uv.x * (region.bottomRight.x - region.topLeft.x),
            region.topLeft.y + uv.y * (region.bottomRight.y - region.topLeft.y)};
}

// Where the copies of an outlined text go, in units of the rim's width: eight round the letter
// for the rim, then one lower down for the soft drop under it.
struct OutlineCopy {
    Vec2 offset;
    float alpha;
};
constexpr float kDiagonal = 0.7071f;
constexpr OutlineCopy kOutlineCopies[] = {
    {{0.6f, -1.8f}, 0.45f},
    {{1, 0}, 1},
    {{-1, 0}, 1},
    {{0, 1}, 1},
    {{0, -1}, 1},
    {{kDiagonal, kDiagonal}, 1},
    {{-kDiagonal, kDiagonal}, 1},
    {{kDiagonal, -kDiagonal}, 1},
    {{-kDiagonal, -kDiagonal}, 1},
};

}  // namespace

UiPainter::UiPainter(Engine& e, SceneRenderer& r) : engine(e), renderer(r), textures(r.Renderer()) {
    // The callback captures this, so the painter must stay at one address while attached.
    slot = engine.Attach(FramePhase::UiLayout, [this] { Paint(renderer.Ui()); });
}

UiPainter::~UiPainter() {
    // Removes the callback before the members it uses are destroyed.
    engine.Detach(slot);
}

void UiPainter::Paint(UiDrawList& out) {
    stats = {};
    // The list is appended to, not cleared, so the counts are taken as differences from these
    // starting sizes.
    const size_t quadsBefore = out.quads.size(), worldBefore = out.worldQuads.size();
    if (UiSystem* ui = UiSystem::Current()) {
        // Every canvas starts from clip index 0 with the whole screen as its bounds.
        const Clip screen{0, 0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
        for (Canvas* canvas : ui->Canvases())
            if (canvas->Rect() != nullptr) Walk(*canvas->Rect(), 1, screen, canvas->ScaleFactor(), out);
    }
    // Runs even when there is no UiSystem. The test on the root canvas keeps a text from being
    // drawn both by the walk and in the world.
    engine.Scenes().ForEachScene([&](Scene& scene) {
        scene.Each<Text>([&](Text& text) {
            if (!text.Enabled()) return;
            const RectTransform* rect = text.Rect();
            if (rect == nullptr || rect->RootCanvas() == nullptr) PaintWorldText(text, out);
        });
    });
    stats.quads = static_cast<int>(out.quads.size() - quadsBefore);
    stats.worldQuads = static_cast<int>(out.worldQuads.size() - worldBefore);
}

void UiPainter::Walk(const Transform& t, float alpha, const Clip& parentClip, float scale, UiDrawList& out) {
    const SceneObject& object = t.Object();
    if (!object.LiveInTree() || object.DestroyPending()) return;
    const auto* rect = dynamic_cast<const RectTransform*>(&t);
    Clip clip = parentClip;
    for (const auto& c : object.Components()) {
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->Enabled()) alpha *= g->Alpha();
        if (auto* r = dynamic_cast<const RectClip*>(c.get()); r && r->Enabled() && rect) {
            const UiRect area = Scaled(rect->CanvasRect(), scale);
            clip.x0 = std::max(clip.x0, area.min.x);
            clip.y0 = std::max(clip.y0, area.min.y);
            clip.x1 = std::min(clip.x1, area.Max().x);
            clip.y1 = std::min(clip.y1, area.Max().y);
            // Nothing of the subtree can show through an empty clip.
            if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0) return;
            const int x = static_cast<int>(std::floor(clip.x0)), y = static_cast<int>(std::floor(clip.y0));
            clip.index = out.AddClip(
                {x, y, static_cast<int>(std::ceil(clip.x1)) - x, static_cast<int>(std::ceil(clip.y1)) - y});
        }
    }
    if (alpha <= 0) return;
    // An element without a rect is no part of the canvas's layout (a text on a plain transform
    // is drawn in the world instead).
    if (rect != nullptr) {
        for (const auto& c : object.Components()) {
            if (!c->Enabled()) continue;
            if (auto* image = dynamic_cast<const Image*>(c.get()))
                PaintImage(*image, alpha, clip, scale, out);
            else if (auto* text = dynamic_cast<const Text*>(c.get()))
                PaintText(*text, alpha, clip, scale, out);
            else if (auto* window = dynamic_cast<const CameraWindow*>(c.get()))
                PaintCameraWindow(*window, alpha, clip, scale, out);
        }
    }
    for (const Transform* child : t.Children()) Walk(*child, alpha, clip, scale, out);
}

// Tests the whole rect first, which spares an image out of view the texture lookup and the
// building of its quads. Each quad is then tested by itself, as parts of a visible image may lie
// outside the clip.
void UiPainter::PaintImage(const Image& image, float alpha, const Clip& clip, float scale, UiDrawList& out) {
    const RectTransform* rect = image.Rect();
    Rgba color = image.Color();
    color.a *= alpha;
    if (rect == nullptr || color.a <= 0) return;
    if (Outside(Scaled(rect->CanvasRect(), scale), clip.x0, clip.y0, clip.x1, clip.y1)) {
        ++stats.culled;
        return;
    }
    UiTextureRegion region;
    if (const auto& sprite = image.GetSprite()) {
        region = textures.ForSprite(sprite);
        // Without a texture the sprite is drawn as a plain area, and its tint is multiplied into
        // the colour here so that the area still shows it.
        if (region.texture == 0) {
            color = {color.r * sprite->tint.r, color.g * sprite->tint.g, color.b * sprite->tint.b,
                     color.a * sprite->tint.a};
        }
    }
    if (region.texture == 0) region = textures.White();
    image.Quads(imageQuads);
    for (const ImageQuad& q : imageQuads) {
        const UiRect px = Scaled(q.rect, scale);
        if (Outside(px, clip.x0, clip.y0, clip.x1, clip.y1)) continue;
        // Sprite coordinates run from the bottom left; the page's from the top left.
        const Vec2 topLeft = InRegion(region, {q.uvMin.x, 1 - q.uvMax.y});
        // Flipping y also swaps the two ends: a quad covering 0 to 0.25 from the sprite's bottom
        // runs from 0.75 to 1 in image space.
        const Vec2 bottomRight = InRegion(region, {q.uvMax.x, 1 - q.uvMin.y});
        out.quads.push_back({px.min, px.Max(), topLeft, bottomRight, color, region.texture, clip.index});
    }
}

void UiPainter::PaintText(const Text& text, float alpha, const Clip& clip, float scale, UiDrawList& out) {
    Rgba color = text.Color();
    color.a *= alpha;
    if (color.a <= 0 || text.GetText().empty()) return;
    const TextLayout& layout = text.Layout();
    if (layout.glyphs.empty()) return;
    const UiTextureRegion region = textures.ForFont(text.GetFont());
    if (region.texture == 0) return;
    bool any = false;
    // The rim's copies go first, so the letters are drawn over them (in the same draw call).
    if (text.OutlineWidth() > 0) {
        const float width = text.OutlineWidth() * layout.size * scale;
        Rgba rim = text.OutlineColor();
        rim.a *= alpha;
        for (const OutlineCopy& copy : kOutlineCopies) {
            Rgba c = rim;
            c.a *= copy.alpha;
            // Canvas space is y up; the pixels the painter writes are too (render pixels).
            const Vec2 d = copy.offset * width;
            for (const GlyphQuad& g : layout.glyphs) {
                UiRect px = Scaled(g.rect, scale);
                px.min = px.min + d;
                if (Outside(px, clip.x0, clip.y0, clip.x1, clip.y1)) continue;
                out.quads.push_back({px.min, px.Max(), InRegion(region, g.uvTopLeft),
                                     InRegion(region, g.uvBottomRight), c, region.texture, clip.index});
            }
        }
    }
    for (const GlyphQuad& g : layout.glyphs) {
        const UiRect px = Scaled(g.rect, scale);
        if (Outside(px, clip.x0, clip.y0, clip.x1, clip.y1)) continue;
        any = true;
        out.quads.push_back({px.min, px.Max(), InRegion(region, g.uvTopLeft),
                             InRegion(region, g.uvBottomRight), color, region.texture, clip.index});
    }
    if (!any) ++stats.culled;
}

void UiPainter::PaintWorldText(const Text& text, UiDrawList& out) {
    Rgba color = text.Color();
    color.a = text.DrawnAlpha();
    if (color.a <= 0 || text.GetText().empty()) return;
    const TextLayout& layout = text.Layout();
    if (layout.glyphs.empty()) return;
    const UiTextureRegion region = textures.ForFont(text.GetFont());
    if (region.texture == 0) return;
    const Mat4& world = text.GetTransform().LocalToWorldMatrix();
    auto put = [&](Vec2 d, Rgba c) {
        for (const GlyphQuad& g : layout.glyphs) {
            const Vec2 a = g.rect.min + d, b = g.rect.Max() + d;
            UiWorldQuad q;
            q.corners = {world.PointToWorld({a.x, a.y, 0}), world.PointToWorld({b.x, a.y, 0}),
                         world.PointToWorld({b.x, b.y, 0}), world.PointToWorld({a.x, b.y, 0})};
            q.uvMin = InRegion(region, g.uvTopLeft);
            q.uvMax = InRegion(region, g.uvBottomRight);
            q.color = c;
            q.texture = region.texture;
            out.worldQuads.push_back(q);
        }
    };
    // The rim's copies lie in the text's own plane and come first: the letters pass the depth
    // test over them (equal depth passes) and are drawn on top.
    if (text.OutlineWidth() > 0) {
        const float width = text.OutlineWidth() * layout.size;
        Rgba rim = text.OutlineColor();
        rim.a *= color.a;
        for (const OutlineCopy& copy : kOutlineCopies) {
            Rgba c = rim;
            c.a *= copy.alpha;
            put(copy.offset * width, c);
        }
    }
    put({0, 0}, color);
}

// The view is added only after the culling test, so a window out of sight requests no camera
// picture.
void UiPainter::PaintCameraWindow(const CameraWindow& window, float alpha, const Clip& clip, float scale,
                                  UiDrawList& out) {
    const Camera* camera = window.ShownCamera();
    const RectTransform* rect = window.Rect();
    Rgba color = window.Color();
    color.a *= alpha;
    if (camera == nullptr || rect == nullptr || color.a <= 0) return;
    const UiRect px = Scaled(rect->CanvasRect(), scale);
    if (Outside(px, clip.x0, clip.y0, clip.x1, clip.y1)) {
        ++stats.culled;
        return;
    }
    // The picture is the window's size in render pixels (bounded, for a window scaled far up),
    // so the view is drawn at the resolution it is shown at.
    constexpr float kMaxSide = 4096;
    // A window 0.3 pixels wide still asks for 1 pixel, and one of 5000 for 4096. The quad keeps
    // its full size, so the picture is stretched over it in those cases.
    const int w = static_cast<int>(std::lround(std::clamp(px.size.x, 1.0f, kMaxSide)));
    const int h = static_cast<int>(std::lround(std::clamp(px.size.y, 1.0f, kMaxSide)));
    // The returned index ties the quad to its view; the quad's texture stays 0 because its picture
    // comes from that view.
    const uint32_t view = out.AddView({camera, w, h});
    // The picture's rows run from the bottom (as GL draws it), image space from the top.
    UiQuad q{px.min, px.Max(), {0, 1}, {1, 0}, color, 0, clip.index, view};
    out.quads.push_back(q);
    ++stats.views;
}
