#include "content/course/gate_builders.h"

#include <memory>

#include "content/look/course_look.h"
#include "content/look/palette.h"
#include "game/core/level_data.h"
#include "game/gameplay/balloon_gate.h"
#include "game/gameplay/balloon_material_randomizer.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/pickups.h"
#include "platform/physics/collider.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/text.h"

namespace {
constexpr float LABEL_FONT_SIZE = 2.5f;
// The loose balloon floats this far above the knot of its string (the pivot).
constexpr float LOOSE_BALLOON_HEIGHT = 1.2f;
constexpr float LOOSE_BALLOON_RADIUS = 0.5f;

AddType GateKind(const LevelObject& data) {
    const std::string& kind = data.Text("AddType");
    if (kind == "Add") return AddType::Add;
    if (kind == "Subtract") return AddType::Subtract;
    return AddType::Multiply;
}

/// The inverse of obj's local scale, so a child keeps its own proportions.
Vec3 Unscaled(const SceneObject& obj) {
    const Vec3 s = obj.GetTransform().LocalScale();
    auto inv = [](float v) { return v != 0 ? 1 / v : 1; };
    return {inv(s.x), inv(s.y), inv(s.z)};
}
}  // namespace

void BuildGate(SceneObject& obj, const LevelObject& data) {
    BoxCollider& volume = obj.Attach<BoxCollider>(Vec3::One());
    volume.SetIsVolume(true);
    BalloonMultiplier& gate = obj.Attach<BalloonMultiplier>();
    gate.AddType = GateKind(data);
    gate.Value = static_cast<int>(data.Integer("Value"));
    SceneObject& label = obj.GetScene().CreateObject("Label", &obj.GetTransform());
    // In front of the wall (the side the character comes from), unstretched by the wall's scale.
    label.GetTransform().SetLocalPosition({0, 0.25f, -0.6f});
    label.GetTransform().SetLocalScale(Unscaled(obj));
    Text& text = label.Attach<Text>();
    text.SetFontSize(LABEL_FONT_SIZE);
    text.SetAlign(TextAlign::Center);
    text.SetVerticalAlign(TextVerticalAlign::Middle);
    gate.text = &text;
    gate.RefreshLabel();
    DressGate(obj, BalloonMultiplier::Label(gate.AddType, gate.Value));
    // The dressing's block letters show the label; the text keeps it for the rules, undrawn, so
    // the gate does not read twice.
    text.SetEnabled(false);
}

void BuildBalloonGroup(SceneObject& obj, const LevelObject& data) {
    CollectibleBalloonMaterialSetter& setter = obj.Attach<CollectibleBalloonMaterialSetter>();
    setter.ColorIndex = static_cast<int>(data.Integer("ColorIndex"));
    // The balloons may be built after their group: the setter collects them once the level's
    // tree is complete, unless they are already listed.
    setter.CollectBalloons();
}

void BuildBalloon(SceneObject& obj, const LevelObject&) {
    SceneObject& balloon = obj.GetScene().CreateObject("LooseBalloon", &obj.GetTransform());
    balloon.GetTransform().SetLocalPosition({0, LOOSE_BALLOON_HEIGHT, 0});
    balloon.GetTransform().SetLocalScale(Vec3::One() * (LOOSE_BALLOON_RADIUS * 2));
    balloon.Attach<BalloonCollectible>();
    // Course balloons share one colour per level: the level's colour goes on at the balloon's
    // start, after its group's, so every loose balloon of a level is alike and the colour
    // changes from level to level.
    balloon.Attach<BalloonMaterialRandomizer>();
    balloon.Attach<SphereCollider>(0.5f).SetIsVolume(true);
    MeshRenderer& look = balloon.Attach<MeshRenderer>();
    look.SetKind(MeshKind::Sphere);
    look.SetSharedMaterial(SharedLookMaterials().balloon);
    SceneObject& string = obj.GetScene().CreateObject("String", &obj.GetTransform());
    LineRenderer& line = string.Attach<LineRenderer>();
    line.SetUseWorldSpace(false);
    line.SetWidth(0.03f);
    line.SetColor({1, 1, 1, 0.85f});
    line.SetPositions({0, 0, 0}, {0, LOOSE_BALLOON_HEIGHT - LOOSE_BALLOON_RADIUS, 0});
}
