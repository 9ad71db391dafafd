#pragma once
// The sound manager's object as the main scene holds it: the manager with a music child that
// loops the generated music and an effects child.

class Scene;
class Transform;
class AudioManager;

/// Authored volume of the music loop under the effects.
inline constexpr float MUSIC_VOLUME = 0.45f;

/// Builds "AudioManager" with children "Music" and "FX" (each an AudioSource) under parent (the
/// scene root when null) and returns the manager. The object is built in one build scope, so the
/// manager wakes with both sources assigned.
AudioManager& BuildAudioManagerObject(Scene& scene, Transform* parent = nullptr);
