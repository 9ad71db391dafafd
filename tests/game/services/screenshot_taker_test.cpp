// The developer screenshot key: F5 asks for "screenshot (WxH) n.png" with n counted in the store,
// never over a picture already in the folder, and only in developer mode.

#include <gtest/gtest.h>

#include <fstream>

#include "game/services/developer_tools.h"
#include "game/services/screenshot_taker.h"
#include "game/services/services_fixture.h"
#include "platform/device/screen.h"
#include "platform/device/screen_capture.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"

namespace {

class ScreenshotTakerTest : public ServicesTest {
  protected:
    ScreenshotTakerTest() {
        Screen::ResetForTest();
        input = std::make_unique<Input>(*engine);
        script = &input->UseSource<InputScript>();
        ScreenCapture::SetFolder(pictures.Path());
        ActiveScene().CreateObject("DeveloperTools").Attach<ScreenshotTaker>();
    }
    ~ScreenshotTakerTest() override {
        ScreenCapture::SetFolder(std::nullopt);
        DeveloperTools::DebugMode = false;
        input.reset();
    }
    std::vector<std::string> PressF5() {
        script->Tap(Key::F5);
        engine->RunFrames(2);
        return ScreenCapture::TakeRequests();
    }

    TempDir pictures;
    std::unique_ptr<Input> input;
    InputScript* script = nullptr;
};

TEST_F(ScreenshotTakerTest, F5CountsItsPicturesInTheStoreAndNeverWritesOverOne) {
    DeveloperTools::DebugMode = true;
    EXPECT_EQ(PressF5(), std::vector<std::string>{"screenshot (1080x1920) 1.png"});
    EXPECT_EQ(PlayerStore::Get().ReadInt(ScreenshotTaker::SCREENSHOT_ID_KEY), 1);

    // Saved data deleted: the count starts again, but pictures 1 and 2 are already there.
    PlayerStore::Get().EraseAll();
    std::ofstream(pictures / "screenshot (1080x1920) 1.png") << "png";
    std::ofstream(pictures / "screenshot (1080x1920) 2.png") << "png";
    EXPECT_EQ(PressF5(), std::vector<std::string>{"screenshot (1080x1920) 3.png"});
    EXPECT_EQ(PlayerStore::Get().ReadInt(ScreenshotTaker::SCREENSHOT_ID_KEY), 3);

    Screen::SetSize(800, 1422);
    EXPECT_EQ(PressF5(), std::vector<std::string>{"screenshot (800x1422) 4.png"});
}

TEST_F(ScreenshotTakerTest, OutsideDeveloperModeF5DoesNothing) {
    EXPECT_TRUE(PressF5().empty());
    EXPECT_FALSE(PlayerStore::Get().Has(ScreenshotTaker::SCREENSHOT_ID_KEY));
}

}  // namespace
