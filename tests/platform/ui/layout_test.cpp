/*
 * Checks where rects land on the canvas and on the screen, and which changes make them be computed
 * again. Each test builds a canvas and a small tree of rects through the fixture, changes anchors,
 * pivots, scales, sizes or sprites, and reads the results straight back with no frame run in
 * between. Canvas coordinates grow upwards from the lower left corner, screen coordinates grow
 * downwards in pixels, and the canvas's scale factor links the two. The screen size is set by a
 * static call and not on the canvas, so a test that depends on a certain size sets it before
 * reading.
 */
#include <vector>

#include "ui_fixture.h"

namespace {

using LayoutTest = UiTest;

// The anchors cut a span out of the parent, sizeDelta is added to that span, and position moves
// the pivot point away from its place between the anchors.
struct AnchorCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
    UiRect expected;  // in a 400 x 200 parent at (100, 50)
};

TEST_F(LayoutTest, AnchorsPivotSizeAndPositionPlaceTheRect) {
    // For "centred, moved" the anchors meet at (300, 150), position moves the pivot to (310, 130),
    // and half of 100 x 40 taken off gives a corner at (260, 110). For the margin of 20 the span
    // is the whole 400 x 200, and a sizeDelta of -40 leaves 360 x 160 around the same centre.
    const AnchorCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {0, 0}, {{250, 130}, {100, 40}}},
        {"centred, moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 40},
         {10, -20},
         {{260, 110}, {100, 40}}},
        {"bottom-left corner, pivot there", {0, 0}, {0, 0}, {0, 0}, {50, 30}, {5, 5}, {{105, 55}, {50, 30}}},
        {"top-right corner, pivot there", {1, 1}, {1, 1}, {1, 1}, {50, 30}, {-5, -5}, {{445, 215}, {50, 30}}},
        {"stretched both ways", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{100, 50}, {400, 200}}},
        {"stretched with a margin of 20",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-40, -40},
         {0, 0},
         {{120, 70}, {360, 160}}},
        {"top bar: stretched across, 60 high",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 60},
         {0, 0},
         {{100, 190}, {400, 60}}},
        {"left half", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{100, 50}, {200, 200}}},
        {"right column offset by its pivot",
         {1, 0},
         {1, 1},
         {0, 0.5f},
         {80, 0},
         {-80, 0},
         {{420, 50}, {80, 200}}},
    };
    Canvas& canvas = MakeCanvas();
    // The parent hangs from the canvas's lower left corner with its pivot in its own, so its
    // position is its corner and the expected values do not depend on the canvas's size.
    RectTransform& parent = Rect(*canvas.Rect(), "parent", {0, 0}, {0, 0}, {400, 200});
    parent.SetPivot({0, 0});
    parent.SetAnchoredPosition({100, 50});
    for (const AnchorCase& c : cases) {
        RectTransform& r = Rect(parent, c.what, c.anchorMin, c.anchorMax, c.sizeDelta, c.position);
        r.SetPivot(c.pivot);
        EXPECT_EQ(r.CanvasRect(), c.expected) << c.what;
    }
}

TEST_F(LayoutTest, ScalesShrinkAboutThePivotAndCarryDownToChildren) {
    Canvas& canvas = MakeCanvas();
    RectTransform& panel = Rect(*canvas.Rect(), "panel", {0, 0}, {0, 0}, {200, 100}, {300, 300});
    // The pivot is in the middle, at (300, 300), and stays put: 200 x 100 becomes 100 x 200, so
    // the corner moves to (250, 200).
    panel.SetLocalScale({0.5f, 2, 1});
    EXPECT_EQ(panel.CanvasRect(), (UiRect{{250, 200}, {100, 200}}));
    // The child is 180 x 80 in the panel's own units, and the panel's scale makes that 90 x 160 on
    // the canvas. Its margin of 10 shrinks to 5 across and grows to 20 up and down.
    RectTransform& child = Rect(panel, "child", {0, 0}, {1, 1}, {-20, -20});
    EXPECT_EQ(child.CanvasRect(), (UiRect{{255, 220}, {90, 160}}));
    panel.SetLocalScale({-1, 1, 1});  // mirrored: still the same rectangle
    EXPECT_EQ(panel.CanvasRect(), (UiRect{{200, 250}, {200, 100}}));
}

