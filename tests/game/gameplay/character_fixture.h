#pragma once
// A headless level with the character: a physics world, the game manager, a loader with one
// level (a strip of ground tagged "Ground" from z = -5 to groundEnd), the configuration asset
// and the character with its cluster built by the game's own content.

#include <memory>
#include <vector>

#include "content/character.h"
#include "content/const_asset.h"
#include "content/pool_templates.h"
#include "game/core/const.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/gameplay/balloon.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/gameplay_hooks.h"
#include "game/gameplay/ground_checker.h"
#include "game/gameplay/main_balloon_controller.h"
#include "game/gameplay/player_controller.h"
#include "game/services/game_pool.h"
#include "platform/core/asset.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/resources.h"
#include "platform/scene/template.h"
#include "support/game_scenario.h"

/// The camera's side of the character's hook: keeps the extra offset it was pushed by.
class FakeCamera : public Component, public CameraPush {
  public:
    void OnCreate() override { InterfaceHook<CameraPush>::Install(*this, *this); }
    void OnDestroy() override { InterfaceHook<CameraPush>::Uninstall(*this); }
    void AddExtraOffset(Vec3 delta) override { extraOffset += delta; }
    Vec3 extraOffset{};
};

/// The dialog manager's side: open while the flag says so.
class FakeOpenDialogs : public Component, public OpenDialogs {
  public:
    void OnCreate() override { InterfaceHook<OpenDialogs>::Install(*this, *this); }
    void OnDestroy() override { InterfaceHook<OpenDialogs>::Uninstall(*this); }
    bool AreThereActiveDialogs() const override { return open; }
    bool open = false;
};

class CharacterScenario : public GameScenario {
  protected:
    explicit CharacterScenario(int startingBalloons = 10, float groundEnd = 20) {
        physics = InstallPhysics(*engine);
        asset = MakeConstAsset();
        LoadedAssets::Add(asset);
        AddInterface();
        level = std::make_unique<Template>("Level", [groundEnd](Scene& s) -> SceneObject& {
            SceneObject& root = s.CreateObject("Level");
            SceneObject& ground = s.CreateObject("Ground", &root.GetTransform());
            ground.SetTag("Ground");
            const float length = groundEnd + 5;
            ground.GetTransform().SetPosition({0, -0.5f, groundEnd - length / 2});
            ground.Attach<BoxCollider>(Vec3{20, 1, length});
            return root;
        });
        if (Resources::LoadAllTemplates(GamePool::TARGET_DIR).empty()) RegisterPoolTemplates();
        pool = &Active().CreateObject("GamePool").Attach<GamePool>();
        mgr = &Active().CreateObject("GMgr").Attach<GMgr>();
        loader = &Active().CreateObject("LevelMgr").Attach<LevelMgr>();
        loader->SetLevels({level.get()});
        player = &BuildCharacter(Active()).Find<PlayerController>()->Object();
        controller = PlayerController::Instance.Get();
        cluster = BalloonController::Instance.Get();
        cluster->StartingBalloons = startingBalloons;
        // The tests' heights are worked out for balloons of 1.6 (ten of them lift by 1 unit a second).
        cluster->BalloonLift = 1.6f;
        camera = &Active().CreateObject("Camera").Attach<FakeCamera>();
        // GMgr asks for the first level before its first frame; wait for it and the settle.
        EXPECT_TRUE(engine->RunUntil([&] { return mgr->GameRunning; }, 1000));
        EXPECT_TRUE(engine->RunUntil([] { return Time::TimeScale() == 1; }, 1000));
        engine->RunFrames(2);
        journal.clear();
    }

    ~CharacterScenario() override {
        // Everything in the scene goes while the world, the asset and the level still exist.
        input.reset();
        engine.reset();
    }

    /// Loads the level again, through the loader, and waits for the settle phase to end.
    void Reload() {
        loader->LoadLevel();
        ASSERT_TRUE(engine->RunUntil([&] { return Time::TimeScale() != 1; }, 100));
        ASSERT_TRUE(engine->RunUntil([] { return Time::TimeScale() == 1; }, 1000));
        engine->RunFrames(2);
        journal.clear();
    }

    /// Runs headless frames until the real time has advanced by seconds.
    void RunRealSeconds(double seconds) {
        const double until = Time::RealTimePrecise() + seconds;
        engine->RunUntil([&] { return Time::RealTimePrecise() >= until - 1e-9; }, 100000);
    }

    /// How many presets of this kind were played so far.
    static size_t Presets(HapticPreset preset) {
        size_t n = 0;
        for (const HapticRequest& r : Haptics::Record())
            n += r.kind == HapticRequest::Kind::Preset && r.preset == preset ? 1 : 0;
        return n;
    }

    /// How many copies of a pooled effect are out playing now.
    int EffectsPlaying(std::string_view name) const {
        int n = 0;
        for (const PoolObject& copy : pool->Copies(name)) n += copy.gob && copy.gob->LiveSelf() ? 1 : 0;
        return n;
    }

    PoseMachine& Poses() const { return *controller->Animator; }
    Vec3 PlayerPosition() const { return player->GetTransform().Position(); }
    MainBalloonController& Main() const { return *cluster->MainBalloon; }

    std::unique_ptr<PhysicsWorld> physics;
    std::shared_ptr<Const> asset;
    std::unique_ptr<Template> level;
    GamePool* pool = nullptr;
    GMgr* mgr = nullptr;
    LevelMgr* loader = nullptr;
    SceneObject* player = nullptr;
    PlayerController* controller = nullptr;
    BalloonController* cluster = nullptr;
    FakeCamera* camera = nullptr;
};
