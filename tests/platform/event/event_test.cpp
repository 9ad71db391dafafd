#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event/event.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Log = std::vector<std::string>;

struct Listener : Lifetime {
    Listener(Log* log, std::string name) : log(log), name(std::move(name)) {}
    Log* log;
    std::string name;
    void OnRaised() { log->push_back(name); }
    void OnOther() { log->push_back(name + ".other"); }
    void OnValue(int v) { log->push_back(name + "=" + std::to_string(v)); }
    /// Ends the lifetime but keeps the memory, so a call that should not happen shows in the log.
    void End() { EndLifetime(); }
};

// The class that owns an event: the only one that may raise or clear it.
template <class... Args>
struct Announcer {
    Event<Announcer, Args...> e;
    void Raise(Args... args) { e.Raise(args...); }
    void Clear() { e.Clear(); }
};

// Outside its owner an event can be subscribed to, never raised or cleared.
template <class E>
concept Subscribable = requires(E& e) {
    e.Add([] {});
};
template <class E>
concept Raisable = requires(E& e) {
    e.Raise();
};
template <class E>
concept Clearable = requires(E& e) {
    e.Clear();
};
static_assert(Subscribable<Event<Announcer<>>>);
static_assert(!Raisable<Event<Announcer<>>>);
static_assert(!Clearable<Event<Announcer<>>>);

TEST(Event, SlotsRunInSubscriptionOrderWithTheirArguments) {
    Log log;
    Announcer<int> owner;
    auto& e = owner.e;
    Listener a{&log, "a"}, b{&log, "b"};
    e.Add(&b, &Listener::OnValue);
    e.Add([&](int v) { log.push_back("fn=" + std::to_string(v)); });
    e.Add(&a, &Listener::OnValue);
    owner.Raise(7);
    owner.Raise(8);
    EXPECT_THAT(log, ElementsAre("b=7", "fn=7", "a=7", "b=8", "fn=8", "a=8"));
}

TEST(Event, RaisingAnEmptyListDoesNothing) {
    Announcer<> owner;
    auto& e = owner.e;
    EXPECT_TRUE(e.Empty());
    owner.Raise();
    Log log;
    EventConnection c = e.Add([&] { log.push_back("x"); });
    e.Remove(c);
    owner.Raise();
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(e.Count(), 0u);
}

TEST(Event, RemoveThenAddSubscribesOnce) {
    Log log;
    Announcer<> owner;
    auto& e = owner.e;
    Listener a{&log, "a"};
    for (int i = 0; i < 3; ++i) {
        e.Remove(&a, &Listener::OnRaised);
        e.Add(&a, &Listener::OnRaised);
    }
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("a"));
    // Without the removal a second add is a second call.
    e.Add(&a, &Listener::OnRaised);
    log.clear();
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("a", "a"));
}

TEST(Event, RemovalMatchesOwnerAndMethodTogether) {
    Log log;
    Announcer<> owner;
    auto& e = owner.e;
    Listener a{&log, "a"}, b{&log, "b"};
    e.Add(&a, &Listener::OnRaised);
    e.Add(&a, &Listener::OnOther);
    e.Add(&b, &Listener::OnRaised);
    e.Remove(&a, &Listener::OnRaised);
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("a.other", "b"));
    e.Remove(&b, &Listener::OnOther);  // never added: nothing changes
    e.RemoveOwner(&a);
    log.clear();
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("b"));
    // A connection removes only its own callable.
    EventConnection one = e.Add([&] { log.push_back("one"); });
    e.Add([&] { log.push_back("two"); });
    e.Remove(one);
    e.Remove(EventConnection{});
    log.clear();
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("b", "two"));
}

TEST(Event, ASlotRemovedDuringARaiseIsNotCalled) {
    Log log;
    Announcer<> owner;
    auto& e = owner.e;
    Listener later{&log, "later"};
    e.Add([&] {
        log.push_back("first");
        e.Remove(&later, &Listener::OnRaised);
    });
    e.Add(&later, &Listener::OnRaised);
    e.Add([&] { log.push_back("last"); });
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("first", "last"));
    EXPECT_EQ(e.Count(), 2u);
}

TEST(Event, ASlotRemovingItselfFinishesThisCallOnly) {
    Log log;
    Announcer<> owner;
    auto& e = owner.e;
    EventConnection self;
    // The big capture lives outside the callable's inline storage, so freeing the slot while
    // it runs would read freed memory.
    self = e.Add([&, tag = std::string(64, 's')] {
        e.Remove(self);
        log.push_back(tag.substr(0, 4));
    });
    e.Add([&] { log.push_back("next"); });
    owner.Raise();
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("ssss", "next", "next"));
}

TEST(Event, ASlotAddedDuringARaiseRunsFromTheNextRaise) {
    Log log;
    Announcer<> owner;
    auto& e = owner.e;
    Listener added{&log, "added"};
    e.Add([&] {
        log.push_back("adder");
        // Many adds: the list reallocates while it is being walked.
        if (e.Count() == 1)
            for (int i = 0; i < 20; ++i) e.Add(&added, &Listener::OnRaised);
    });
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("adder"));
    log.clear();
    owner.Raise();
    EXPECT_EQ(log.size(), 21u);
    EXPECT_EQ(log.front(), "adder");
}

