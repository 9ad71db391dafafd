#pragma once
// The finish of a level: a row of multiplier boxes labelled with their factors (X 1.1, X 1.2,
// ...). The first box the character touches stops it; a moment later the gems of the level are
// multiplied by that box's factor and the level is won.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/scene_singleton.h"
#include "platform/effects/particle_effect.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/routine/routine.h"
#include "platform/ui/text.h"

/// The one instance (in the main scene) that turns the first box touch of a level into a win.
class FinishTrigger : public SceneSingleton<FinishTrigger> {
  public:
    static constexpr float WIN_DELAY = 1.5f;
    /// The wait after a glass wall was broken in the level.
    static constexpr float WIN_DELAY_AFTER_GLASS = 3.0f;

    /// True once a box has been touched in this level; false again at every level load.
    bool AlreadyTouched() const { return alreadyTouched; }
    void AlreadyTouched(bool value) { alreadyTouched = value; }
    /// The factor of the box touched first in this level; 0 until one is touched.
    float TouchedBonus() const { return touchedBonus; }

    /// Registers the instance and re-arms the finish at every level load.
    void OnCreate() override;
    void OnDestroy() override;

    /// Called by a box with its factor. The first call of a level plays the pickup sound, stops
    /// the character and, after WIN_DELAY (WIN_DELAY_AFTER_GLASS after a broken glass wall)
    /// seconds of game time, multiplies GMgr.CollectedGems by bonus and wins the level if the
    /// game is still running. Later calls change nothing.
    void OnFinishMultiplierTouched(float bonus);

    /// bonus x gems in single precision, truncated toward zero to a 32-bit count; a product past
    /// the 32-bit range saturates at its end.
    static int32_t MultiplyGems(int64_t gems, float bonus);

  private:
    void OnLevelLoaded();
    Routine FinishRoutine(float delay, float bonus);

    bool alreadyTouched = false;
    float touchedBonus = 0;
};

/// One box of the finish row; its trigger volume reacts to the character.
class MultiplierBox : public Component {
  public:
    /// The box's factor.
    float Multiplier = 1;
    /// The box label.
    Ref<::Text> Text;
    Ref<MeshRenderer> meshRenderer;
    /// Played (one particle) when the character touches the box.
    Ref<ParticleEffect> hitPS;

    bool AlreadyTouched() const { return alreadyTouched; }
    void AlreadyTouched(bool value) { alreadyTouched = value; }

    /// The character's first touch: marks the box, emits one particle and hands the factor to
    /// FinishTrigger.
    void OnVolumeEnter(Collider& other) override;

    /// "X " and the factor in the general number format, at most seven significant digits.
    static std::string Label(float multiplier);

  private:
    bool alreadyTouched = false;
};

/// Numbers a row of boxes before its first frame: box i gets i x 0.1 + 1.1 and its label.
class MultiplierBoxSetter : public Component {
  public:
    std::vector<Ref<MultiplierBox>> Boxes;

    void OnReady() override;

    /// The factor of the box at index i of the row.
    static float FactorAt(int index);
};

/// Colours a row of boxes at creation: one of the three palettes of the configuration asset at
/// random, from its first colour at the first box towards its second, one step short at the
/// last box.
class FinishLine : public Component {
  public:
    /// How far past the row (along the course) the character may fly without touching a box
    /// before the level is lost: over or beside the boxes it would otherwise float on for ever,
    /// and the level would never end.
    static constexpr float MISSED_AFTER = 20;

    std::vector<Ref<MultiplierBox>> multiplierBoxes;
    /// The shader property the box colours are written to, shared by the class.
    static constexpr std::string_view BaseColor = MeshRenderer::BASE_COLOR;

    void OnCreate() override;
    /// Takes the row's end: the farthest of the line and its boxes along the course (the row
    /// stands still).
    void OnReady() override;
    /// Fails the running level once the character is MISSED_AFTER past the row's end with no box
    /// touched.
    void OnStep() override;

  private:
    float rowEnd = 0;
    bool missed = false;
};
