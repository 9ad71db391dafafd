/*
 * Plays levels unattended: it waits for a loaded level to settle, presses a scripted finger, drags
 * it toward the sideways position the play style asks for, and records a result once the level has
 * ended. The GMgr events move the runner between its stages, and OnFrame does the work of the
 * stage it is in. An ended level stays pending while the flow leaves its dialogs and fills exit;
 * the next Settling stage then joins current and exit into one result. The begin, win and fail
 * handlers ignore an event that arrives in another stage. A fault or enough results ends the run.
 */
#include "game/autoplay/autoplay_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "game/autoplay/course_scan.h"
#include "game/autoplay/interface_flow.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/bonus_areas.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/finish_line.h"
#include "game/gameplay/flight_model.h"
#include "game/gameplay/gem_collectible.h"
#include "game/gameplay/ground_checker.h"
#include "game/gameplay/player_controller.h"
#include "game/util/logs.h"
#include "platform/device/screen.h"
#include "platform/input/input_script.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"

namespace {

// A player looks at the settled level for a moment before pressing start, longer or shorter
// each time (seconds of real time, LOOK_BEFORE_START and up to START_SPREAD more; at a dialog,
// AutoplayFlow::LOOK_AT_DIALOG). The moving poles sweep from the moment the level is made, so
// where they are when the character comes by differs from play to play, as for a person.
constexpr double LOOK_BEFORE_START = 0.3;
constexpr double START_SPREAD = 1.5;
// A press that has not begun the level after this long (real seconds) is lifted and tried again.
constexpr double START_TIMEOUT = 1;
// Game seconds between two plans of the pilot. In between, PilotX goes on steering each frame by
// the last plan.
constexpr double REPLAN_EVERY = 0.25;
// How fast a finger drags, in world units of sideways movement per second.
constexpr float DRAG_SPEED = 12;
// The finger is lifted and put down again this close to the screen's edge.
constexpr float EDGE = 40;

// Reads the running count of the current level, or 0 when there is no GMgr.
int64_t CollectedGems() {
    const GMgr* mgr = GMgr::Instance.Get();
    return mgr ? mgr->CollectedGems() : 0;
}

}  // namespace

// The middle of the width and 0.7 of the height: (540, 1344) on a screen of 1080 by 1920. Steering
// changes only x afterwards, so the finger keeps this height for the whole level.
Vec2 AutoplayFlow::StartPoint() const {
    return {static_cast<float>(Screen::Width()) / 2, static_cast<float>(Screen::Height()) * 0.7f};
}

// The hook has one holder: a LevelDialogs that is already installed is left in place, and this
// flow then hears of no results through the hook.
void RunnerFlow::Attach(AutoplayRunner& runner) {
    if (InterfaceHook<LevelDialogs>::Get() == nullptr) InterfaceHook<LevelDialogs>::Install(*this, runner);
}

void RunnerFlow::StartLevel() {
    if (GMgr* mgr = GMgr::Instance.Get()) mgr->BeginLevel();
}

// Forgets the previous result. The dialog calls have to come after this one, since a result shown
// earlier would be wiped here and Leave would wait for it in vain.
void RunnerFlow::LevelEnded(bool) {
    shown = false;
    left = false;
    gems.reset();
    storedGems = 0;
}

// Only notes what was shown. The time is left at -1 because the clock comes with Leave, which
// fills it in on its next frame.
void RunnerFlow::ShowLevelCompleted(int64_t g, bool, int64_t, StoredWinnings stored) {
    shown = true;
    won = true;
    gems = g;
    storedGems = stored.gems;
    shownAt = -1;
}

void RunnerFlow::ShowLevelFailed() {
    shown = true;
    won = false;
    shownAt = -1;
}

