/*
 * Compares what transforms report with answers worked out independently. World positions and
 * rotations are checked against helpers that multiply the local values up the parent chain,
 * versions against whether a change should have been noticed, and child lists against a plain
 * vector given the same edits. Many tests leave out reads on purpose, so that a change lands on a
 * subtree whose cached values are already stale. Swapping in a RectTransform replaces the
 * transform object, so pointers to the old one must be renewed before further use.
 */
#include "platform/scene/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "platform/ui/rect_transform.h"

namespace {

// The tolerance is absolute and applies to each axis alone; it absorbs the rounding of chained
// float rotations and scales.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The world placement worked out from the local values alone, ignoring every cache.
Mat4 ChainMatrix(const Transform& t) {
    // Parents multiply on the left up to the root, so a leaf under mid under root gives root * mid
    // * leaf.
    Mat4 m = Mat4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
    return t.Parent() ? ChainMatrix(*t.Parent()) * m : m;
}
Quat ChainRotation(const Transform& t) {
    // Rotations are chained apart from the matrix, because a matrix that also holds uneven scale
    // has no plain rotation to read back.
    return t.Parent() ? ChainRotation(*t.Parent()) * t.LocalRotation() : t.LocalRotation();
}

// Checks one transform in both directions, to world and back to local. No scale in the chain may
// be zero, or the point (3, 1, -1) could not be recovered at the end.
void ExpectMatchesChain(const Transform& t) {
    SCOPED_TRACE(t.Object().Name());
    Mat4 m = ChainMatrix(t);
    ExpectNear(t.Position(), m.Translation());
    EXPECT_NEAR(Quat::Angle(t.Rotation(), ChainRotation(t)), 0, 0.05);
    ExpectNear(t.PointToWorld({1, -2, 0.5f}), m.PointToWorld({1, -2, 0.5f}));
    ExpectNear(t.PointToLocal(m.PointToWorld({3, 1, -1})), {3, 1, -1});
}

struct TransformTest : ::testing::Test {
    Engine engine;
    // Without a parent the object becomes a root of the active scene. The reference holds until
    // the object is destroyed or its transform is swapped for another kind.
    Transform& Make(const char* name, Transform* parent = nullptr) {
        return engine.Scenes().Active().CreateObject(name, parent).GetTransform();
    }
};

TEST_F(TransformTest, WorldValuesFollowEveryChangeUpTheChain) {
    // root -> mid -> leaf, plus a sibling of mid; changes land at every level, read or not in
    // between, so stale subtrees are moved again before anything reads them.
    Transform& root = Make("root");
    Transform& mid = Make("mid", &root);
    Transform& leaf = Make("leaf", &mid);
    Transform& side = Make("side", &root);
    const std::vector<Transform*> all{&root, &mid, &leaf, &side};
    struct Step {
        Transform* target;
        void (*change)(Transform&);
        // False skips the reads, so the next step changes a chain that is still stale.
        bool readAfter;
    };
    const Step steps[] = {
        {&root,
         [](Transform& t) {
             t.SetLocalPosition({1, 2, 3});
         },
         true},
        {&mid, [](Transform& t) { t.SetLocalRotation(Quat::Euler(0, 90, 0)); }, true},
        {&root,
         [](Transform& t) {
             t.SetLocalScale({2, 1, 0.5f});
         },
         false},
        {&root, [](Transform& t) { t.SetLocalRotation(Quat::Euler(20, 0, 45)); }, false},
        {&mid,
         [](Transform& t) {
             t.SetLocalPosition({0, 5, 0});
         },
         true},
        {&leaf,
         [](Transform& t) {
             // A world position is set under a rotated and unevenly scaled chain, so the local
             // value has to be solved back through both parents.
             t.SetPosition({7, 7, 7});
         },
         true},
        {&root,
         [](Transform& t) {
             t.Translate({-3, 0, 0});
         },
         false},
        {&side, [](Transform& t) { t.SetRotation(Quat::Euler(0, 0, 30)); }, true},
        {&leaf, [](Transform& t) { t.Reparent(t.Parent()->Parent()->GetChild(1)); }, true},
        {&root,
         [](Transform& t) {
             // By now the leaf hangs under side, which is child 1 of root, so this move has to
             // reach it through its new parent.
             t.SetLocalPosition({0, -1, 0});
         },
         true},
    };
    for (const Step& s : steps) {
        s.change(*s.target);
        if (s.readAfter)
            for (Transform* t : all) ExpectMatchesChain(*t);
    }
    ExpectNear(leaf.Position(), ChainMatrix(leaf).Translation());
    ExpectMatchesChain(leaf);
}

TEST_F(TransformTest, SetPositionAndRotationLandInWorldSpace) {
    Transform& root = Make("root");
    root.SetLocalPosition({10, 0, 0});
    root.SetLocalRotation(Quat::Euler(0, 90, 0));
    root.SetLocalScale({2, 2, 2});
    Transform& child = Make("child", &root);
    child.SetPosition({1, 2, 3});
    child.SetRotation(Quat::Euler(10, 20, 30));
    // The x and z axes trade places under the quarter turn and lengths are halved, so the local
    // position behind this is (-1.5, 1, -4.5).
    ExpectNear(child.Position(), {1, 2, 3});
    EXPECT_NEAR(Quat::Angle(child.Rotation(), Quat::Euler(10, 20, 30)), 0, 0.05);
    ExpectNear(child.LossyScale(), {2, 2, 2});
    // Forward is a direction of unit length: the parent's scale of 2 must not stretch it.
    ExpectNear(child.Forward(), Quat::Euler(10, 20, 30) * Vec3::Forward());
}

TEST_F(TransformTest, AFlattenedParentMapsBackToZeroOnThatAxis) {
    Transform& root = Make("root");
    root.SetLocalScale({1, 0, 2});
    Transform& child = Make("child", &root);
    child.SetLocalPosition({1, 5, 1});
    // Local (1, 5, 1) under scale (1, 0, 2) gives (1, 0, 2): the height is lost.
    ExpectNear(child.Position(), {1, 0, 2});
    // x is 4 / 1 and z is 4 / 2. On y a plain division by the zero scale would give infinity or
    // NaN, so that axis answers 0.
    ExpectNear(root.PointToLocal({4, 9, 4}), {4, 0, 2});
}

TEST_F(TransformTest, VersionChangesExactlyWhenTheWorldPlacementDoes) {
    Transform& root = Make("root");
    Transform& a = Make("a", &root);
    Transform& b = Make("b", &root);
    Transform& leaf = Make("leaf", &a);
    struct Case {
        const char* what;
        void (*change)(Transform& root, Transform& a, Transform& b, Transform& leaf);
        // Whether the version of leaf and of b must differ after the change; false demands that it
        // stays exactly the same.
        bool leafMoves, bMoves;
    };
    const Case cases[] = {
        {"root moved",
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.SetLocalPosition({1, 0, 0});
         },
         true, true},
        {"root moved again",
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.Translate({0, 1, 0});
         },
         true, true},
        {"root set to where it is",
         [](Transform& r, Transform&, Transform&, Transform&) { r.SetLocalPosition(r.LocalPosition()); },
         false, false},
        {"rotation set to the same",
         [](Transform& r, Transform&, Transform&, Transform&) { r.SetLocalRotation(r.LocalRotation()); },
         false, false},
        {"parent scaled",
         [](Transform&, Transform& a, Transform&, Transform&) {
             // The leaf sits at its parent's origin and does not shift, but its world scale
             // changes, and that counts as a change of placement.
             a.SetLocalScale({2, 2, 2});
         },
         true, false},
        {"sibling rotated",
         [](Transform&, Transform&, Transform& b, Transform&) {
             b.SetLocalEulerAngles({0, 45, 0});
         },
         false, true},
        {"siblings reordered", [](Transform&, Transform& a, Transform&, Transform&) { a.SetAsLastSibling(); },
         false, false},
        {"leaf reparented", [](Transform&, Transform&, Transform& b, Transform& l) { l.Reparent(&b); }, true,
         false},
        {"same parent again", [](Transform&, Transform&, Transform& b, Transform& l) { l.Reparent(&b); },
         false, false},
    };
    // The cases share one tree and build on each other, so their order matters: "same parent
    // again" is a change of nothing only because the case before it put the leaf under b.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken afresh for each case, and compared only for being different, since nothing here
        // fixes how far a version advances.
        uint64_t leafBefore = leaf.Version(), bBefore = b.Version();
        c.change(root, a, b, leaf);
        EXPECT_EQ(leaf.Version() != leafBefore, c.leafMoves);
        EXPECT_EQ(b.Version() != bBefore, c.bMoves);
    }
}