TEST(Event, ClearAndNestedRaisesDuringARaise) {
    Log log;
    Announcer<> owner;
    auto& e = owner.e;
    int depth = 0;
    e.Add([&] {
        log.push_back("outer" + std::to_string(depth));
        if (depth++ == 0) owner.Raise();  // a nested raise sees the same live slots
    });
    EventConnection victim = e.Add([&] { log.push_back("victim"); });
    e.Add([&] {
        log.push_back("clearer");
        owner.Clear();
    });
    e.Add([&] { log.push_back("after clear"); });
    (void)victim;
    owner.Raise();
    // The nested raise ran everything once (and cleared); the outer one then found nothing live.
    EXPECT_THAT(log, ElementsAre("outer0", "outer1", "victim", "clearer"));
    EXPECT_TRUE(e.Empty());
    log.clear();
    owner.Raise();
    EXPECT_THAT(log, IsEmpty());
}

}  // namespace

namespace {

TEST(Event, ClearAndRemoveOwnerOutsideARaiseRemoveEverySlot) {
    Log log;
    Announcer<> owner;
    auto& e = owner.e;
    Listener a{&log, "a"}, b{&log, "b"};
    for (int i = 0; i < 3; ++i) e.Add(&a, &Listener::OnRaised);
    e.Add(&b, &Listener::OnRaised);
    for (int i = 0; i < 2; ++i) e.Add(&a, &Listener::OnOther);
    e.RemoveOwner(&a);
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("b"));
    for (int i = 0; i < 4; ++i) e.Add([&] { log.push_back("fn"); });
    owner.Clear();
    EXPECT_TRUE(e.Empty());
    log.clear();
    owner.Raise();
    EXPECT_THAT(log, IsEmpty());
}

// A subscriber that dies without removing itself is skipped, not called through a dangling
// pointer, and no longer counts.
TEST(Event, AMemberSlotEndsWithItsObject) {
    Log log;
    Announcer<int> owner;
    auto& e = owner.e;
    Listener a{&log, "a"}, gone{&log, "gone"}, b{&log, "b"};
    e.Add(&a, &Listener::OnValue);
    e.Add(&gone, &Listener::OnValue);
    e.Add(&b, &Listener::OnValue);
    gone.End();
    EXPECT_EQ(e.Count(), 2u);
    owner.Raise(1);
    EXPECT_THAT(log, ElementsAre("a=1", "b=1"));

    // Freed for real: the slot was already dropped, so the address is never touched again.
    auto freed = std::make_unique<Listener>(&log, "freed");
    e.Add(freed.get(), &Listener::OnValue);
    freed.reset();
    log.clear();
    owner.Raise(2);
    EXPECT_THAT(log, ElementsAre("a=2", "b=2"));
}

TEST(Event, AnObjectEndedDuringARaiseIsNotCalledLaterInIt) {
    Log log;
    Announcer<> owner;
    auto& e = owner.e;
    Listener victim{&log, "victim"};
    e.Add([&] {
        log.push_back("ender");
        victim.End();
    });
    e.Add(&victim, &Listener::OnRaised);
    owner.Raise();
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("ender", "ender"));
}

// A new object at a dead one's address is a different subscriber: the old slot never reaches
// it.
TEST(Event, ASlotOfAnEndedObjectNeverReachesANewObjectAtItsAddress) {
    Log log;
    Announcer<> owner;
    auto& e = owner.e;
    std::optional<Listener> storage;
    storage.emplace(&log, "old");
    e.Add(&*storage, &Listener::OnRaised);
    storage.reset();
    storage.emplace(&log, "new");  // same storage, same address
    e.Add(&*storage, &Listener::OnRaised);
    EXPECT_EQ(e.Count(), 1u);
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("new"));
}

TEST(Event, ACallableTiedToALifetimeEndsWithIt) {
    Log log;
    Announcer<> owner;
    auto& e = owner.e;
    Listener link{&log, "link"};
    EventConnection tied = e.Add(link, [&] { log.push_back("tied"); });
    e.Add([&] { log.push_back("free"); });
    owner.Raise();
    link.End();
    owner.Raise();
    EXPECT_THAT(log, ElementsAre("tied", "free", "free"));
    EXPECT_EQ(e.Count(), 1u);
    e.Remove(tied);  // already gone: harmless
    EXPECT_EQ(e.Count(), 1u);
}

// Subscribers that die unremoved on an event that is never raised are swept out as others
// subscribe, and the sweep keeps the order of the living.
TEST(Event, DeadSubscribersAreSweptWithoutARaise) {
    Log log;
    Announcer<int> owner;
    auto& e = owner.e;
    Listener first{&log, "first"};
    e.Add(&first, &Listener::OnValue);
    for (int round = 0; round < 200; ++round) {
        Listener passing{&log, "passing"};
        e.Add(&passing, &Listener::OnValue);
    }
    Listener last{&log, "last"};
    e.Add(&last, &Listener::OnValue);
    EXPECT_EQ(e.Count(), 2u);
    owner.Raise(3);
    EXPECT_THAT(log, ElementsAre("first=3", "last=3"));
}

}  // namespace