// Runs every frame and acts once. The first frame after a result is shown sets shownAt, and the
// first one at least LOOK_AT_DIALOG later leaves: shown at 10.0, left from 10.5 on. The gems are
// handed over before the early returns, and only if the exit has none yet. After a loss they stay
// unset here, so OnBeforeLevelLoaded can supply them.
void RunnerFlow::Leave(double now, LevelExit& e) {
    if (gems && !e.gems) e.gems = gems;
    if (!shown || left) return;
    if (shownAt < 0) shownAt = now;
    if (now < shownAt + AutoplayFlow::LOOK_AT_DIALOG) return;
    // Set before the gems are credited and the load is asked for, so that further frames before
    // the next level neither credit storedGems twice nor load again.
    left = true;
    if (won) e.credited += storedGems;
    LevelMgr* loader = LevelMgr::Instance.Get();
    if (loader == nullptr) return;
    if (won)
        loader->LoadNextLevel();
    else
        loader->LoadLevel();
}

std::string RunnerFlow::Describe() const {
    if (!shown) return "waiting for the result of the level (no interface: the runner stands in for it)";
    return left ? "waiting for the next level to load" : "looking at the result";
}

// Gives, for example, "level 12 won gems=85 balloons=9 box=2.5 seconds=31.4 credited=212 key=1".
// The casts match the variadic format: %lld needs a long long, whatever type int64_t is on the
// platform.
std::string AutoplayResult::Line() const {
    char text[200];
    std::snprintf(text, sizeof text, "level %d %s gems=%lld balloons=%d box=%g seconds=%.1f credited=%lld",
                  level, won ? "won" : "lost", static_cast<long long>(gems), balloons,
                  static_cast<double>(box), static_cast<double>(seconds), static_cast<long long>(credited));
    // The key part is left out altogether on a level without a visible key, so "key=0" means that
    // a key was there and was not taken.
    if (key) return text + std::string(*key ? " key=1" : " key=0");
    return text;
}

AutoplayRunner::AutoplayRunner(InputScript& script, int levels,
                               std::function<void(const std::string&)> report,
                               std::unique_ptr<AutoplayFlow> flow)
    : script(&script), levels(levels), report(std::move(report)), flow(std::move(flow)) {
    // The variable has to hold at least one character; set but empty counts as off.
    const char* env = std::getenv("UPFLOAT_AUTOPLAY_TRACE");
    trace = env != nullptr && *env != 0;
}

// One seed feeds both the hand and the patience before a start, so the same seed gives the same
// series of draws again.
void AutoplayRunner::UseStyle(PlayStyle s, uint64_t seed) {
    style = s;
    hand = HumanHand(seed);
    patience.seed(seed);
}

// True while there are no results at all, so a caller that needs proof of a win has to look at
// Results as well.
bool AutoplayRunner::AllWon() const {
    return std::all_of(results.begin(), results.end(), [](const AutoplayResult& r) { return r.won; });
}

void AutoplayRunner::OnCreate() {
    GMgr::OnBeforeLevelLoaded.Add(this, &AutoplayRunner::OnBeforeLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &AutoplayRunner::OnLevelLoaded);
    GMgr::OnLevelBegin.Add(this, &AutoplayRunner::OnLevelBegin);
    GMgr::OnLevelWin.Add(this, &AutoplayRunner::OnLevelWin);
    GMgr::OnLevelFail.Add(this, &AutoplayRunner::OnLevelFail);
    // A flow passed to the constructor wins; the scene is asked only without one. This has to
    // happen before Attach and StartPoint below, which both go through the flow.
    if (!flow) {
        if (InterfaceFlow::SceneHasInterface())
            flow = std::make_unique<InterfaceFlow>(*script);
        else
            flow = std::make_unique<RunnerFlow>();
    }
    flow->Attach(*this);
    const Vec2 start = flow->StartPoint();
    pointerX = start.x;
    pointerY = start.y;
    // The stuck clocks start here, so the time until the first level ends counts against
    // STUCK_AFTER too.
    progressGame = Time::GameTimePrecise();
    progressReal = Time::RealTimePrecise();
    // The scene was loaded before the runner was made: its level is there already.
    if (const GMgr* mgr = GMgr::Instance.Get(); mgr != nullptr && mgr->GameRunning) stage = Stage::Settling;
}

