// The settings dialog through its buttons: switches that take effect at once and persist across
// a restart, the hidden developer switch, the links, and its opener.

#include <gmock/gmock.h>

#include "content/audio_objects.h"
#include "game/screens/settings_dialog.h"
#include "game/services/audio_manager.h"
#include "game/services/startup_scripts.h"
#include "game/services/talvor_constants.h"
#include "platform/device/url.h"
#include "platform/store/sqlite_store.h"
#include "screens_fixture.h"
#include "support/temp_dir.h"

namespace {

SettingsDialog& OpenSettings(ScreensRun& run) {
    run.settings->OpenSettingsDialog();
    // The wait also matters to the taps that follow: Tap presses where a rect is at that moment,
    // so the rows have to be at rest before a switch is looked up and pressed.
    run.RunSeconds(1.5);  // the rows have flown in
    auto* dialog = dynamic_cast<SettingsDialog*>(run.mgr->currentDialog());
    EXPECT_NE(dialog, nullptr);
    return *dialog;
}

// Searches in two steps, the row first and the switch inside it, because Find goes depth first and
// stops at the first match. The row must exist, since the result is dereferenced.
SceneObject& SwitchOf(SettingsDialog& d, const char* row) {
    return *ScreensRun::Find(*ScreensRun::Find(d.Object(), row), "Switch");
}

// The game's music, as the main scene builds it.
AudioSource& Music(ScreensRun& run) {
    AudioSource& music = *BuildAudioManagerObject(run.engine.Scenes().Active()).musicAudioSource;
    // One frame passes before the source is handed out, so IsPlaying is read after the new manager
    // has been through a frame.
    run.engine.RunFrames(1);
    return music;
}

TEST(SettingsDialog, SwitchesTakeEffectAtOnceAndPersistAcrossARestart) {
    TempDir dir;
    {
        // The store is declared before the run, so at the end of the block the engine goes first
        // and the database closes after it, ready to be opened again below.
        ScopedPlayerStore store(SqliteStore::Open(dir / "player.db"));
        ScreensRun run;
        AudioSource& music = Music(run);
        EXPECT_TRUE(run.settings->SoundEnabled()) << "a fresh install has sound on";
        EXPECT_TRUE(music.IsPlaying());
        SettingsDialog& d = OpenSettings(run);
        EXPECT_FALSE(run.mgr->dialogBackground->background->TouchTarget()) << "no dimmed background";
        EXPECT_FLOAT_EQ(d.soundIcon->Color().a, 1);
        run.Tap(SwitchOf(d, "SoundRow"));
        EXPECT_FALSE(run.settings->SoundEnabled());
        EXPECT_FALSE(GameSettings::SoundOn());
        EXPECT_FALSE(music.IsPlaying()) << "the sound switch silences the music too";
        EXPECT_FLOAT_EQ(d.soundIcon->Color().a, SettingsDialog::ICON_INACTIVE.a);
        ASSERT_NE(d.soundSwitch.Get(), nullptr);
        EXPECT_EQ(d.soundSwitch->Color(), SettingsDialog::SWITCH_OFF) << "an off switch looks off";
        EXPECT_EQ(d.vibrationSwitch->Color(), SettingsDialog::SWITCH_ON);
        ASSERT_NE(d.soundIcon->GetSprite(), nullptr);
        EXPECT_EQ(d.soundIcon->GetSprite()->name, "sound_off");
        // Two taps cancel out, on to off to on. After the restart vibration must therefore read on
        // while sound reads off, which shows that the two values are kept apart.
        run.Tap(SwitchOf(d, "VibrationRow"));
        run.Tap(SwitchOf(d, "VibrationRow"));
        EXPECT_TRUE(run.settings->VibrationEnabled());
        d.CloseClicked();
        // Closing takes time; the manager is asked for its current dialog once half a second has
        // passed.
        run.RunSeconds(0.5);
        EXPECT_EQ(run.mgr->currentDialog(), nullptr);
        // Reopened in the same run: the icon shows the switch.
        EXPECT_FLOAT_EQ(OpenSettings(run).soundIcon->Color().a, SettingsDialog::ICON_INACTIVE.a);
    }
    ScopedPlayerStore store(SqliteStore::Open(dir / "player.db"));
    ScreensRun restarted;
    AudioSource& music = Music(restarted);
    EXPECT_FALSE(restarted.settings->SoundEnabled());
    EXPECT_TRUE(restarted.settings->VibrationEnabled());
    // Half a second gives music that starts late a chance to show itself before the check.
    restarted.RunSeconds(0.5);
    EXPECT_FALSE(music.IsPlaying()) << "the music stays silent after a restart";
    SettingsDialog& d = OpenSettings(restarted);
    EXPECT_FLOAT_EQ(d.soundIcon->Color().a, SettingsDialog::ICON_INACTIVE.a);
    EXPECT_FLOAT_EQ(d.vibrationIcon->Color().a, 1);
    restarted.Tap(SwitchOf(d, "SoundRow"));
    EXPECT_TRUE(music.IsPlaying()) << "and plays again once the switch is back on";
}

TEST(SettingsDialog, TheRowsRiseTogetherAndPopInOneAfterTheOther) {
    ScopedPlayerStore store;
    ScreensRun run;
    // Opened without OpenSettings, whose 1.5 s wait would run past the animation under test.
    run.settings->OpenSettingsDialog();
    auto* d = dynamic_cast<SettingsDialog*>(run.mgr->currentDialog());
    ASSERT_NE(d, nullptr);
    ASSERT_GE(d->objectsToScale.size(), 2u);
    auto* first = dynamic_cast<RectTransform*>(&d->objectsToScale[0]->GetTransform());
    // No frame has run since the opening, so the row still stands ROWS_RISE below its place;
    // adding that distance gives the height it should end at.
    const float restY = first->AnchoredPosition().y + SettingsDialog::ROWS_RISE;
    // 0.25 s lies before the 0.3 s mark at which the second row pops and the rise begins, so the
    // first row has grown but not moved.
    run.RunSeconds(0.25);
    EXPECT_GT(first->LocalScale().x, 0.5f) << "the first row pops at once";
    EXPECT_EQ(d->objectsToScale[1]->GetTransform().LocalScale().x, 0) << "the second 0.3 s later";
    EXPECT_NEAR(first->AnchoredPosition().y, restY - SettingsDialog::ROWS_RISE, 1)
        << "rising starts at 0.3 s";
    run.RunSeconds(2);
    EXPECT_NEAR(first->AnchoredPosition().y, restY, 0.5f);
    EXPECT_FLOAT_EQ(d->objectsToScale.back()->GetTransform().LocalScale().x, 1);
}

TEST(SettingsDialog, FiveQuickTapsOnTheTitleFlipTheStoredDeveloperSwitchAndSaySo) {
    ScopedPlayerStore store;
    ScreensRun run;
    SettingsDialog& d = OpenSettings(run);
    SceneObject& title = *ScreensRun::Find(d.Object(), "TitleRow");
    const auto taps = [&](int n) {
        // Tap itself waits 0.25 s before pressing, so DEVELOPER_TAP_GAP has to stay longer than
        // that, plus a few frames, for these taps to count as quick.
        for (int i = 0; i < n; ++i) run.Tap(title);
    };
    ScopedLogCapture log;
    taps(DEVELOPER_TAPS - 1);
    run.RunSeconds(DEVELOPER_TAP_GAP + 0.1);
    taps(1);
    // Has asks whether the key exists at all, so even a stored 0 would fail here.
    EXPECT_FALSE(store.Store().Has(ResolutionScript::DeveloperModeForcedByUserKey))
        << "four taps, a pause and one more are no five quick taps";
    // The single tap after the pause already counts as the first of a new series: 1 + 4 = 5 flips
    // the switch.
    taps(DEVELOPER_TAPS - 1);
    EXPECT_EQ(store.Store().ReadInt(ResolutionScript::DeveloperModeForcedByUserKey), 1);
    EXPECT_EQ(run.messageText->GetText(), "DeveloperModeForced set to 1");
    EXPECT_TRUE(DebugLog::Enabled());
    // The count starts afresh after a flip, so switching back takes the full five taps.
    taps(DEVELOPER_TAPS);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store.Store().ReadInt(ResolutionScript::DeveloperModeForcedByUserKey, -1), 0);
    EXPECT_EQ(run.messageText->GetText(), "DeveloperModeForced set to 0");
    EXPECT_FALSE(DebugLog::Enabled());
    EXPECT_THAT(log.Lines(), testing::Contains(testing::HasSubstr("DeveloperModeForced set to 1")));
    // The log switch is shared by the whole process and the second flip turned it off; it is put
    // back for the tests that follow.
    DebugLog::SetEnabled(true);
}

TEST(SettingsDialog, EachLinkOpensItsPageThroughTheUrlOpener) {
    ScopedPlayerStore store;
    TalvorConstants::Configure({.website = "https://www.example.org/",
                                .privacyPolicy = "https://www.example.org/privacy",
                                .termsOfService = "https://www.example.org/terms",
                                .socialPage = "https://social.example.org/upfloat",
                                .photoPage = "https://photos.example.org/upfloat"});
    std::vector<std::string> opened;
    // Collects the addresses in place of opening them; returning true reports success to the
    // caller.
    Url::SetOpenerForTest([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ScreensRun run;
    SettingsDialog& d = OpenSettings(run);
    for (Transform* link : ScreensRun::Find(d.Object(), "Links")->GetTransform().Children())
        run.Tap(link->Object());
    // The opener holds a reference to the local list, so it must be removed before the list goes
    // out of scope.
    Url::SetOpenerForTest({});
    // The order is that of the children under Links. The terms address is configured but must not
    // turn up, and the last entry is the website address followed by "download".
    EXPECT_THAT(opened, testing::ElementsAre(
                            "https://www.example.org/privacy", "https://social.example.org/upfloat",
                            "https://photos.example.org/upfloat", "https://www.example.org/download"));
}

}  // namespace
