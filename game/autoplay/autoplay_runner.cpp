#include "game/autoplay/autoplay_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/autoplay/course_scan.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/bonus_areas.h"
#include "game/gameplay/finish_line.h"
#include "game/gameplay/ground_checker.h"
#include "game/gameplay/player_controller.h"
#include "game/util/logs.h"
#include "platform/device/screen.h"
#include "platform/input/input_script.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"

namespace {

// A player looks at the settled level for a moment before pressing start, and at the result
// dialog before leaving it (seconds of real time).
constexpr double LOOK_BEFORE_START = 0.3;
constexpr double LOOK_AT_DIALOG = 0.5;
constexpr double REPLAN_EVERY = 0.25;
// A level still running after this long is given up (the character flew past everything).
constexpr double GIVE_UP_AFTER = 240;
// How fast a finger drags, in world units of sideways movement per second.
constexpr float DRAG_SPEED = 12;
// The finger is lifted and put down again this close to the screen's edge.
constexpr float EDGE = 40;

}  // namespace

void RunnerFlow::StartLevel() {
    if (GMgr* mgr = GMgr::Instance.Get()) mgr->BeginLevel();
}

void RunnerFlow::LeaveLevel(bool won) {
    LevelMgr* loader = LevelMgr::Instance.Get();
    if (loader == nullptr) return;
    if (won)
        loader->LoadNextLevel();
    else
        loader->LoadLevel();
}

std::string AutoplayResult::Line() const {
    char text[160];
    std::snprintf(text, sizeof text, "level %d %s gems=%lld balloons=%d box=%g seconds=%.1f", level,
                  won ? "won" : "lost", static_cast<long long>(gems), balloons, static_cast<double>(box),
                  static_cast<double>(seconds));
    return text;
}

AutoplayRunner::AutoplayRunner(InputScript& script, int levels,
                               std::function<void(const std::string&)> report)
    : script(&script), levels(levels), report(std::move(report)), flow(std::make_unique<RunnerFlow>()) {
    const char* env = std::getenv("UPFLOAT_AUTOPLAY_TRACE");
    trace = env != nullptr && *env != 0;
}

void AutoplayRunner::UseFlow(std::unique_ptr<AutoplayFlow> f) {
    if (f) flow = std::move(f);
}

bool AutoplayRunner::AllWon() const {
    return std::all_of(results.begin(), results.end(), [](const AutoplayResult& r) { return r.won; });
}

void AutoplayRunner::OnCreate() {
    GMgr::OnBeforeLevelLoaded.Add(this, &AutoplayRunner::OnBeforeLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &AutoplayRunner::OnLevelLoaded);
    GMgr::OnLevelWin.Add(this, &AutoplayRunner::OnLevelWin);
    GMgr::OnLevelFail.Add(this, &AutoplayRunner::OnLevelFail);
    if (InterfaceHook<LevelDialogs>::Get() == nullptr) InterfaceHook<LevelDialogs>::Install(*this, *this);
    pointerX = static_cast<float>(Screen::Width()) / 2;
}

void AutoplayRunner::OnDestroy() {
    InterfaceHook<LevelDialogs>::Uninstall(*this);
    GMgr::OnBeforeLevelLoaded.RemoveOwner(this);
    GMgr::OnLevelLoaded.RemoveOwner(this);
    GMgr::OnLevelWin.RemoveOwner(this);
    GMgr::OnLevelFail.RemoveOwner(this);
}

void AutoplayRunner::OnBeforeLevelLoaded() {
    // A level left without a dialog (the secret trigger) is reported as the next one arrives.
    if (pending) Finish(GMgr::Instance ? GMgr::Instance->CollectedGems() : 0);
}

void AutoplayRunner::OnLevelLoaded() {
    stage = Stage::Settling;
    waitUntil = 0;
}

void AutoplayRunner::OnLevelWin() {
    if (stage != Stage::Playing) return;
    current.won = true;
    stage = Stage::Ended;
    pending = true;
    const BalloonController* cluster = BalloonController::Instance.Get();
    current.balloons = cluster ? cluster->BalloonCount : 0;
    current.seconds = static_cast<float>(Time::GameTimePrecise() - startedAt);
    const FinishTrigger* finish = FinishTrigger::Instance.Get();
    current.box = finish ? finish->TouchedBonus() : 0;
    if (const LevelMgr* loader = LevelMgr::Instance.Get())
        if (SceneObject* level = loader->CurrentLevel.Get())
            for (const FirstPrizeRoom* room : level->GetComponentsInChildren<FirstPrizeRoom>())
                if (room->activated) current.box = static_cast<float>(room->Multiplier);
    Release();
}

void AutoplayRunner::OnLevelFail() {
    if (stage != Stage::Playing) return;
    current.won = false;
    stage = Stage::Ended;
    pending = true;
    const BalloonController* cluster = BalloonController::Instance.Get();
    current.balloons = cluster ? cluster->BalloonCount : 0;
    current.seconds = static_cast<float>(Time::GameTimePrecise() - startedAt);
    current.box = 0;
    Release();
}

void AutoplayRunner::ShowLevelCompleted(int64_t gems, bool, int64_t) {
    if (pending) Finish(gems);
    stage = Stage::Leaving;
    waitUntil = Time::RealTimePrecise() + LOOK_AT_DIALOG;
    current.won = true;
}

