#pragma once
// The sky's clouds: soft white heaps far off to the sides and high up, carried with the camera
// so they always frame the course.

class SceneObject;

/// Builds the clouds under camera (the main camera's object).
void BuildClouds(SceneObject& camera);
