/*
 * Checks the rules by which the pools handle their copies: how many are made at start-up, which
 * waiting copy Spawn hands out, when a pool grows, and where a copy waits after Despawn in the
 * game pool and in the menu pool. Templates must be registered before the pool is attached,
 * because attaching it loads them and makes the waiting copies. CountingItem adds its hook calls
 * to the Tally held by the fixture, so that a test can count them across copies. Destroyed objects
 * and surplus pools are gone only once a frame has run, hence the RunFrames(1) before those
 * checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/pool_templates.h"
#include "game/services/game_pool.h"
#include "game/services/menu_pool.h"
#include "game/services/pooled_effects.h"
#include "game/services/services_fixture.h"

namespace {

// Counts its hooks into a shared tally so that tests can see them for every copy.
struct Tally {
    int spawned = 0;
    int despawned = 0;
};

// Calls the base hooks first, so that the counting comes on top of the ordinary pooled behaviour
// and does not replace it.
class CountingItem : public PoolableObject {
  public:
    void OnSpawned() override {
        PoolableObject::OnSpawned();
        ++tally->spawned;
    }
    void OnDespawned() override {
        PoolableObject::OnDespawned();
        ++tally->despawned;
        // Overwritten at each return. It holds whether the object was still live while the hook
        // ran, which shows that the pool switches a copy off after the hook and not before.
        activeWhenDespawned = Object().LiveInTree();
    }
    // Not owned, and used by both hooks without a check, so whoever attaches a CountingItem has to
    // set it before a pool can call them.
    Tally* tally = nullptr;
    bool activeWhenDespawned = false;
};

class PoolTest : public ServicesTest {
  protected:
    // The builder runs later, each time an object is made from the template, so the name and the
    // numbers are captured by copy. The captured this is needed for the tally, which ties the
    // template's use to the life of the fixture.
    void Register(std::string_view folder, const std::string& name, int poolCount, bool deactivation = true) {
        Resources::RegisterTemplate(
            folder,
            std::make_unique<Template>(name, [this, name, poolCount, deactivation](Scene& s) -> SceneObject& {
                SceneObject& o = s.CreateObject(name);
                auto& item = o.Attach<CountingItem>();
                item.poolCount = poolCount;
                item.poolDeactivation = deactivation;
                item.tally = &tally;
                return o;
            }));
    }

    GamePool& MakeGamePool() { return ActiveScene().CreateObject("GamePool").Attach<GamePool>(); }
    MenuPool& MakeMenuPool(Vec3 at = {}) {
        SceneObject& o = ActiveScene().CreateObject("MenuPool");
        // Placed before the pool is attached, because attaching makes the waiting copies. A test
        // can thus tell whether copies under a pool away from the origin keep their own world
        // position.
        o.GetTransform().SetPosition(at);
        return o.Attach<MenuPool>();
    }

    Tally tally;
};

TEST_F(PoolTest, StartUpLogsAndMakesTheAuthoredNumberOfWaitingCopies) {
    Register(GamePool::TARGET_DIR, "Pop", 5);
    Register(GamePool::TARGET_DIR, "Smoke", 2);
    ScopedLogCapture log;
    GamePool& pool = MakeGamePool();
    // front() and back() need at least one line, so the test stops here if the log is too short.
    ASSERT_GE(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines().front(), "Loading GamePoolPrefabs templates from content folder GamePoolPrefabs");
    EXPECT_EQ(log.Lines().back(), "Loaded GamePoolPrefabs: 2");
    // Ids count the templates from 1 in the order they are loaded.
    EXPECT_EQ(pool.Entry("Pop")->uniqueID, 1);
    EXPECT_EQ(pool.Entry("Smoke")->uniqueID, 2);
    ASSERT_EQ(pool.Copies("Pop").size(), 5u);
    ASSERT_EQ(pool.Copies("Smoke").size(), 2u);
    for (const PoolObject& copy : pool.Copies("Pop")) {
        EXPECT_TRUE(copy.ready);
        EXPECT_EQ(copy.gob->Name(), "Pop");
        EXPECT_EQ(copy.gobName, "Pop");
        EXPECT_FALSE(copy.gob->LiveSelf());
        EXPECT_EQ(copy.gob->GetTransform().Parent(), nullptr);
        // Activated first, so that the hook runs on a live object.
        EXPECT_TRUE(static_cast<CountingItem*>(copy.poolableObject.Get())->activeWhenDespawned);
    }
    // The 5 Pop and 2 Smoke copies each hear OnDespawned once as they are made, 5 + 2 = 7.
    // OnSpawned waits for the first hand-out.
    EXPECT_EQ(tally.despawned, 7);
    EXPECT_EQ(tally.spawned, 0);
}

TEST_F(PoolTest, MenuPoolLogsUnderItsOwnName) {
    Register(MenuPool::TARGET_DIR, "Text", 1);
    ScopedLogCapture log;
    MakeMenuPool();
    EXPECT_TRUE(log.Contains("Loading MenuPoolPrefabs templates from content folder MenuPoolPrefabs"));
    EXPECT_TRUE(log.Contains("Loaded MenuPoolPrefabs: 1"));
}

TEST_F(PoolTest, ASixthSpawnMakesASixthCopyThatStays) {
    Register(GamePool::TARGET_DIR, "Pop", 5);
    GamePool& pool = MakeGamePool();
    std::vector<Ref<SceneObject>> out;
    // The first five calls use up the waiting copies, so out[5] can only come from growth.
    for (int i = 0; i < 6; ++i) out.push_back(pool.Spawn("Pop"));
    for (const Ref<SceneObject>& o : out) ASSERT_NE(o, nullptr);
    EXPECT_EQ(pool.Copies("Pop").size(), 6u);
    EXPECT_EQ(out[5]->Name(), "Pop");
    EXPECT_TRUE(out[5]->LiveSelf());
    // Returning everything does not shrink the pool: the copy made by growth waits along with the
    // five authored ones.
    for (const Ref<SceneObject>& o : out) pool.Despawn(*o);
    EXPECT_EQ(pool.Copies("Pop").size(), 6u);
    for (const PoolObject& copy : pool.Copies("Pop")) EXPECT_TRUE(copy.ready);

    // Six wait now: six more spawns make nothing new.
    for (int i = 0; i < 6; ++i) pool.Spawn("Pop");
    EXPECT_EQ(pool.Copies("Pop").size(), 6u);
}

TEST_F(PoolTest, WithoutExpansionAnExhaustedPoolYieldsNone) {
    Register(GamePool::TARGET_DIR, "Pop", 2);
    GamePool& pool = MakeGamePool();
    // Consulted when a spawn finds nothing waiting, so setting it after the pool has made its
    // copies is early enough.
    pool.expandIfNeeded = false;
    EXPECT_NE(pool.Spawn("Pop"), nullptr);
    EXPECT_NE(pool.Spawn("Pop"), nullptr);
    EXPECT_EQ(pool.Spawn("Pop"), nullptr);
    EXPECT_EQ(pool.Copies("Pop").size(), 2u);
}

TEST_F(PoolTest, TheEarliestMadeWaitingCopyComesFirstWhateverTheReturnOrder) {
    Register(GamePool::TARGET_DIR, "Pop", 3);
    GamePool& pool = MakeGamePool();
    Ref<SceneObject> a = pool.Spawn("Pop");
    Ref<SceneObject> b = pool.Spawn("Pop");
    Ref<SceneObject> c = pool.Spawn("Pop");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a, pool.Copies("Pop")[0].gob.Get());
    // Returned as c, a, b and handed out again as a, b, c: the search follows the order in which
    // the copies were made, so neither the latest nor the first returned has precedence.
    pool.Despawn(*c);
    pool.Despawn(*a);
    pool.Despawn(*b);
    EXPECT_EQ(pool.Spawn("Pop"), a);
    EXPECT_EQ(pool.Spawn("Pop"), b);
    EXPECT_EQ(pool.Spawn("Pop"), c);
}

TEST_F(PoolTest, HooksRunOnceAtMakingOncePerHandOutAndOncePerReturn) {
    Register(GamePool::TARGET_DIR, "Pop", 2);
    GamePool& pool = MakeGamePool();
    EXPECT_EQ(tally.despawned, 2);
    Ref<SceneObject> a = pool.Spawn("Pop");
    EXPECT_EQ(tally.spawned, 1);
    pool.Despawn(*a);
    // The copy is already waiting after the first return, so this one and the one through its
    // transform are ignored and do not run the hook again. The total is 2 from making plus 1,
    // which is 3.
    pool.Despawn(*a);
    pool.Despawn(a->GetTransform());
    EXPECT_EQ(tally.despawned, 3);
    pool.Spawn("Pop");
    pool.Spawn("Pop");
    // One hand-out before and two just now make 3. Both copies are in use again, a among them,
    // which the next step needs.
    EXPECT_EQ(tally.spawned, 3);

    // A copy someone switched off while in use is switched on before its hook runs.
    a->SetLive(false);
    pool.Despawn(*a);
    EXPECT_TRUE(a->Find<CountingItem>()->activeWhenDespawned);
    EXPECT_FALSE(a->LiveSelf());
}

TEST_F(PoolTest, GamePoolSkipsEmptyTemplatesButCountsTheirPlace) {
    Register(GamePool::TARGET_DIR, "Empty", 0);
    Register(GamePool::TARGET_DIR, "Pop", 1);
    ScopedLogCapture log;
    GamePool& pool = MakeGamePool();
    EXPECT_TRUE(log.Contains("Loaded GamePoolPrefabs: 2"));
    EXPECT_EQ(pool.Entry("Empty"), nullptr);
    EXPECT_EQ(pool.Spawn("Empty"), nullptr);
    ASSERT_NE(pool.Entry("Pop"), nullptr);
    // Empty takes number 1 although it gets no entry, so Pop is number 2. The logged count of 2
    // includes it in the same way.
    EXPECT_EQ(pool.Entry("Pop")->uniqueID, 2);
}

TEST_F(PoolTest, MenuPoolRegistersEmptyTemplatesThatYieldNone) {
    Register(MenuPool::TARGET_DIR, "Empty", 0);
    MenuPool& pool = MakeMenuPool();
    // Here the menu pool differs from the game pool, which keeps no entry for a template with a
    // count of 0.
    ASSERT_NE(pool.Entry("Empty"), nullptr);
    EXPECT_EQ(pool.Entry("Empty")->preloadCount, 0);
    EXPECT_EQ(pool.Spawn("Empty"), nullptr);  // even though the pool may grow
    EXPECT_TRUE(pool.Copies("Empty").empty());
}

TEST_F(PoolTest, AGamePoolCopyThatIsNotDeactivatedWaitsActiveFarAway) {
    Register(GamePool::TARGET_DIR, "Smoke", 1, false);
    GamePool& pool = MakeGamePool();
    const PoolObject& copy = pool.Copies("Smoke")[0];
    EXPECT_FALSE(copy.deactivation);
    EXPECT_TRUE(copy.gob->LiveInTree());
    // A copy with deactivation off is parked at this far position, both when it is made and when
    // it returns. Being live therefore does not mean that such a copy is in use.
    EXPECT_EQ(copy.gob->GetTransform().Position(), (Vec3{10000, 10000, 0}));

    Ref<SceneObject> out = pool.Spawn("Smoke", Vec3{1, 2, 3}, Vec3{0, 90, 0});
    ASSERT_EQ(out, copy.gob.Get());
    EXPECT_TRUE(out->LiveInTree());
    pool.Despawn(*out);
    EXPECT_TRUE(out->LiveInTree());
    EXPECT_EQ(out->GetTransform().Position(), (Vec3{10000, 10000, 0}));
}

TEST_F(PoolTest, MenuPoolIgnoresTheTemplatesDeactivationFlag) {
    Register(MenuPool::TARGET_DIR, "Text", 1, false);
    MenuPool& pool = MakeMenuPool();
    // The template was registered with the flag off, yet the entry has it on and the copy waits
    // switched off.
    EXPECT_TRUE(pool.Entry("Text")->deactivation);
    EXPECT_FALSE(pool.Copies("Text")[0].gob->LiveSelf());
}

TEST_F(PoolTest, AMenuPoolCopyWaitsUnderThePoolAndIsHandedOutAtTheRoot) {
    Register(MenuPool::TARGET_DIR, "Text", 1);
    MenuPool& pool = MakeMenuPool(Vec3{5, 0, 0});
    SceneObject& copy = *pool.Copies("Text")[0].gob;
    EXPECT_EQ(copy.GetTransform().Parent(), &pool.GetTransform());
    EXPECT_FALSE(copy.LiveSelf());
    EXPECT_EQ(copy.GetTransform().Position(), Vec3{});  // made at the origin, world position kept

    Ref<SceneObject> out = pool.Spawn("Text");
    ASSERT_EQ(out, &copy);
    // With no parent given, the copy leaves the pool object for the scene root. Its world position
    // stays at the origin although the pool stands at x = 5.
    EXPECT_EQ(out->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(out->LiveInTree());
    EXPECT_EQ(out->GetTransform().Position(), Vec3{});

    out->GetTransform().SetPosition(Vec3{7, 8, 0});
    pool.Despawn(*out);
    EXPECT_EQ(out->GetTransform().Parent(), &pool.GetTransform());
    EXPECT_FALSE(out->LiveSelf());
    // Moving back under the pool keeps the world position too: it is still (7, 8, 0), not shifted
    // by the pool's 5.
    EXPECT_EQ(out->GetTransform().Position(), (Vec3{7, 8, 0}));
}

TEST_F(PoolTest, SpawnOverloadsPlaceAndParentTheCopy) {
    Register(GamePool::TARGET_DIR, "Pop", 3);
    GamePool& pool = MakeGamePool();
    SceneObject& parent = ActiveScene().CreateObject("Parent");
    parent.GetTransform().SetPosition(Vec3{10, 0, 0});

    Ref<SceneObject> placed = pool.Spawn("Pop", Vec3{1, 2, 3}, Vec3{0, 90, 0});
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetTransform().Position(), (Vec3{1, 2, 3}));
    EXPECT_NEAR(placed->GetTransform().EulerAngles().y, 90.0f, 1e-3f);

    Ref<SceneObject> child = pool.Spawn("Pop", Vec3{1, 2, 3}, Vec3{}, &parent.GetTransform());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTransform().Parent(), &parent.GetTransform());
    // The position is meant in world space even with a parent: the parent stands at x = 10 and the
    // copy still ends at 1, not at 11.
    EXPECT_NEAR(child->GetTransform().Position().x, 1.0f, 1e-5f);

    Ref<SceneObject> underParent = pool.Spawn("Pop", &parent.GetTransform());
    ASSERT_NE(underParent, nullptr);
    EXPECT_EQ(underParent->GetTransform().Parent(), &parent.GetTransform());
    // A parent alone does not place the copy. It keeps the world position it had, x = 0, and does
    // not take over the parent's 10.
    EXPECT_NEAR(underParent->GetTransform().Position().x, 0.0f, 1e-5f);

    const Template* tmpl = Resources::LoadAllTemplates(GamePool::TARGET_DIR).front();
    // All three copies are in use, so once this one is returned it is the only one waiting, and
    // the overloads below can yield nothing else without growing the pool.
    pool.Despawn(*placed);
    EXPECT_EQ(pool.Spawn(*tmpl), placed);
    pool.Despawn(*placed);
    EXPECT_EQ(pool.SpawnEnemy("Pop"), placed);
}

TEST_F(PoolTest, UnknownNamesAndForeignObjectsAreIgnored) {
    Register(GamePool::TARGET_DIR, "Pop", 1);
    Register(MenuPool::TARGET_DIR, "Text", 1);
    GamePool& game = MakeGamePool();
    MenuPool& menu = MakeMenuPool();
    EXPECT_EQ(game.Spawn("Nope"), nullptr);
    EXPECT_EQ(game.Spawn("Text"), nullptr);

    // Has the name and the component of a real copy, so the pool can only turn it away by knowing
    // which objects it made itself.
    SceneObject& stranger = ActiveScene().CreateObject("Pop");
    stranger.Attach<CountingItem>().tally = &tally;
    // Taken after both pools have made their copies, since making them already counts as
    // despawning.
    const int despawnedBefore = tally.despawned;
    game.Despawn(stranger);
    EXPECT_TRUE(stranger.LiveSelf());

    Ref<SceneObject> text = menu.Spawn("Text");
    ASSERT_NE(text, nullptr);
    // Handing a copy to the wrong pool changes nothing: it stays live, its own pool still has it
    // in use, and no hook runs.
    game.Despawn(*text);
    EXPECT_TRUE(text->LiveSelf());
    EXPECT_FALSE(menu.Copies("Text")[0].ready);
    EXPECT_EQ(tally.despawned, despawnedBefore);
}

TEST_F(PoolTest, TemplatesWithoutAPooledComponentAreNotLoaded) {
    Resources::RegisterTemplate(
        GamePool::TARGET_DIR, std::make_unique<Template>(
                                  "Plain", [](Scene& s) -> SceneObject& { return s.CreateObject("Plain"); }));
    Register(GamePool::TARGET_DIR, "Pop", 1);
    ScopedLogCapture log;
    GamePool& pool = MakeGamePool();
    // Unlike a template with a count of 0, one without the component is neither counted nor
    // numbered: the log says 1 and Pop gets id 1.
    EXPECT_TRUE(log.Contains("Loaded GamePoolPrefabs: 1"));
    EXPECT_EQ(pool.Spawn("Plain"), nullptr);
    EXPECT_EQ(pool.Entry("Pop")->uniqueID, 1);
}

TEST_F(PoolTest, ACopyThatLacksThePooledComponentIsLoggedAndPooledWithoutHooks) {
    // Only the prototype carries the component: the copies come out without it.
    Resources::RegisterTemplate(GamePool::TARGET_DIR,
                                std::make_unique<Template>("Odd", [](Scene& s) -> SceneObject& {
                                    SceneObject& o = s.CreateObject("Odd");
                                    // The component goes only onto the object built in an inert
                                    // scene. The pool takes the count of 2 from that prototype and
                                    // then makes two copies without the component, each of which
                                    // logs the complaint once.
                                    if (s.IsInert()) o.Attach<PoolableObject>().poolCount = 2;
                                    return o;
                                }));
    ScopedLogCapture log;
    GamePool& pool = MakeGamePool();
    EXPECT_EQ(log.Count("The class doesnt extend PoolableObject! Odd"), 2);
    Ref<SceneObject> out = pool.Spawn("Odd");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->LiveSelf());
    pool.Despawn(*out);
    EXPECT_FALSE(out->LiveSelf());
}

TEST_F(PoolTest, ACopyDestroyedFromOutsideIsNeverHandedOutAgain) {
    Register(MenuPool::TARGET_DIR, "Text", 1);
    MenuPool& pool = MakeMenuPool();
    SceneObject& canvas = ActiveScene().CreateObject("Canvas");
    Ref<SceneObject> first = pool.Spawn("Text", &canvas.GetTransform());
    ASSERT_NE(first, nullptr);
    pool.Despawn(*first);
    first->GetTransform().Reparent(&canvas.GetTransform());  // misuse: moved out while waiting
    // Takes the copy along, as it is now a child of the canvas, and leaves the pool with a record
    // whose object is gone.
    ActiveScene().Destroy(canvas);
    engine->RunFrames(1);

    Ref<SceneObject> next = pool.Spawn("Text");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->LiveInTree());
    // The record of the lost copy stays in the list, so the one made in its place brings the size
    // to 2.
    EXPECT_EQ(pool.Copies("Text").size(), 2u);
}

// A waiting copy destroyed earlier in the frame is still there until the frame ends; handing it
// out would make the effect vanish at the end of the frame under the caller's hands.
TEST_F(PoolTest, ACopyDestroyedThisFrameIsNotHandedOut) {
    Register(GamePool::TARGET_DIR, "Pop", 2);
    GamePool& pool = MakeGamePool();
    ActiveScene().Destroy(*pool.Copies("Pop")[0].gob);
    Ref<SceneObject> second = pool.Spawn("Pop");
    EXPECT_EQ(second, pool.Copies("Pop")[1].gob);
    // None is left: the pool grows rather than hand out the doomed one.
    Ref<SceneObject> grown = pool.Spawn("Pop");
    EXPECT_EQ(pool.Copies("Pop").size(), 3u);
    engine->RunFrames(1);
    // Both copies must have outlived the end of the frame, in which the doomed one was removed.
    for (const Ref<SceneObject>& out : {second, grown}) {
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->LiveInTree());
    }
    // The reference has turned empty, but the record keeps its place, so the indexes of the other
    // copies do not shift.
    EXPECT_FALSE(pool.Copies("Pop")[0].gob);

    // Without growth there is nothing to hand out.
    pool.Despawn(*second);
    ActiveScene().Destroy(*second);
    pool.expandIfNeeded = false;
    // Of the three records one has lost its object, grown is in use, and second is waiting but
    // about to be destroyed, so nothing is left to hand out.
    EXPECT_FALSE(pool.Spawn("Pop"));
}

TEST_F(PoolTest, ASecondPoolRemovesItselfWithoutMakingCopies) {
    Register(GamePool::TARGET_DIR, "Pop", 2);
    GamePool& first = MakeGamePool();
    ActiveScene().CreateObject("Second").Attach<GamePool>();
    engine->RunFrames(1);
    EXPECT_EQ(GamePool::Instance.Get(), &first);
    EXPECT_EQ(ActiveScene().FindAll<GamePool>().size(), 1u);
    // These two calls come from the first pool making its copies. A second pool that made its own
    // before leaving would bring the count to 4.
    EXPECT_EQ(tally.despawned, 2);
}

// The shipped templates give themselves back once their authored time is over.
TEST_F(PoolTest, ShippedEffectsReturnThemselvesAfterTheirLifeTime) {
    // Has to come before the pool is made, since a pool takes its templates at start-up.
    RegisterPoolTemplates();
    GamePool& pool = MakeGamePool();
    for (const char* name : {"PopParticlePool", "SmokeExplosionPool"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(pool.Entry(name), nullptr);
        Ref<SceneObject> out = pool.Spawn(name);
        ASSERT_NE(out, nullptr);
        // Read from the copy, so that the test follows the authored time. The checks 0.05 s before
        // and after it then show that the copy neither leaves early nor stays late.
        const float lifeTime = out->Find<TimedGamePoolItem>()->LifeTime;
        EXPECT_GT(lifeTime, 0.0f);
        const double start = Time::GameTimePrecise();
        RunUntilGameTime(start + lifeTime - 0.05);
        EXPECT_TRUE(out->LiveSelf());
        RunUntilGameTime(start + lifeTime + 0.05);
        EXPECT_FALSE(out->LiveSelf());
        // The first spawn takes the earliest-made copy, so the one that came back is at index 0.
        EXPECT_TRUE(pool.Copies(name)[0].ready);
    }
    EXPECT_NE(GamePool::Instance->Spawn("PopParticlePool")->Find<PopParticlePool>(), nullptr);
    EXPECT_NE(GamePool::Instance->Spawn("SmokeExplosionPool")->Find<SmokeExplosionPool>(), nullptr);
}

TEST_F(PoolTest, ALifeTimeOfZeroReturnsOnTheFirstFrameAndTheTimerRestartsPerSpawn) {
    Resources::RegisterTemplate(GamePool::TARGET_DIR,
                                std::make_unique<Template>("Quick", [](Scene& s) -> SceneObject& {
                                    SceneObject& o = s.CreateObject("Quick");
                                    o.Attach<PopParticlePool>().LifeTime = 0;
                                    return o;
                                }));
    Resources::RegisterTemplate(GamePool::TARGET_DIR,
                                std::make_unique<Template>("Slow", [](Scene& s) -> SceneObject& {
                                    SceneObject& o = s.CreateObject("Slow");
                                    o.Attach<SmokeExplosionPool>().LifeTime = 0.5f;
                                    return o;
                                }));
    GamePool& pool = MakeGamePool();
    Ref<SceneObject> quick = pool.Spawn("Quick");
    engine->RunFrames(1);
    EXPECT_FALSE(quick->LiveSelf());

    Ref<SceneObject> slow = pool.Spawn("Slow");
    // 0.55 s is just past the life time of 0.5 s, so the copy has returned by itself and can be
    // handed out a second time.
    RunUntilGameTime(Time::GameTimePrecise() + 0.55);
    ASSERT_FALSE(slow->LiveSelf());
    ASSERT_EQ(pool.Spawn("Slow"), slow);
    // 0.4 s into the second use but 0.95 s after the first spawn: a timer that ran on from the
    // first use would already have sent the copy back.
    RunUntilGameTime(Time::GameTimePrecise() + 0.4);
    EXPECT_TRUE(slow->LiveSelf());
}

// Frees its object at once from OnEnable while destroyOnEnable counts down from above zero.
class FragileItem : public CountingItem {
  public:
    void OnEnable() override {
        // The decrement spends one charge, so a counter of 1 destroys only the next object to be
        // enabled and spares those after it. It is done before DestroyNow, after which nothing
        // here may touch the item any more.
        if (*destroyOnEnable > 0 && (*destroyOnEnable)-- > 0) GetScene().DestroyNow(Object());
    }
    // Not owned: it points at one counter in the test that all the copies share.
    int* destroyOnEnable = nullptr;
};

// A copy whose enable hooks destroy it as it is handed out is passed over for the next one, and
// never hears OnSpawned; a new copy that does the same yields none.
TEST_F(PoolTest, ACopyDestroyedByItsOwnEnableHooksIsNotHandedOut) {
    // Stays at 0 while the pools make their copies, so that start-up leaves them whole, and is set
    // to 1 just before a spawn.
    int destroyOnEnable = 0;
    for (std::string_view dir : {GamePool::TARGET_DIR, MenuPool::TARGET_DIR}) {
        const std::string name = "Fragile" + std::string(dir);
        // The builder takes name by copy because that string ends with this turn of the loop,
        // while the builder runs later, when the pools are made. The counter is taken by reference
        // so that later changes to it reach the copies.
        Resources::RegisterTemplate(dir,
                                    std::make_unique<Template>(name, [&, name](Scene& s) -> SceneObject& {
                                        SceneObject& o = s.CreateObject(name);
                                        auto& item = o.Attach<FragileItem>();
                                        item.poolCount = 2;
                                        item.tally = &tally;
                                        item.destroyOnEnable = &destroyOnEnable;
                                        return o;
                                    }));
    }
    GamePool& gamePool = MakeGamePool();
    MenuPool& menuPool = MakeMenuPool();
    for (ObjectPool* pool : {static_cast<ObjectPool*>(&gamePool), static_cast<ObjectPool*>(&menuPool)}) {
        const std::string name =
            "Fragile" + std::string(pool == &gamePool ? GamePool::TARGET_DIR : MenuPool::TARGET_DIR);
        SCOPED_TRACE(name);
        // Clears what start-up and, on the second turn, the other pool have counted.
        tally = {};
        destroyOnEnable = 1;
        Ref<SceneObject> out = pool->Spawn(name);
        ASSERT_TRUE(out);
        // Copy 0 uses up the counter as it is switched on and destroys itself. Copy 1 is then
        // switched on with the counter at 0 and survives.
        EXPECT_EQ(out, pool->Copies(name)[1].gob);
        EXPECT_FALSE(out->DestroyPending());
        EXPECT_TRUE(out->LiveInTree());
        // Only the survivor heard OnSpawned; the hook is not run for a copy that did not outlast
        // being switched on.
        EXPECT_EQ(tally.spawned, 1);
        engine->RunFrames(1);
        EXPECT_FALSE(pool->Copies(name)[0].gob);

        // The one left is in use: a new copy is made, and destroys itself as it is made.
        destroyOnEnable = 1;
        // The failed new copy has brought the counter back to 0, so another attempt would have
        // succeeded. The empty result shows that Spawn makes one new copy and then gives up.
        EXPECT_FALSE(pool->Spawn(name));
        EXPECT_EQ(tally.spawned, 1);
        engine->RunFrames(1);
        // The copy handed out earlier is untouched by the failed spawn and still belongs to its
        // caller.
        EXPECT_TRUE(out);
    }
}

}  // namespace