void AutoplayRunner::ShowLevelFailed() {
    if (pending) Finish(GMgr::Instance ? GMgr::Instance->CollectedGems() : 0);
    stage = Stage::Leaving;
    waitUntil = Time::RealTimePrecise() + LOOK_AT_DIALOG;
    current.won = false;
}

void AutoplayRunner::Finish(int64_t gems) {
    pending = false;
    current.gems = gems;
    results.push_back(current);
    Logs::I("Autoplay: " + current.Line());
    if (report) report(current.Line());
}

void AutoplayRunner::Press(float x) {
    pointerX = x;
    script->Press(pointerX, static_cast<float>(Screen::Height()) * 0.7f);
    pressed = true;
}

void AutoplayRunner::Release() {
    if (!pressed) return;
    script->Release();
    pressed = false;
}

void AutoplayRunner::OnFrame() {
    const double now = Time::RealTimePrecise();
    switch (stage) {
        case Stage::Loading:
            return;
        case Stage::Settling: {
            const GMgr* mgr = GMgr::Instance.Get();
            if (Done() || mgr == nullptr || !mgr->GameRunning || Time::TimeScale() != 1) return;
            if (waitUntil == 0) waitUntil = now + LOOK_BEFORE_START;
            if (now < waitUntil) return;
            Press(static_cast<float>(Screen::Width()) / 2);
            current = {};
            current.level = Storage::LevelTotal.Value() + 1;
            startedAt = Time::GameTimePrecise();
            nextPlan = 0;
            stage = Stage::Playing;
            flow->StartLevel();
            return;
        }
        case Stage::Playing:
            if (Time::GameTimePrecise() - startedAt > GIVE_UP_AFTER) {
                // The level cannot end any more (the character flew past everything): reported as
                // lost, and the run stops, since nothing in the game leaves such a level.
                Release();
                const BalloonController* cluster = BalloonController::Instance.Get();
                current.balloons = cluster ? cluster->BalloonCount : 0;
                current.seconds = static_cast<float>(Time::GameTimePrecise() - startedAt);
                current.won = false;
                pending = true;
                Finish(GMgr::Instance ? GMgr::Instance->CollectedGems() : 0);
                Logs::I("Autoplay: the level has not ended after " +
                        std::to_string(static_cast<int>(GIVE_UP_AFTER)) + " s; the run stops");
                gaveUp = true;
                stage = Stage::Loading;
                return;
            }
            Steer();
            return;
        case Stage::Ended:
            return;
        case Stage::Leaving:
            if (now < waitUntil || Done()) return;
            stage = Stage::Loading;
            flow->LeaveLevel(current.won);
            return;
    }
}

void AutoplayRunner::Steer() {
    const PlayerController* player = PlayerController::Instance.Get();
    const BalloonController* cluster = BalloonController::Instance.Get();
    const LevelMgr* loader = LevelMgr::Instance.Get();
    SceneObject* level = loader ? loader->CurrentLevel.Get() : nullptr;
    if (player == nullptr || cluster == nullptr || level == nullptr || player->SpeedMultiplier == 0) return;
    if (!pressed) {
        // The finger comes back down in the middle of the screen.
        Press(static_cast<float>(Screen::Width()) / 2);
        return;
    }

    PilotView view;
    view.position = player->GetTransform().Position();
    view.balloons = cluster->BalloonCount;
    view.lift = cluster->BalloonLift;
    const GroundChecker* ground = player->GroundChecker.Get();
    view.grounded = ground != nullptr && ground->IsGrounded;
    view.ramp = player->fallingAcceleration;
    view.fallMultiplier = player->fallingSpeedMultiplier;
    view.airSpeed = player->ForwardSpeedInAir;
    view.groundSpeed = player->ForwardSpeed;
    view.halfWidth = player->ClampingWidth;
    view.gameTime = Time::GameTime();

    const std::vector<CourseFeature> course = ScanCourse(*level);
    if (Time::GameTimePrecise() >= nextPlan) {
        pilot.Plan(course, view);
        nextPlan = Time::GameTimePrecise() + REPLAN_EVERY;
        if (trace) {
            char line[200];
            const PilotOutlook& o = pilot.Outlook();
            std::snprintf(line, sizeof line,
                          "Autoplay: at (%.1f, %.1f, %.1f) balloons %d %s; plan %s x%.2f%s at z %.0f y %.1f "
                          "with %d, %zu steps",
                          view.position.x, view.position.y, view.position.z, view.balloons,
                          view.grounded ? "ground" : "air", o.wins ? "wins" : "fails", o.factor,
                          o.secret ? " secret" : "", o.endZ, o.endY, o.endBalloons, pilot.Commits().size());
            Logs::I(line);
        }
    }
    const float target = pilot.SteerX(course, view);

    // Where the character ends up once the steps have taken the drag made so far.
    const float perPixel = player->SpeedMultiplier * Time::FixedDeltaTime();
    const float willBe = view.position.x + (pointerX - player->prevTouchPos.x) * perPixel;
    const float most = DRAG_SPEED * Time::DeltaTime();
    const float move = std::clamp(target - willBe, -most, most);
    const float nextX = pointerX + move / perPixel;
    const float width = static_cast<float>(Screen::Width());
    if (nextX < EDGE || nextX > width - EDGE) {
        Release();
        return;
    }
    pointerX = nextX;
    script->MoveTo(pointerX, static_cast<float>(Screen::Height()) * 0.7f);
}
