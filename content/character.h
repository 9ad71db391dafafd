#pragma once
// The character with its balloon cluster, built in code: the body and its sensors, the model's
// animation, the balloon waypoint, the main balloon with its rope, and the balloon template.

class Scene;
class SceneObject;
class Template;

/// The template of one cluster balloon ("Balloon"): the balloon, its body and collider, its
/// renderer and colour, the knot and the string. Lives for the whole program.
const Template& BalloonTemplate();

/// Builds the character ("Player") and everything its cluster needs into scene; returns the
/// character's object.
SceneObject& BuildCharacter(Scene& scene);
