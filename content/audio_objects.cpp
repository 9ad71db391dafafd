#include "content/audio_objects.h"

#include "game/services/audio_manager.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

AudioManager& BuildAudioManagerObject(Scene& scene, Transform* parent) {
    Scene::BuildScope scope(scene);
    SceneObject& root = scene.CreateObject("AudioManager", parent);
    // Added before the sources, so that its OnCreate runs first and can switch them off before
    // the music would start.
    AudioManager& manager = root.Attach<AudioManager>();

    AudioSource& music = scene.CreateObject("Music", &root.GetTransform()).Attach<AudioSource>();
    // Streamed: the loop is read a chunk at a time while it plays, never held whole.
    music.SetClip(Resources::LoadStreamedClip(AudioManager::MUSIC_CLIP_PATH));
    music.SetLoop(true);
    music.SetVolume(MUSIC_VOLUME);
    music.SetPlayWhenEnabled(true);

    AudioSource& fx = scene.CreateObject("FX", &root.GetTransform()).Attach<AudioSource>();

    manager.musicAudioSource = &music;
    manager.fxAudioSource = &fx;
    return manager;
}
