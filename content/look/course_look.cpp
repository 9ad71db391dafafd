#include "content/look/course_look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "content/look/block_label.h"
#include "content/look/ground_shadow.h"
#include "content/look/palette.h"
#include "content/look/wobble.h"
#include "game/gameplay/level_effects.h"
#include "platform/effects/particle_effect.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

// A part of a look: a mesh under parent at a place, turned and sized, with a colour.
MeshRenderer& Part(SceneObject& parent, const char* name, MeshKind kind, Vec3 at, Vec3 size, Rgba color,
                   const std::shared_ptr<Material>& material, Quat turn = {}) {
    SceneObject& obj = parent.GetScene().CreateObject(name, &parent.GetTransform());
    Transform& t = obj.GetTransform();
    t.SetLocalPosition(at);
    t.SetLocalRotation(turn);
    t.SetLocalScale(size);
    MeshRenderer& look = obj.Attach<MeshRenderer>();
    look.SetKind(kind);
    look.SetSharedMaterial(material);
    look.SetColor(MeshRenderer::BASE_COLOR, color);
    return look;
}

// Absolute values, because a mirrored object has a negative scale and the callers need plain
// lengths.
Vec3 SizeOf(SceneObject& obj) {
    const Vec3 s = obj.GetTransform().LossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

Rgba Darker(Rgba c, float by) {
    return {c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a};
}

Rgba GateColor(std::string_view label) {
    // Calling front() on an empty view is undefined, so an empty label becomes a blank and ends at
    // the multiply colour.
    const char sign = label.empty() ? ' ' : label.front();
    if (sign == '+') return LookColors::GATE_ADD;
    if (sign == '-') return LookColors::GATE_SUBTRACT;
    return LookColors::GATE_MULTIPLY;
}

// Height of one red or white band of a spiked pole.
constexpr float POLE_BAND = 0.9f;

// Spacing of the cloud heaps on the sea below the course.
constexpr float SEA_STEP = 24.0f;

// The largest letter height up to wanted at which text fits width.
float FittingHeight(std::string_view text, float wanted, float width) {
    // Width is taken to grow in proportion to letter height, so one measurement at height 1 is
    // enough: a text 3 wide there, given a width of 4.5, gets 1.5 when 1.8 is wanted. A text
    // without width keeps the wanted height.
    const float atOne = BlockLabelWidth(text, 1);
    return atOne > 0 ? std::min(wanted, width / atOne) : wanted;
}

}  // namespace

SceneObject& LookRoot(SceneObject& obj) {
    for (Transform* child : obj.GetTransform().Children())
        if (child->Object().Name() == "Look") return child->Object();
    SceneObject& root = obj.GetScene().CreateObject("Look", &obj.GetTransform());
    const Vec3 s = obj.GetTransform().LossyScale();
    // The inverse keeps its sign, so a mirrored object's look is not mirrored: a scale of (6, 4,
    // -0.5) gives (1/6, 1/4, -2). An axis near zero has no usable inverse and keeps 1.
    auto undo = [](float v) { return std::fabs(v) > 1e-6f ? 1 / v : 1.0f; };
    root.GetTransform().SetLocalScale({undo(s.x), undo(s.y), undo(s.z)});
    return root;
}

void DressGate(SceneObject& gate, std::string_view label) {
    SceneObject& root = LookRoot(gate);
    const Vec3 size = SizeOf(gate);
    const LookMaterials& m = SharedLookMaterials();
    const Rgba color = GateColor(label);
    const float post = 0.35f, depth = std::max(size.z, 0.4f);
    for (float side : {-1.0f, 1.0f})
        Part(root, "Post", MeshKind::Box, {side * (size.x - post) / 2, 0, 0}, {post, size.y, depth}, color,
             m.lacquer);
    Part(root, "Top", MeshKind::Box, {0, (size.y - post) / 2, 0}, {size.x, post, depth}, Darker(color, 0.1f),
         m.lacquer);
    Part(root, "Pane", MeshKind::Box, {0, 0, 0}, {size.x - 2 * post, size.y - post, 0.05f},
         {color.r, color.g, color.b, 0.28f}, m.glass);
    // The label stands in the middle of the gate, on the side the character comes from.
    SceneObject& holder = gate.GetScene().CreateObject("LabelHolder", &root.GetTransform());
    holder.GetTransform().SetLocalPosition({0, 0, -depth / 2 - 0.05f});
    const float height = FittingHeight(label, 1.8f, size.x - 2 * post - 0.3f);
    BuildBlockLabel(gate.GetScene(), holder.GetTransform(), label,
                    {height, LookColors::LABEL, Darker(color, 0.45f)});
    holder.Attach<NearCameraFade>();
}

