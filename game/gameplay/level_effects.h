#pragma once
// Small effects around the camera: speed lines while the character flies, course texts that fade
// in as the camera nears them, the full-screen fail panel, the slow-motion switch and the switch
// that makes a camera render a depth texture.

#include <vector>

#include "game/core/scene_singleton.h"
#include "platform/effects/particle_effect.h"
#include "platform/event/event.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_object.h"

class CanvasGroup;
class Text;

/// Plays its object's particle effect while the character is in the air.
class SpeedLinesShower : public Component {
  public:
    /// Looks up the particle effect on its object.
    void OnCreate() override;

    /// Subscribes EnableLines to onLeavingGround and DisableLines to onGrounded, each after
    /// removing a previous subscription of itself, so it is never registered twice. The ground
    /// checker's events are passed here (GroundChecker.OnGrounded, GroundChecker.OnLeavingGround).
    template <class Owner>
    void Follow(Event<Owner>& onGrounded, Event<Owner>& onLeavingGround) {
        onLeavingGround.Remove(this, &SpeedLinesShower::EnableLines);
        onLeavingGround.Add(this, &SpeedLinesShower::EnableLines);
        onGrounded.Remove(this, &SpeedLinesShower::DisableLines);
        onGrounded.Add(this, &SpeedLinesShower::DisableLines);
    }

    void EnableLines();
    void DisableLines();

  private:
    Ref<ParticleEffect> lines;
};

/// How much of a thing near the main camera shows: 1 from far units in front of the camera
/// (along its view) on, falling to 0 at near units and closer (behind the camera too); 1 without
/// a main camera.
float NearCameraShare(Vec3 position, float near, float far);

/// Fades every mesh of its object and its children out as the main camera comes close, so the
/// camera never flies through a label, a key or a spring: their authored alphas (read at the
/// first frame) times NearCameraShare, every frame.
class NearCameraFade : public Component {
  public:
    /// Units in front of the camera where the fade begins / where nothing shows (authored).
    float FadeFrom = 9;
    float FadeTo = 3;

    void OnFrame() override;

  private:
    struct Part {
        Ref<MeshRenderer> renderer;
        float alpha;
    };
    std::vector<Part> parts;
    bool read = false;
};

/// A course text: invisible until the main camera comes within ActivationOffset units along z,
/// then fades in over FadeDuration and stays; it fades out again as the camera comes within
/// FadeOutFrom units in front of it, and shows nothing from FadeOutTo units on.
class TextShower : public Component {
  public:
    static constexpr float ActivationOffset = 180;
    static constexpr float FadeDuration = 1;
    static constexpr float FadeOutFrom = 8;
    static constexpr float FadeOutTo = 3;
    /// A text wider than the screen at its depth is never drawn cut: it has faded out by the
    /// depth where it would fill SCREEN_MARGIN of the screen's width, over FIT_FADE of that depth.
    static constexpr float SCREEN_MARGIN = 0.94f;
    static constexpr float FIT_FADE = 0.35f;

    /// Sets the text's alpha to 0.
    void OnCreate() override;
    /// In range: fades the alpha from where it is to 1; near the camera: fades it out.
    void OnFrame() override;

  private:
    void Apply();
    /// 1 while the text fits the screen at its depth, down to 0 where it would overflow it.
    float ScreenShare(const Text& text) const;
    bool fading = false;
    float shown = 0;  // the fade in, 0..1
};

/// The full-screen panel shown when a level is lost.
class FailPanel : public SceneSingleton<FailPanel> {
  public:
    /// The panel's background image (authored).
    Ref<SceneObject> bg;

    /// Finds the panel's canvas group on its object.
    void OnCreate() override;
    /// Developer key M (developer mode only): fades the panel in and loses the level.
    void OnFrame() override;

    /// Fades the canvas group's alpha to 1 over 0.3 s.
    void Animate();

    static constexpr float FADE_IN = 0.3f;

  private:
    Ref<CanvasGroup> group;
};

/// The slow-motion switch, meant for a developer toggle.
class SlowmoToggler : public Component {
  public:
    /// Time scale 0.25 when slowmo, else 1.
    static void Slowmo(bool slowmo);
};

/// Placed on a camera: adds the depth flag to the camera's depth-texture mode at creation.
class FixMobileDepth : public Component {
  public:
    void OnCreate() override;
};
