/*
 * Turns one pass of a collider that carries a BalloonController into a run of single AddBalloon or
 * DropBalloon calls on that controller. The gate keeps only its spent flag; the cluster's size
 * lives in the controller, whose count is read before and after the calls, and the difference goes
 * to the course feedback.
 */
#include "game/gameplay/balloon_gate.h"

#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/course_feedback.h"
#include "game/services/audio_manager.h"
#include "game/services/vibration_mgr.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_object.h"

BalloonMultiplier::BalloonMultiplier() {
    Value = 2;
}

void BalloonMultiplier::FindText() {
    if (text.Get() == nullptr) text = Object().FindBelow<Text>(true);
}

void BalloonMultiplier::OnCreate() {
    FindText();
}

std::string BalloonMultiplier::Label(::AddType type, int value) {
    const char* prefix = "";
    switch (type) {
        case ::AddType::Multiply: prefix = "X "; break;
        case ::AddType::Add: prefix = "+ "; break;
        case ::AddType::Subtract: prefix = "- "; break;
    }
    return prefix + std::to_string(value);
}

void BalloonMultiplier::RefreshLabel() {
    FindText();
    if (Text* label = text.Get()) label->SetText(Label(AddType, Value));
}

void BalloonMultiplier::OnVolumeEnter(Collider& other) {
    if (usedUp) return;
    BalloonController* balloons = other.Object().Find<BalloonController>();
    if (balloons == nullptr) return;
    VibrationMgr::Vibrate(VibrationType::HeavyImpact);
    // Set only once a controller is found, so other colliders do not spend the gate.
    usedUp = true;
    const int before = balloons->BalloonCount;
    AudioManager* audio = AudioManager::Instance.Get();
    switch (AddType) {
        case ::AddType::Subtract:
            if (audio != nullptr) audio->Play(FxType::POP2, FxPlayMode::FRAME, 1, 1);
            // DropBalloon does nothing on an empty cluster: taking 5 from 3 balloons leaves 0 and
            // reports -3.
            for (int i = 0; i < Value; ++i) balloons->DropBalloon();
            break;
        case ::AddType::Add:
            if (audio != nullptr) audio->Play(FxType::COLLECT, FxPlayMode::FRAME, 1, 1);
            for (int i = 0; i < Value; ++i) balloons->AddBalloon();
            break;
        case ::AddType::Multiply: {
            if (audio != nullptr) audio->Play(FxType::COLLECT, FxPlayMode::FRAME, 1, 1);
            // The count at the moment of entry: the gate adds Value times what the cluster held.
            const long long add = static_cast<long long>(Value) * balloons->BalloonCount;
            // The bound is fixed before the loop because each added balloon raises BalloonCount;
            // reading the count here would keep moving the end away.
            for (long long i = 0; i < add; ++i) balloons->AddBalloon();
            break;
        }
        default: break;
    }
    CourseFeedback::GatePassed(*this, *balloons, balloons->BalloonCount - before);
}
