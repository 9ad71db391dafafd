// make_sprites draws the interface's icons and panels as anti-aliased vector shapes into RGBA
// PNG files, and writes the index the sprite atlas reads (size and 9-slice borders of each).
// Given a second folder, it also draws the game's own icon there at every size a desktop asks
// for (upfloat-16.png ... upfloat-512.png).
//
//   make_sprites <output folder> [<icon folder>]
//
// Shapes are signed distance functions in pixels (negative inside); a pixel's coverage is how
// far its centre lies inside the edge, clamped to one pixel, which gives smooth edges without
// supersampling.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Composes each picture from small distance functions and paints it layer by layer into a float
// image, then rounds that to bytes and saves it. Shape builders return closures, which Union,
// Minus, Clip, Rotated and Scaled wrap into new ones, and Image::Fill samples the result once per
// pixel. Later fills cover earlier ones, so the order of calls inside a drawing function is part
// of the picture. Rays, Glow and Shine skip shapes and set the pixels directly. main draws the
// optional desktop icons first, then runs a table of recipes, and writes the index once every
// sprite is saved.
struct P {
    float x, y;
};
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator*(P a, float s) {
    return {a.x * s, a.y * s};
}
float Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
float Len(P a) {
    return std::sqrt(Dot(a, a));
}

struct Colour {
    float r, g, b, a = 1;
};
// Takes 0xRRGGBB with alpha apart: 0xffc21a gives 255, 194 and 26, stored as about 1.0, 0.76 and
// 0.10.
Colour Hex(unsigned rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

using Shape = std::function<float(P)>;

// Distance functions; y grows downwards, as the image's rows do.
Shape Circle(P c, float r) {
    return [=](P p) { return Len(p - c) - r; };
}
// The radius rounds the corners inside the given half size, so the box never grows past it. For
// centre (32, 64), half (10, 14) and radius 2, the point (45, 64) gives q = (5, -12) and a
// distance of 5 + 0 - 2 = 3, and the right edge is indeed at x = 42.
Shape Box(P c, P half, float radius = 0) {
    return [=](P p) {
        const P q{std::abs(p.x - c.x) - half.x + radius, std::abs(p.y - c.y) - half.y + radius};
        // Beyond the edge the clamped q measures the distance; inside, q has no positive part and
        // the larger, less negative component on the next line takes over.
        const P outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return Len(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}
// A line with round ends. The two ends must differ, because the projection divides by the squared
// length between them.
Shape Segment(P a, P b, float halfWidth) {
    return [=](P p) {
        const P pa = p - a, ba = b - a;
        // h is how far along the segment the nearest point lies; the clamp holds it at an end for
        // points beyond, which is what rounds the ends.
        const float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
        return Len(pa - ba * h) - halfWidth;
    };
}
// Any simple polygon, by the even-odd rule for the sign.
Shape Polygon(std::vector<P> v) {
    // Needs at least one vertex. The loop keeps the smallest squared distance to an edge and takes
    // a single root at the end; j trails i, starting at the last vertex, so the outline closes
    // itself.
    return [v](P p) {
        float d = Dot(p - v[0], p - v[0]);
        bool inside = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const P e = v[j] - v[i], w = p - v[i];
            const P b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
            d = std::min(d, Dot(b, b));
            // Counts the edges crossed by a ray going right from p. The strict comparison on both
            // ends counts a shared vertex once and skips level edges, so the division that follows
            // never has a zero height.
            if ((v[i].y > p.y) != (v[j].y > p.y) &&
                p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
        }
        return (inside ? -1.0f : 1.0f) * std::sqrt(d);
    };
}
Shape Ring(P c, float r, float halfWidth) {
    // Folding the distance about r makes a band from r - halfWidth to r + halfWidth: radius 18 and
    // half width 8 cover 10 to 26, leaving a hole of radius 10.
    return [=](P p) { return std::abs(Len(p - c) - r) - halfWidth; };
}
Shape Union(Shape a, Shape b) {
    // The operands are captured by value, so a combined shape owns its parts and can outlive the
    // variables it was built from.
    return [=](P p) { return std::min(a(p), b(p)); };
}
Shape Minus(Shape a, Shape b) {
    // Negating b swaps its inside and outside, so the larger value is negative only where a point
    // is in a and not in b.
    return [=](P p) { return std::max(a(p), -b(p)); };
}
Shape Clip(Shape a, Shape b) {
    return [=](P p) { return std::max(a(p), b(p)); };
}
Shape Rotated(Shape s, P c, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f, cs = std::cos(r), sn = std::sin(r);
    // Turns the sample point backwards, which turns the shape forwards. With y downwards a
    // positive angle looks clockwise: at 90 degrees a box above the centre ends up to its right.
    return [=](P p) {
        const P d = p - c;
        return s(P{c.x + d.x * cs + d.y * sn, c.y - d.x * sn + d.y * cs});
    };
}

struct Image {
    int w, h;
    std::vector<float> px;  // straight RGBA
    Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height) * 4, 0.0f) {}
    void Fill(const Shape& s, Colour c) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Sampled at the pixel's centre. A distance of 0 gives half coverage, -0.5 or less
                // gives full and 0.5 or more gives none; the colour's alpha then scales it.
                const float cover = std::clamp(0.5f - s(P{x + 0.5f, y + 0.5f}), 0.0f, 1.0f) * c.a;
                if (cover <= 0) continue;
                float* d = &px[(static_cast<size_t>(y) * w + x) * 4];
                // Source-over blending on straight alpha: the colours are weighted by their alphas
                // and divided by the new alpha. Half coverage on an empty pixel therefore stores
                // the full colour with alpha 0.5, and the empty pixel's black does not darken the
                // edge.
                const float outA = cover + d[3] * (1 - cover);
                for (int k = 0; k < 3; ++k) {
                    const float src = k == 0 ? c.r : (k == 1 ? c.g : c.b);
                    d[k] = outA > 0 ? (src * cover + d[k] * d[3] * (1 - cover)) / outA : 0;
                }
                d[3] = outA;
            }
        }
    }
};

