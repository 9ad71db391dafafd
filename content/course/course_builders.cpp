#include "content/course/course_builders.h"

#include <array>
#include <cmath>
#include <utility>

#include "content/course/gate_builders.h"
#include "content/course/obstacle_builders.h"
#include "content/look/course_look.h"
#include "content/ui_style.h"
#include "game/gameplay/bonus_areas.h"
#include "game/gameplay/finish_line.h"
#include "game/gameplay/gem_collectible.h"
#include "game/gameplay/level_effects.h"
#include "platform/effects/particle_effect.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"

namespace {

constexpr float GEM_RADIUS = 0.45f;
constexpr float KEY_RADIUS = 0.8f;
// Course units from a box label's lowest descender to its highest ascender (texts in the world
// are laid out in their object's units).
constexpr float BOX_LABEL_SIZE = 1.2f;

// An effect played only when asked (Emit).
ParticleEffect& MakeBurst(SceneObject& obj) {
    ParticleEffect& effect = obj.Attach<ParticleEffect>();
    effect.Settings().playOnReady = false;
    effect.Settings().looping = false;
    effect.Settings().rate = 0;
    return effect;
}

// A trigger volume filling the object's unit box (its scale gives the volume's size).
BoxCollider& MakeVolume(SceneObject& obj) {
    BoxCollider& volume = obj.Attach<BoxCollider>(Vec3{1, 1, 1});
    volume.SetIsVolume(true);
    return volume;
}

MeshKind ShapeKind(const std::string& shape) {
    static constexpr std::array<std::pair<std::string_view, MeshKind>, 6> SHAPES{{
        {"box", MeshKind::Box},
        {"sphere", MeshKind::Sphere},
        {"cylinder", MeshKind::Cylinder},
        {"capsule", MeshKind::Capsule},
        {"plane", MeshKind::Plane},
        {"cone", MeshKind::Cone},
    }};
    for (const auto& [name, kind] : SHAPES)
        if (name == shape) return kind;
    return MeshKind::Box;
}

// The gems an area holds: the gems built below it, in file order, moved under a holder that
// undoes the area's scale. A gem's pulse and spin write its local scale and rotation; under the
// stretched volume they would stretch the gem (and its collider) by the area's size.
std::vector<Ref<GemCollectible>> GemsBelow(SceneObject& obj) {
    std::vector<Ref<GemCollectible>> gems;
    const std::vector<GemCollectible*> found = obj.FindAllBelow<GemCollectible>(true);
    if (found.empty()) return gems;
    SceneObject& holder = obj.GetScene().CreateObject("Gems", &obj.GetTransform());
    const Vec3 s = obj.GetTransform().LossyScale();
    auto undo = [](float v) { return std::fabs(v) > 1e-6f ? 1 / v : 1.0f; };
    holder.GetTransform().SetLocalScale({undo(s.x), undo(s.y), undo(s.z)});
    for (GemCollectible* gem : found) {
        gem->GetTransform().Reparent(&holder.GetTransform(), true);
        gems.emplace_back(gem);
    }
    return gems;
}

struct Entry {
    std::string_view kind;
    CourseBuilder build;
};

// Every kind of the level schema and its builder.
constexpr std::array<Entry, 19> BUILDERS{{
    // Balloon gates and pickups.
    {"gate", BuildGate},
    {"balloon_group", BuildBalloonGroup},
    {"balloon", BuildBalloon},
    // Obstacles and course triggers.
    {"death_zone", BuildDeathZone},
    {"fan", BuildFan},
    {"spiked_pole", BuildSpikedPole},
    {"jump_pad", BuildJumpPad},
    {"glass_wall", BuildGlassWall},
    {"big_fall_trigger", BuildBigFallTrigger},
    {"speed_trigger", BuildSpeedTrigger},
    {"scenery_hider", BuildSceneryHider},
    // Scenery.
    {"course_text", BuildCourseText},
    {"block", BuildBlock},
    // Gems and the key.
    {"gem", BuildGem},
    {"key", BuildKey},
    // The finish and the bonus areas.
    {"finish", BuildFinish},
    {"prize_room", BuildPrizeRoom},
    {"gem_area", BuildGemArea},
    {"secret_trigger", BuildSecretTrigger},
}};

}  // namespace

CourseBuilder FindCourseBuilder(std::string_view kind) {
    for (const Entry& e : BUILDERS)
        if (e.kind == kind) return e.build;
    return nullptr;
}

bool IsCourseKindListed(std::string_view kind) {
    for (const Entry& e : BUILDERS)
        if (e.kind == kind) return true;
    return false;
}

void BuildBlock(SceneObject& obj, const LevelObject& data) {
    const MeshKind shape = ShapeKind(data.Text("shape"));
    MeshRenderer& look = obj.Attach<MeshRenderer>();
    look.SetKind(shape);
    look.SetColor(MeshRenderer::BASE_COLOR, data.Colour("color"));
    if (!data.Flag("solid")) return;
    // The character's ground sensor lands on solid scenery.
    obj.SetTag("Ground");
    if (shape == MeshKind::Sphere) {
        obj.Attach<SphereCollider>(0.5f);
        return;
    }
    obj.Attach<BoxCollider>(Vec3{1, 1, 1});
    // Solid boxes are the course's ground: islands floating in the sky.
    if (shape == MeshKind::Box) DressBlock(obj);
}

void BuildCourseText(SceneObject& obj, const LevelObject& data) {
    Text& text = obj.Attach<Text>();
    text.SetText(data.Text("text"));
    text.SetColor(data.Colour("color"));
    text.SetFont(Font::Display());
    UiStyle::OverScene(text);
    text.SetFontSize(static_cast<float>(data.Number("fontSize")));
    text.SetAlign(TextAlign::Center);
    text.SetVerticalAlign(TextVerticalAlign::Middle);
    // Hidden until the camera comes near, then faded in.
    obj.Attach<TextShower>();
}

