#pragma once
// The screen as the game sees it: its size in pixels (the window or headless driver reports
// it) and the display settings the game asks for (frame rate, vertical sync, screen sleep,
// quality level, a new resolution). The settings are requests that the window driver reads and
// applies; headless runs ignore them, except a resolution request, which a headless screen
// takes at once.

#include <functional>

class Screen {
  public:
    /// Pixels; portrait 1080 x 1920 until a driver reports otherwise.
    static int Width();
    static int Height();
    /// Called by the window or headless driver. Sizes below 1 are refused with a warning.
    static void SetSize(int width, int height);

    /// Frames per second asked for; kPlatformDefaultFrameRate (-1) leaves it to the platform.
    /// Values below 1 read as that default.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static constexpr int kPlatformDefaultFrameRate = -1;

    /// 0: no vertical sync; n: present on every n-th refresh. Clamped to 0..4 (with a warning).
    static int VSyncCount();
    static void SetVSyncCount(int count);

    /// Seconds of inactivity before the screen may sleep, or one of the two special values.
    static int SleepTimeout();
    static void SetSleepTimeout(int value);
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    /// Asks for a new resolution. The installed handler decides what it means (the desktop
    /// window renders at that size and never changes the display mode nor goes full screen);
    /// with no handler installed (headless) the screen takes the size at once. The new size
    /// shows in Width() and Height() once the driver has applied it. Sizes below 1 are refused
    /// with a warning.
    static void RequestResolution(int width, int height, bool fullScreen);
    using ResolutionHandler = std::function<void(int width, int height, bool fullScreen)>;
    /// The window driver's handler of resolution requests; an empty function removes it.
    static void SetResolutionHandler(ResolutionHandler handler);

    /// The quality level asked for (0: the first); negative levels are refused with a warning.
    /// applyExpensiveChanges says whether costly changes may happen at once.
    static int QualityLevel();
    static void SetQualityLevel(int level, bool applyExpensiveChanges);

    /// Back to the defaults above, no resolution handler (tests).
    static void ResetForTest();
};