// Its size sets both the image drawn and the index line. An empty border initialiser gives four
// zeros.
struct Entry {
    std::string name;
    int w, h;
    int border[4];  // left, bottom, right, top
};

const Colour kWhite = Hex(0xffffff), kDark = Hex(0x2b2f3a), kGold = Hex(0xffc21a), kGoldDark = Hex(0xd18e00);
// The drawings below use literal coordinates on a 128-unit square, so changing this alone resizes
// the canvas without rescaling them.
constexpr float S = 128;  // icon side
const P kMid{S / 2, S / 2};

void Gem(Image& m) {
    m.Fill(Polygon({{24, 48}, {44, 22}, {84, 22}, {104, 48}, {64, 110}}), Hex(0x1fb6ff));
    m.Fill(Polygon({{24, 48}, {104, 48}, {64, 110}}), Hex(0x0a84d6));
    m.Fill(Polygon({{44, 22}, {64, 48}, {84, 22}}), Hex(0x8fe0ff));
}
void Key(Image& m) {
    m.Fill(Ring({40, 64}, 18, 8), kGold);
    m.Fill(Segment({58, 64}, {110, 64}, 7), kGold);
    m.Fill(Box({96, 78}, {5, 10}), kGold);
    m.Fill(Box({82, 76}, {4, 8}), kGold);
}
void Chest(Image& m, bool open) {
    const Colour wood = Hex(0xb5651d), woodDark = Hex(0x7a3e10);
    m.Fill(Box({64, 84}, {48, 28}, 8), wood);
    m.Fill(Box({64, 70}, {48, 3}), woodDark);
    if (open) {
        // Drawn before the lid so that the lid covers the upper part of the translucent ring.
        m.Fill(Ring({64, 56}, 30, 6), Hex(0xfff3a0, 0.7f));
        m.Fill(Polygon({{18, 50}, {30, 18}, {110, 18}, {110, 30}, {30, 50}}), wood);
        m.Fill(Box({64, 60}, {40, 6}), Hex(0xffe066));
    } else {
        m.Fill(Box({64, 50}, {48, 22}, 10), wood);
        // The closed lid reaches down to y = 72 and has painted over nearly all of the first dark
        // band (67 to 73), so a band is drawn again on top of it.
        m.Fill(Box({64, 68}, {48, 3}), woodDark);
        m.Fill(Box({64, 72}, {9, 12}, 3), kGold);
    }
}
void Padlock(Image& m) {
    // The clip cuts the ring off at y = 68; the body drawn next starts at y = 52 and hides the cut
    // ends.
    m.Fill(Clip(Ring({64, 52}, 24, 7), Box({64, 40}, {40, 28})), Hex(0x9aa3b2));
    m.Fill(Box({64, 82}, {38, 30}, 8), kGold);
    m.Fill(Union(Circle({64, 76}, 7), Box({64, 88}, {3, 10})), kGoldDark);
}
Shape Speaker() {
    return Union(Box({32, 64}, {10, 14}, 2), Polygon({{36, 50}, {62, 28}, {62, 100}, {36, 78}}));
}
void Sound(Image& m, bool on) {
    m.Fill(Speaker(), kWhite);
    if (on) {
        // Keeps what lies right of x = 72, turning two full rings about (62, 64) into arcs in
        // front of the speaker.
        const Shape right = Box({104, 64}, {32, 64});
        m.Fill(Clip(Ring({62, 64}, 20, 5), right), kWhite);
        m.Fill(Clip(Ring({62, 64}, 38, 5), right), kWhite);
    } else {
        m.Fill(Segment({76, 48}, {108, 80}, 6), kWhite);
        m.Fill(Segment({108, 48}, {76, 80}, 6), kWhite);
    }
}
void Vibration(Image& m, bool on) {
    // The cut-out spans y = 32 to 88 within a body of 24 to 104, which leaves a thicker bar at the
    // bottom than at the top.
    m.Fill(Minus(Box(kMid, {24, 40}, 8), Box({64, 60}, {17, 28}, 2)), kWhite);
    m.Fill(Circle({64, 96}, 4), kWhite);
    if (on) {
        for (float side : {-1.0f, 1.0f}) {
            m.Fill(Segment({64 + side * 34, 44}, {64 + side * 34, 84}, 4), kWhite);
            m.Fill(Segment({64 + side * 46, 52}, {64 + side * 46, 76}, 4), kWhite);
        }
    } else {
        m.Fill(Segment({22, 22}, {106, 106}, 6), kWhite);
    }
}
void Settings(Image& m) {
    Shape gear = Circle(kMid, 34);
    // Each tooth is the top one turned by a further 45 degrees. It reaches down to y = 34 while
    // the disc begins at y = 30, so the overlap leaves no gap. The hole is cut after the loop,
    // from the finished outline.
    for (int i = 0; i < 8; ++i) gear = Union(gear, Rotated(Box({64, 22}, {9, 12}, 3), kMid, i * 45.0f));
    m.Fill(Minus(gear, Circle(kMid, 14)), kWhite);
}
void Shop(Image& m) {
    // The handle is clipped at y = 52, below the bag's top edge at y = 46, so the bag hides the
    // cut.
    m.Fill(Clip(Ring({64, 44}, 20, 6), Box({64, 30}, {40, 22})), kWhite);
    m.Fill(Box({64, 80}, {40, 34}, 8), kWhite);
    m.Fill(Circle({50, 62}, 5), kDark);
    m.Fill(Circle({78, 62}, 5), kDark);
}
void Skull(Image& m) {
    m.Fill(Union(Circle({64, 56}, 40), Box({64, 96}, {24, 16}, 6)), Hex(0xf2f2f2));
    m.Fill(Circle({48, 58}, 11), kDark);
    m.Fill(Circle({80, 58}, 11), kDark);
    m.Fill(Polygon({{64, 70}, {57, 84}, {71, 84}}), kDark);
    for (float x : {52.0f, 64.0f, 76.0f}) m.Fill(Box({x, 104}, {2, 8}), kDark);
}
void Arrow(Image& m) {
    m.Fill(Polygon({{16, 52}, {72, 52}, {72, 28}, {114, 64}, {72, 100}, {72, 76}, {16, 76}}), kWhite);
}
// Fifteen helmets: five crests in three colour schemes.
void Helmet(Image& m, int id) {
    static const unsigned shells[3] = {0xe63946, 0x2a9d8f, 0xf4a261};
    static const unsigned trims[3] = {0xffd166, 0xe9f5db, 0x264653};
    // The remainder picks the colours and the quotient the crest: id 7 takes the second scheme (7
    // % 3 = 1) and the horns (7 / 3 = 2). Ids must stay within 0 to 14 to get one of the five
    // crests.
    const Colour shell = Hex(shells[id % 3]), trim = Hex(trims[id % 3]);
    const int crest = id / 3;
    // Plume, horns and spike are painted before the shell, which hides their lower ends; the
    // stripe and badge come after it because they lie on its face.
    if (crest == 1) m.Fill(Box({64, 22}, {8, 16}, 6), trim);  // plume
    if (crest == 2) {                                         // horns
        m.Fill(Polygon({{30, 44}, {14, 8}, {46, 34}}), trim);
        m.Fill(Polygon({{98, 44}, {114, 8}, {82, 34}}), trim);
    }
    if (crest == 3) m.Fill(Polygon({{64, 4}, {72, 24}, {56, 24}}), trim);  // spike
    m.Fill(Union(Clip(Circle({64, 70}, 48), Box({64, 46}, {48, 48})), Box({64, 92}, {48, 12}, 4)), shell);
    m.Fill(Box({64, 80}, {36, 10}, 8), kDark);                     // visor
    if (crest == 4) m.Fill(Segment({64, 26}, {64, 64}, 5), trim);  // stripe
    if (crest == 0) m.Fill(Circle({64, 46}, 8), trim);             // badge
    m.Fill(Box({64, 104}, {50, 5}, 4), trim);
}
// A toy balloon: a round body a little taller than wide, a highlight, the knot and a bit of string.
void BalloonIcon(Image& m) {
    const Colour red = Hex(0xff4d5e);
    m.Fill(Segment({64, 104}, {60, 124}, 2.5f), kWhite);
    m.Fill(Polygon({{64, 96}, {56, 108}, {72, 108}}), Hex(0xd62f40));
    // An ellipse with radii 40 and 46, measured as a unit circle and scaled back by 40. That is
    // exact at the sides; one pixel above the top gives about 0.87, close enough for a smooth
    // edge.
    const Shape body = [](P p) {
        const P d{(p.x - 64) / 40, (p.y - 54) / 46};
        return (Len(d) - 1) * 40;
    };
    m.Fill(body, red);
    m.Fill(Rotated(Box({48, 36}, {6, 13}, 6), {48, 36}, 35), Hex(0xffffff, 0.55f));
}
// Soft rays about the middle, fading outwards: the glow that turns behind a reward.
void Rays(Image& m, int count) {
    // Half the width serves as the radius on both axes, so the image is expected to be square.
    const float c = static_cast<float>(m.w) / 2;
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float r = std::sqrt(dx * dx + dy * dy) / c;
            if (r >= 1) continue;
            // The cosine makes count / 2 full turns around the circle and its negative halves are
            // dropped, so a count of 12 gives six rays with six gaps between them. The cube
            // narrows each ray.
            const float a = std::atan2(dy, dx) * static_cast<float>(count) / 2;
            const float ray = std::pow(std::max(0.0f, std::cos(a)), 3.0f);
            const float fade = (1 - r) * (1 - r);
            // A round core that hides the point where the rays meet; it fades to nothing at r =
            // 0.4.
            const float core = std::max(0.0f, 1 - r * 2.5f);
            float* d = &m.px[(static_cast<size_t>(y) * m.w + x) * 4];
            d[0] = d[1] = d[2] = 1;
            d[3] = std::clamp(ray * fade * 0.9f + core * 0.6f, 0.0f, 1.0f);
        }
    }
}
// A soft round light, brightest in the middle.
void Glow(Image& m) {
    const float c = static_cast<float>(m.w) / 2;
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            // Without the limit of 1, the squared falloff below would rise again in the corners,
            // where r passes 1.
            const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / c);
            float* d = &m.px[(static_cast<size_t>(y) * m.w + x) * 4];
            d[0] = d[1] = d[2] = 1;
            d[3] = (1 - r) * (1 - r);
        }
    }
}
// A slanted stripe of light, soft at its sides: the shine that sweeps across a button.
void Shine(Image& m) {
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            // Slanted by a quarter of the height across the width.
            const float u = (x + 0.5f) / m.w - 0.5f + ((y + 0.5f) / m.h - 0.5f) * 0.35f;
            // Alpha reaches zero 0.32 of the width from the stripe's middle. The slant moves that
            // middle by at most 0.175, and 0.175 + 0.32 = 0.495 stays just inside the image's half
            // width, so the soft sides are not cut off. Raising either factor would clip them.
            const float a = std::max(0.0f, 1 - std::abs(u) / 0.32f);
            float* d = &m.px[(static_cast<size_t>(y) * m.w + x) * 4];
            d[0] = d[1] = d[2] = 1;
            d[3] = a * a * 0.75f;
        }
    }
}
// White panels, tinted by the image's colour. The border is the corner radius and a little.
void Panel(Image& m, float radius, bool shaded) {
    const float w = static_cast<float>(m.w), h = static_cast<float>(m.h);
    if (shaded) {
        // The grey box ends 2 pixels above the bottom and the white one 6, so a 4-pixel grey lip
        // shows below. At height 96 and radius 30 the white box's lower corners begin at y = 60,
        // exactly 36 from the bottom, which is the button's border; a larger radius or shift needs
        // a larger border.
        m.Fill(Box({w / 2, h / 2 + 3}, {w / 2 - 2, h / 2 - 5}, radius), Hex(0xb0b0b0));
        m.Fill(Box({w / 2, h / 2 - 2}, {w / 2 - 2, h / 2 - 4}, radius), kWhite);
    } else {
        m.Fill(Box({w / 2, h / 2}, {w / 2 - 1, h / 2 - 1}, radius), kWhite);
    }
}

