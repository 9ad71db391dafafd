#pragma once
// A group of interface elements faded and switched together. Groups multiply down the tree:
// an element's alpha is its own times the alpha of every group on its object and above it; it
// is interactable only when every such group is, and takes touches only when every such group
// blocks them (a group that lets touches through passes its whole subtree over).

#include "platform/scene/component.h"

class SceneObject;

class CanvasGroup : public Component {
  public:
    /// 0 (invisible) .. 1; values outside are clamped.
    float Alpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value < 0 ? 0 : (value > 1 ? 1 : value); }
    /// Whether buttons, toggles, sliders and pagers under it respond.
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    /// Whether the elements under it can be hit by a touch at all.
    bool BlocksTouches() const { return blocksTouches; }
    void SetBlocksTouches(bool value) { blocksTouches = value; }

    /// What the groups on object and its ancestors add up to. Disabled groups count as absent.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksTouches = true;
    };
    static Effect On(const SceneObject& object);

  private:
    float alpha = 1;
    bool interactable = true;
    bool blocksTouches = true;
};
