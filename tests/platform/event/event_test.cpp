#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/event/event.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Log = std::vector<std::string>;

struct Listener {
    Log* log;
    std::string name;
    void OnRaised() { log->push_back(name); }
    void OnOther() { log->push_back(name + ".other"); }
    void OnValue(int v) { log->push_back(name + "=" + std::to_string(v)); }
};

TEST(Event, SlotsRunInSubscriptionOrderWithTheirArguments) {
    Log log;
    Event<int> e;
    Listener a{&log, "a"}, b{&log, "b"};
    e.Add(&b, &Listener::OnValue);
    e.Add([&](int v) { log.push_back("fn=" + std::to_string(v)); });
    e.Add(&a, &Listener::OnValue);
    e.Invoke(7);
    e(8);
    EXPECT_THAT(log, ElementsAre("b=7", "fn=7", "a=7", "b=8", "fn=8", "a=8"));
}

TEST(Event, RaisingAnEmptyListDoesNothing) {
    Event<> e;
    EXPECT_TRUE(e.Empty());
    e.Invoke();
    Log log;
    EventConnection c = e.Add([&] { log.push_back("x"); });
    e.Remove(c);
    e.Invoke();
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(e.Count(), 0u);
}

TEST(Event, RemoveThenAddSubscribesOnce) {
    Log log;
    Event<> e;
    Listener a{&log, "a"};
    for (int i = 0; i < 3; ++i) {
        e.Remove(&a, &Listener::OnRaised);
        e.Add(&a, &Listener::OnRaised);
    }
    e.Invoke();
    EXPECT_THAT(log, ElementsAre("a"));
    // Without the removal a second add is a second call.
    e.Add(&a, &Listener::OnRaised);
    log.clear();
    e.Invoke();
    EXPECT_THAT(log, ElementsAre("a", "a"));
}

TEST(Event, RemovalMatchesOwnerAndMethodTogether) {
    Log log;
    Event<> e;
    Listener a{&log, "a"}, b{&log, "b"};
    e.Add(&a, &Listener::OnRaised);
    e.Add(&a, &Listener::OnOther);
    e.Add(&b, &Listener::OnRaised);
    e.Remove(&a, &Listener::OnRaised);
    e.Invoke();
    EXPECT_THAT(log, ElementsAre("a.other", "b"));
    e.Remove(&b, &Listener::OnOther);  // never added: nothing changes
    e.RemoveOwner(&a);
    log.clear();
    e.Invoke();
    EXPECT_THAT(log, ElementsAre("b"));
    // A connection removes only its own callable.
    EventConnection one = e.Add([&] { log.push_back("one"); });
    e.Add([&] { log.push_back("two"); });
    e.Remove(one);
    e.Remove(EventConnection{});
    log.clear();
    e.Invoke();
    EXPECT_THAT(log, ElementsAre("b", "two"));
}

TEST(Event, ASlotRemovedDuringARaiseIsNotCalled) {
    Log log;
    Event<> e;
    Listener later{&log, "later"};
    e.Add([&] {
        log.push_back("first");
        e.Remove(&later, &Listener::OnRaised);
    });
    e.Add(&later, &Listener::OnRaised);
    e.Add([&] { log.push_back("last"); });
    e.Invoke();
    EXPECT_THAT(log, ElementsAre("first", "last"));
    EXPECT_EQ(e.Count(), 2u);
}

TEST(Event, ASlotRemovingItselfFinishesThisCallOnly) {
    Log log;
    Event<> e;
    EventConnection self;
    // The big capture lives outside the callable's inline storage, so freeing the slot while
    // it runs would read freed memory.
    self = e.Add([&, tag = std::string(64, 's')] {
        e.Remove(self);
        log.push_back(tag.substr(0, 4));
    });
    e.Add([&] { log.push_back("next"); });
    e.Invoke();
    e.Invoke();
    EXPECT_THAT(log, ElementsAre("ssss", "next", "next"));
}

TEST(Event, ASlotAddedDuringARaiseRunsFromTheNextRaise) {
    Log log;
    Event<> e;
    Listener added{&log, "added"};
    e.Add([&] {
        log.push_back("adder");
        // Many adds: the list reallocates while it is being walked.
        if (e.Count() == 1)
            for (int i = 0; i < 20; ++i) e.Add(&added, &Listener::OnRaised);
    });
    e.Invoke();
    EXPECT_THAT(log, ElementsAre("adder"));
    log.clear();
    e.Invoke();
    EXPECT_EQ(log.size(), 21u);
    EXPECT_EQ(log.front(), "adder");
}

TEST(Event, ClearAndNestedRaisesDuringARaise) {
    Log log;
    Event<> e;
    int depth = 0;
    e.Add([&] {
        log.push_back("outer" + std::to_string(depth));
        if (depth++ == 0) e.Invoke();  // a nested raise sees the same live slots
    });
    EventConnection victim = e.Add([&] { log.push_back("victim"); });
    e.Add([&] {
        log.push_back("clearer");
        e.Clear();
    });
    e.Add([&] { log.push_back("after clear"); });
    (void)victim;
    e.Invoke();
    // The nested raise ran everything once (and cleared); the outer one then found nothing live.
    EXPECT_THAT(log, ElementsAre("outer0", "outer1", "victim", "clearer"));
    EXPECT_TRUE(e.Empty());
    log.clear();
    e.Invoke();
    EXPECT_THAT(log, IsEmpty());
}

}  // namespace

namespace {

TEST(Event, ClearAndRemoveOwnerOutsideARaiseRemoveEverySlot) {
    Log log;
    Event<> e;
    Listener a{&log, "a"}, b{&log, "b"};
    for (int i = 0; i < 3; ++i) e.Add(&a, &Listener::OnRaised);
    e.Add(&b, &Listener::OnRaised);
    for (int i = 0; i < 2; ++i) e.Add(&a, &Listener::OnOther);
    e.RemoveOwner(&a);
    e.Invoke();
    EXPECT_THAT(log, ElementsAre("b"));
    for (int i = 0; i < 4; ++i) e.Add([&] { log.push_back("fn"); });
    e.Clear();
    EXPECT_TRUE(e.Empty());
    log.clear();
    e.Invoke();
    EXPECT_THAT(log, IsEmpty());
}

}  // namespace
