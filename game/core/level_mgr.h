#pragma once
// The level loader of the main scene: replaces the level on screen with the one the player's
// progress selects (Levels[LevelTotal mod count]) or with the secret level, shows the level's
// key only on every third level, raises the three load events and lets the new level settle at
// ten times the game speed behind the transition overlay.
//
// LoadLevelCr: overlay in, 0.3 s, end of frame, OnReplacingLevel (the character goes back to the
// start, so a volume of the new level where the last one left it is not set off), the old level
// destroyed and the new one made under the level parent, end of frame, the three load events,
// 2 s of game time at time scale 10, scale 1, end of frame, overlay out. With nothing to load it
// logs one line and leaves the screen alone. LoadNextLevel takes and clears SecretEnabled;
// LoadLevel leaves it.

#include <vector>

#include "game/core/scene_singleton.h"
#include "platform/event/event.h"
#include "platform/routine/routine.h"

class Template;

/// Base of the level's key (KeyCollectible derives from it): the loader looks for it among the
/// active objects of a new level and deactivates its object on levels without a key.
class LevelKey : public Component {};

class LevelMgr : public SceneSingleton<LevelMgr> {
  public:
    static constexpr float FADE_IN_WAIT = 0.3f;
    static constexpr float SETTLE_TIME_SCALE = 10;
    static constexpr float SETTLE_TIME = 2;
    static constexpr float NORMAL_TIME_SCALE = 1;

    /// The next LoadNextLevel loads the secret level (set by the secret level trigger).
    bool SecretEnabled = false;

  private:
    std::vector<const Template*> Levels;
    Ref<SceneObject> levelParent;

  public:
    /// The level instance on screen; none before the first load.
    Ref<SceneObject> CurrentLevel;
    const Template* SecretLevel = nullptr;
    /// The background of the ordinary levels (the secret level hides it while it exists).
    Ref<SceneObject> BGParent;

    /// Authoring: the ordinary levels in playing order (templates outlive the loader) and the
    /// object under whose transform a level is created (none: at the scene's root).
    void SetLevels(std::vector<const Template*> levels) { Levels = std::move(levels); }
    const std::vector<const Template*>& GetLevels() const { return Levels; }
    void SetLevelParent(Ref<SceneObject> parent) { levelParent = std::move(parent); }

    /// Starts the load routine for an ordinary level; SecretEnabled is left as it is.
    void LoadLevel();
    /// Starts the load routine for the secret level if SecretEnabled, else for an ordinary one,
    /// and clears SecretEnabled. The level counter is not changed.
    void LoadNextLevel();
    /// The load routine, run on the loader's object. With no template to load (Levels empty, or
    /// the secret level not authored) it logs one line and loads nothing.
    Routine LoadLevelCr(bool secret);

    /// Whether the key is shown on the level played at this counter: from the second level on,
    /// on every KEYS_LEVEL_FREQUENCY-th level the player sees (counter + 1).
    static bool ShowsKey(int levelTotal);

    /// Raised as a load replaces the level, before the last one goes and the next is made: what
    /// still stands where the last level ended has to get out of the way before the new level's
    /// volumes first see it (the load events come a frame later).
    static Event<LevelMgr> OnReplacingLevel;

  private:
    static const bool eventsReset;
};
