#pragma once
// The developer screenshot key: F5 saves a picture of the screen at its own size as
// "screenshot (<width>x<height>) <n>.png", n counting up in the player's store.

#include <string>

#include "platform/scene/component.h"

class ScreenshotTaker : public Component {
  public:
    /// Store key of the number of the last screenshot.
    static constexpr const char* SCREENSHOT_ID_KEY = "screenshot_id";

    /// "screenshot (1080x1920) 3.png" for a 1080 x 1920 screen and n = 3.
    static std::string FileName(int width, int height, int n);

    void OnFrame() override;
};
