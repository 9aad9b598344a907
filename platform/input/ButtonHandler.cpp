/*
 * Sends the box's text as "confirm" before completion hides the box; with no current box, a tap
 * does nothing.
 */
#include "platform/input/ButtonHandler.h"

#include "platform/input/InputBox.h"
#include "platform/input/TextEntryView.h"

namespace kite {

void ButtonHandler::buttonTapped() {
    TextEntryView* box = InputBox::getCurrentBox();
    if (box == nullptr) return;
    InputBox::sendEvent("confirm", box->getText());
    if (!InputBox::isConfirmHold()) InputBox::completeAndHide();
}

}  // namespace kite
