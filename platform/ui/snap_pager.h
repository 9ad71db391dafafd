#pragma once
// A horizontal pager that snaps to whole pages. It sits on the viewport (an element whose rect
// is one page wide; give it an Image so touches in the gaps reach it); the content is a child
// rect whose children are the pages, arranged side by side one viewport wide each, in sibling
// order. A drag moves the content; the release snaps to the nearest page, or, when the finger
// was moving faster than the flick speed, one page on from where the drag began in the
// direction of the flick. The snap is a tween (Ease::OutQuad) of the content's position.
//
// CurrentPage() changes (and OnPageChanged is raised) when the page to settle on is chosen: at
// the release, or at GoToPage.

#include <deque>

#include "platform/event/event.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"
#include "platform/ui/pointer.h"

class RectTransform;

class SnapPager : public Component, public PointerReceiver {
  public:
    Event<SnapPager, int> OnPageChanged;

    /// The content rect (a child of the viewport); its children are the pages.
    void SetContent(RectTransform* content);
    RectTransform* Content() const;
    int PageCount() const;
    int CurrentPage() const { return page; }
    /// Clamped to the pages there are. animate false jumps at once.
    void GoToPage(int index, bool animate = true);

    /// Seconds a snap takes.
    float SnapDuration() const { return snapDuration; }
    void SetSnapDuration(float seconds) { snapDuration = seconds > 0 ? seconds : 0; }
    /// Speed (the viewport's own units per second: canvas units when unscaled) past which a
    /// release flicks to the next page.
    float FlickSpeed() const { return flickSpeed; }
    void SetFlickSpeed(float unitsPerSecond) { flickSpeed = unitsPerSecond > 0 ? unitsPerSecond : 0; }
    bool Interactable() const { return interactable; }
    void SetInteractable(bool v) { interactable = v; }
    /// The content's offset in page widths (0 at the first page, 1 at the second).
    float ScrollPosition() const;
    bool Snapping() const { return snap.IsPlaying(); }

    /// Places the pages side by side; runs by itself before each frame's layout, call it after
    /// adding pages to read positions at once.
    void ArrangePages();

    bool TakesPointer(PointerKind kind) const override;
    void OnPointer(const PointerEvent& event) override;
    void OnLateFrame() override;
    void OnDisable() override;

  private:
    float PageWidth() const;
    void SnapTo(int index, bool animate);
    void SetOffset(float x);

    Ref<SceneObject> content;
    int page = 0;
    float snapDuration = 0.25f;
    float flickSpeed = 1000;
    bool interactable = true;
    bool dragging = false;
    int dragStartPage = 0;
    float dragStartOffset = 0;
    struct Sample {
        double time;
        float x;
    };
    std::deque<Sample> samples;  // recent pointer positions, for the release velocity
    Tween snap;
};
