#pragma once
// What the player is shown as the course changes the cluster: a gate flashes and its effect
// rises from the cluster ("+10", "×3", "-5"); balloons lost to a pole or a fan show the loss in
// red where they popped ("-4"). The texts are the menu pool's floating texts.

#include <string>
#include <string_view>

#include "game/core/scene_singleton.h"
#include "platform/core/vec.h"

class BalloonController;
class BalloonMultiplier;

/// One per game, in the main scene: gathers the balloons popped close together in time into
/// one text.
class CourseFeedback : public SceneSingleton<CourseFeedback> {
  public:
    /// Pops within this many seconds of the first of a run are shown as one text.
    static constexpr float LOSS_GATHER_SECONDS = 0.3f;
    /// How long a passed gate's flash takes to fade.
    static constexpr float GATE_FLASH_SECONDS = 0.35f;
    /// How far towards white a passed gate's parts flash.
    static constexpr float GATE_FLASH_SHARE = 0.7f;
    static constexpr Rgba GAIN_COLOR{0.45f, 1.0f, 0.5f, 1};
    static constexpr Rgba ADD_COLOR{0.55f, 0.85f, 1.0f, 1};
    static constexpr Rgba LOSS_COLOR{1.0f, 0.25f, 0.25f, 1};

    /// A floating text at the screen point of world (the main camera's projection); nothing
    /// without a menu pool or a camera.
    static void ShowText(Vec3 world, std::string_view text, Rgba color);
    /// A gate was passed with this change of the cluster (balloons added, or dropped when
    /// negative): its parts flash and its effect rises from the cluster. Nothing rises when the
    /// count did not change.
    static void GatePassed(BalloonMultiplier& gate, const BalloonController& balloons, int change);
    /// A balloon popped (or was taken to be popped) at world: gathered with the pops that follow
    /// within LOSS_GATHER_SECONDS into one "-n" at their mean position. Without an instance each
    /// pop shows on its own.
    static void CountLoss(Vec3 world);
    /// The effect of a gate as shown: the balloons it added ("+10", a multiplying gate too) or
    /// actually dropped ("-5").
    static std::string GateText(const BalloonMultiplier& gate, int change);

    void OnFrame() override;

  private:
    void ShowPendingLoss();

    int pendingLoss = 0;
    Vec3 pendingSum{};
    float pendingAge = 0;
};
