/*
 * Settles developer mode, shrinks the resolution of a wide screen, applies the application
 * settings and opens the scenes that follow. ResolutionScript's OnCreate sets the developer flags
 * before OnReady starts the routine that waits on them. That routine either finishes at once or
 * starts two competing routines, which share the completed flag so that one of them reaches
 * Finish. DeveloperTools::DebugMode carries the decision over to InitialScript, which reads it
 * when it sets up logging.
 */
#include "game/services/startup_scripts.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/services/developer_tools.h"
#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/store/player_store.h"
#include "platform/tween/tween_engine.h"

namespace {

void OpenScene(const char* name) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->Scenes().OpenScene(name);
}

std::string Size(int width, int height) {
    return std::to_string(width) + "/" + std::to_string(height);
}

}  // namespace

void ResolutionScript::TargetFor(int width, int height, int& outWidth, int& outHeight) {
    // In float, as the share is written: 0.7 x 1440 is 1008 here, where double arithmetic
    // truncates to 1007.
    outWidth = std::max(MIN_WIDTH, static_cast<int>(WIDTH_SHARE * static_cast<float>(width)));
    // Widened to 64 bits before the multiplication, which could overflow an int; the width test
    // avoids dividing by zero. 1440 x 2560 gives 1008 x 1792; for 1000 x 1600 the share is 700, so
    // the minimum applies and gives 800 x 1280.
    outHeight = width > 0 ? static_cast<int>(static_cast<int64_t>(height) * outWidth / width) : height;
}

void ResolutionScript::OnCreate() {
    Component::OnCreate();
    developerConfirmation = false;
    if (SceneObject* button = developerConfirmationButton.Get()) button->SetLive(false);
    SceneObject* tools = developerObject.Get();
    // Read before the branches below switch the tools on or destroy them. The stored switch can
    // turn developer mode on even when the tools are authored inactive.
    const bool authoredOn = tools != nullptr && tools->LiveSelf();
    if (authoredOn || PlayerStore::Get().ReadInt(DeveloperModeForcedByUserKey, 0) == 1) {
        if (tools != nullptr) tools->SetLive(true);
        DeveloperTools::DebugMode = true;
        // Only a button can end the wait: without one start-up goes straight on.
        if (SceneObject* button = developerConfirmationButton.Get()) {
            developerConfirmation = true;
            button->SetLive(true);
            DebugLog::Log("Developer mode: start-up goes on once the confirmation button is pressed");
        }
    } else {
        DeveloperTools::DebugMode = false;
        if (tools != nullptr) tools->GetScene().Destroy(*tools);
    }
}

void ResolutionScript::OnReady() {
    Component::OnReady();
    StartRoutine(StartCr());
}

void ResolutionScript::SetDeveloperConfirmed() {
    developerConfirmation = false;
    if (SceneObject* button = developerConfirmationButton.Get()) button->SetLive(false);
}

Routine ResolutionScript::StartCr() {
    DebugLog::Log("Initial screen resolution: " + Size(Screen::Width(), Screen::Height()));
    co_await WaitWhile([this] { return developerConfirmation; });
    co_await WaitSeconds(0.1f);
    if (Camera* camera = currentCamera.Get()) camera->SetEnabled(false);
    // Measured after the waits, so the decision rests on the current size, not on the one logged
    // at the start.
    const int width = Screen::Width();
    const int height = Screen::Height();
    if (width <= MIN_WIDTH || PlayerStore::Get().Has(RESOLUTION_TIMED_OUT_KEY)) {
        DebugLog::Log("No need to change resolution.");
        Finish();
        co_return;
    }
    TargetFor(width, height, targetWidth, targetHeight);
    DebugLog::Log("Setting resolution to: " + Size(targetWidth, targetHeight));
    Screen::RequestResolution(targetWidth, targetHeight, true);
    StartRoutine(WaitForResolutionCr());
    StartRoutine(TimeOutCr());
}

Routine ResolutionScript::WaitForResolutionCr() {
    while (Screen::Width() != targetWidth) co_await NextFrame();
    // The time-out may end the change during this extra wait, hence the check of completed after
    // it.
    co_await WaitEndOfFrame();
    if (completed) co_return;
    completed = true;
    DebugLog::Log("Resolution change successfull");
    Finish();
}

Routine ResolutionScript::TimeOutCr() {
    co_await WaitSeconds(RESOLUTION_TIMEOUT);
    if (completed) co_return;
    completed = true;
    // Stored before leaving, so the next start-up takes the early exit in StartCr.
    PlayerStore::Get().WriteInt(RESOLUTION_TIMED_OUT_KEY, 1);
    DebugLog::Log("Resolution change timeout");
    Finish();
}

void ResolutionScript::Finish() {
    DebugLog::Log("Resolution change ended. Loading InitialScene");
    // StartCr switches the camera off before it decides, so the path without a change needs this
    // too.
    if (Camera* camera = currentCamera.Get()) camera->SetEnabled(true);
    OpenScene(NEXT_SCENE_NAME);
}

void InitialScript::SetApplicationSettings() {
    Screen::SetSleepTimeout(Screen::kSystemSetting);
    Screen::SetTargetFrameRate(60);
    Screen::SetQualityLevel(0, true);
    Screen::SetVSyncCount(1);
    Input::SetMultiTouch(false);
    // Relies on ResolutionScript::OnCreate having set DebugMode in the earlier scene.
    if (!DeveloperTools::DebugMode) DebugLog::SetEnabled(false);
    CurrentTweens().Reserve(500, 300);
}

void InitialScript::OnCreate() {
    Component::OnCreate();
    SetApplicationSettings();
}

void InitialScript::OnReady() {
    Component::OnReady();
    StartRoutine(LoadMainCr());
}

Routine InitialScript::LoadMainCr() {
    co_await WaitSeconds(LOAD_DELAY);
    OpenScene(NEXT_SCENE_NAME);
}