// The game's icon: three balloons on their strings over a sky tile, drawn on a 128-unit square
// and scaled to the image, so each size is drawn sharp rather than shrunk.
Shape Scaled(Shape s, float k) {
    // The point goes into design units and the distance comes back in pixels, which keeps the soft
    // edge one pixel wide at every size. At 16 pixels k is 0.125, so 4 units count as half a
    // pixel.
    return [=](P p) { return s(P{p.x / k, p.y / k}) * k; };
}
void AppIcon(Image& m) {
    const float k = static_cast<float>(m.w) / S;
    m.Fill(Scaled(Box(kMid, {60, 60}, 26), k), Hex(0x4fb4f0));
    // The disc's top is at y = 80; clipping it with the same rounded box keeps it within the
    // tile's corners.
    m.Fill(Scaled(Clip(Circle({64, 150}, 70), Box(kMid, {60, 60}, 26)), k), Hex(0x8fd3ff));
    const struct {
        P centre;
        unsigned colour;
    } balloons[] = {{{42, 44}, 0xff4d6d}, {{86, 44}, 0xffc21a}, {{64, 30}, 0x2ec27e}};
    // The strings get their own pass before the balloons, so none crosses a balloon. They meet at
    // (64, 96), which the dark circle drawn later covers.
    for (const auto& b : balloons) m.Fill(Scaled(Segment(b.centre, {64, 96}, 1.6f), k), kWhite);
    for (const auto& b : balloons) {
        m.Fill(Scaled(Circle(b.centre, 19), k), Hex(b.colour));
        m.Fill(Scaled(Circle({b.centre.x - 7, b.centre.y - 7}, 5), k), Hex(0xffffff, 0.55f));
    }
    // The character hanging below.
    m.Fill(Scaled(Circle({64, 98}, 7), k), kDark);
    m.Fill(Scaled(Box({64, 112}, {6, 8}, 3), k), kDark);
}

