/*
 * Holds the screen's size and display settings in one state object that the setters change and the
 * getters read back. Nothing here touches a window: whoever applies the settings has to read them,
 * and only a resolution request is passed on through a callback. Values out of range are treated
 * differently: sizes, sleep timeouts and quality levels keep the old value, the vertical sync
 * count is clamped, and a low frame rate becomes the default.
 */
#include "platform/device/screen.h"

#include <string>

#include "platform/device/debug_log.h"

namespace {
struct ScreenState {
    int width = 1080;
    int height = 1920;
    int targetFrameRate = Screen::kPlatformDefaultFrameRate;
    int vSyncCount = 1;
    int sleepTimeout = Screen::kSystemSetting;
    int qualityLevel = 0;
    Screen::ResolutionHandler resolutionHandler;
};
ScreenState& State() {
    static ScreenState state;
    return state;
}
}  // namespace

int Screen::Width() {
    return State().width;
}
int Screen::Height() {
    return State().height;
}

void Screen::SetSize(int width, int height) {
    // Both sides are checked before either is stored, so a refused size such as 0x1920 leaves the
    // old width and height together.
    if (width < 1 || height < 1) {
        DebugLog::Warning("Screen: ignored size " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    State().width = width;
    State().height = height;
}

int Screen::TargetFrameRate() {
    return State().targetFrameRate;
}
void Screen::SetTargetFrameRate(int framesPerSecond) {
    // No warning here: 0 and -5 both quietly store -1.
    State().targetFrameRate = framesPerSecond < 1 ? kPlatformDefaultFrameRate : framesPerSecond;
}

int Screen::VSyncCount() {
    return State().vSyncCount;
}
void Screen::SetVSyncCount(int count) {
    if (count < 0 || count > 4) {
        DebugLog::Warning("Screen: vertical sync count " + std::to_string(count) + " clamped to 0..4");
        // -3 becomes 0 and 9 becomes 4. The warning is built first so that it shows the value as
        // it was passed.
        count = count < 0 ? 0 : 4;
    }
    State().vSyncCount = count;
}

int Screen::SleepTimeout() {
    return State().sleepTimeout;
}
void Screen::SetSleepTimeout(int value) {
    // kSystemSetting (-2) is the lowest value accepted, so it and kNeverSleep (-1) pass while -3
    // is refused.
    if (value < kSystemSetting) {
        DebugLog::Warning("Screen: sleep timeout " + std::to_string(value) + " ignored");
        return;
    }
    State().sleepTimeout = value;
}

void Screen::RequestResolution(int width, int height, bool fullScreen) {
    if (width < 1 || height < 1) {
        DebugLog::Warning("Screen: refused the resolution " + std::to_string(width) + "x" +
                          std::to_string(height));
        return;
    }
    // Copied: the handler may replace itself.
    if (ResolutionHandler handler = State().resolutionHandler) {
        // The size is not stored on this path: Width and Height keep their old values until
        // SetSize is called.
        handler(width, height, fullScreen);
        return;
    }
    SetSize(width, height);
}

void Screen::SetResolutionHandler(ResolutionHandler handler) {
    State().resolutionHandler = std::move(handler);
}

int Screen::QualityLevel() {
    return State().qualityLevel;
}

void Screen::SetQualityLevel(int level, bool applyExpensiveChanges) {
    (void)applyExpensiveChanges;  // one level of quality so far: nothing costly to put off
    if (level < 0) {
        DebugLog::Warning("Screen: quality level " + std::to_string(level) + " ignored");
        return;
    }
    State().qualityLevel = level;
}

void Screen::ResetForTest() {
    // The fresh state has an empty resolution handler too, so later requests set the size directly
    // until a handler is installed again.
    State() = ScreenState{};
}
