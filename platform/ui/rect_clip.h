#pragma once
// Keeps the elements under an object inside the object's rect: a pager's viewport shows only
// the page in view, a button keeps the shine sweeping across it on the button. What lies
// outside is not drawn and takes no touches. Clips inside clips show only where both do.

#include "platform/scene/component.h"

class RectClip : public Component {};
