// upfloat_monkey: the game played headless by random hands. Taps at random points and on the
// buttons a finger could reach, drags, keys and focus changes go through the session's own Input
// (the one the window feeds), across every screen the taps open. Every frame it checks what must
// always hold:
//
//   the balance (both currencies) is never negative; the keys are within 0..3; at most one
//   dialog is shown at a time; the input is never left locked (the controls' lock, a dialog that
//   never becomes interactable, the dim backdrop still taking touches with no dialog shown)
//
// and at the end the store, closed and opened again, holds what the game held, and a second run
// on it keeps the same rules. One line sums it up; the exit status is 0 only when nothing broke.
//
//   upfloat_monkey [--seed S] [--frames N] [--long] [--data-dir DIR]

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "content/level_schema.h"
#include "game/core/g_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/controls.h"
#include "game/ui/base_dialog.h"
#include "game/ui/buttons.h"
#include "game/ui/dialog_mgr.h"
#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace fs = std::filesystem;

namespace {

// A dialog shown this long (real seconds) and still not taking taps has locked the player out;
// so has the backdrop taking touches this long after the last dialog closed.
constexpr double LOCK_AFTER = 5;

constexpr Key KEYS[] = {Key::Back, Key::Back, Key::Back, Key::Enter, Key::Space, Key::A,
                        Key::Q,    Key::W,    Key::Y,    Key::C,     Key::T,     Key::M};

// What the store holds of the game, by key, as text.
std::map<std::string, std::string> Saved() {
    std::map<std::string, std::string> s;
    s["currency_main"] = std::to_string(Storage::CurrencyMain());
    s["gems"] = std::to_string(Storage::CurrencySecond());
    s["keys"] = std::to_string(Storage::Keys());
    s["level_total"] = std::to_string(Storage::LevelTotal.Value());
    s["level_attempts"] = std::to_string(Storage::LevelAttempts.Value());
    s["sound_enabled"] = std::to_string(Storage::SoundEnabled.Value());
    s["vibration_enabled"] = std::to_string(Storage::VibrationEnabled.Value());
    s["skin_selected"] = std::to_string(Storage::SkinHelmet.Selected());
    for (int id = 0; id < Skin::ITEM_COUNT; ++id)
        s["skin_unlocked" + std::to_string(id)] = std::to_string(Storage::SkinHelmet.Unlocked.Value(id));
    return s;
}

const RectTransform* RectOf(const SceneObject& o) {
    return dynamic_cast<const RectTransform*>(&o.GetTransform());
}

// The centre of o's rect when a finger there would touch o (nothing covers it).
std::optional<Vec2> TapPoint(const SceneObject& o) {
    const UiSystem* ui = UiSystem::Current();
    const RectTransform* rect = RectOf(o);
    if (ui == nullptr || rect == nullptr || !o.LiveInTree()) return std::nullopt;
    const UiRect r = rect->ScreenRect();
    if (r.size.x <= 0 || r.size.y <= 0) return std::nullopt;
    const Graphic* hit = ui->HitTest(r.Center());
    if (hit == nullptr || !hit->Object().GetTransform().IsChildOf(o.GetTransform())) return std::nullopt;
    return r.Center();
}

struct Tally {
    long long frames = 0, taps = 0, buttonTaps = 0, drags = 0, keys = 0, focus = 0;
    int begun = 0, won = 0, failed = 0;
    std::set<std::string> screens;
    std::vector<std::string> breaks;
    long long breakCount = 0;
};

class Monkey {
  public:
    Monkey(GameSession& session, uint64_t seed, Tally& tally) : session(session), random(seed), tally(tally) {
        script = &session.GetInput().UseSource<InputScript>();
        begin = GMgr::OnLevelBegin.Add([this] { ++this->tally.begun; });
        win = GMgr::OnLevelWin.Add([this] { ++this->tally.won; });
        fail = GMgr::OnLevelFail.Add([this] { ++this->tally.failed; });
    }
    ~Monkey() {
        GMgr::OnLevelBegin.Remove(begin);
        GMgr::OnLevelWin.Remove(win);
        GMgr::OnLevelFail.Remove(fail);
    }
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    void Run(long long frames, const char* phase) {
        for (long long f = 0; f < frames; ++f) {
            if (script->Finished()) Act();
            session.RunHeadlessFrame();
            ++tally.frames;
            Check(phase);
        }
        // The hand lets go before the game ends.
        script->Release();
        session.RunHeadlessFrame();
    }

  private:
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    Vec2 AnyPoint() {
        return {Uniform(0, static_cast<float>(Screen::Width())),
                Uniform(0, static_cast<float>(Screen::Height()))};
    }

