#include "content/look/figure.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "content/look/ground_shadow.h"
#include "content/look/palette.h"
#include "game/screens/shop_dialog.h"
#include "platform/anim/pose_machine.h"
#include "platform/anim/pose_rig.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

constexpr Rgba SKIN = Rgba::Hex(0xffd0a6);
constexpr Rgba SHIRT = Rgba::Hex(0xffd23f);
constexpr Rgba TROUSERS = Rgba::Hex(0x3a6fe0);
constexpr Rgba SHOES = Rgba::Hex(0xf5f5f5);
constexpr Rgba EYES = Rgba::Hex(0x2b2d42);
constexpr Rgba VISOR = Rgba::Hex(0x23303f);

// The helmets' colours, the same three schemes as their shop images: a shell and a trim.
constexpr Rgba SHELLS[3] = {Rgba::Hex(0xe63946), Rgba::Hex(0x2a9d8f), Rgba::Hex(0xf4a261)};
constexpr Rgba TRIMS[3] = {Rgba::Hex(0xffd166), Rgba::Hex(0xe9f5db), Rgba::Hex(0x264653)};

SceneObject& Joint(SceneObject& parent, const char* name, Vec3 at) {
    SceneObject& j = parent.GetScene().CreateObject(name, &parent.GetTransform());
    j.GetTransform().SetLocalPosition(at);
    return j;
}

MeshRenderer& Part(SceneObject& parent, const char* name, MeshKind kind, Vec3 at, Vec3 size, Rgba color,
                   const std::shared_ptr<Material>& material, Quat turn = {}) {
    SceneObject& obj = parent.GetScene().CreateObject(name, &parent.GetTransform());
    obj.GetTransform().SetLocalPosition(at);
    obj.GetTransform().SetLocalRotation(turn);
    obj.GetTransform().SetLocalScale(size);
    MeshRenderer& look = obj.Attach<MeshRenderer>();
    look.SetKind(kind);
    look.SetSharedMaterial(material);
    look.SetColor(MeshRenderer::BASE_COLOR, color);
    return look;
}

// Helmet id: a shell over the head with a trim band and a visor, crowned by one of five crests
// (badge, plume, horns, spike, stripe), in one of three colour schemes: id % 3 the scheme, id / 3
// the crest, as on the shop's images.
void BuildHelmet(SceneObject& helmets, int id) {
    char name[16];
    std::snprintf(name, sizeof name, "Helmet%02d", id);
    SceneObject& helmet = helmets.GetScene().CreateObject(name, &helmets.GetTransform());
    const LookMaterials& m = SharedLookMaterials();
    const Rgba shell = SHELLS[id % 3], trim = TRIMS[id % 3];
    // In the head's units: the face is a ball of 0.56 centred 0.25 up, the eyes at 0.22.
    Part(helmet, "Shell", MeshKind::Sphere, {0, 0.41f, -0.02f}, {0.66f, 0.52f, 0.68f}, shell, m.lacquer);
    Part(helmet, "Trim", MeshKind::Cylinder, {0, 0.3f, -0.02f}, {0.68f, 0.07f, 0.7f}, trim, m.lacquer);
    Part(helmet, "Visor", MeshKind::Box, {0, 0.33f, 0.3f}, {0.5f, 0.05f, 0.2f}, VISOR, m.lacquer,
         Quat::Euler(-12, 0, 0));
    switch (id / 3) {
        case 0:  // a round badge on the brow and one at the back
            for (float z : {0.28f, -0.32f})
                Part(helmet, "Badge", MeshKind::Cylinder, {0, 0.5f, z}, {0.2f, 0.05f, 0.2f}, trim, m.metal,
                     Quat::Euler(z > 0 ? 60.0f : -60.0f, 0, 0));
            break;
        case 1:  // a plume: a fluffy ball on a short stem, leaning back
            Part(helmet, "Stem", MeshKind::Cylinder, {0, 0.7f, -0.04f}, {0.05f, 0.14f, 0.05f}, trim, m.matte);
            Part(helmet, "Plume", MeshKind::Sphere, {0, 0.86f, -0.1f}, {0.3f, 0.26f, 0.34f}, trim, m.matte);
            Part(helmet, "Plume", MeshKind::Sphere, {0, 0.8f, -0.3f}, {0.2f, 0.18f, 0.24f}, trim, m.matte);
            break;
        case 2:  // two horns leaning out and up
            for (float side : {-1.0f, 1.0f})
                Part(helmet, "Horn", MeshKind::Cone, {side * 0.36f, 0.58f, 0}, {0.15f, 0.4f, 0.15f}, trim,
                     m.lacquer, Quat::Euler(0, 0, -side * 40));
            break;
        case 3:  // one tall spike on top
            Part(helmet, "Base", MeshKind::Cylinder, {0, 0.66f, 0}, {0.2f, 0.06f, 0.2f}, trim, m.metal);
            Part(helmet, "Spike", MeshKind::Cone, {0, 0.88f, 0}, {0.13f, 0.42f, 0.13f}, trim, m.metal);
            break;
        default:  // a broad stripe from brow to nape
            for (int k = 0; k < 5; ++k) {
                const float a = -60.0f + 30.0f * k;
                // On the shell's surface (an ellipse of 0.26 up and 0.34 along) and a little out.
                const float rad = a * 3.14159265f / 180, sy = std::cos(rad) / 0.26f,
                            sz = std::sin(rad) / 0.34f;
                const Vec3 at = Quat::Euler(a, 0, 0) * Vec3{0, 1 / std::sqrt(sy * sy + sz * sz) + 0.015f, 0};
                Part(helmet, "Stripe", MeshKind::Box, {at.x, 0.41f + at.y, -0.02f + at.z},
                     {0.18f, 0.06f, 0.2f}, trim, m.lacquer, Quat::Euler(a, 0, 0));
            }
            break;
    }
}

