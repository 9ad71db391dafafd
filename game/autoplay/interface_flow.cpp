/*
 * Carries the autoplay through the interface around a level by pressing real buttons, one small
 * decision per call. CanStart and StartPoint serve the start of a level. Once it has ended,
 * LevelEnded clears the old state and Leave is meant to be called over and over with the current
 * time. Each Leave call looks at the current dialog, hands it to Results, Failed or Chests by its
 * type, and makes at most one tap. All taps go through Tap and share nextTap, so their spacing
 * holds from one dialog to the next.
 */
#include "game/autoplay/interface_flow.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/screens/chests_dialog.h"
#include "game/screens/hud.h"
#include "game/screens/level_completed_dialog.h"
#include "game/screens/level_failed_dialog.h"
#include "game/ui/buttons.h"
#include "game/ui/dialog_mgr.h"
#include "platform/input/input_script.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace {

// A player taps no faster than this (seconds of real time); before the first tap on a dialog it
// looks at it for AutoplayFlow::LOOK_AT_DIALOG.
constexpr double TAP_SPACING = 0.35;
// Phase 2 of the results dialog: the gift bar fills before the player goes on.
constexpr double WATCH_GIFT_BAR = 2.5;
// A dialog this autoplay has no way out of is given up after this long.
constexpr double GIVE_UP_ON_DIALOG = 20;
// The tap's release lands about this many frames after the frame that decides it.
constexpr float TAP_FRAMES = 2;

// Depth-first with root itself included, so the first match in child order wins; null when no name
// in the tree is equal.
SceneObject* FindNamed(SceneObject& root, std::string_view name) {
    if (root.Name() == name) return &root;
    for (Transform* child : root.GetTransform().Children())
        if (SceneObject* found = FindNamed(child->Object(), name)) return found;
    return nullptr;
}

// Looked up afresh on each call, so no pointer is held across a change of scene; null without a
// HUD.
SceneObject* PressArea() {
    const UIMgr* hud = UIMgr::Instance.Get();
    SceneObject* before = hud ? hud->beforeBattleUI.Get() : nullptr;
    return before ? FindNamed(*before, "DragToMove") : nullptr;
}

// Null both for no object and for one whose transform is not a RectTransform, so callers need a
// single check.
const RectTransform* RectOf(const SceneObject* o) {
    return o == nullptr ? nullptr : dynamic_cast<const RectTransform*>(&o->GetTransform());
}

// An empty reference counts as not shown, so callers can ask about a button without checking it
// first.
bool Shown(const Ref<SceneObject>& o) {
    const SceneObject* obj = o.Get();
    return obj != nullptr && obj->LiveInTree();
}

template <class C>
bool Shown(const Ref<C>& c) {
    const C* comp = c.Get();
    return comp != nullptr && comp->Object().LiveInTree();
}

}  // namespace

InterfaceFlow::InterfaceFlow(InputScript& script) : InterfaceFlow(script, Choices{}) {}

InterfaceFlow::InterfaceFlow(InputScript& s, Choices c) : script(&s), choices(c) {
    // The arrow's zones are x2 to x5; any other choice would never be met.
    if (choices.claimAt < 2 || choices.claimAt > 5) choices.claimAt = 5;
}

bool InterfaceFlow::SceneHasInterface() {
    return UIMgr::Instance.Get() != nullptr && DialogMgr::Instance.Get() != nullptr;
}

// The causes are tested from the widest to the narrowest. noWayOut stays empty until Leave gives
// up on a dialog, so an empty result means no fault.
std::string InterfaceFlow::Fault() const {
    if (UiSystem::Current() == nullptr)
        return "the interface takes no touches (no interface system on the engine), so its buttons cannot "
               "be pressed";
    if (!SceneHasInterface()) return "the interface is gone from the scene";
    return noWayOut;
}

// The graphic under the centre may be a label or icon lying below the button in the tree, so
// ancestry is tested, not equality with the target.
bool InterfaceFlow::Tappable(const SceneObject* target) const {
    const UiSystem* ui = UiSystem::Current();
    const RectTransform* rect = RectOf(target);
    if (ui == nullptr || rect == nullptr || !target->LiveInTree()) return false;
    const UiRect r = rect->ScreenRect();
    if (r.size.x <= 0 || r.size.y <= 0) return false;
    const Graphic* hit = ui->HitTest(r.Center());
    return hit != nullptr && hit->Object().GetTransform().IsChildOf(target->GetTransform());
}