void DressSpikedPole(SceneObject& pole) {
    SceneObject& root = LookRoot(pole);
    const Vec3 size = SizeOf(pole);
    const LookMaterials& m = SharedLookMaterials();
    const float radius = std::min(size.x, size.z) * 0.3f;
    // Red and white bands, as a warning post: the pole reads as danger against any sky.
    const int bands = std::max(2, static_cast<int>(std::lround(size.y / POLE_BAND)));
    const float band = size.y / bands;
    for (int i = 0; i < bands; ++i)
        Part(root, "Stripe", MeshKind::Cylinder, {0, -size.y / 2 + (i + 0.5f) * band, 0},
             {radius * 2, band, radius * 2}, i % 2 == 0 ? LookColors::POLE_RED : LookColors::POLE_WHITE,
             m.lacquer);
    for (float end : {-1.0f, 1.0f})
        Part(root, "Cap", MeshKind::Sphere, {0, end * size.y / 2, 0}, Vec3::One() * (radius * 2.4f),
             LookColors::POLE_RED, m.lacquer);
    const float spike = std::max(size.x, size.z) * 0.6f;
    const int rings = std::max(1, static_cast<int>(size.y / 1.1f));
    for (int i = 0; i < rings; ++i) {
        const float y = -size.y / 2 + (i + 0.5f) * size.y / rings;
        // Each ring turned by half a step from the last, so the spikes stagger.
        for (int k = 0; k < 4; ++k) {
            const float yaw = 90.0f * k + (i % 2 == 0 ? 0.0f : 45.0f);
            const Quat turn = Quat::Euler(0, yaw, 0) * Quat::Euler(0, 0, -90);
            const Vec3 out = Quat::Euler(0, yaw, 0) * Vec3{radius + spike / 2, 0, 0};
            // Polished steel: the sharpest highlight of the course glints on every spike.
            Part(root, "Spike", MeshKind::Cone, {out.x, y, out.z}, {spike * 0.45f, spike, spike * 0.45f},
                 LookColors::SPIKE, m.gem, turn);
        }
    }
}

