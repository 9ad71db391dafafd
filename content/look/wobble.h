#pragma once
// A springy idle motion for a dressed part: it squashes and stretches about its rest scale and
// bobs about its rest place, on game time (a jump pad's plate, a prize room's sign).

#include "platform/core/vec.h"
#include "platform/scene/component.h"

class LookWobble : public Component {
  public:
    /// Swings per second.
    float Rate = 1.5f;
    /// Stretch along y at the top of a swing, as a part of the rest scale (x and z give half of
    /// it back, so the volume looks kept).
    float Stretch = 0.12f;
    /// Units of bob along the parent's y.
    float Bob = 0.1f;

    void OnReady() override;
    void OnFrame() override;

  private:
    Vec3 restScale{1, 1, 1}, restPosition{};
    float clock = 0;
};