// True only when a tap was scripted. A refused tap leaves nextTap alone, so the caller just tries
// again on its next call.
bool InterfaceFlow::Tap(const ButtonBase* button, double now) {
    if (button == nullptr || now < nextTap || !button->IsButtonEnabled() || !Tappable(&button->Object()))
        return false;
    // RectOf cannot be null here: Tappable has already required a rect.
    const Vec2 c = RectOf(&button->Object())->ScreenRect().Center();
    script->Press(c.x, c.y).WaitFrames(1).Release();
    nextTap = now + TAP_SPACING;
    return true;
}

// A queued dialog holds the start back just as an open one does.
bool InterfaceFlow::CanStart() const {
    const DialogMgr* dialogs = DialogMgr::Instance.Get();
    if (dialogs == nullptr || dialogs->AreThereActiveDialogs() || dialogs->QueuedCount() > 0) return false;
    const UIMgr* hud = UIMgr::Instance.Get();
    return hud != nullptr && Shown(hud->beforeBattleUI) && Tappable(PressArea());
}

// A rect from (0, 0) sized 1000 by 500 gives (500, 400). Without a press area that has a size, the
// base class's point is used.
Vec2 InterfaceFlow::StartPoint() const {
    if (const RectTransform* rect = RectOf(PressArea())) {
        const UiRect r = rect->ScreenRect();
        // Low in the press area, where a thumb rests.
        if (r.size.x > 0 && r.size.y > 0) return {r.min.x + r.size.x / 2, r.min.y + r.size.y * 0.8f};
    }
    return AutoplayFlow::StartPoint();
}

// The outcome is ignored, since Leave goes by the dialog's type. Resetting the references makes a
// dialog object that is shown again count as new; nextTap is kept so taps stay spaced.
void InterfaceFlow::LevelEnded(bool) {
    looking.Reset();
    counted.Reset();
    noWayOut.clear();
    openedChests.clear();
    waitingFor = "waiting for the dialog after the level";
}

void InterfaceFlow::Leave(double now, LevelExit& exit) {
    DialogMgr* dialogs = DialogMgr::Instance.Get();
    BaseDialog* d = dialogs ? dialogs->currentDialog() : nullptr;
    if (d == nullptr) {
        waitingFor = dialogs && dialogs->AreThereActiveDialogs() ? "waiting for the next dialog"
                                                                 : "waiting for the next level";
        return;
    }
    // A new dialog restarts its timers and the arrow tracking. The max keeps a later nextTap from
    // being pulled forward.
    if (looking.Get() != d) {
        looking = d;
        lookingSince = now;
        phase2Since = -1;
        arrowSeen = false;
        nextTap = std::max(nextTap, now + LOOK_AT_DIALOG);
    }
    waitingFor = "on the dialog " + d->Object().Name();
    // Nothing is tapped while the dialog comes in or goes out.
    if (!d->IsActive() || !d->BackButtonHideAvailable()) return;
    if (auto* results = dynamic_cast<LevelCompletedDialog_Full*>(d)) {
        Results(*results, now, exit);
    } else if (auto* failed = dynamic_cast<LevelFailedDialog*>(d)) {
        Failed(*failed, now);
    } else if (auto* chests = dynamic_cast<ChestsDialog*>(d)) {
        Chests(*chests, now, exit);
    } else if (now - lookingSince > GIVE_UP_ON_DIALOG) {
        // Reached only by dialog types without a handler here, timed from when the dialog was
        // first seen. Fault then returns this text.
        noWayOut = "no way out of the dialog " + d->Object().Name();
    }
}