SceneObject& DressFan(SceneObject& fan) {
    SceneObject& root = LookRoot(fan);
    Scene& scene = fan.GetScene();
    const Vec3 size = SizeOf(fan);
    const LookMaterials& m = SharedLookMaterials();
    const float width = std::min(size.x, size.z);
    // The housing sits at the fan's own place, on the ground; the volume above it is the air.
    Part(root, "Housing", MeshKind::Cylinder, {0, 0, 0}, {width, 0.5f, width}, LookColors::FAN_HOUSING,
         m.lacquer);
    Part(root, "Grille", MeshKind::Cylinder, {0, 0.26f, 0}, {width * 0.86f, 0.04f, width * 0.86f},
         Darker(LookColors::FAN_HOUSING, 0.55f), m.matte);
    // A red and white rim round the housing marks it as a hazard, as the poles are marked.
    const int marks = 12;
    for (int k = 0; k < marks; ++k) {
        const Quat turn = Quat::Euler(0, 360.0f * k / marks, 0);
        const Vec3 at = turn * Vec3{width * 0.47f, 0.27f, 0};
        Part(root, "Rim", MeshKind::Box, at, {width * 0.1f, 0.08f, width * 0.25f},
             k % 2 == 0 ? LookColors::POLE_RED : LookColors::POLE_WHITE, m.lacquer, turn);
    }
    SceneObject& rotor = scene.CreateObject("Rotor", &root.GetTransform());
    rotor.GetTransform().SetLocalPosition({0, 0.34f, 0});
    Part(rotor, "Hub", MeshKind::Cylinder, {}, {width * 0.2f, 0.16f, width * 0.2f}, LookColors::FAN_HUB,
         m.lacquer);
    // Broad blades, each pitched, nearly as long as the grille is wide: seen from the course
    // their turning is plain.
    for (int k = 0; k < 4; ++k) {
        const Quat turn = Quat::Euler(0, 90.0f * k, 0);
        const Vec3 at = turn * Vec3{width * 0.23f, 0, 0};
        Part(rotor, "Blade", MeshKind::Box, at, {width * 0.4f, 0.05f, width * 0.2f}, LookColors::FAN_BLADE,
             m.lacquer, turn * Quat::Euler(25, 0, 0));
    }
    // Air rising: bright streaks up the height of the volume, thick enough to read as wind.
    SceneObject& air = scene.CreateObject("Air", &root.GetTransform());
    air.GetTransform().SetLocalPosition({0, 0.4f, 0});
    ParticleSettings& s = air.Attach<ParticleEffect>().Settings();
    s.looping = true;
    // The air's particles draw from the game's random source: their number and lives stay as
    // they were so that a seeded run plays the same course; only their size and colour are the
    // look's.
    s.rate = 10;
    s.lifetime = {0.5f, 0.8f};
    s.startSpeed = {size.y * 0.9f, size.y * 1.2f};
    s.startSize = {0.24f, 0.42f};
    s.startColor = {{0.8f, 0.95f, 1, 0.55f}, {1, 1, 1, 0.85f}};
    s.spreadDegrees = 8;
    s.maxParticles = 20;
    return rotor;
}

JumpPadLook DressJumpPad(SceneObject& pad, float platformRise) {
    SceneObject& root = LookRoot(pad);
    Scene& scene = pad.GetScene();
    const Vec3 size = SizeOf(pad);
    const LookMaterials& m = SharedLookMaterials();
    const float width = std::min(size.x, size.z), h = std::max(size.y, 0.3f);
    // A dark square base, so the pad reads as a machine on the ground, not a coin.
    Part(root, "Base", MeshKind::Box, {0, -h * 0.38f, 0}, {width, h * 0.24f, width}, LookColors::JUMP_PAD,
         m.lacquer);
    JumpPadLook out;
    // The spring's z points up, so stretching it along z lifts its coils.
    const float springAt = -h * 0.26f, topCoil = h * 0.38f, platformAt = h * 0.38f;
    SceneObject& spring = scene.CreateObject("Spring", &root.GetTransform());
    spring.GetTransform().SetLocalPosition({0, springAt, 0});
    spring.GetTransform().SetLocalRotation(Quat::Euler(-90, 0, 0));
    // Coils alternately wide and narrow, as a coiled spring seen from the side.
    for (int i = 0; i < 4; ++i)
        Part(spring, "Coil", MeshKind::Cylinder, {0, 0, topCoil - h * 0.12f * (3 - i)},
             {width * (i % 2 == 0 ? 0.62f : 0.5f), h * 0.06f, width * (i % 2 == 0 ? 0.62f : 0.5f)},
             LookColors::SPRING, m.metal, Quat::Euler(90, 0, 0));
    out.spring = &spring;
    out.springStretch = (platformAt + platformRise - springAt) / topCoil - 1;
    spring.Attach<NearCameraFade>();
    SceneObject& platform = scene.CreateObject("JumpPlatform", &root.GetTransform());
    platform.GetTransform().SetLocalPosition({0, platformAt, 0});
    out.platform = &platform;
    // The plate bounces idly on the platform, which the pad's behaviour throws up.
    MeshRenderer& plate = Part(platform, "Plate", MeshKind::Box, {}, {width * 0.95f, h * 0.22f, width * 0.95f},
                               LookColors::JUMP_PAD_TOP, m.lacquer);
    // Two white chevrons on the plate point up the course: the pad throws you forward and up.
    // They are the plate's children, in its units (its top at y = 0.5).
    for (int i = 0; i < 2; ++i)
        for (float side : {-1.0f, 1.0f})
            Part(plate.Object(), "Chevron", MeshKind::Box, {side * 0.14f, 0.55f, -0.22f + 0.3f * i},
                 {0.34f, 0.2f, 0.1f}, LookColors::LABEL, m.lacquer, Quat::Euler(0, side * 40.0f, 0));
    LookWobble& bounce = plate.Object().Attach<LookWobble>();
    bounce.Rate = 2.2f;
    bounce.Stretch = 0.15f;
    bounce.Bob = h * 0.06f;
    return out;
}

