#pragma once
// A text element. It holds what to show; drawing comes with the user-interface renderer.

#include <string>

#include "platform/core/vec.h"
#include "platform/scene/component.h"

class Text : public Component {
  public:
    using Kinds = ComponentKinds<Text>;
    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    Rgba Color() const { return color; }
    void SetColor(Rgba value) { color = value; }
    /// Height of a line in canvas pixels.
    float FontSize() const { return fontSize; }
    void SetFontSize(float pixels);

  private:
    std::string text;
    Rgba color{0, 0, 0, 1};
    float fontSize = 36;
};