// Works in stages across calls: claim or decline, wait for the gift bar, continue, then settle the
// helmet. The dialog's own state decides the stage each time.
void InterfaceFlow::Results(LevelCompletedDialog_Full& d, double now, LevelExit& exit) {
    if (!exit.gems) exit.gems = d.CurrencyMainEarnedThisRound;

    // Phase 1 ends with the credit: the earned gems times the zone claimed at, or once.
    const bool phase1Over = !Shown(d.buttonPhase1) && !Shown(d.noThanksButton);
    // counted lets the credit in once although this runs on every call. With 30 gems earned, a
    // claim at x4 adds 120 and declining adds 30.
    if (counted.Get() != &d && (d.XCoinsAdWatched || phase1Over)) {
        counted = &d;
        exit.credited += d.CurrencyMainEarnedThisRound * (d.XCoinsAdWatched ? d.RealXCoinsMultiplier : 1);
    }
    if (counted.Get() != &d) {
        waitingFor = "on the results dialog, claiming at x" + std::to_string(choices.claimAt);
        const RectTransform* arrow = RectOf(d.XCoinsArrow.Get());
        // Without an arrow there is no zone to aim for, so the multiplier is declined.
        if (arrow == nullptr) {
            Tap(d.noThanksButton.Get(), now);
            return;
        }
        // Where the arrow will be when the tap's release lands, and how far it goes in a frame.
        const float x = arrow->AnchoredPosition().x;
        const float step = arrowSeen ? x - lastArrowX : 0;
        lastArrowX = x;
        // The step needs two sightings, so the first one only records the position.
        if (!arrowSeen) {
            arrowSeen = true;
            return;
        }
        const float at = x + step * TAP_FRAMES;
        const float slack = std::fabs(step);
        const int zone = LevelCompletedDialog_Full::MultiplierAt(at);
        // The spot one step before and one after must lie in the zone too, so a frame more or less
        // does not change the claim. An arrow moving from 90 to 100 has step 10: at is 120, and
        // 110 and 130 are checked as well.
        if (zone == choices.claimAt && LevelCompletedDialog_Full::MultiplierAt(at - slack) == zone &&
            LevelCompletedDialog_Full::MultiplierAt(at + slack) == zone)
            Tap(d.buttonPhase1.Get(), now);
        return;
    }

    if (!Shown(d.wrapperPhase2)) {
        waitingFor = "on the results dialog, waiting for the gift bar";
        return;
    }
    // Timed from the first call that sees phase 2, not from the dialog's opening: seen at 10.0,
    // the continue button is tapped from 12.5 on.
    if (phase2Since < 0) phase2Since = now;
    if (Shown(d.buttonPhase2)) {
        waitingFor = "on the results dialog, continuing";
        if (now - phase2Since < WATCH_GIFT_BAR) return;
        Tap(d.buttonPhase2.Get(), now);
        return;
    }
    // Either button showing is enough to enter; Tap refuses the chosen one until it can be
    // touched.
    if (Shown(d.buttonCollectGift) || Shown(d.giftCollectNoThanksButton)) {
        waitingFor = choices.collectGift ? "on the results dialog, collecting the helmet"
                                         : "on the results dialog, declining the helmet";
        Tap(choices.collectGift ? d.buttonCollectGift.Get() : d.giftCollectNoThanksButton.Get(), now);
        return;
    }
    waitingFor = "on the results dialog, leaving";
}

void InterfaceFlow::Failed(LevelFailedDialog& d, double now) {
    waitingFor = "on the failed dialog, trying again";
    // The button is found by its object's name in the dialog's tree. Tap accepts null, so a
    // missing one means no tap.
    SceneObject* button = FindNamed(d.Object(), "ContinueButton");
    Tap(button ? button->Find<ButtonBase>() : nullptr, now);
}

void InterfaceFlow::Chests(ChestsDialog& d, double now, LevelExit& exit) {
    // Each chest of gems counts as it opens (a chest with the helmet credits none).
    for (const Ref<ChestButton>& c : d.chestButtons) {
        const ChestButton* chest = c.Get();
        if (chest == nullptr || !chest->Activated) continue;
        // Counting comes before the early returns below, so the chest opened with the last key is
        // still credited. The list keeps each chest to one credit.
        if (std::find(openedChests.begin(), openedChests.end(), c) != openedChests.end()) continue;
        openedChests.push_back(c);
        if (!chest->HasSkin || chest->skin == nullptr) exit.credited += chest->GemsCount;
    }
    if (d.KeysLeft > 0) {
        waitingFor = "on the chests dialog, opening a chest";
        for (const Ref<ChestButton>& c : d.chestButtons) {
            const ChestButton* chest = c.Get();
            // A chest whose button cannot be tapped is passed over for the next one; the return
            // after a tap keeps it to one chest per call.
            if (chest != nullptr && !chest->Activated && Tap(chest->button.Get(), now)) return;
        }
        return;
    }
    if (Shown(d.buyMoreKeysButton) || Shown(d.buyMoreKeysNoThanksButton)) {
        waitingFor =
            choices.moreKeys ? "on the chests dialog, taking more keys" : "on the chests dialog, declining";
        const SceneObject* button =
            (choices.moreKeys ? d.buyMoreKeysButton : d.buyMoreKeysNoThanksButton).Get();
        Tap(button ? button->Find<ButtonBase>() : nullptr, now);
        return;
    }
    waitingFor = "on the chests dialog, waiting for it to close";
}

std::string InterfaceFlow::Describe() const {
    return waitingFor.empty() ? "waiting for the interface" : waitingFor;
}