TEST_F(TransformTest, AVersionReadWhileTheWorldWasStaleStillSeesTheNextMove) {
    // Two moves of the root; only the deepest object is read in between. Its chain is then up
    // to date while its stale cousins are not, and the second move must reach it anyway.
    Transform& root = Make("root");
    Transform& mid = Make("mid", &root);
    Transform& leaf = Make("leaf", &mid);
    Transform& cousin = Make("cousin", &Make("other", &root));
    root.SetLocalPosition({1, 0, 0});
    // The versions are read right after a move and before any position. The next move must still
    // produce a different number, or a holder of this one would miss it.
    uint64_t seen = leaf.Version();
    uint64_t cousinSeen = cousin.Version();
    root.SetLocalPosition({2, 0, 0});
    EXPECT_NE(leaf.Version(), seen);
    ExpectNear(leaf.Position(), {2, 0, 0});
    root.SetLocalPosition({3, 0, 0});
    // Two moves of the root have passed since the cousin was last asked, and neither was followed
    // by a read of it.
    EXPECT_NE(cousin.Version(), cousinSeen);
    ExpectNear(cousin.Position(), {3, 0, 0});
}

TEST_F(TransformTest, ASwappedInRectTransformKeepsItsSubtreeFollowing) {
    Engine& e = engine;
    SceneObject& midObj = e.Scenes().Active().CreateObject("mid");
    Transform& root = Make("root");
    midObj.GetTransform().Reparent(&root);
    midObj.GetTransform().SetLocalPosition({0, 1, 0});
    Transform& leaf = Make("leaf", &midObj.GetTransform());
    leaf.SetLocalPosition({0, 0, 1});
    // Besides checking the sum of the two local offsets, this read fills the leaf's cache before
    // the swap.
    ExpectNear(leaf.Position(), {0, 1, 1});
    // Read before the swap, because the transform it belongs to is replaced by UseTransform.
    uint64_t oldMidVersion = midObj.GetTransform().Version();
    uint64_t leafVersion = leaf.Version();

    // The new transform starts stale under a child whose cache is still good; a move from
    // above must still reach that child.
    RectTransform& rect = midObj.UseTransform<RectTransform>();
    EXPECT_EQ(leaf.Version(), leafVersion);  // the leaf did not move
    root.SetLocalPosition({5, 0, 0});
    EXPECT_NE(leaf.Version(), leafVersion);
    // x comes from the root, y from the local position that the new transform took over, and z
    // from the leaf itself.
    ExpectNear(leaf.Position(), {5, 1, 1});
    EXPECT_NE(rect.Version(), oldMidVersion);  // a new transform never looks like the old one
    ExpectNear(rect.Position(), {5, 1, 0});
    rect.SetLocalPosition({0, 2, 0});
    ExpectNear(leaf.Position(), {5, 2, 1});
}

