/*
 * Puts the shared outline colour and width on a text.
 */
#include "content/ui_style.h"

#include "platform/ui/text.h"

namespace UiStyle {

void OverScene(Text& text) {
    text.SetOutline(OUTLINE, OUTLINE_WIDTH);
}

}  // namespace UiStyle