    void Act() {
        const int roll = Below(100);
        if (roll < 35) {
            TapAButton();
        } else if (roll < 50) {
            const Vec2 p = AnyPoint();
            script->Press(p.x, p.y).WaitFrames(1 + Below(4)).Release();
            ++tally.taps;
        } else if (roll < 75) {
            Drag();
        } else if (roll < 85) {
            script->Tap(KEYS[Below(static_cast<int>(std::size(KEYS)))]);
            ++tally.keys;
        } else if (roll < 88) {
            script->LoseFocus().WaitFrames(1 + Below(30)).GainFocus();
            ++tally.focus;
        } else {
            script->WaitFrames(10 + Below(110));
        }
    }

    void Drag() {
        Vec2 p = AnyPoint();
        script->Press(p.x, p.y);
        const int steps = 5 + Below(200);
        const float speed = Uniform(1, 25);
        float dir = Uniform(-1, 1);
        for (int i = 0; i < steps; ++i) {
            if (Below(20) == 0) dir = Uniform(-1, 1);
            p.x = std::clamp(p.x + dir * speed, 0.f, static_cast<float>(Screen::Width()));
            p.y = std::clamp(p.y + Uniform(-3, 3), 0.f, static_cast<float>(Screen::Height()));
            script->WaitFrames(1).MoveTo(p.x, p.y);
        }
        script->Release();
        ++tally.drags;
    }

    void TapAButton() {
        Scene& scene = session.GetEngine().Scenes().Active();
        std::vector<Vec2> points;
        for (const ButtonBase* b : scene.FindAll<ButtonBase>())
            if (auto p = TapPoint(b->Object())) points.push_back(*p);
        for (const Button* b : scene.FindAll<Button>())
            if (auto p = TapPoint(b->Object())) points.push_back(*p);
        for (const Toggle* t : scene.FindAll<Toggle>())
            if (auto p = TapPoint(t->Object())) points.push_back(*p);
        if (points.empty()) {
            script->WaitFrames(10);
            return;
        }
        const Vec2 p = points[static_cast<size_t>(Below(static_cast<int>(points.size())))];
        script->Press(p.x, p.y).WaitFrames(1 + Below(3)).Release();
        ++tally.buttonTaps;
    }

    void Break(const char* phase, const std::string& what) {
        ++tally.breakCount;
        if (tally.breaks.size() < 20)
            tally.breaks.push_back(std::string(phase) + " frame " + std::to_string(tally.frames) + ": " +
                                   what);
    }

    void Check(const char* phase) {
        // Real time: a lock must show even while the game's time stands still.
        const double now = Time::RealTimePrecise();
        if (Storage::CurrencyMain() < 0) Break(phase, "balance " + std::to_string(Storage::CurrencyMain()));
        if (Storage::CurrencySecond() < 0)
            Break(phase, "second currency " + std::to_string(Storage::CurrencySecond()));
        if (Storage::Keys() < 0 || Storage::Keys() > 3)
            Break(phase, "keys " + std::to_string(Storage::Keys()));
        if (const Controls* controls = Controls::Instance.Get(); controls && controls->InputLocked)
            Break(phase, "the controls are locked");

        Scene& scene = session.GetEngine().Scenes().Active();
        int shown = 0;
        for (const BaseDialog* d : scene.FindAll<BaseDialog>())
            if (d->IsActive()) {
                ++shown;
                tally.screens.insert(d->Object().Name());
            }
        if (shown > 1) Break(phase, std::to_string(shown) + " dialogs shown at once");

        // A dialog that takes no taps while it comes in or goes out is fine; one that stays so is not.
        const DialogMgr* dialogs = DialogMgr::Instance.Get();
        const BaseDialog* current = dialogs ? dialogs->currentDialog() : nullptr;
        if (current == nullptr || !current->IsActive() || CanvasGroup::On(current->Object()).interactable)
            deafSince = now;
        if (now - deafSince > LOCK_AFTER) {
            Break(phase, "the dialog " + current->Object().Name() + " has taken no taps for " +
                             std::to_string(static_cast<int>(now - deafSince)) + " s");
            deafSince = now;
        }
        const Image* backdrop = nullptr;
        if (dialogs)
            if (const DialogBackground* b = dialogs->dialogBackground.Get()) backdrop = b->background.Get();
        const bool blocking = backdrop != nullptr && backdrop->TouchTarget() &&
                              backdrop->Object().LiveInTree() && !dialogs->AreThereActiveDialogs();
        if (!blocking) blockingSince = now;
        if (now - blockingSince > LOCK_AFTER) {
            Break(phase, "the dim backdrop takes touches with no dialog shown");
            blockingSince = now;
        }
    }