TEST_F(TransformTest, VersionsNeverRepeatAcrossTransforms) {
    std::set<uint64_t> seen;
    Transform& root = Make("root");
    for (int i = 0; i < 20; ++i) {
        Transform& t = Make("t", &root);
        // The second member of the result is false when the number is already in the set, so a
        // repeat from any earlier round fails.
        EXPECT_TRUE(seen.insert(t.Version()).second);
        // Counting from 1 makes each round a real move; setting the position the root already has
        // would leave the versions alone.
        root.SetLocalPosition({static_cast<float>(i + 1), 0, 0});
        EXPECT_TRUE(seen.insert(t.Version()).second);
    }
}

// The children of a big parent leave in any order (destroyed at once or at the end of the frame,
// moved away, reordered), new ones join and transforms are swapped for another kind, against a
// plain list doing the same: the count, the indices and the list itself always agree.
TEST_F(TransformTest, ChildListsKeepTheirOrderWhateverLeavesOrJoins) {
    Scene& scene = engine.Scenes().Active();
    Transform* parent = &Make("parent");
    Transform& elsewhere = Make("elsewhere");
    std::vector<Transform*> model;
    for (int i = 0; i < 40; ++i) model.push_back(&Make("child", parent));
    // A fixed seed gives the same raw numbers on each run, so a failing step can be reached again
    // with the same standard library.
    std::mt19937 rng(7);
    // Needs a non-empty model, since size() - 1 would wrap around at zero. The size check in the
    // loop keeps at least two children after any removal.
    auto pick = [&] { return std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng); };
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        // Values 0 to 6 each pick an edit; 7 changes nothing unless the list is short, and goes
        // straight to the checks.
        const unsigned op = rng() % 8;
        if (model.size() < 3 || op == 0) {
            model.push_back(&Make("child", parent));
        } else if (op <= 2) {  // first or any, at once
            const size_t i = op == 1 ? 0 : pick();
            scene.DestroyNow(model[i]->Object());
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (op == 3) {
            const size_t i = pick();
            scene.Destroy(model[i]->Object());
            // Carries out the pending destruction now, without running a whole frame.
            scene.ProcessDestroyed();
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (op == 4) {
            const size_t i = pick();
            ASSERT_TRUE(model[i]->Reparent(&elsewhere));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (op == 5) {
            const size_t i = pick(), to = pick();
            Transform* moved = model[i];
            moved->SetSiblingIndex(static_cast<int>(to));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
            // The index counts in the list after the removal: moving child 1 of 5 to index 4
            // leaves four others and puts it at the end.
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(std::min(to, model.size())), moved);
        } else if (op == 6) {
            const size_t i = pick();
            // The swap keeps the child's place in the list but makes a new transform, so the model
            // must hold the new pointer.
            model[i] = &model[i]->Object().UseTransform<RectTransform>();
        }
        // The parent is swapped once, midway, with its list already much edited; the children must
        // then name the new transform as their parent.
        if (step == 300) parent = &parent->Object().UseTransform<RectTransform>();
        // Fatal on a mismatch, because the checks below index the model and the real list as if
        // they matched.
        ASSERT_EQ(parent->ChildCount(), static_cast<int>(model.size()));
        EXPECT_EQ(parent->GetChild(0), model.front());
        // Indices are read on every fourth step only, and the whole list on every sixteenth, so
        // that several edits pile up between such reads.
        if (step % 4 == 0) {
            const size_t i = pick();
            EXPECT_EQ(model[i]->SiblingIndex(), static_cast<int>(i));
            EXPECT_EQ(model[i]->Parent(), parent);
        }
        if (step % 16 == 0) {
            ASSERT_EQ(parent->Children(), model);
        }
    }
    // With a hole at the front, indices outside the list still throw.
    scene.DestroyNow(model.front()->Object());
    model.erase(model.begin());
    // An index of -1 is the one that could land in the hole, so it has to be refused, not just
    // shifted along with the rest.
    EXPECT_THROW(parent->GetChild(-1), std::out_of_range);
    EXPECT_THROW(parent->GetChild(parent->ChildCount()), std::out_of_range);
    EXPECT_EQ(parent->Children(), model);
}

