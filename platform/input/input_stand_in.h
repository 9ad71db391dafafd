#pragma once
// A source that takes a device's place: what the stand-in says is what the game hears, while
// the device (a window's SDL input, which the window goes on feeding) is kept alive, polled
// each frame and its events dropped. The autoplay's hand plays a windowed run this way, so the
// engine keeps its one input and the person at the window is not heard over it.

#include <memory>
#include <vector>

#include "platform/input/input_event.h"

class InputStandIn : public InputSource {
  public:
    /// standIn must not be null; device may be (a headless input has none).
    InputStandIn(std::unique_ptr<InputSource> standIn, std::unique_ptr<InputSource> device);

    void Poll(double realNow, std::vector<InputEvent>& out) override;
    InputSource& StandIn() const { return *standIn; }

  private:
    std::unique_ptr<InputSource> standIn;
    std::unique_ptr<InputSource> device;
    std::vector<InputEvent> unheard;
};