// Lifts the finger first, while script is still at hand, then takes back every registration that
// points at the runner or its flow, so that no event or dialog call reaches them after they are
// gone. The cast yields null for a flow of another kind, which then has no hook to give back here.
void AutoplayRunner::OnDestroy() {
    Release();
    if (auto* stand_in = dynamic_cast<RunnerFlow*>(flow.get()))
        InterfaceHook<LevelDialogs>::Uninstall(*stand_in);
    GMgr::OnBeforeLevelLoaded.RemoveOwner(this);
    GMgr::OnLevelLoaded.RemoveOwner(this);
    GMgr::OnLevelBegin.RemoveOwner(this);
    GMgr::OnLevelWin.RemoveOwner(this);
    GMgr::OnLevelFail.RemoveOwner(this);
}

void AutoplayRunner::OnBeforeLevelLoaded() {
    // A level left without a result dialog (the secret trigger), or lost: its gems as they stood.
    if (pending && !exit.gems) exit.gems = CollectedGems();
}

// A level can be replaced while the finger is down, before or during play, so it is lifted. After
// an ending, LevelEnded has lifted it already. A waitUntil of 0 tells OnFrame that no look has
// been drawn for this level yet.
void AutoplayRunner::OnLevelLoaded() {
    if (stage == Stage::Starting || stage == Stage::Playing) Release();
    stage = Stage::Settling;
    waitUntil = 0;
}

// Accepts only a level the runner itself is starting. A nextPlan of 0 lies behind any running game
// clock, so the first steered frame makes a fresh plan, and every style drops what it remembers of
// the last level.
void AutoplayRunner::OnLevelBegin() {
    if (stage != Stage::Starting) return;
    startedAt = Time::GameTimePrecise();
    nextPlan = 0;
    pilot.NewLevel();
    greedy.NewLevel();
    steady.NewLevel();
    hand.NewLevel();
    stage = Stage::Playing;
    // A player who does nothing: the tap that started the level, and the finger away for good.
    if (style == PlayStyle::Still) Release();
}

void ReadEndedLevel(AutoplayResult& result, bool won, double startedAt) {
    result.won = won;
    result.box = 0;
    const LevelMgr* loader = LevelMgr::Instance.Get();
    SceneObject* level = loader ? loader->CurrentLevel.Get() : nullptr;
    // After a loss box stays 0. After a win the touched finish box is read first and an activated
    // prize room overrides it: a box of 3 and a room with Multiplier 10 give 10.
    if (won) {
        if (const FinishTrigger* finish = FinishTrigger::Instance.Get()) result.box = finish->TouchedBonus();
        if (level != nullptr)
            for (const FirstPrizeRoom* room : level->FindAllBelow<FirstPrizeRoom>())
                if (room->activated) result.box = static_cast<float>(room->Multiplier);
    }
    const BalloonController* cluster = BalloonController::Instance.Get();
    result.balloons = cluster ? cluster->BalloonCount : 0;
    result.seconds = static_cast<float>(Time::GameTimePrecise() - startedAt);
    result.key.reset();
    // A level that shows no key has it deactivated; a taken key stays active, unseen.
    if (level != nullptr)
        if (const auto* key = level->FindBelow<KeyCollectible>(true);
            key != nullptr && key->Object().LiveSelf())
            result.key = key->AlreadyCollected();
}

void AutoplayRunner::OnLevelWin() {
    if (stage != Stage::Playing) return;
    LevelEnded(true);
}

void AutoplayRunner::OnLevelFail() {
    if (stage != Stage::Playing) return;
    LevelEnded(false);
}

