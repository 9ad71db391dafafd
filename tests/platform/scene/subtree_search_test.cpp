// FindAllBelow keeps its answers per subtree: after any change that matters to a
// search (components, activation, the children lists) the next answer must be what a fresh walk
// of the tree finds.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

namespace {

struct Named : Component {
    std::string label;
    explicit Named(std::string l) : label(std::move(l)) {}
};
struct Marked : Named {
    using Named::Named;
};

// Depth-first, the object first, inactive objects only when asked: what a search must find.
template <class T>
void Walk(const SceneObject& o, bool includeInactive, std::vector<std::string>& out) {
    if (!includeInactive && !o.LiveInTree()) return;
    for (T* c : o.FindAll<T>()) out.push_back(c->label);
    for (Transform* child : o.GetTransform().Children()) Walk<T>(child->Object(), includeInactive, out);
}

template <class T>
std::vector<std::string> Expected(const SceneObject& o, bool includeInactive) {
    std::vector<std::string> out;
    Walk<T>(o, includeInactive, out);
    return out;
}

template <class T>
std::vector<std::string> Found(const SceneObject& o, bool includeInactive) {
    std::vector<std::string> out;
    for (T* c : o.FindAllBelow<T>(includeInactive)) out.push_back(c->label);
    return out;
}

//  holder
//  └ root [root]
//    ├ a [a]
//    │ └ a1 [a1, Marked m1]
//    ├ b (inactive) [b]
//    │ └ b1 [Marked m2]
//    └ c
//  outside [out]
struct Tree {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& holder = scene.CreateObject("holder");
    SceneObject& root = scene.CreateObject("root", &holder.GetTransform());
    SceneObject& a = scene.CreateObject("a", &root.GetTransform());
    SceneObject& a1 = scene.CreateObject("a1", &a.GetTransform());
    SceneObject& b = scene.CreateObject("b", &root.GetTransform());
    SceneObject& b1 = scene.CreateObject("b1", &b.GetTransform());
    SceneObject& c = scene.CreateObject("c", &root.GetTransform());
    SceneObject& outside = scene.CreateObject("outside");
    Tree() {
        root.Attach<Named>("root");
        a.Attach<Named>("a");
        a1.Attach<Named>("a1");
        a1.Attach<Marked>("m1");
        b.Attach<Named>("b");
        b1.Attach<Marked>("m2");
        outside.Attach<Named>("out");
        b.SetLive(false);
        for (SceneObject* o : {&holder, &root, &a, &a1, &b, &c, &outside}) searched.emplace_back(o);
    }
    std::vector<Ref<SceneObject>> searched;
    // Every search the cases check, asked of the subtrees an answer could be kept for.
    void CheckAll(const std::string& label) {
        for (const Ref<SceneObject>& ref : searched) {
            SceneObject* o = ref.Get();
            if (o == nullptr) continue;  // destroyed by the case
            for (bool inactive : {false, true}) {
                SCOPED_TRACE(label + ": " + o->Name() + (inactive ? ", inactive too" : ""));
                EXPECT_EQ(Found<Named>(*o, inactive), Expected<Named>(*o, inactive));
                EXPECT_EQ(Found<Marked>(*o, inactive), Expected<Marked>(*o, inactive));
            }
        }
    }
};

struct Change {
    const char* name;
    std::function<void(Tree&)> apply;
};

TEST(SubtreeSearch, AnAnswerKeptBeforeAChangeIsNeverGivenAfterIt) {
    const Change changes[] = {
        {"component added below", [](Tree& t) { t.c.Attach<Named>("c"); }},
        {"second component on an object", [](Tree& t) { t.a1.Attach<Marked>("m3"); }},
        {"component destroyed", [](Tree& t) { t.scene.Destroy(*t.a.Find<Named>()); }},
        {"component destroyed, frame run",
         [](Tree& t) {
             t.scene.Destroy(*t.a1.Find<Marked>());
             t.engine.RunFrames(1);
         }},
        {"object destroyed now", [](Tree& t) { t.scene.DestroyNow(t.a); }},
        {"object destroyed at the frame's end",
         [](Tree& t) {
             t.scene.Destroy(t.a1);
             t.engine.RunFrames(1);
         }},
        {"object made below",
         [](Tree& t) { t.scene.CreateObject("new", &t.c.GetTransform()).Attach<Named>("n"); }},
        {"object deactivated", [](Tree& t) { t.a1.SetLive(false); }},
        {"object activated", [](Tree& t) { t.b.SetLive(true); }},
        {"ancestor above the searched object deactivated", [](Tree& t) { t.holder.SetLive(false); }},
        {"child moved out", [](Tree& t) { t.a1.GetTransform().Reparent(&t.outside.GetTransform()); }},
        {"object moved in", [](Tree& t) { t.outside.GetTransform().Reparent(&t.c.GetTransform()); }},
        {"moved among siblings", [](Tree& t) { t.a.GetTransform().SetAsLastSibling(); }},
        {"moved to the front", [](Tree& t) { t.b.GetTransform().SetSiblingIndex(0); }},
    };
    for (const Change& change : changes) {
        Tree t;
        t.CheckAll(std::string(change.name) + ", before");
        change.apply(t);
        t.CheckAll(change.name);
        // And once more: the answers kept just now are good too.
        t.CheckAll(std::string(change.name) + ", asked again");
    }
}

TEST(SubtreeSearch, AnswersMakingRoomForOthersAreAskedAgainCorrectly) {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    std::vector<SceneObject*> parents;
    for (int i = 0; i < 100; ++i) {
        SceneObject& p = scene.CreateObject("p");
        scene.CreateObject("child", &p.GetTransform()).Attach<Named>(std::to_string(i));
        parents.push_back(&p);
    }
    for (SceneObject* p : parents) EXPECT_EQ(Found<Named>(*p, false).size(), 1u);
    for (int i = 0; i < 100; i += 7) parents[i]->Attach<Named>("extra");
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Found<Named>(*parents[i], false), Expected<Named>(*parents[i], false));
}

}  // namespace