struct ScreenCase {
    int width, height;
    CanvasFit fit;
    float scale;
    Vec2 size;
};

TEST_F(LayoutTest, CanvasesScaleTheReferenceResolutionToPortraitAndLandscapeScreens) {
    // The reference is 1080 x 1920. Inside takes the smaller of the two ratios, Cover the larger:
    // 1920 x 1080 gives 1.78 and 0.5625. Blend at a half takes the geometric mean, so ratios of 2
    // and 1 give the square root of 2, not 1.5. The canvas size is the screen size divided by the
    // scale.
    const ScreenCase cases[] = {
        {1080, 1920, CanvasFit::Inside, 1, {1080, 1920}},
        {540, 960, CanvasFit::Inside, 0.5f, {1080, 1920}},
        {1080, 2400, CanvasFit::Inside, 1, {1080, 2400}},  // a taller phone: more room above and below
        {1440, 1920, CanvasFit::Inside, 1, {1440, 1920}},  // a tablet: more room at the sides
        {1920, 1080, CanvasFit::Inside, 0.5625f, {3413.33f, 1920}},
        {1920, 1080, CanvasFit::Cover, 1920.0f / 1080, {1080, 607.5f}},
        {2160, 1920, CanvasFit::Blend, 1.4142135f, {1527.35f, 1357.65f}},  // half way between 2 and 1
    };
    Canvas& canvas = MakeCanvas();
    RectTransform& full = Rect(*canvas.Rect(), "full", {0, 0}, {1, 1}, {0, 0});
    // The blend is set once up front; the expected values of the Inside and Cover rows do not
    // depend on it.
    canvas.SetBlend(0.5f);
    for (const ScreenCase& c : cases) {
        Screen::SetSize(c.width, c.height);
        canvas.SetFit(c.fit);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas.Size().x, c.size.x, 0.05f);
        EXPECT_NEAR(canvas.Size().y, c.size.y, 0.05f);
        // A stretched rect follows the new size, and covers the screen in screen pixels.
        EXPECT_NEAR(full.CanvasRect().size.x, c.size.x, 0.05f);
        // Multiplying by the scale factor undoes the division that gave the canvas size, for
        // instance 3413.33 * 0.5625 = 1920, so the stretched rect covers the screen whatever the
        // fit.
        const UiRect screen = full.ScreenRect();
        EXPECT_NEAR(screen.min.x, 0, 0.01f);
        EXPECT_NEAR(screen.min.y, 0, 0.01f);
        EXPECT_NEAR(screen.size.x, static_cast<float>(c.width), 0.05f);
        EXPECT_NEAR(screen.size.y, static_cast<float>(c.height), 0.05f);
    }
}

TEST_F(LayoutTest, ScreenRectsAreTopDownAndPointsRoundTrip) {
    Screen::SetSize(540, 960);
    Canvas& canvas = MakeCanvas();
    RectTransform& top = Rect(*canvas.Rect(), "top bar", {0, 1}, {1, 1}, {0, 200});
    // With the pivot on its top edge the bar hangs down from the top of the canvas. A pivot in the
    // middle would leave half of it above the screen.
    top.SetPivot({0.5f, 1});
    EXPECT_EQ(top.ScreenRect(), (UiRect{{0, 0}, {540, 100}}));
    // The scale is 0.5 here, so x is 135 / 0.5 = 270, and y is measured from the bottom: (960 -
    // 240) / 0.5 = 1440.
    const Vec2 p = canvas.ScreenToCanvas({135, 240});
    EXPECT_EQ(p, (Vec2{270, 1440}));
    EXPECT_EQ(canvas.CanvasToScreen(p), (Vec2{135, 240}));
}

