#pragma once
// Builders of the level kinds that change the balloon cluster: gates, groups of loose balloons
// and the loose balloons in them. Each adds its components and colliders to an object the
// caller has already placed (position, rotation and scale from the file).

class SceneObject;
struct LevelObject;

/// "gate": a see-through wall with a trigger volume across it and its label ("X 2") as a child.
void BuildGate(SceneObject& obj, const LevelObject& data);
/// "balloon_group": colours its loose balloons alike (ColorIndex).
void BuildBalloonGroup(SceneObject& obj, const LevelObject& data);
/// "balloon": a loose balloon swinging on obj, its pivot, where its string is tied.
void BuildBalloon(SceneObject& obj, const LevelObject& data);