void BuildGem(SceneObject& obj, const LevelObject& data) {
    obj.Attach<GemCollectible>();
    obj.Attach<SphereCollider>(GEM_RADIUS).SetIsVolume(true);
    DressGem(obj);
    GemAnimation& motion = obj.Attach<GemAnimation>();
    motion.isAnimated = data.Flag("isAnimated");
    motion.isRotating = data.Flag("isRotating");
    motion.isFloating = data.Flag("isFloating");
    motion.isScaling = data.Flag("isScaling");
    motion.rotationAngle = data.Vector("rotationAngle");
    motion.rotationSpeed = static_cast<float>(data.Number("rotationSpeed"));
    motion.floatSpeed = static_cast<float>(data.Number("floatSpeed"));
    motion.floatRate = static_cast<float>(data.Number("floatRate"));
    // The pulse is authored for a gem of scale 1; a gem placed larger pulses about its size.
    const Vec3 s = data.scale;
    const Vec3 from = data.Vector("startScale"), to = data.Vector("endScale");
    motion.startScale = {from.x * s.x, from.y * s.y, from.z * s.z};
    motion.endScale = {to.x * s.x, to.y * s.y, to.z * s.z};
    motion.scaleSpeed = static_cast<float>(data.Number("scaleSpeed"));
    motion.scaleRate = static_cast<float>(data.Number("scaleRate"));
}

void BuildKey(SceneObject& obj, const LevelObject&) {
    Scene& scene = obj.GetScene();
    KeyCollectible& key = obj.Attach<KeyCollectible>();
    SphereCollider& volume = obj.Attach<SphereCollider>(KEY_RADIUS);
    volume.SetIsVolume(true);
    SceneObject& model = scene.CreateObject("Model", &obj.GetTransform());
    DressKey(model);
    key.ps = &MakeBurst(obj);
    key.model = &model;
    key.collider = &volume;
}

void BuildFinish(SceneObject& obj, const LevelObject& data) {
    Scene& scene = obj.GetScene();
    FinishLine& line = obj.Attach<FinishLine>();
    const auto count = static_cast<int>(data.Integer("boxCount"));
    const Vec3 step = data.Vector("boxStep");
    const std::vector<FieldValue>& factors = data.List("Multipliers");
    // The finish's scale is the size of each box; the step between boxes is in course units.
    const Vec3 s = obj.GetTransform().LossyScale();
    std::vector<Ref<MultiplierBox>> boxes;
    for (int i = 0; i < count; ++i) {
        SceneObject& boxObj =
            scene.CreateObject("MultiplierBox" + std::to_string(i + 1), &obj.GetTransform());
        const Vec3 at = step * static_cast<float>(i);
        boxObj.GetTransform().SetLocalPosition(
            {s.x != 0 ? at.x / s.x : 0, s.y != 0 ? at.y / s.y : 0, s.z != 0 ? at.z / s.z : 0});
        MultiplierBox& box = boxObj.Attach<MultiplierBox>();
        MakeVolume(boxObj);
        box.meshRenderer = &boxObj.Attach<MeshRenderer>();
        box.hitPS = &MakeBurst(boxObj);
        SceneObject& label = scene.CreateObject("Label", &boxObj.GetTransform());
        // In front of the box, on the side the character comes from, unstretched by the box's size.
        label.GetTransform().SetLocalPosition({0, 0, -0.51f});
        label.GetTransform().SetLocalScale(
            {s.x != 0 ? 1 / s.x : 1, s.y != 0 ? 1 / s.y : 1, s.z != 0 ? 1 / s.z : 1});
        Text& text = label.Attach<Text>();
        text.SetFont(Font::Display());
        UiStyle::OverScene(text);
        text.SetFontSize(BOX_LABEL_SIZE);
        text.SetAlign(TextAlign::Center);
        text.SetVerticalAlign(TextVerticalAlign::Middle);
        box.Text = &text;
        if (static_cast<size_t>(i) < factors.size()) {
            if (const double* factor = std::get_if<double>(&factors[static_cast<size_t>(i)]))
                box.Multiplier = static_cast<float>(*factor);
            text.SetText(MultiplierBox::Label(box.Multiplier));
        }
        // The box shows the factor it will have: its own, or the one the row's numbering gives.
        const float shown = factors.empty() ? MultiplierBoxSetter::FactorAt(i) : box.Multiplier;
        DressMultiplierBox(boxObj, MultiplierBox::Label(shown));
        text.SetEnabled(false);  // the block letters show it, as on the gates
        boxes.emplace_back(&box);
    }
    line.multiplierBoxes = boxes;
    // Boxes without authored factors are numbered in row order.
    if (factors.empty()) obj.Attach<MultiplierBoxSetter>().Boxes = std::move(boxes);
}

void BuildPrizeRoom(SceneObject& obj, const LevelObject& data) {
    FirstPrizeRoom& room = obj.Attach<FirstPrizeRoom>();
    room.Multiplier = static_cast<int>(data.Integer("Multiplier"));
    room.Gems = GemsBelow(obj);
    MakeVolume(obj);
    DressPrizeRoom(obj, room.Multiplier);
}

void BuildGemArea(SceneObject& obj, const LevelObject&) {
    obj.Attach<LastMultiplier>().Gems = GemsBelow(obj);
    MakeVolume(obj);
}

void BuildSecretTrigger(SceneObject& obj, const LevelObject&) {
    obj.Attach<SecretLevelTrigger>();
    MakeVolume(obj);
}