// The level has to be read right now, in its end event, because CurrentLevel will later be the
// next one. The result is not reported yet: pending holds it until the dialogs have been left, and
// exit is emptied to collect what they show. The stuck clocks restart here, as an ended level is
// what counts as progress.
void AutoplayRunner::LevelEnded(bool won) {
    ReadEndedLevel(current, won, startedAt);
    stage = Stage::Ended;
    pending = true;
    exit = {};
    progressGame = Time::GameTimePrecise();
    progressReal = Time::RealTimePrecise();
    Release();
    flow->LevelEnded(won);
}

// Joins the two halves of a result: current from the moment the level ended, exit from the dialogs
// after it. Adding it to results can make Done true, which is why OnFrame asks again right after
// the call.
void AutoplayRunner::Finish() {
    pending = false;
    current.gems = exit.gems.value_or(0);
    current.credited = exit.credited;
    results.push_back(current);
    Logs::I("Autoplay: " + current.Line());
    if (report) report(current.Line());
}

void AutoplayRunner::Press(float x) {
    pointerX = x;
    script->Press(pointerX, pointerY);
    pressed = true;
}

// May be called at any time; script hears of a lift only when a press came before it.
void AutoplayRunner::Release() {
    if (!pressed) return;
    script->Release();
    pressed = false;
}

// While Settling, a pending level means the last result is still being left, so the flow knows
// better what is being waited for.
std::string AutoplayRunner::Describe() const {
    switch (stage) {
        case Stage::Loading:
            return "waiting for a level to load";
        case Stage::Settling:
            return pending ? flow->Describe() : "waiting to start the level";
        case Stage::Starting:
            return "pressing to start the level";
        case Stage::Playing:
            return "playing";
        case Stage::Ended:
            return flow->Describe();
    }
    return {};
}

// Stops the run for good by filling fault, which also makes Done true. The first reason is kept,
// as later calls return at once.
void AutoplayRunner::Watch(double now) {
    if (Stuck()) return;
    if (const std::string why = flow->Fault(); !why.empty()) {
        fault = "autoplay cannot go on: " + why;
        Logs::I(fault);
        Release();
        return;
    }
    const double game = Time::GameTimePrecise() - progressGame;
    const double real = now - progressReal;
    // Both clocks must be within the limit. Real time catches a game whose own clock stands still,
    // for instance at a time scale of 0.
    if (game <= STUCK_AFTER && real <= STUCK_AFTER) return;
    // During play and until the report, the number noted at the start is used, since LevelTotal
    // may have moved on with a win. Otherwise the level about to be played is named.
    const int level = stage == Stage::Playing || pending ? current.level : SaturatingAdd(Storage::LevelTotal.Value(), 1);
    char text[120];
    std::snprintf(text, sizeof text, "autoplay is stuck: no level has ended in %.0f s of %s time (level %d, ",
                  STUCK_AFTER, game > STUCK_AFTER ? "game" : "real", level);
    fault = text + Describe() + ")";
    Logs::I(fault);
    Release();
}

