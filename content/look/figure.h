#pragma once
// The character as seen: a small figure of primitives (legs, body, arms, head with eyes) with
// one helmet per skin id, whose joints a PoseRig moves through the character's poses.
//
// Joints: "Root" (the whole figure, pivoting at the feet), "Hips", "Torso", "Head", "ArmL",
// "ArmR", "LegL", "LegR". Poses are given for the base-layer states "Idle", "Walk", "Hang",
// "Dance", "SadIdle", "FallingBackwards" and "Falling", and for the state "ArmsUp" of the
// layer "Air" (the arms and legs reach further while in the air); states the machine does not
// have are never entered, so their poses are harmless.

#include "game/data/skin.h"

class PoseMachine;
class PoseRig;
class SceneObject;

/// Number of helmets, one per skin id 0 .. HELMET_COUNT - 1.
inline constexpr int HELMET_COUNT = Skin::ITEM_COUNT;

/// Builds the figure under model (the object that carries the pose machine, whose transform the
/// course may move and drop), two units tall with its feet at model's origin, facing +z, and a
/// PoseRig on model following machine. Helmet 0 shows. Returns the rig.
PoseRig& BuildFigure(SceneObject& model, PoseMachine& machine);

/// The object holding the helmets of a figure built under model ("Helmets"; its children are one
/// helmet per skin id, in id order), or null when model has no figure.
SceneObject* FigureHelmets(SceneObject& model);

/// Shows helmet id and hides the others; an id out of range shows none. No figure: nothing.
void ShowHelmet(SceneObject& model, int id);
