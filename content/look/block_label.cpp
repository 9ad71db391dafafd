/*
 * Draws short texts as rows of box meshes. Each character is looked up in a fixed grid of filled
 * cells, and each horizontal run of filled cells becomes one box, with an optional shadow box
 * behind it. The width function and the builder advance by the same column counts, which is what
 * keeps a label centred on its parent.
 */
#include "content/look/block_label.h"

#include <array>
#include <string>

#include "content/look/palette.h"
#include "platform/device/debug_log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

// Every glyph row must hold COLUMNS characters, since the builder reads line[0] to line[4] without
// looking for the string's end.
constexpr int COLUMNS = 5, ROWS = 7;
// Cells are narrower than high: tall letters read from far off and fit more in a gate.
constexpr float CELL_WIDTH = 0.8f;
using Glyph = std::array<const char*, ROWS>;

// '#' is a filled cell, the top row first.
const Glyph* Find(char c) {
    static const Glyph DIGITS[10] = {
        {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "},
        {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},
        {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"},
        {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "},
        {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "},
        {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "},
        {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "},
        {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "},
        {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "},
        {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "},
    };
    static const Glyph TIMES_BIG = {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"};
    static const Glyph TIMES_SMALL = {"     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #"};
    static const Glyph PLUS = {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "};
    static const Glyph MINUS = {"     ", "     ", "     ", "#####", "     ", "     ", "     "};
    static const Glyph DOT = {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "};
    static const Glyph SPACE = {"     ", "     ", "     ", "     ", "     ", "     ", "     "};
    // DIGITS is in numeric order, so the character's distance from '0' is its index.
    if (c >= '0' && c <= '9') return &DIGITS[c - '0'];
    switch (c) {
        case 'X':
            return &TIMES_BIG;
        case 'x':
            return &TIMES_SMALL;
        case '+':
            return &PLUS;
        case '-':
            return &MINUS;
        case '.':
            return &DOT;
        case ' ':
            return &SPACE;
        default:
            // Null means no glyph; the builder then draws nothing but still advances by the
            // character's width.
            return nullptr;
    }
}

// A dot and a space are narrow: three cells with the gap.
int Columns(char c) {
    return c == '.' || c == ' ' ? 3 : COLUMNS;
}

// Position and size are local to parent, so the label moves and scales with it. The material is
// shared by all bars, and the colour is set on each renderer.
void Bar(Scene& scene, Transform& parent, Vec3 centre, Vec3 size, Rgba color) {
    SceneObject& bar = scene.CreateObject("Bar", &parent);
    bar.GetTransform().SetLocalPosition(centre);
    bar.GetTransform().SetLocalScale(size);
    MeshRenderer& look = bar.Attach<MeshRenderer>();
    look.SetKind(MeshKind::Box);
    look.SetSharedMaterial(SharedLookMaterials().lacquer);
    look.SetColor(MeshRenderer::BASE_COLOR, color);
}

}  // namespace

// Each character adds its columns and one gap; starting at -1 takes off the gap after the last. "X
// 2" counts 6 + 4 + 6 - 1 = 15 cells, which at height 7 is 15 * 0.8 = 12 units.
float BlockLabelWidth(std::string_view text, float height) {
    if (text.empty()) return 0;
    int cells = -1;
    for (char c : text) cells += Columns(c) + 1;
    return cells * CELL_WIDTH * height / ROWS;
}

SceneObject& BuildBlockLabel(Scene& scene, Transform& parent, std::string_view text,
                             const BlockLabelStyle& style) {
    SceneObject& label = scene.CreateObject("Label", &parent);
    const float cell = style.height / ROWS, cellWidth = cell * CELL_WIDTH;
    const float depth = cell * 0.8f;
    // The left edge of the current character, starting half the label's width left of the origin.
    float left = -BlockLabelWidth(text, style.height) / 2;
    for (char c : text) {
        const Glyph* glyph = Find(c);
        if (glyph == nullptr)
            DebugLog::Log("BlockLabel: no letter for '" + std::string(1, c) + "' in \"" + std::string(text) +
                          "\"");
        // The dot sits in columns 1..2 of its grid; shift it into its narrow cell.
        const int skip = c == '.' ? 1 : 0;
        for (int row = 0; glyph != nullptr && row < ROWS; ++row) {
            const char* line = (*glyph)[row];
            // The loop has no step of its own: an empty cell moves col by one, a filled run moves
            // it to the run's end.
            for (int col = 0; col < COLUMNS;) {
                if (line[col] != '#') {
                    ++col;
                    continue;
                }
                // end is one past the run's last filled cell. The bottom row of '2' gives col 0
                // and end 5: one bar five cells wide, centred 2.5 cells from left.
                int end = col;
                while (end < COLUMNS && line[end] == '#') ++end;
                // One bar per run of filled cells in a row.
                const float x = left + (col - skip + (end - col) / 2.0f) * cellWidth;
                // Row centres run from 3 cells above the origin for row 0 to 3 below it for row 6.
                const float y = (ROWS / 2.0f - row - 0.5f) * cell;
                // Rows overlap a little so no seam shows between them.
                const Vec3 size{(end - col) * cellWidth, cell * 1.06f, depth};
                // Centred at -depth / 2, the bar has its back on the parent's plane and its face
                // towards -z.
                Bar(scene, label.GetTransform(), {x, y, -depth / 2}, size, style.color);
                // The shadow lies 0.3 of the depth further back, so its face stays behind the
                // letter's and the two do not fight for the same plane.
                if (style.shadow.a > 0)
                    Bar(scene, label.GetTransform(),
                        {x + cell * 0.18f, y - cell * 0.18f, -depth / 2 + depth * 0.3f}, size, style.shadow);
                col = end;
            }
        }
        // Unknown characters advance too, as BlockLabelWidth counted them, so the rest of the text
        // keeps its place.
        left += (Columns(c) + 1) * cellWidth;
    }
    return label;
}
