#pragma once
// The screen as the game sees it: its size in pixels (the window or headless driver reports
// it) and the display settings the game asks for (frame rate, vertical sync, screen sleep).
// The settings are requests that the window driver reads and applies; headless runs ignore
// them.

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

    /// Back to the defaults above (tests).
    static void ResetForTest();
};
