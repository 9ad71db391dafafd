/*
 * Builds each transform tween from a getter and setter pair that hold the transform's raw address,
 * and hands the pair to the engine, which calls them while the tween runs. The returned handle
 * then passes through Bind, which gives the tween its target and its link to the object's life.
 * Single-axis tweens go through Get and With, so that the engine sees one float while the
 * transform still receives a whole vector.
 */
#include "platform/tween/transform_tweens.h"

#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

// The lambdas given to the engine keep a raw pointer, so the life token matters: the engine tests
// the link before it advances or completes a tween, and releases it without touching the getter or
// setter.
Tween Bind(Tween tween, Transform& t) {
    return tween.Label(&t).LinkTo(t.Object().LifeToken());
}

float Get(Vec3 v, Axis axis) {
    return axis == Axis::X ? v.x : axis == Axis::Y ? v.y : v.z;
}

// v is a copy, so the assignment leaves the caller's vector alone: {1, 2, 3} with Axis::Y and 9
// returns {1, 9, 3}.
Vec3 With(Vec3 v, Axis axis, float value) {
    (axis == Axis::X ? v.x : axis == Axis::Y ? v.y : v.z) = value;
    return v;
}

}  // namespace

Tween TransformTweens::MoveTo(Transform& t, Vec3 position, float duration, TweenEngine& engine) {
    Transform* p = &t;
    return Bind(
        engine.To([p] { return p->Position(); }, [p](Vec3 v) { p->SetPosition(v); }, position, duration), t);
}

Tween TransformTweens::LocalMoveTo(Transform& t, Vec3 position, float duration, TweenEngine& engine) {
    Transform* p = &t;
    return Bind(engine.To([p] { return p->LocalPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); },
                          position, duration),
                t);
}

// The setter reads the position again at every write and replaces one component. An X tween and a
// Y tween can therefore run together, while a position kept from the start would undo the other's
// progress.
Tween TransformTweens::MoveAxisTo(Transform& t, Axis axis, float value, float duration, TweenEngine& engine) {
    Transform* p = &t;
    return Bind(
        engine.To([p, axis] { return Get(p->Position(), axis); },
                  [p, axis](float v) { p->SetPosition(With(p->Position(), axis, v)); }, value, duration),
        t);
}

Tween TransformTweens::LocalMoveAxisTo(Transform& t, Axis axis, float value, float duration,
                                       TweenEngine& engine) {
    Transform* p = &t;
    return Bind(engine.To([p, axis] { return Get(p->LocalPosition(), axis); },
                          [p, axis](float v) { p->SetLocalPosition(With(p->LocalPosition(), axis, v)); },
                          value, duration),
                t);
}

Tween TransformTweens::RotateTo(Transform& t, Quat rotation, float duration, TweenEngine& engine) {
    Transform* p = &t;
    return Bind(
        engine.To([p] { return p->Rotation(); }, [p](Quat q) { p->SetRotation(q); }, rotation, duration), t);
}

Tween TransformTweens::LocalRotateTo(Transform& t, Quat rotation, float duration, TweenEngine& engine) {
    Transform* p = &t;
    return Bind(engine.To([p] { return p->LocalRotation(); }, [p](Quat q) { p->SetLocalRotation(q); },
                          rotation, duration),
                t);
}

// The two modes differ in path as well as end: from 350 to 10 degrees about one axis, Shortest
// turns 20 degrees forward, while AsAngles runs the number down through 340 degrees.
Tween TransformTweens::RotateTo(Transform& t, Vec3 eulerDegrees, float duration, TurnPath mode,
                                TweenEngine& engine) {
    if (mode == TurnPath::Shortest) return RotateTo(t, Quat::Euler(eulerDegrees), duration, engine);
    Transform* p = &t;
    return Bind(engine.To([p] { return p->EulerAngles(); }, [p](Vec3 e) { p->SetEulerAngles(e); },
                          eulerDegrees, duration),
                t);
}

Tween TransformTweens::LocalRotateTo(Transform& t, Vec3 eulerDegrees, float duration, TurnPath mode,
                                     TweenEngine& engine) {
    if (mode == TurnPath::Shortest) return LocalRotateTo(t, Quat::Euler(eulerDegrees), duration, engine);
    Transform* p = &t;
    return Bind(engine.To([p] { return p->LocalEulerAngles(); }, [p](Vec3 e) { p->SetLocalEulerAngles(e); },
                          eulerDegrees, duration),
                t);
}

Tween TransformTweens::ScaleTo(Transform& t, Vec3 scale, float duration, TweenEngine& engine) {
    Transform* p = &t;
    return Bind(
        engine.To([p] { return p->LocalScale(); }, [p](Vec3 s) { p->SetLocalScale(s); }, scale, duration), t);
}

// Sets the three axes to the same number and does not multiply: {1, 2, 1} with uniform 2 ends at
// {2, 2, 2}.
Tween TransformTweens::ScaleTo(Transform& t, float uniform, float duration, TweenEngine& engine) {
    return ScaleTo(t, Vec3{uniform, uniform, uniform}, duration, engine);
}

Tween TransformTweens::ScaleAxisTo(Transform& t, Axis axis, float value, float duration,
                                   TweenEngine& engine) {
    Transform* p = &t;
    return Bind(
        engine.To([p, axis] { return Get(p->LocalScale(), axis); },
                  [p, axis](float v) { p->SetLocalScale(With(p->LocalScale(), axis, v)); }, value, duration),
        t);
}

// The getter matters on every update here: the shake adds the change in its offset to the position
// it reads then. A strength of 0 on an axis keeps that axis still.
Tween TransformTweens::ShakeLocalPosition(Transform& t, float duration, Vec3 strength, int vibrato,
                                          float randomness, bool fadeOut, TweenEngine& engine) {
    Transform* p = &t;
    return Bind(engine.Shake([p] { return p->LocalPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); },
                             duration, strength, vibrato, randomness, fadeOut),
                t);
}

// Matches the address that Bind set as label, so any other tween labelled with this transform ends
// too.
int TransformTweens::Kill(Transform& t, bool complete, TweenEngine& engine) {
    return engine.KillTweensOf(&t, complete);
}
