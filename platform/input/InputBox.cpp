/*
 * Runs a single text box at the bottom of the game view from one process-wide state. A show stores
 * its settings there, makes the field or the view on first use and puts it on screen as first
 * responder. Text edits go to the box only while it shows; its delegate then reports them through
 * sendEvent to the sink or to script. A touch on the game view, return in the field or a keyboard
 * leaving without a slide ends in completeAndHide. The kind stored by the last show selects the
 * box, its height and its button handler.
 */
#include "platform/input/InputBox.h"

#include <cstdlib>
#include <map>

#include "host/app/HostApplication.h"
#include "host/device/HostDevice.h"
#include "platform/Application.h"
#include "platform/KiteEAGLView.h"
#include "platform/input/ButtonHandler.h"
#include "platform/input/KeyboardEventHandler.h"
#include "platform/input/TextEntryView.h"
#include "platform/input/TextFieldDelegate.h"
#include "platform/input/TextInputScriptCallback.h"
#include "platform/input/TextViewDelegate.h"

namespace kite {

namespace {

constexpr int kFirstSystemWithSafeArea = 11;
constexpr double kButtonWidth = 60;
constexpr double kButtonHeight = 38;
// The .0 keeps the division in floating point; 31 / 255 in integers would be 0.
const host::Color kConfirmButtonColor{31 / 255.0, 160 / 255.0, 20 / 255.0, 0.8};
const host::Color kBlack{0, 0, 0, 1};
const host::Color kWhite{1, 1, 1, 1};

// Class-wide state of the box: the settings of the last show and the platform objects,
// each made on first use and kept for the rest of the process.
struct BoxState {
    int32_t maxLength = 0;
    bool isMultiline = false;
    bool confirmHold = false;
    std::unique_ptr<KeyboardEventHandler> keyboardObserver;
    // Set only after show has made keyboardObserver, so the keyboard entry points use that pointer
    // without a null check.
    bool observingKeyboard = false;
    std::unique_ptr<TextEntryView> textField;
    TextFieldDelegate textFieldDelegate;
    ButtonHandler textFieldButtonHandler;
    std::unique_ptr<TextEntryView> textView;
    TextViewDelegate textViewDelegate;
    ButtonHandler textViewButtonHandler;
    // Weak, so the box does not keep the view alive. hasOwnView tells a given view that is gone
    // from no view given.
    std::weak_ptr<KiteEAGLView> view;
    bool hasOwnView = false;
    InputBox::EventSink sink;
};

// Never freed: the boxes hold raw pointers to the delegates inside this object, which must outlive
// them.
BoxState& state() {
    static BoxState* boxState = new BoxState();
    return *boxState;
}

// Null until a box of the current kind has been shown once.
TextEntryView* currentBox() {
    BoxState& s = state();
    return s.isMultiline ? s.textView.get() : s.textField.get();
}

ButtonHandler& currentButtonHandler() {
    BoxState& s = state();
    return s.isMultiline ? s.textViewButtonHandler : s.textFieldButtonHandler;
}

TextEntryView* showingBox() {
    TextEntryView* box = currentBox();
    return box != nullptr && box->isOnScreen() ? box : nullptr;
}

}  // namespace

// Passing null returns to the application's view.
void InputBox::setGLView(const std::shared_ptr<KiteEAGLView>& view) {
    state().view = view;
    state().hasOwnView = view != nullptr;
}

void InputBox::setEventSink(EventSink sink) { state().sink = std::move(sink); }

std::shared_ptr<KiteEAGLView> InputBox::glView() {
    // A given view that no longer exists yields null here, with no fall back to the application's
    // view.
    if (state().hasOwnView) return state().view.lock();
    Application* application = Application::getInstance();
    return application != nullptr ? application->getView() : nullptr;
}

host::Rect InputBox::getBaseFrame() {
    std::shared_ptr<KiteEAGLView> view = glView();
    if (view == nullptr) return host::Rect{};
    host::Rect frame = view->getFrame();
    // atoi stops at the first dot: "10.3.1" gives 10, which is below 11, so the insets are left
    // out.
    if (std::atoi(host::HostDevice::getInstance().getSystemVersion().c_str()) < kFirstSystemWithSafeArea) {
        return frame;
    }
    const host::EdgeInsets insets = view->getSafeAreaInsets();
    // Only one side is taken off. For a frame at x 0 with width 800, a left inset of 44 gives x 44
    // and width 756; in landscape right, a right inset of 44 gives x 0 and width 756.
    if (host::HostApplication::getShared().getStatusBarOrientation() == host::HostDevice::kOrientationLandscapeRight) {
        frame.origin.x = 0;
        frame.size.width -= insets.right;
    } else {
        frame.origin.x += insets.left;
        frame.size.width -= insets.left;
    }
    return frame;
}

double InputBox::getBoxHeight() { return state().isMultiline ? kTextViewHeight : kTextFieldHeight; }
int32_t InputBox::getMaxLength() { return state().maxLength; }
bool InputBox::isConfirmHold() { return state().confirmHold; }
TextEntryView* InputBox::getCurrentBox() { return currentBox(); }
bool InputBox::isShowing() { return showingBox() != nullptr; }

void InputBox::show(const ShowInfo& info) {
    BoxState& s = state();
    // Only one kind is on screen at a time: the other goes when the kind changes.
    if (s.isMultiline != info.isMultiline) {
        // currentBox still answers for the old kind, so this has to run before isMultiline is
        // overwritten below. It is null when the old kind was never made, as on a first show that
        // is multi-line.
        if (TextEntryView* previous = currentBox()) {
            previous->removeFromSuperview();
            previous->resignFirstResponder();
        }
    }
    s.maxLength = info.maxLength;
    s.isMultiline = info.isMultiline;
    s.confirmHold = info.confirmHold;
    std::shared_ptr<KiteEAGLView> view = glView();
    if (view != nullptr) {
        view->setPreventTouchEvent(true);
        // The handler goes through completeAndHide, so a touch outside the box also reports the
        // text before touches are let through again.
        view->setPreventedTouchHandler([] { InputBox::completeAndHide(); });
    }
    if (s.keyboardObserver == nullptr) s.keyboardObserver = std::make_unique<KeyboardEventHandler>();
    s.observingKeyboard = true;
    if (info.isMultiline) {
        setUpTextView(info);
    } else {
        setUpTextField(info);
    }
    TextEntryView* box = currentBox();
    // Set on every show, because the set-up gives the button a title only when it makes the box.
    box->confirmButton.title = localizedString(info.confirmType);
    box->addToSuperview();
    // Has to follow addToSuperview: a box that is not on screen does not become first responder.
    box->becomeFirstResponder();
}

void InputBox::setUpTextView(const ShowInfo& info) {
    BoxState& s = state();
    const host::Rect base = getBaseFrame();
    if (s.textView == nullptr) {
        s.textView = std::make_unique<TextEntryView>(TextEntryView::Kind::TextView);
        s.textView->textColor = kBlack;
        s.textView->backgroundColor = kWhite;
        s.textView->setDelegate(&s.textViewDelegate);
        // The button sits at the right end of the view: a base width of 800 puts it at x 740.
        setUpConfirmButton(*s.textView, info.confirmType,
                           host::Rect{host::Point{base.size.width - kButtonWidth, 0},
                                      host::Size{kButtonWidth, kButtonHeight}});
    }
    // The box starts at the bottom edge, 320 - 120 = 200 for a base height of 320, until
    // keyboardWillShow lifts it by the keyboard's height.
    s.textView->setFrame(host::Rect{host::Point{base.origin.x, base.size.height - kTextViewHeight},
                                    host::Size{base.size.width, kTextViewHeight}});
    // setText does not call the delegate, so the default value sends no "input" event and is first
    // measured against the maximum length at the next edit.
    s.textView->setText(info.defaultValue);
}

void InputBox::setUpTextField(const ShowInfo& info) {
    BoxState& s = state();
    const host::Rect base = getBaseFrame();
    if (s.textField == nullptr) {
        s.textField = std::make_unique<TextEntryView>(TextEntryView::Kind::TextField);
        s.textField->textColor = kBlack;
        s.textField->backgroundColor = kWhite;
        s.textField->hasLineBorder = true;
        s.textField->setDelegate(&s.textFieldDelegate);
        setUpConfirmButton(*s.textField, info.confirmType,
                           host::Rect{host::Point{}, host::Size{kButtonWidth, kButtonHeight}});
    }
    s.textField->setFrame(host::Rect{host::Point{base.origin.x, base.size.height - kTextFieldHeight},
                                     host::Size{base.size.width, kTextFieldHeight}});
    // Outside the creation block, since the field is reused and each show may ask for another
    // input type.
    applyKeyboardSettings(*s.textField, info);
    s.textField->setText(info.defaultValue);
}

void InputBox::applyKeyboardSettings(TextEntryView& field, const ShowInfo& info) {
    using ReturnKey = TextEntryView::ReturnKeyType;
    using Keyboard = TextEntryView::KeyboardType;
    static const std::map<std::string, ReturnKey> returnKeys = {
        {"done", ReturnKey::Done}, {"next", ReturnKey::Next}, {"search", ReturnKey::Search},
        {"go", ReturnKey::Go},     {"send", ReturnKey::Send},
    };
    static const std::map<std::string, Keyboard> keyboards = {
        {"email", Keyboard::EmailAddress}, {"number", Keyboard::DecimalPad},
        {"url", Keyboard::Url},            {"text", Keyboard::Default},
    };
    // Values outside the lists leave the setting of the previous show.
    auto returnKey = returnKeys.find(info.confirmType);
    if (returnKey != returnKeys.end()) field.returnKeyType = returnKey->second;
    // A password takes its keyboard from here, not from the table, so a number pad left by an
    // earlier show is replaced.
    if (info.inputType == "password") {
        field.secureTextEntry = true;
        field.keyboardType = Keyboard::Default;
        return;
    }
    // Has to be cleared explicitly, or a field last shown for a password would go on hiding its
    // text.
    field.secureTextEntry = false;
    auto keyboard = keyboards.find(info.inputType);
    if (keyboard != keyboards.end()) field.keyboardType = keyboard->second;
}

void InputBox::setUpConfirmButton(TextEntryView& box, const std::string& confirmType, const host::Rect& frame) {
    box.confirmButton.frame = frame;
    box.confirmButton.backgroundColor = kConfirmButtonColor;
    box.confirmButton.titleColor = kWhite;
    box.confirmButton.title = confirmType;
}

std::string InputBox::localizedString(const std::string& key) {
    // The bundle has no string tables here, and a key that is not found is its own text.
    return key;
}

// Takes the box off screen but keeps the object and its text, so getCurrentBox still returns it.
// Calling it with no box made, or twice, only repeats the resets.
void InputBox::hide() {
    BoxState& s = state();
    s.observingKeyboard = false;
    if (TextEntryView* box = currentBox()) {
        box->removeFromSuperview();
        box->resignFirstResponder();
    }
    if (std::shared_ptr<KiteEAGLView> view = glView()) view->setPreventTouchEvent(false);
}

void InputBox::updateRect(int32_t x, int32_t y, int32_t width, int32_t height) {}

// The event goes out while the box is still on screen. There is no check that it shows: with no
// box made the text is empty, and with a hidden one it is the text that box still holds.
void InputBox::completeAndHide() {
    TextEntryView* box = currentBox();
    sendEvent("complete", box != nullptr ? box->getText() : std::string());
    hide();
}

void InputBox::sendEvent(const char* type, const std::string& text) {
    // A sink replaces the script callback; an event goes to one of the two, not both.
    if (state().sink) {
        state().sink(type, text);
        return;
    }
    TextInputScriptCallback::send(type, text);
}

// The edit runs through the box to its delegate, which cuts the text if needed and sends "input".
void InputBox::typeText(const std::string& text) {
    if (TextEntryView* box = showingBox()) box->insertText(text);
}

void InputBox::composeText(const std::string& text) {
    if (TextEntryView* box = showingBox()) box->setMarkedText(text);
}

void InputBox::commitText() {
    if (TextEntryView* box = showingBox()) box->unmarkText();
}

void InputBox::deleteBackward() {
    if (TextEntryView* box = showingBox()) box->deleteBackward();
}

void InputBox::pressReturn() {
    if (TextEntryView* box = showingBox()) box->pressReturn();
}

void InputBox::tapConfirmButton() {
    if (showingBox() != nullptr) currentButtonHandler().buttonTapped();
}

// After hide the notifications are dropped, so a keyboard that leaves because the box closed does
// not complete it a second time.
void InputBox::keyboardWillShow(const KeyboardFrames& frames) {
    if (state().observingKeyboard) state().keyboardObserver->keyboardWillShow(frames);
}

void InputBox::keyboardWillHide(const KeyboardFrames& frames) {
    if (state().observingKeyboard) state().keyboardObserver->keyboardWillHide(frames);
}

}  // namespace kite
