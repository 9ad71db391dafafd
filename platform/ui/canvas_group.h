#pragma once
// A group of interface elements faded and switched together: its alpha multiplies the alpha of
// everything under its object. Drawing and touch filtering come with the interface renderer.

#include "platform/scene/component.h"

class CanvasGroup : public Component {
  public:
    /// 0 (invisible) .. 1; values outside are clamped.
    float Alpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value < 0 ? 0 : (value > 1 ? 1 : value); }
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    bool BlocksRaycasts() const { return blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts = value; }

  private:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
