#include "platform/input/KeyboardEventHandler.h"

#include "platform/input/TextEntryView.h"

namespace kite {

void KeyboardEventHandler::keyboardWillShow(const InputBox::KeyboardFrames& frames) {
    TextEntryView* box = InputBox::getCurrentBox();
    if (box == nullptr) return;
    const host::Rect base = InputBox::getBaseFrame();
    const double height = InputBox::getBoxHeight();
    box->setFrame(host::Rect{host::Point{base.origin.x, base.size.height - height - frames.end.size.height},
                             host::Size{base.size.width, height}});
}

void KeyboardEventHandler::keyboardWillHide(const InputBox::KeyboardFrames& frames) {
    // A keyboard sliding down out of sight leaves the box as it is.
    if (frames.end.origin.y - frames.begin.origin.y > 0) return;
    InputBox::completeAndHide();
}

}  // namespace kite
