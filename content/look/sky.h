#pragma once
// The sky's clouds: soft white heaps far off to the sides and high up, carried with the camera
// so they always frame the course; and the secret level's own tinted heaps along its course.

class SceneObject;

/// Builds the clouds under camera (the main camera's object, or an object that moves with it).
void BuildClouds(SceneObject& camera);
/// The secret level's own sky: tinted heaps along both sides of a course of length units
/// (along +z from the start), under level.
void BuildSecretSky(SceneObject& level, float length);