JointPose Pose(Vec3 angles, Vec3 swing = {}, float rate = 0, float phase = 0, Vec3 offset = {},
               Vec3 offsetSwing = {}) {
    JointPose p;
    p.angles = angles;
    p.angleSwing = swing;
    p.rate = rate;
    p.phase = phase;
    p.offset = offset;
    p.offsetSwing = offsetSwing;
    return p;
}

// Arms hang along the body; a turn about z lifts them sideways (the left one by negative
// angles), about x forward (by negative angles). Legs swing forward by negative x.
void AddPoses(PoseRig& rig) {
    // Breathing, the arms a little away from the body.
    rig.SetPose("Idle", "Torso", Pose({}, {}, 0.5f, 0, {}, {0, 0.015f, 0}));
    rig.SetPose("Idle", "ArmL", Pose({0, 0, -8}, {0, 0, -3}, 0.5f));
    rig.SetPose("Idle", "ArmR", Pose({0, 0, 8}, {0, 0, 3}, 0.5f));
    rig.SetPose("Idle", "Head", Pose({}, {0, 6, 0}, 0.25f));

    // Walking: legs and arms swing against each other, the body bobs twice a stride.
    rig.SetPose("Walk", "LegL", Pose({}, {30, 0, 0}, 1.6f, 0));
    rig.SetPose("Walk", "LegR", Pose({}, {30, 0, 0}, 1.6f, 0.5f));
    rig.SetPose("Walk", "ArmL", Pose({0, 0, -6}, {-25, 0, 0}, 1.6f, 0.5f));
    rig.SetPose("Walk", "ArmR", Pose({0, 0, 6}, {-25, 0, 0}, 1.6f, 0));
    rig.SetPose("Walk", "Root", Pose({}, {}, 3.2f, 0.25f, {0, 0.04f, 0}, {0, 0.04f, 0}));

    // Hanging from the rope: arms up to it, legs dangling and swaying.
    rig.SetPose("Hang", "ArmL", Pose({0, 0, -150}, {0, 0, -5}, 0.7f));
    rig.SetPose("Hang", "ArmR", Pose({0, 0, 150}, {0, 0, 5}, 0.7f));
    rig.SetPose("Hang", "LegL", Pose({-10, 0, -4}, {12, 0, 0}, 0.8f, 0));
    rig.SetPose("Hang", "LegR", Pose({-10, 0, 4}, {12, 0, 0}, 0.8f, 0.5f));
    rig.SetPose("Hang", "Root", Pose({}, {0, 0, 4}, 0.4f));
    // In the air the second layer pulls the arms straight up and kicks the legs.
    rig.SetPose("ArmsUp", "ArmL", Pose({0, 0, -178}), 1);
    rig.SetPose("ArmsUp", "ArmR", Pose({0, 0, 178}), 1);
    rig.SetPose("ArmsUp", "LegL", Pose({-35, 0, 0}, {25, 0, 0}, 1.4f, 0), 1);
    rig.SetPose("ArmsUp", "LegR", Pose({-35, 0, 0}, {25, 0, 0}, 1.4f, 0.5f), 1);

    // Dancing: arms wave over the head in turn, the hips sway, the body hops.
    rig.SetPose("Dance", "ArmL", Pose({0, 0, -125}, {0, 0, -45}, 1.2f, 0));
    rig.SetPose("Dance", "ArmR", Pose({0, 0, 125}, {0, 0, 45}, 1.2f, 0.5f));
    rig.SetPose("Dance", "Hips", Pose({}, {0, 0, 10}, 1.2f));
    rig.SetPose("Dance", "Torso", Pose({}, {0, 15, -8}, 1.2f));
    rig.SetPose("Dance", "Head", Pose({}, {0, 0, 12}, 1.2f, 0.25f));
    rig.SetPose("Dance", "LegL", Pose({}, {-20, 0, 0}, 1.2f, 0));
    rig.SetPose("Dance", "LegR", Pose({}, {-20, 0, 0}, 1.2f, 0.5f));
    rig.SetPose("Dance", "Root", Pose({}, {}, 2.4f, 0.25f, {0, 0.1f, 0}, {0, 0.1f, 0}));

    // Sad: head hung, shoulders slumped forward, a slow sigh.
    rig.SetPose("SadIdle", "Head", Pose({28, 0, 0}, {4, 0, 0}, 0.3f));
    rig.SetPose("SadIdle", "Torso", Pose({14, 0, 0}, {3, 0, 0}, 0.3f));
    rig.SetPose("SadIdle", "ArmL", Pose({-12, 0, 3}));
    rig.SetPose("SadIdle", "ArmR", Pose({-12, 0, -3}));

    // Knocked backwards: the body tips over towards the camera, arms and legs thrown forward.
    rig.SetPose("FallingBackwards", "Root", Pose({-70, 0, 0}, {-6, 0, 0}, 2.0f, 0, {0, 0.4f, 0}));
    rig.SetPose("FallingBackwards", "ArmL", Pose({-100, 0, -40}, {-20, 0, 0}, 3.0f, 0));
    rig.SetPose("FallingBackwards", "ArmR", Pose({-100, 0, 40}, {-20, 0, 0}, 3.0f, 0.5f));
    rig.SetPose("FallingBackwards", "LegL", Pose({-50, 0, 0}, {15, 0, 0}, 3.0f, 0));
    rig.SetPose("FallingBackwards", "LegR", Pose({-50, 0, 0}, {15, 0, 0}, 3.0f, 0.5f));
    rig.SetPose("FallingBackwards", "Head", Pose({-20, 0, 0}));

    // Falling: arms flailing overhead, legs kicking, the body turning slowly.
    rig.SetPose("Falling", "ArmL", Pose({0, 0, -150}, {0, 0, -30}, 4.0f, 0));
    rig.SetPose("Falling", "ArmR", Pose({0, 0, 150}, {0, 0, 30}, 4.0f, 0.5f));
    rig.SetPose("Falling", "LegL", Pose({-20, 0, -10}, {30, 0, 0}, 4.0f, 0));
    rig.SetPose("Falling", "LegR", Pose({-20, 0, 10}, {30, 0, 0}, 4.0f, 0.5f));
    rig.SetPose("Falling", "Head", Pose({-25, 0, 0}));
    rig.SetPose("Falling", "Root", Pose({}, {0, 25, 0}, 0.5f));
}

}  // namespace