GlassLook DressGlassWall(SceneObject& wall, Vec3 size, int columns, int rows) {
    SceneObject& root = LookRoot(wall);
    const LookMaterials& m = SharedLookMaterials();
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    const float bar = 0.25f, depth = std::max(size.z, 0.2f) + 0.1f;
    for (float side : {-1.0f, 1.0f}) {
        Part(root, "Frame", MeshKind::Box, {side * (size.x + bar) / 2, 0, 0}, {bar, size.y + 2 * bar, depth},
             LookColors::GLASS_FRAME, m.lacquer);
        Part(root, "Frame", MeshKind::Box, {0, side * (size.y + bar) / 2, 0}, {size.x, bar, depth},
             LookColors::GLASS_FRAME, m.lacquer);
    }
    GlassLook out;
    MeshRenderer& pane = Part(root, "Pane", MeshKind::Box, {}, {size.x, size.y, std::max(size.z, 0.1f)},
                              LookColors::GLASS, m.glass);
    out.pane = &pane.Object();
    // A bright streak across the pane, as light on glass.
    Part(*out.pane, "Glint", MeshKind::Box, {-0.1f, 0.1f, -0.55f}, {0.05f, 0.8f, 0.02f}, {1, 1, 1, 0.5f},
         m.glass, Quat::Euler(0, 0, -30));
    const float w = size.x / columns, h = size.y / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const Vec3 at{-size.x / 2 + (c + 0.5f) * w, size.y / 2 - (r + 0.5f) * h, 0};
            // Shards are a little smaller than their cell and tilted, so they read as broken.
            const Quat tilt = Quat::Euler(0, 0, ((r * columns + c) % 3 - 1) * 12.0f);
            MeshRenderer& shard =
                Part(root, "Fragment", MeshKind::Box, at, {w * 0.92f, h * 0.92f, std::max(size.z, 0.1f)},
                     LookColors::GLASS, m.glass, tilt);
            shard.Object().SetLive(false);
            out.fragments.push_back(&shard.Object());
        }
    return out;
}

void DressGem(SceneObject& gem) {
    SceneObject& root = LookRoot(gem);
    Scene& scene = gem.GetScene();
    const Vec3 size = SizeOf(gem);
    const float d = std::max({size.x, size.y, size.z, 0.1f}) * 0.9f;
    const LookMaterials& m = SharedLookMaterials();
    // A cut stone: a shallow crown over a deep pointed base.
    Part(root, "Crown", MeshKind::Cone, {0, d * 0.15f, 0}, {d, d * 0.3f, d}, LookColors::GEM, m.gem);
    Part(root, "Pavilion", MeshKind::Cone, {0, -d * 0.3f, 0}, {d, d * 0.6f, d},
         Darker(LookColors::GEM, 0.15f), m.gem, Quat::Euler(180, 0, 0));
    Part(root, "Table", MeshKind::Cylinder, {0, d * 0.31f, 0}, {d * 0.5f, d * 0.02f, d * 0.5f},
         Rgba::Lerp(LookColors::GEM, {1, 1, 1, 1}, 0.5f), m.gem);
    SceneObject& sparkle = scene.CreateObject("Sparkle", &root.GetTransform());
    ParticleSettings& s = sparkle.Attach<ParticleEffect>().Settings();
    s.looping = true;
    s.rate = 1.5f;
    s.lifetime = {0.25f, 0.45f};
    s.startSpeed = {d * 0.8f, d * 1.6f};
    s.startSize = {d * 0.25f, d * 0.45f};
    s.startColor = {LookColors::GEM_SPARKLE, {0.85f, 1, 1, 1}};
    s.spreadDegrees = 180;
    s.maxParticles = 4;
}

