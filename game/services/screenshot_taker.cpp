#include "game/services/screenshot_taker.h"

#include <limits>

#include "game/services/developer_tools.h"
#include "platform/device/screen.h"
#include "platform/device/screen_capture.h"
#include "platform/store/player_store.h"

std::string ScreenshotTaker::FileName(int width, int height, int n) {
    return "screenshot (" + std::to_string(width) + "x" + std::to_string(height) + ") " + std::to_string(n) +
           ".png";
}

void ScreenshotTaker::OnFrame() {
    if (!DeveloperTools::Shortcut(Key::F5)) return;
    KeyValueStore& store = PlayerStore::Get();
    const int width = Screen::Width();
    const int height = Screen::Height();
    int n = store.ReadInt(SCREENSHOT_ID_KEY, 0);
    // The counter starts again after the saved data is deleted: a picture already in the folder
    // under the next number is kept, and the new one takes the first free number after it.
    do {
        n = n < std::numeric_limits<int>::max() ? n + 1 : 1;
    } while (ScreenCapture::Taken(FileName(width, height, n)) && n != std::numeric_limits<int>::max());
    store.WriteInt(SCREENSHOT_ID_KEY, n);
    ScreenCapture::Request(FileName(width, height, n));
}
