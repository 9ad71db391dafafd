/*
 * Brings up the social SDK from the registered manager, which is kept across scene loads. An SDK
 * that is already initialised is told of the activation at once; otherwise Init is started and
 * InitCallback does so on success.
 */
#include "game/services/social_mgr.h"

#include "platform/device/debug_log.h"
#include "platform/device/social_service.h"
#include "platform/engine/engine.h"

void SocialMgr::OnCreate() {
    SceneSingleton<SocialMgr>::OnCreate();
    // A duplicate has to stop here, or it too would be kept across loads and activate or
    // initialise the SDK again.
    if (!IsRegisteredInstance()) return;
    Engine::Current().Scenes().KeepAcrossLoads(Object());
    if (SocialService::IsInitialized()) {
        SocialService::ActivateApp();
        return;
    }
    DebugLog::Log("Initializing the social SDK");
    // The SDK calls back later; the manager may be gone by then.
    Ref<SocialMgr> self(this);
    SocialService::Init(
        [self] {
            if (SocialMgr* mgr = self.Get()) mgr->InitCallback();
        },
        [self](bool isGameShown) {
            if (SocialMgr* mgr = self.Get()) mgr->OnHideGame(isGameShown);
        });
}

void SocialMgr::InitCallback() {
    if (SocialService::IsInitialized()) {
        SocialService::ActivateApp();
        DebugLog::Log("The social SDK is initialized");
    } else {
        DebugLog::Warning("Failed to initialize the social SDK");
    }
}

void SocialMgr::OnHideGame(bool /*isGameShown*/) {}
