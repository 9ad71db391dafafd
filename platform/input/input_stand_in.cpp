#include "platform/input/input_stand_in.h"

#include <utility>

InputStandIn::InputStandIn(std::unique_ptr<InputSource> standIn_, std::unique_ptr<InputSource> device_)
    : standIn(std::move(standIn_)), device(std::move(device_)) {}

void InputStandIn::Poll(double realNow, std::vector<InputEvent>& out) {
    if (device) {
        device->Poll(realNow, unheard);
        unheard.clear();
    }
    standIn->Poll(realNow, out);
}
