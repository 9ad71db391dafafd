// The sound card going away and coming back, through a stand-in for SDL's calls: the dead output
// is closed, the mix waits, and the default output is opened again at the rate it now has.

#include "platform/audio/sdl_audio_device.h"

#include <gtest/gtest.h>

#include "platform/audio/internal/audio_mixer.h"
#include "platform/audio/audio_system.h"
#include "platform/device/debug_log.h"

namespace {

// A sound card that can be unplugged: opening fails while it is out.
class FakeCard : public SdlAudioDevice {
  public:
    bool plugged = true;
    int rate = 48000;
    uint32_t nextId = 1;
    uint32_t open = 0;  // the output open, 0 for none
    int opens = 0, closes = 0, lockDepth = 0;
    bool outputPaused = true;

  protected:
    bool StartSubsystem(std::string&) override { return true; }
    void StopSubsystem() override {}
    uint32_t OpenOutput(int& granted, std::string& why) override {
        ++opens;
        if (!plugged) {
            why = "no card";
            return 0;
        }
        granted = rate;
        outputPaused = true;
        return open = nextId++;
    }
    void CloseOutput(uint32_t id) override {
        EXPECT_EQ(id, open);
        ++closes;
        open = 0;
    }
    void PauseOutput(uint32_t id, bool paused) override {
        EXPECT_EQ(id, open);
        outputPaused = paused;
    }
    void LockOutput(uint32_t id, bool locked) override {
        EXPECT_EQ(id, open) << "locked a closed output";
        lockDepth += locked ? 1 : -1;
    }
};

TEST(SdlAudioDevice, AnUnpluggedCardIsOpenedAgainOnceItIsBack) {
    DebugLog::SetEchoToStderr(false);
    auto owned = std::make_unique<FakeCard>();
    FakeCard& card = *owned;
    AudioSystem& system = AudioSystem::Install(std::move(owned));
    ASSERT_EQ(card.open, 1u);
    EXPECT_FALSE(card.outputPaused);

    card.NoteOutputRemoved(7);  // another device: nothing happens
    EXPECT_FALSE(card.Lost());
    card.plugged = false;
    card.NoteOutputRemoved(1);
    EXPECT_TRUE(card.Lost());
    EXPECT_EQ(card.open, 0u) << "the dead output is closed";
    // The game goes on touching the mix while no output is there.
    system.StopAll();
    system.Advance(1.0f);
    EXPECT_EQ(card.opens, 1) << "waits before the first try";
    system.Advance(1.5f);
    EXPECT_EQ(card.opens, 2) << "tries again after two seconds";
    EXPECT_TRUE(card.Lost());

    // Plugged back in at another rate, paused as the window is: the mix follows both.
    card.plugged = true;
    card.rate = 44100;
    system.Device().SetPaused(true);
    card.NoteOutputAdded();
    system.Advance(0.01f);
    EXPECT_FALSE(card.Lost());
    EXPECT_EQ(card.open, 2u);
    EXPECT_EQ(system.SampleRate(), 44100);
    EXPECT_TRUE(card.outputPaused);
    system.StopAll();
    EXPECT_EQ(card.lockDepth, 0);
    EXPECT_EQ(card.closes, 1) << "only the dead output was closed";
    AudioSystem::Shutdown();
    DebugLog::SetEchoToStderr(true);
}

}  // namespace
