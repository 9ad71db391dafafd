#pragma once
// Which kind of device or tool the game runs on, asked of the platform at each call, and the
// classification of the view's aspect ratio.

#include "game/util/aspect_ratio.h"

class PlatformUtils {
  public:
    PlatformUtils() = delete;

    static bool isAndroid();
    /// The iOS player.
    static bool isApple();
    /// The Windows player, or the authoring tool on Windows.
    static bool isWindows();
    /// The macOS player, or the authoring tool on macOS.
    static bool isMac();
    /// A Linux desktop build.
    static bool isLinux();
    /// The authoring tool on Windows or on macOS.
    static bool IsEditorPlatform();
    /// Windows, macOS or a Linux desktop: a mouse and a keyboard instead of touches.
    static bool isDesktopPlatform();

    /// The named ratio whose height / width lies within 0.01 of the view's (checked in a
    /// fixed order); RATIO_2_2 when none does, also before ScreenUtils captured a view.
    static AspectRatio GetAspectRatio();
};