    GameSession& session;
    std::mt19937_64 random;
    Tally& tally;
    InputScript* script = nullptr;
    EventConnection begin, win, fail;
    double deafSince = 0;
    double blockingSince = 0;
};

std::unique_ptr<GameSession> StartHeadless(std::string& error) {
    SessionOptions options;
    options.headless = true;
    return GameSession::Start(options, error);
}

// Closes the store and opens it again from folder; the differences from before, as text.
std::vector<std::string> Reopen(const fs::path& folder, const std::map<std::string, std::string>& before) {
    PlayerStore::Get().Flush();
    PlayerStore::Install(nullptr);
    PlayerStore::Install(PlayerStore::Open(folder));
    std::vector<std::string> differ;
    const std::map<std::string, std::string> after = Saved();
    for (const auto& [key, value] : before)
        if (after.at(key) != value) differ.push_back(key + " " + value + " -> " + after.at(key));
    return differ;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    long long frames = 0;
    bool longRun = false;
    std::optional<std::string> dataDir;
    CLI::App cli{
        "Random hands on the game, headless, with the rules that must always hold checked every frame."};
    cli.add_option("--seed", seed, "Seed of the hands and of the game's random source");
    cli.add_option("--frames", frames, "Frames of the first run (default 20000, or 300000 with --long)")
        ->check(CLI::Range(1LL, 1000000000LL));
    cli.add_flag("--long", longRun, "The release's run (also UPFLOAT_LONG_TRIALS=1)");
    cli.add_option("--data-dir", dataDir, "Folder of the save (default: a fresh one, removed afterwards)");
    CLI11_PARSE(cli, argc, argv);
    if (const char* env = std::getenv("UPFLOAT_LONG_TRIALS"); env && std::string(env) == "1") longRun = true;
    if (frames == 0) frames = longRun ? 300000 : 20000;

    DebugLog::SetEnabled(false);
    Random::Seed(seed);
    if (!InstallCourseFrom(LevelsFolder())) return EXIT_FAILURE;

    std::error_code ec;
    fs::path folder;
    bool ownFolder = false;
    if (dataDir) {
        folder = *dataDir;
    } else {
        std::string pattern = (fs::temp_directory_path(ec) / "upfloat-monkey.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "upfloat_monkey: cannot make a folder for the save\n");
            return EXIT_FAILURE;
        }
        folder = pattern;
        ownFolder = true;
    }
    PlayerStore::Install(PlayerStore::Open(folder));
    // A fresh save holding three keys (as one left between the third key and its chests): the
    // first level won opens the chests, which the hands would otherwise seldom reach.
    if (!dataDir) Storage::SetKeys(3);

    Tally tally;
    std::vector<std::string> differ;
    std::string error;
    size_t compared = 0;
    for (int run = 0; run < 2 && error.empty(); ++run) {
        std::unique_ptr<GameSession> session = StartHeadless(error);
        if (!session) break;
        {
            Monkey monkey(*session, seed + static_cast<uint64_t>(run), tally);
            monkey.Run(run == 0 ? frames : frames / 10, run == 0 ? "first run" : "after the restart");
        }
        session.reset();
        const std::map<std::string, std::string> held = Saved();
        compared = held.size();
        for (const std::string& d : Reopen(folder, held)) differ.push_back(d);
    }
    PlayerStore::Get().Flush();
    PlayerStore::Install(nullptr);
    if (ownFolder) fs::remove_all(folder, ec);
    if (!error.empty()) {
        std::fprintf(stderr, "upfloat_monkey: %s\n", error.c_str());
        return EXIT_FAILURE;
    }

    const char* every[] = {"LevelCompletedDialog_Full", "LevelFailedDialog", "ChestsDialog", "ShopDialog",
                           "SettingsDialog"};
    std::string missing;
    size_t seen = 0;
    for (const char* name : every) {
        if (tally.screens.count(name)) {
            ++seen;
            continue;
        }
        missing += std::string(missing.empty() ? "" : ", ") + name;
    }
    const bool ok = tally.breakCount == 0 && differ.empty();
    std::printf(
        "monkey: seed %llu, %lld frames: %lld taps (%lld on buttons), %lld drags, %lld keys, %lld focus "
        "changes;"
        " %d levels begun (%d won, %d lost); %zu of %zu dialogs seen%s%s%s; %lld rule breaks; store after"
        " restarts: %zu values, %zu differ; %s\n",
        static_cast<unsigned long long>(seed), tally.frames, tally.taps + tally.buttonTaps, tally.buttonTaps,
        tally.drags, tally.keys, tally.focus, tally.begun, tally.won, tally.failed, seen, std::size(every),
        missing.empty() ? "" : " (not ", missing.c_str(), missing.empty() ? "" : ")", tally.breakCount,
        compared, differ.size(), ok ? "ok" : "FAILED");
    for (const std::string& b : tally.breaks) std::fprintf(stderr, "monkey: %s\n", b.c_str());
    for (const std::string& d : differ)
        std::fprintf(stderr, "monkey: the store changed across a restart: %s\n", d.c_str());
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