void AutoplayRunner::OnFrame() {
    const double now = Time::RealTimePrecise();
    Watch(now);
    if (Done()) return;
    // Goes on after the next level has loaded, because pending is cleared only by Finish in the
    // Settling stage and a flow may still have something open until then.
    if (pending && stage != Stage::Playing && stage != Stage::Starting) flow->Leave(now, exit);
    switch (stage) {
        case Stage::Loading:
        case Stage::Ended:
            return;
        case Stage::Settling: {
            const GMgr* mgr = GMgr::Instance.Get();
            if (mgr == nullptr || !mgr->GameRunning || Time::TimeScale() != 1 || !flow->CanStart()) return;
            // Everything the last level's end opened has been left: its line is complete.
            if (pending) {
                Finish();
                if (Done()) return;
            }
            // Drawn once per settled level, then kept over the frames. At now 20.0 a draw of 0.9
            // gives 21.2.
            if (waitUntil == 0)
                waitUntil = now + LOOK_BEFORE_START + std::uniform_real_distribution<double>(0, START_SPREAD)(patience);
            if (now < waitUntil) return;
            current = {};
            current.level = SaturatingAdd(Storage::LevelTotal.Value(), 1);
            const Vec2 start = flow->StartPoint();
            pointerY = start.y;
            Press(start.x);
            // Set before StartLevel, because a flow may begin the level within that call.
            // OnLevelBegin would ignore the event in the Settling stage, and setting Starting
            // afterwards would undo the step to Playing.
            stage = Stage::Starting;
            waitUntil = now + START_TIMEOUT;
            flow->StartLevel();
            return;
        }
        case Stage::Starting:
            if (now < waitUntil) return;
            // The press began nothing: lifted, and tried again once the level looks ready.
            Release();
            stage = Stage::Settling;
            waitUntil = 0;
            return;
        case Stage::Playing:
            Steer();
            return;
    }
}