TEST_F(LayoutTest, LayoutIsComputedOnlyAfterSomethingItDependsOnChanged) {
    Canvas& canvas = MakeCanvas();
    RectTransform& panel = Rect(*canvas.Rect(), "panel", {0, 0}, {1, 1}, {-100, -100});
    RectTransform& item = Rect(panel, "item", {0, 0}, {0, 0}, {10, 10});
    RectTransform& other = Rect(panel, "other", {1, 1}, {1, 1}, {10, 10});
    const UiRect before = item.CanvasRect();
    // Both rects are read once before the counter is, so that no pending first computation is
    // counted later.
    other.CanvasRect();
    const uint64_t computed = RectTransform::ComputeCount();
    const uint64_t version = item.LayoutVersion();
    for (int i = 0; i < 3; ++i) item.CanvasRect();
    engine.RunFrames(2);
    EXPECT_EQ(RectTransform::ComputeCount(), computed) << "nothing changed";
    EXPECT_EQ(item.LayoutVersion(), version);

    other.SetSizeDelta({20, 20});  // a sibling's change leaves the item alone
    other.CanvasRect();
    EXPECT_EQ(item.CanvasRect(), before);
    EXPECT_EQ(item.LayoutVersion(), version);

    struct Change {
        const char* what;
        std::function<void()> change;
    };
    // The rows build on one another, each comparing with the version just before it. Reparenting
    // comes last because afterwards the panel's changes would no longer reach the item.
    const Change changes[] = {
        {"the parent's size",
         [&] {
             panel.SetSizeDelta({-200, -100});
         }},
        {"the parent's scale",
         [&] {
             panel.SetLocalScale({2, 2, 1});
         }},
        {"the screen", [&] { Screen::SetSize(1080, 2400); }},
        {"its own pivot",
         [&] {
             item.SetPivot({1, 1});
         }},
        {"its parent", [&] { item.Reparent(canvas.Rect(), false); }},
    };
    for (const Change& c : changes) {
        const uint64_t seen = item.LayoutVersion();
        c.change();
        // No rect is read between the change and this line, so asking for the version must itself
        // notice the change.
        EXPECT_NE(item.LayoutVersion(), seen) << c.what;
    }
}

TEST_F(LayoutTest, SlicedImagesKeepTheirCornersAndShrinkBordersThatDoNotFit) {
    Canvas& canvas = MakeCanvas();
    auto sprite = std::make_shared<Sprite>();
    sprite->size = {96, 96};
    sprite->border = {32, 16, 32, 16};
    RectTransform& r = Rect(*canvas.Rect(), "panel", {0, 0}, {0, 0}, {300, 100}, {150, 50});
    Image& image = r.Object().Attach<Image>();
    image.SetSprite(sprite);
    // No mode has been set by this point.
    EXPECT_EQ(image.Mode(), ImageMode::Sliced);
    std::vector<ImageQuad> quads;
    // Quads run left to right, then bottom to top. The columns are 32, 236 and 32 wide and the
    // rows 16, 68 and 16 high, so index 4 is the middle and index 8 the top right corner.
    image.Quads(quads);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(quads[0], (ImageQuad{{{0, 0}, {32, 16}}, {0, 0}, {1.0f / 3, 1.0f / 6}}));  // bottom-left corner
    EXPECT_EQ(quads[4].rect, (UiRect{{32, 16}, {236, 68}}));                             // the middle
    EXPECT_EQ(quads[8],
              (ImageQuad{{{268, 84}, {32, 16}}, {1 - 32.0f / 96, 1 - 16.0f / 96}, {1, 1}}));  // top-right

    // The side borders need 64 but have 32, so each is scaled to 16. The empty middle column gives
    // no quads, which leaves two columns by three rows.
    r.SetSizeDelta({32, 100});  // narrower than both side borders: they halve, no middle column
    image.Quads(quads);
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(quads[0].rect, (UiRect{{134, 0}, {16, 16}}));
    EXPECT_EQ(quads[1].rect, (UiRect{{150, 0}, {16, 16}}));

    image.SetMode(ImageMode::Stretched);
    image.Quads(quads);
    EXPECT_EQ(quads, (std::vector<ImageQuad>{{r.CanvasRect(), {0, 0}, {1, 1}}}));
    // The anchors meet in one point, so the rect's size is exactly what is set, here the sprite's
    // 96 x 96.
    image.SetNativeSize();
    EXPECT_EQ(r.CanvasRect().size, (Vec2{96, 96}));
}

}  // namespace
