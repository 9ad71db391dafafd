#pragma once
// Gives a balloon its colour before its first frame: a random one of the configuration's
// balloon colours for the cluster, one shared per level for the course's loose balloons.

#include "platform/render/mesh_renderer.h"
#include "platform/scene/component.h"

class BalloonMaterialRandomizer : public Component {
  public:
    /// True for balloons of the cluster (the controller sets it before the first frame).
    bool IsPlayerBalloon = false;

    /// Writes the chosen colour into the renderer's "_BaseColor". Without a renderer or
    /// without colours nothing changes.
    void OnReady() override;

    /// The index into n colours: uniformly random for a cluster balloon, the stored level
    /// counter modulo n otherwise (never negative). n must be above 0.
    static int ColorIndex(bool isPlayerBalloon, int levelTotal, int n);

  private:
    Ref<MeshRenderer> meshRenderer;
};
