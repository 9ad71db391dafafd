/*
 * Checks that GameSettings takes the stored sound and vibration switches once, when it is
 * attached, and then lives by its own copies: a later change of the store does not reach it, and
 * its setters do not write back. The static SoundOn and VibrationOn answer for the registered
 * instance.
 */
#include "game/services/game_settings.h"

#include <gtest/gtest.h>

#include "game/data/storage.h"
#include "game/services/services_fixture.h"

namespace {

using GameSettingsTest = ServicesTest;

TEST_F(GameSettingsTest, BothSwitchesAreOnAfterAFreshInstall) {
    GameSettings& settings = ActiveScene().CreateObject("GameSettings").Attach<GameSettings>();
    EXPECT_TRUE(settings.SoundEnabled());
    EXPECT_TRUE(settings.VibrationEnabled());
}

TEST_F(GameSettingsTest, CopiesTheStoredSwitchesAtCreationOnly) {
    Storage::SoundEnabled.SetValue(false);
    Storage::VibrationEnabled.SetValue(false);
    GameSettings& settings = ActiveScene().CreateObject("GameSettings").Attach<GameSettings>();
    EXPECT_FALSE(settings.SoundEnabled());
    EXPECT_FALSE(settings.VibrationEnabled());
    // Nothing re-reads the store during the run.
    Storage::SoundEnabled.SetValue(true);
    EXPECT_FALSE(settings.SoundEnabled());
    EXPECT_FALSE(GameSettings::SoundOn());
}

TEST_F(GameSettingsTest, SettersChangeTheCopyButNotTheStore) {
    GameSettings& settings = ActiveScene().CreateObject("GameSettings").Attach<GameSettings>();
    settings.SetSoundEnabled(false);
    settings.SetVibrationEnabled(false);
    EXPECT_FALSE(GameSettings::SoundOn());
    EXPECT_FALSE(GameSettings::VibrationOn());
    // Asks for the key and not its value, because a missing key proves that the setters wrote
    // nothing at all.
    EXPECT_FALSE(PlayerStore::Get().Has("sound_enabled"));
    EXPECT_FALSE(PlayerStore::Get().Has("vibration_enabled"));
}

TEST_F(GameSettingsTest, ASecondInstanceRemovesItselfAndTheFirstStaysRegistered) {
    GameSettings& first = ActiveScene().CreateObject("A").Attach<GameSettings>();
    first.SetSoundEnabled(false);
    // B would start with sound on, the fresh-install value, so SoundOn staying false shows that
    // the first instance still answers.
    ActiveScene().CreateObject("B").Attach<GameSettings>();
    engine->RunFrames(1);
    EXPECT_EQ(GameSettings::Instance.Get(), &first);
    EXPECT_EQ(ActiveScene().Find("B"), nullptr);
    EXPECT_FALSE(GameSettings::SoundOn());
}

}  // namespace