PoseRig& BuildFigure(SceneObject& model, PoseMachine& machine) {
    const LookMaterials& m = SharedLookMaterials();
    SceneObject& root = Joint(model, "Root", {});
    SceneObject& hips = Joint(root, "Hips", {0, 0.95f, 0});
    Part(hips, "Pelvis", MeshKind::Capsule, {0, 0.02f, 0}, {0.6f, 0.34f, 0.44f}, TROUSERS, m.matte);
    SceneObject& torso = Joint(hips, "Torso", {0, 0.05f, 0});
    Part(torso, "Body", MeshKind::Capsule, {0, 0.33f, 0}, {0.68f, 0.76f, 0.5f}, SHIRT, m.matte);
    // Unseen itself, it lays a soft shadow as wide as the figure on the ground under it.
    // The shadow lies on the ground under the figure, and only where there is ground.
    MeshRenderer& shadow =
        Part(root, "Shadow", MeshKind::Sphere, {0, 1, 0}, {1.1f, 0.01f, 1.1f}, {0, 0, 0, 0}, m.matte);
    shadow.SetBlobShadow(true, 0);
    shadow.Object().Attach<GroundShadow>();
    SceneObject& head = Joint(torso, "Head", {0, 0.78f, 0});
    Part(head, "Neck", MeshKind::Cylinder, {0, -0.04f, 0}, {0.16f, 0.14f, 0.16f}, SKIN, m.matte);
    Part(head, "Face", MeshKind::Sphere, {0, 0.25f, 0}, {0.56f, 0.56f, 0.56f}, SKIN, m.matte);
    for (float side : {-1.0f, 1.0f}) {
        Part(head, "Eye", MeshKind::Sphere, {side * 0.11f, 0.22f, 0.25f}, {0.08f, 0.12f, 0.05f}, EYES, m.gem);
        Part(head, "Cheek", MeshKind::Sphere, {side * 0.17f, 0.12f, 0.23f}, {0.09f, 0.05f, 0.03f},
             Rgba::Hex(0xff9aa2), m.matte);
    }
    SceneObject& helmets = Joint(head, "Helmets", {});
    for (int id = 0; id < HELMET_COUNT; ++id) BuildHelmet(helmets, id);

    for (float side : {-1.0f, 1.0f}) {
        SceneObject& arm = Joint(torso, side < 0 ? "ArmL" : "ArmR", {side * 0.4f, 0.6f, 0});
        Part(arm, "Sleeve", MeshKind::Sphere, {0, -0.02f, 0}, {0.24f, 0.24f, 0.24f}, SHIRT, m.matte);
        Part(arm, "Arm", MeshKind::Capsule, {0, -0.28f, 0}, {0.2f, 0.56f, 0.2f}, SKIN, m.matte);
        Part(arm, "Hand", MeshKind::Sphere, {0, -0.58f, 0}, {0.2f, 0.2f, 0.2f}, SKIN, m.matte);
        SceneObject& leg = Joint(hips, side < 0 ? "LegL" : "LegR", {side * 0.16f, 0, 0});
        Part(leg, "Leg", MeshKind::Capsule, {0, -0.44f, 0}, {0.27f, 0.84f, 0.27f}, TROUSERS, m.matte);
        Part(leg, "Shoe", MeshKind::Box, {0, -0.88f, 0.06f}, {0.24f, 0.14f, 0.36f}, SHOES, m.lacquer);
    }

    PoseRig& rig = model.Attach<PoseRig>();
    rig.SetMachine(&machine);
    for (SceneObject* joint : {&root, &hips, &torso, &head}) rig.AddJoint(joint->Name(), *joint);
    for (Transform* child : torso.GetTransform().Children())
        if (child->Object().Name() == "ArmL" || child->Object().Name() == "ArmR")
            rig.AddJoint(child->Object().Name(), child->Object());
    for (Transform* child : hips.GetTransform().Children())
        if (child->Object().Name() == "LegL" || child->Object().Name() == "LegR")
            rig.AddJoint(child->Object().Name(), child->Object());
    AddPoses(rig);
    ShowHelmet(model, 0);
    return rig;
}

SceneObject* FigureHelmets(SceneObject& model) {
    // Root / Hips / Torso / Head / Helmets.
    const char* path[] = {"Root", "Hips", "Torso", "Head", "Helmets"};
    SceneObject* at = &model;
    for (const char* name : path) {
        SceneObject* next = nullptr;
        for (Transform* child : at->GetTransform().Children())
            if (child->Object().Name() == name) next = &child->Object();
        if (next == nullptr) return nullptr;
        at = next;
    }
    return at;
}

void ShowHelmet(SceneObject& model, int id) {
    SceneObject* helmets = FigureHelmets(model);
    if (helmets == nullptr) return;
    int index = 0;
    for (Transform* child : helmets->GetTransform().Children()) child->Object().SetLive(index++ == id);
}
