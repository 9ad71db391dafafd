#pragma once
// A headless engine with scripted input and the interface installed, and builders for rects.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        Screen::ResetForTest();
        script = &input.UseSource<InputScript>();
        ui = InstallUi(engine);
    }
    ~UiTest() override { Screen::ResetForTest(); }

    Scene& scene() { return engine.Scenes().Active(); }

    Canvas& MakeCanvas(const std::string& name = "canvas", int sortOrder = 0) {
        SceneObject& o = scene().CreateObject(name);
        o.UseTransform<RectTransform>();
        Canvas& c = o.Attach<Canvas>();
        c.SetSortOrder(sortOrder);
        return c;
    }
    /// A rect under parent: min/max anchors, pivot at the centre, a size delta and position.
    RectTransform& Rect(Transform& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                        Vec2 sizeDelta, Vec2 position = {0, 0}) {
        SceneObject& o = scene().CreateObject(name, &parent);
        RectTransform& r = o.UseTransform<RectTransform>();
        r.SetAnchors(anchorMin, anchorMax);
        r.SetSizeDelta(sizeDelta);
        r.SetAnchoredPosition(position);
        return r;
    }
    /// A centred box of the given size at a canvas position (from the canvas's centre), with an
    /// image that takes touches.
    RectTransform& Box(Transform& parent, const std::string& name, Vec2 size, Vec2 position = {0, 0}) {
        RectTransform& r = Rect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, size, position);
        r.Object().Attach<Image>();
        return r;
    }
    /// Screen pixels (top-left origin) of a point in canvas units at the default 1080 x 1920 screen.
    static Vec2 ScreenAt(Vec2 canvas) { return {canvas.x, 1920 - canvas.y}; }

    Engine engine;
    Input input{engine};
    InputScript* script = nullptr;
    std::unique_ptr<UiSystem> ui;
};