namespace {

struct Speaker {
    virtual ~Speaker() = default;
    virtual std::string Say() const = 0;
};
struct Loud : Named, Speaker {  // a component that is also an interface
    using Named::Named;
    std::string Say() const override { return "loud " + label; }
};
struct Quiet : Speaker, Component {  // the component part second: the cast moves the pointer
    std::string Say() const override { return "quiet"; }
};

// The answer to "is this a T" is kept per type the component was made as: every object of a
// type answers as the first one did, whichever was asked first.
TEST(ComponentTypes, EveryComponentOfATypeAnswersAsADynamicCastWould) {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SceneObject& o = scene.CreateObject("o");
        Marked& marked = o.Attach<Marked>("m");
        Loud& loud = o.Attach<Loud>("l");
        Quiet& quiet = o.Attach<Quiet>();
        if (round == 0) {
            // Asked first about a type that is not there, then about the rest.
            EXPECT_EQ(o.Find<Quiet>(), &quiet);
        }
        EXPECT_EQ(o.Find<Named>(), &marked);
        EXPECT_EQ(o.Find<Marked>(), &marked);
        EXPECT_EQ(o.Find<Loud>(), &loud);
        EXPECT_EQ(o.Find<Quiet>(), &quiet);
        const std::vector<Speaker*> speakers = o.FindAll<Speaker>();
        ASSERT_EQ(speakers.size(), 2u);
        EXPECT_EQ(speakers[0]->Say(), "loud l");
        EXPECT_EQ(speakers[1]->Say(), "quiet");
        EXPECT_EQ(o.FindAll<Named>().size(), 2u);
        EXPECT_EQ(o.FindAll<const Named>().size(), 2u);

        SceneObject& plain = scene.CreateObject("plain");
        plain.Attach<Named>("n");
        EXPECT_EQ(plain.Find<Marked>(), nullptr);
        EXPECT_EQ(plain.Find<Speaker>(), nullptr);
        EXPECT_EQ(plain.Find<Quiet>(), nullptr);
        EXPECT_NE(plain.Find<Named>(), nullptr);
    }
}

}  // namespace