void DressKey(SceneObject& model) {
    SceneObject& root = LookRoot(model);
    const LookMaterials& m = SharedLookMaterials();
    const Rgba gold = LookColors::KEY;
    // The bow: a ring of eight links round a hole the sky shows through.
    for (int k = 0; k < 8; ++k) {
        const float a = k * 45.0f;
        const Vec3 at = Quat::Euler(0, 0, a) * Vec3{0.38f, 0, 0};
        Part(root, "Bow", MeshKind::Box, Vec3{at.x, at.y + 0.55f, 0}, {0.16f, 0.32f, 0.14f}, gold, m.metal,
             Quat::Euler(0, 0, a));
    }
    Part(root, "Shaft", MeshKind::Cylinder, {0, -0.25f, 0}, {0.16f, 1.2f, 0.16f}, gold, m.metal);
    Part(root, "Bit", MeshKind::Box, {0.16f, -0.72f, 0}, {0.28f, 0.14f, 0.12f}, gold, m.metal);
    Part(root, "Bit", MeshKind::Box, {0.13f, -0.46f, 0}, {0.22f, 0.12f, 0.12f}, gold, m.metal);
    root.Attach<NearCameraFade>();
    SceneObject& glint = model.GetScene().CreateObject("Glint", &root.GetTransform());
    ParticleSettings& s = glint.Attach<ParticleEffect>().Settings();
    s.looping = true;
    s.rate = 2;
    s.lifetime = {0.3f, 0.5f};
    s.startSpeed = {0.6f, 1.2f};
    s.startSize = {0.2f, 0.35f};
    s.startColor = {{1, 1, 0.85f, 0.9f}, {1, 0.95f, 0.6f, 1}};
    s.spreadDegrees = 180;
    s.maxParticles = 4;
}

void DressMultiplierBox(SceneObject& box, std::string_view label) {
    if (MeshRenderer* own = box.Find<MeshRenderer>()) {
        own->SetKind(MeshKind::Box);
        own->SetSharedMaterial(SharedLookMaterials().lacquer);
    }
    SceneObject& root = LookRoot(box);
    const Vec3 size = SizeOf(box);
    SceneObject& holder = box.GetScene().CreateObject("LabelHolder", &root.GetTransform());
    holder.GetTransform().SetLocalPosition({0, 0, -size.z / 2 - 0.02f});
    const float height = FittingHeight(label, size.y * 0.5f, size.x * 0.85f);
    BuildBlockLabel(box.GetScene(), holder.GetTransform(), label,
                    {height, LookColors::LABEL, {0, 0, 0, 0.35f}});
    holder.Attach<NearCameraFade>();
}

void DressPrizeRoom(SceneObject& room, int multiplier) {
    SceneObject& root = LookRoot(room);
    Scene& scene = room.GetScene();
    const Vec3 size = SizeOf(room);
    const LookMaterials& m = SharedLookMaterials();
    const float floorY = -size.y / 2, wall = 0.2f, wallHeight = std::min(size.y * 0.35f, 1.6f);
    Part(root, "Floor", MeshKind::Box, {0, floorY - 0.15f, 0}, {size.x + 2 * wall, 0.3f, size.z},
         LookColors::PRIZE_FLOOR, m.matte);
    for (float side : {-1.0f, 1.0f})
        Part(root, "Wall", MeshKind::Box, {side * (size.x + wall) / 2, floorY + wallHeight / 2, 0},
             {wall, wallHeight, size.z}, LookColors::PRIZE_WALL, m.lacquer);
    Part(root, "Wall", MeshKind::Box, {0, floorY + wallHeight / 2, (size.z - wall) / 2},
         {size.x, wallHeight, wall}, LookColors::PRIZE_WALL, m.lacquer);
    // The sign stands over the open side, facing the character.
    SceneObject& sign = scene.CreateObject("Sign", &root.GetTransform());
    sign.GetTransform().SetLocalPosition({0, size.y / 2 + 0.6f, -size.z / 2});
    const std::string text = std::string("x").append(std::to_string(multiplier));
    const float height = FittingHeight(text, 1.1f, size.x);
    Part(sign, "Board", MeshKind::Box, {0, 0, 0.08f},
         {BlockLabelWidth(text, height) + 0.5f, height + 0.4f, 0.12f}, LookColors::PRIZE_WALL, m.lacquer);
    BuildBlockLabel(scene, sign.GetTransform(), text, {height, LookColors::LABEL, {0.6f, 0.2f, 0.4f, 1}});
    sign.Attach<LookWobble>().Stretch = 0.04f;
    sign.Attach<NearCameraFade>();
}