// A loop over a parent's children may destroy or move each child it reaches: the others keep
// their places while it runs.
TEST_F(TransformTest, ALoopOverTheChildrenMayDestroyOrMoveEachInTurn) {
    Scene& scene = engine.Scenes().Active();
    Transform& parent = Make("parent");
    Transform& elsewhere = Make("elsewhere");
    std::vector<Transform*> made;
    for (int i = 0; i < 8; ++i) made.push_back(&Make("child", &parent));
    int reached = 0;
    // If the list closed up at each removal, the second turn would reach the third child and half
    // of them would be skipped.
    for (Transform* child : parent.Children()) {
        ++reached;
        // The count starts at 1, so made[0], made[2], made[4] and made[6] are destroyed and the
        // odd indices move to elsewhere, in their old order.
        if (reached % 2) {
            scene.DestroyNow(child->Object());
        } else {
            child->Reparent(&elsewhere);
        }
    }
    EXPECT_EQ(reached, 8);
    EXPECT_EQ(parent.ChildCount(), 0);
    EXPECT_TRUE(parent.Children().empty());
    EXPECT_EQ(elsewhere.Children(), (std::vector<Transform*>{made[1], made[3], made[5], made[7]}));
    EXPECT_EQ(scene.ObjectCount(), 6u);  // parent, elsewhere and the four moved
}

}  // namespace