// Moves the finger one frame's worth toward the target of the style. It works in three steps:
// gather the state of the character into a view, let the style pick a world x, and turn the
// distance to it into pixels.
void AutoplayRunner::Steer() {
    const PlayerController* player = PlayerController::Instance.Get();
    const BalloonController* cluster = BalloonController::Instance.Get();
    const LevelMgr* loader = LevelMgr::Instance.Get();
    SceneObject* level = loader ? loader->CurrentLevel.Get() : nullptr;
    // SpeedMultiplier goes into perPixel, which is a divisor further down, so nothing is steered
    // while it is 0.
    if (player == nullptr || cluster == nullptr || level == nullptr || player->SpeedMultiplier == 0) return;
    if (style == PlayStyle::Still) return;
    if (!pressed) {
        // The finger comes back down in the middle of the screen.
        Press(static_cast<float>(Screen::Width()) / 2);
        // Dragging waits for the next frame: willBe measures from the player's prevTouchPos, which
        // may still date from before this press.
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
    view.ceiling = player->Ceiling;
    view.gameTime = Time::GameTime();
    view.dragSpeed = DRAG_SPEED;
    // The cluster as it floats around the character.
    Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (const Ref<Balloon>& b : cluster->ConnectedBalloons)
        if (const Balloon* one = b.Get()) {
            const Vec3 p = one->GetTransform().Position() - view.position;
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    if (low.x <= high.x) {
        view.clusterLow = low;
        view.clusterHigh = high;
    }

    const std::vector<CourseFeature> course = ScanCourse(*level);
    float target = view.position.x;
    switch (style) {
        case PlayStyle::Greedy:
            target = greedy.SteerX(course, view);
            break;
        case PlayStyle::Steady:
            target = steady.SteerX(course, view);
            break;
        case PlayStyle::Noisy:
            // The hand follows the pilot's target with its own error, so the outcome is clamped to
            // the width the character can reach.
            target = std::clamp(hand.Follow(view.gameTime, PilotX(course, view), view.position.x),
                                -view.halfWidth, view.halfWidth);
            break;
        case PlayStyle::Pilot:
            target = PilotX(course, view);
            break;
        case PlayStyle::Still:
            break;  // never steers (returned above)
    }

    // Where the character ends up once the steps have taken the drag made so far.
    const float width = static_cast<float>(Screen::Width());
    // World units the character moves for one pixel of drag. Say perPixel is 0.02, the character
    // is at x 1.0, the pointer at 400 and prevTouchPos at 390: willBe is 1.2. For a target of 1.5
    // and a frame of 0.02 s, the wanted 0.3 is cut to 0.24, which is 12 pixels, so the finger goes
    // to 412.
    const float perPixel = FlightModel::SteerDistance(1 / width, player->SpeedMultiplier, Time::FixedDeltaTime());
    const float willBe = view.position.x + (pointerX - player->prevTouchPos.x) * perPixel;
    const float most = DRAG_SPEED * Time::DeltaTime();
    const float move = std::clamp(target - willBe, -most, most);
    const float nextX = pointerX + move / perPixel;
    // With no room left for the drag the finger is lifted here, and the next frame puts it down in
    // the middle with half the screen to use again.
    if (nextX < EDGE || nextX > width - EDGE) {
        Release();
        return;
    }
    pointerX = nextX;
    script->MoveTo(pointerX, pointerY);
}

// Plans at intervals but steers on every call, so it has to be called each frame for the character
// to follow the plan.
float AutoplayRunner::PilotX(const std::vector<CourseFeature>& course, const PilotView& view) {
    if (Time::GameTimePrecise() >= nextPlan) {
        pilot.Plan(course, view);
        nextPlan = Time::GameTimePrecise() + REPLAN_EVERY;
        if (trace) {
            char line[300];
            const PilotOutlook& o = pilot.Outlook();
            std::snprintf(line, sizeof line,
                          "Autoplay: at (%.1f, %.1f, %.1f) balloons %d %s; plan %s x%.2f%s at z %.0f y %.1f "
                          "with %d, %zu steps; fall x%.2f ramp %.2f climb %+.2f",
                          view.position.x, view.position.y, view.position.z, view.balloons,
                          view.grounded ? "ground" : "air", o.wins ? "wins" : "fails", o.factor,
                          o.secret ? " secret" : "", o.endZ, o.endY, o.endBalloons, pilot.Commits().size(),
                          view.fallMultiplier, view.ramp, pilot.ClimbBias());
            Logs::I(line);
            // This variable counts as soon as it exists, even empty, but only with the trace on.
            // Listed are the commits not yet passed that begin within 60 units: from z 100, one at
            // 95..103 shows and one at 170..175 does not.
            if (std::getenv("UPFLOAT_AUTOPLAY_FRAMES"))
                for (const PilotCommit& c : pilot.Commits())
                    if (c.zmax >= view.position.z && c.zmin < view.position.z + 60) {
                        std::snprintf(line, sizeof line, "Autoplay:   commit %s z %.1f..%.1f x %.2f..%.2f",
                                      c.must   ? "must"
                                      : c.soft ? "soft"
                                               : "avoid",
                                      c.zmin, c.zmax, c.xmin, c.xmax);
                        Logs::I(line);
                    }
            std::snprintf(line, sizeof line, "Autoplay:   cluster x %.1f..%.1f y %.1f..%.1f z %.1f..%.1f",
                          view.clusterLow.x, view.clusterHigh.x, view.clusterLow.y, view.clusterHigh.y,
                          view.clusterLow.z, view.clusterHigh.z);
            Logs::I(line);
        }
    }
    const float target = pilot.SteerX(course, view);
    if (trace && std::getenv("UPFLOAT_AUTOPLAY_FRAMES")) {
        char line[300];
        int n = std::snprintf(line, sizeof line, "F z %.1f x %.2f y %.2f n %d target %.2f", view.position.z,
                              view.position.x, view.position.y, view.balloons, target);
        for (const CourseFeature& c : course)
            if (const SpikedPoleObstacle* p = c.pole.Get();
                p != nullptr && c.box.min.z < view.position.z + 40 && c.box.max.z > view.position.z - 15)
                n += std::snprintf(line + n, sizeof line - n, " pole@%.0f x %.2f", c.box.min.z,
                                   p->GetTransform().Position().x);
        const auto& cm = pilot.Commits();
        for (const PilotCommit& c : cm)
            if (c.must && c.zmax >= view.position.z) {
                n += std::snprintf(line + n, sizeof line - n, " must z %.0f [%.2f, %.2f]", c.zmin, c.xmin,
                                   c.xmax);
                break;
            }
        Logs::I(line);
    }
    return target;
}