void DressDeathZone(SceneObject& zone) {
    SceneObject& root = LookRoot(zone);
    const Vec3 size = SizeOf(zone);
    const LookMaterials& m = SharedLookMaterials();
    // The sea lies on the zone's top, wider than the zone so its edges stay out of sight, and a
    // little longer than the course it runs under.
    const float top = size.y / 2, wide = std::max(size.x * 2.5f, 90.0f), length = size.z + 80;
    Part(root, "Sea", MeshKind::Box, {0, top - 0.5f, 0}, {wide, 1, length}, LookColors::DEATH_SEA, m.matte);
    // Heaps of cloud drift on it in staggered rows, brighter than the deep sea between them.
    SceneObject& heaps = zone.GetScene().CreateObject("CloudSea", &root.GetTransform());
    const int rows = static_cast<int>(length / SEA_STEP), columns = static_cast<int>(wide / SEA_STEP);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // A fixed hash of the place sizes each heap, so the sea is the same every run.
            const uint32_t h = (static_cast<uint32_t>(i) * 73856093u) ^ (static_cast<uint32_t>(j) * 19349663u);
            const float size01 = static_cast<float>(h % 101) / 100.0f;
            const float r = SEA_STEP * (0.5f + 0.35f * size01);
            const float jitter = static_cast<float>((h >> 8) % 41) / 100.0f - 0.2f;
            const float x = -wide / 2 + (j + 0.5f + (i % 2) * 0.5f + jitter) * SEA_STEP;
            const float z = -length / 2 + (i + 0.5f) * SEA_STEP;
            Part(heaps, "Puff", MeshKind::Sphere, {x, top - r * 0.2f, z}, {r * 1.6f, r * 0.9f, r * 1.3f},
                 size01 > 0.45f ? LookColors::DEATH_SEA_PUFF : LookColors::DEATH_SEA_SHADE, m.matte);
        }
}

void DressBlock(SceneObject& block) {
    block.Attach<ShadowSurface>();
    SceneObject& root = LookRoot(block);
    const Vec3 size = SizeOf(block);
    const LookMaterials& m = SharedLookMaterials();
    const float depth = std::clamp(std::min(size.x, size.z) * 0.25f, 0.8f, 4.0f);
    Part(root, "Underside", MeshKind::Box, {0, -size.y / 2 - depth / 2, 0},
         {size.x * 0.94f, depth, size.z * 0.98f}, LookColors::CLIFF, m.matte);
    // A pale kerb along both long edges of the top outlines the lane.
    const MeshRenderer* top = block.Find<MeshRenderer>();
    const Rgba color = top != nullptr ? top->Color() : Rgba{1, 1, 1, 1};
    const Rgba kerb = Rgba::Lerp(color, {1, 1, 1, color.a}, 0.45f);
    const float width = std::min(0.35f, size.x * 0.1f);
    for (float side : {-1.0f, 1.0f})
        Part(root, "Kerb", MeshKind::Box, {side * (size.x - width) / 2, size.y / 2 + 0.04f, 0},
             {width, 0.08f, size.z}, kerb, m.matte);
}