// The folder must already exist. Values are clamped and rounded, so 0.5 becomes 128, and the alpha
// stays straight, as PNG stores it. A failure is reported here, so callers just stop.
bool Write(const std::filesystem::path& folder, const Entry& e, const Image& m) {
    std::vector<unsigned char> bytes(m.px.size());
    for (size_t i = 0; i < m.px.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(m.px[i], 0.0f, 1.0f) * 255));
    const std::string path = (folder / (e.name + ".png")).string();
    if (!stbi_write_png(path.c_str(), m.w, m.h, 4, bytes.data(), m.w * 4)) {
        std::fprintf(stderr, "make_sprites: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_sprites <output folder> [<icon folder>]\n");
        return 2;
    }
    if (argc == 3) {
        const std::filesystem::path icons = argv[2];
        std::error_code iconError;
        // An existing folder is not an error, so the tool can be run again over its own output.
        std::filesystem::create_directories(icons, iconError);
        if (iconError) {
            std::fprintf(stderr, "make_sprites: cannot create %s: %s\n", icons.string().c_str(),
                         iconError.message().c_str());
            return 1;
        }
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            Image m(size, size);
            AppIcon(m);
            if (!Write(icons, {"upfloat-" + std::to_string(size), size, size, {}}, m)) return 1;
        }
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "make_sprites: cannot create %s: %s\n", folder.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    // Pairs an index entry with the function that paints it; the table's order is also the order
    // of the index.
    struct Recipe {
        Entry entry;
        std::function<void(Image&)> draw;
    };
    const int s = static_cast<int>(S);
    std::vector<Recipe> recipes = {
        {{"gem", s, s, {}}, Gem},
        {{"key", s, s, {}}, Key},
        {{"chest_closed", s, s, {}}, [](Image& m) { Chest(m, false); }},
        {{"chest_open", s, s, {}}, [](Image& m) { Chest(m, true); }},
        {{"padlock", s, s, {}}, Padlock},
        {{"sound_on", s, s, {}}, [](Image& m) { Sound(m, true); }},
        {{"sound_off", s, s, {}}, [](Image& m) { Sound(m, false); }},
        {{"vibration_on", s, s, {}}, [](Image& m) { Vibration(m, true); }},
        {{"vibration_off", s, s, {}}, [](Image& m) { Vibration(m, false); }},
        {{"settings", s, s, {}}, Settings},
        {{"shop", s, s, {}}, Shop},
        {{"skull", s, s, {}}, Skull},
        {{"arrow", s, s, {}}, Arrow},
        {{"panel_rounded", 96, 96, {32, 32, 32, 32}}, [](Image& m) { Panel(m, 28, false); }},
        {{"button_rounded", 96, 96, {36, 36, 36, 36}}, [](Image& m) { Panel(m, 30, true); }},
        {{"balloon", s, s, {}}, BalloonIcon},
        {{"rays", 128, 128, {}}, [](Image& m) { Rays(m, 12); }},
        {{"shine", 32, 64, {}}, Shine},
        {{"glow", 64, 64, {}}, Glow},
        {{"circle", 64, 64, {}},
         [](Image& m) {
             // Radius 31 in a 64-pixel image leaves a clear pixel around the disc, so its soft
             // edge is not cut off.
             m.Fill(Circle({32, 32}, 31), kWhite);
         }},
    };
    for (int id = 0; id < 15; ++id) {
        char name[24];
        std::snprintf(name, sizeof name, "helmet_%02d", id);
        // The id is captured by value because the drawing runs after this loop has ended. The name
        // is copied into the entry's string, so the buffer can be reused.
        recipes.push_back({{name, s, s, {}}, [id](Image& m) { Helmet(m, id); }});
    }
    std::string index = "{\"sprites\": [\n";
    for (size_t i = 0; i < recipes.size(); ++i) {
        const Entry& e = recipes[i].entry;
        Image m(e.w, e.h);
        recipes[i].draw(m);
        if (!Write(folder, e, m)) return 1;
        // Names go into the JSON unescaped, so they must not hold quotes or backslashes. The last
        // entry takes no comma.
        index += "  {\"name\": \"" + e.name + "\", \"size\": [" + std::to_string(e.w) + ", " +
                 std::to_string(e.h) + "], \"border\": [" + std::to_string(e.border[0]) + ", " +
                 std::to_string(e.border[1]) + ", " + std::to_string(e.border[2]) + ", " +
                 std::to_string(e.border[3]) + "]}" + (i + 1 < recipes.size() ? ",\n" : "\n");
    }
    index += "]}\n";
    // Reached only after every sprite was saved; an earlier failure leaves any previous index in
    // place beside the PNGs already rewritten.
    std::ofstream out(folder / "index.json");
    out << index;
    if (!out) {
        std::fprintf(stderr, "make_sprites: cannot write the index\n");
        return 1;
    }
    return 0;
}
