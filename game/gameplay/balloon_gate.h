#pragma once
// Balloon gates: walls the character passes through, each multiplying, adding to or taking
// from its balloon cluster once.

#include <string>

#include "platform/scene/component.h"
#include "platform/ui/text.h"

class Collider;

enum class AddType { Multiply = 0, Add = 1, Subtract = 2 };

class BalloonMultiplier : public Component {
  public:
    BalloonMultiplier();

    /// The gate's number (2 unless authored).
    int Value = 0;
    /// Set on the first pass; a gate acts once.
    bool usedUp = false;
    ::AddType AddType = ::AddType::Multiply;
    /// The gate's label: the first text among the gate's children (looked up at creation when
    /// not given).
    Ref<Text> text;

    void OnCreate() override;
    /// The character (a collider whose object carries BalloonController) passing through.
    void OnVolumeEnter(Collider& other) override;

    /// "X 2", "+ 3", "- 5": the kind's prefix, then the value in decimal. An unknown kind has
    /// no prefix.
    static std::string Label(::AddType type, int value);
    /// Writes Label into text, looking text up first if it is none (authoring time; nothing
    /// changes it during play). Nothing without a text.
    void RefreshLabel();

  private:
    void FindText();
};
