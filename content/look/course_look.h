#pragma once
// The looks of the course objects: functions that give a placed course object (already scaled
// to its size, its behaviour added by the course builders) the meshes, labels and effects it
// is seen by. Each builds under a child "Look" whose units are world units however the object
// is scaled, so a frame's posts stay one width on a wide gate. None adds a collider or a body:
// what a look returns for the behaviour to use (a fan's rotor, a pane's fragments) is named.

#include <string_view>
#include <vector>

#include "platform/core/vec.h"

class SceneObject;

/// The child "Look" of obj (made on first use) whose scale undoes obj's own, so that one unit
/// under it is one unit of the world; its size is obj's scale.
SceneObject& LookRoot(SceneObject& obj);

/// A balloon gate: a coloured frame round a tinted pane and its label in big block letters
/// ("X 2", "+ 5", "- 3"); the colour follows the label's sign (X green, + blue, - red).
void DressGate(SceneObject& gate, std::string_view label);

/// A spiked pole: a pole in red and white bands with rings of polished spikes along its whole
/// height.
void DressSpikedPole(SceneObject& pole);

/// A ground fan: a housing on the ground and air rising over it. Returns the rotor, the object
/// the fan's behaviour turns (its FanObject).
SceneObject& DressFan(SceneObject& fan);

/// What a jump pad's behaviour springs: the platform it throws up and the spring it stretches
/// along the spring's own z (which points up).
struct JumpPadLook {
    SceneObject* platform = nullptr;
    SceneObject* spring = nullptr;
    /// What the spring's z scale must gain for its top coil to meet the platform risen by the
    /// rise DressJumpPad was given.
    float springStretch = 0;
};
/// A jump pad: a base, a coiled spring and a bright plate that bounces idly on the platform,
/// which the pad throws up by platformRise world units.
JumpPadLook DressJumpPad(SceneObject& pad, float platformRise);

/// The pane of a glass wall and what it breaks into.
struct GlassLook {
    /// The whole pane (the wall's FullGlass), shown until it breaks.
    SceneObject* pane = nullptr;
    /// columns x rows shards tiling the pane, row by row from the top left, inactive until the
    /// pane breaks; the wall's behaviour gives each its body (its GlassFragments).
    std::vector<SceneObject*> fragments;
};
/// A glass wall of size (in world units; the wall's own scale is undone as for every look): a
/// white frame that stays, the pane, and its shards.
GlassLook DressGlassWall(SceneObject& wall, Vec3 size, int columns, int rows);

/// A gem: a faceted diamond with a sparkle twinkling round it.
void DressGem(SceneObject& gem);

/// The key: a golden key with a glint, built under the key's model (the part it spins and hides).
void DressKey(SceneObject& model);

/// A multiplier box of the finish: its label ("x1.5") in front in block letters, and the box's
/// own renderer made glossy (its colour is the finish palette's, set by the finish).
void DressMultiplierBox(SceneObject& box, std::string_view label);

/// A prize room: a floor, low walls open towards the coming character and a bobbing sign with
/// its multiplier ("x3").
void DressPrizeRoom(SceneObject& room, int multiplier);

/// A death zone below the course: a deep violet sea under heaps of cloud along its top face,
/// spreading well past its sides, so the void the character must not fall into is plain.
void DressDeathZone(SceneObject& zone);

/// A solid block of the course: an earthen underside, so the block reads as an island floating
/// in the sky (the block's own renderer is its top, in its authored colour).
void DressBlock(SceneObject& block);
